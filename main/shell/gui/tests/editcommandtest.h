// The drawing-edit commands' main-window tests against the host with the
// plug-in: the edit fixtures in the test's folder, the edit windows
// installed, DXF lists taken by the saving commands.
#pragma once

#include "hostcommandtest.h"
#include "maineditgui/renamewindows.h"

namespace mwtest {

class EditCommandTest : public HostCommandTest {
 protected:
  void SetUp() override {
    SetUpWithFixtures("main/edit/e2e/make_edit_fixtures.py");
    InstallEditWindows();
  }
  void TearDown() override {
    HostCommandTest::TearDown();
    SetEditWindowEditor(nullptr);
  }

  const CAutoCADComBase::CScopedDxfTestSwitch m_dxf;
};

}  // namespace mwtest
