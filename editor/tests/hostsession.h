// The draweditor program driven through automation over the real socket, as
// the main program drives it: what the host tests of the editor and of the
// plug-in share. The fixture starts the host headless through its ProgID and,
// at the end, tells it to quit and checks that nothing is left behind: no
// process, socket or entry in the running object table.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/afxdisp.h"

namespace qortest {

// The names in a folder that end with suffix.
std::vector<std::string> ListFolder(const std::string& dir, const std::string& suffix);

// The pid of the announced editor, from its entry in the running object
// table (0 when none is announced).
int AnnouncedPid();

// Application.Documents of an application.
LPDISPATCH DocumentsOf(COleDispatchDriver& app);
// Item of a collection (documents, layouts, page setups), by name or index.
LPDISPATCH ItemOf(COleDispatchDriver& collection, const COleVariant& item);

class HostSessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Documents.Open; nullptr when the drawing cannot be opened.
  LPDISPATCH Open(const std::string& path, bool readOnly = false);
  static void SendCommand(COleDispatchDriver& doc, const wchar_t* text);
  static void SetVariable(COleDispatchDriver& doc, const wchar_t* name, short value);
  // A layout of the document's layouts collection, by name or by index.
  static COleDispatchDriver Layout(COleDispatchDriver& doc, const COleVariant& item);
  // Document.Close with or without saving (under name when one is given).
  static void Close(COleDispatchDriver& doc, bool save = false, const std::string& name = "");
  // Application.LoadArx: a plug-in module loaded into the host.
  void LoadModule(const std::string& path);
  // The host's command-line history so far.
  static std::string History();

  // The program that registers itself and is started: the build's, unless a
  // test installs a copy elsewhere before SetUp.
  std::string m_program = QOR_DRAWEDITOR;
  COleDispatchDriver m_app;
  COleDispatchDriver m_docs;
  int m_pid = 0;
};

}  // namespace qortest
