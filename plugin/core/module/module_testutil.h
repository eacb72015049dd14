// What the module's tests against the editor share: the fixture drawings
// (written by make_fixtures.py with ezdxf), an editor session in the test
// process with one of them open, and running test code inside an editor
// command.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "docmanager.h"
#include "session.h"

namespace kvttest {

// The folder with the fixture drawings (made once per process).
std::string FixtureFolder();
// A private copy of a fixture, which a test may change and save.
std::string FixtureCopy(const std::string& name);

class SessionTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens a private copy of the fixture as the current drawing.
  editor::EditorDocument* OpenCopy(const std::string& name);
  // Opens a drawing file as the current drawing.
  editor::EditorDocument* OpenFile(const std::string& path);
  // Runs body as the editor command of the test, with the rest of the
  // command line as its input (points for prompts, "^C" for Esc).
  void RunInCommand(const std::function<void()>& body, const wxString& input = wxString());
  // Saves the current drawing to a new file in the scratch folder.
  std::string SaveCopy(const std::string& name);
  wxString History() const { return m_session->Log().History(); }

  std::unique_ptr<editor::EditorSession> m_session;
  editor::EditorDocument* m_doc = nullptr;
  std::string m_path;
};

}  // namespace kvttest
