// Support of the main window's tests: the program started in the test's
// process as plenar starts it (on a private store, with the staged install
// registered), message boxes and file dialogs scripted and recorded, the
// ribbon clicked with the real pointer, and the program's own event loop
// run while a test waits (so that a batch run's progress window pumps as
// it does in the program).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "guitest.h"
#include "mainui/uiseams.h"
#include "mainwnd/listview.h"
#include "mainwnd/mainframe.h"
#include "mainwnd/plenarapp.h"

class wxRibbonButtonBar;

namespace mwtest {

// Every message box shown, answered from a queue (else the default
// button); a box can also be answered by a function of its text.
class CBoxes : public qorui::IMessageBoxUi {
 public:
  int ShowMessageBox(const CString& text, const CString& caption, UINT type) override;
  void Queue(int answer) { m_answers.push_back(answer); }
  // Answers boxes whose caption is the given one with the answer, always.
  void AnswerCaption(const CString& caption, int answer) { m_byCaption.push_back({caption, answer}); }
  std::vector<qorui::CScriptedMessageBoxUi::Shown> shown;
  // The captions of the boxes shown, in order.
  std::vector<std::string> Captions() const;
  bool ShownText(const CString& start) const;
  std::function<void(const CString& text)> onShow;

 private:
  std::vector<int> m_answers;
  std::vector<std::pair<CString, int>> m_byCaption;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers the draweditor host in the store (a test without it sees no
  // installed editor).
  void RegisterHost();
  // Options of SystemParam.
  static void SetOption(const wchar_t* name, int value);
  // The options a first run writes: attach to the running editor, else
  // start AutoCAD 2017 (every test starts with them).
  static void FirstRunOptions();
  // Starts the program: the start-up of plenar after its single-instance
  // check. FALSE when the start-up ended.
  BOOL Start(const std::vector<CString>& args = {});
  // Closes the main window as the user does (the close question and the
  // list's own questions included); TRUE when it went.
  bool Close();
  // Ends the program whatever its state (the frame destroyed).
  void Stop();

  CMainFrame* Frame() const { return m_app ? m_app->m_pMainWnd : nullptr; }
  CPlenar2010View* View() const { return Frame() ? Frame()->m_pView : nullptr; }

  // The ribbon button of a command: shows its page and clicks it with the
  // pointer.
  void ClickRibbon(int id);
  wxRibbonButtonBar* RibbonButtons(int id, int* page = nullptr) const;

  // Runs the program's event loop until the condition holds (false after
  // timeoutMs).
  static bool RunUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

  // The output pane's lines.
  std::vector<CString> OutputLines() const;

  CBoxes m_boxes;
  qorui::CScriptedFileDialogUi m_files;
  std::unique_ptr<CPlenar2010App> m_app;
  std::string m_dir;  // a scratch folder of the test

 private:
  qorui::IMessageBoxUi* m_previousBoxes = nullptr;
  qorui::IFileDialogUi* m_previousFiles = nullptr;
};

// Writes the drawings of the end-to-end fixture into a folder (a.dxf,
// b.dxf, c.dxf, broken.dxf) and answers it.
std::string MakeDrawings(const std::string& dir);
// UTF-8 text converted to GBK (what list files hold).
std::string Gbk(const std::string& utf8);
// Runs a Python expression with the folder's file as f (GBK text decoded
// with Python's codec); answers what it printed.
std::string PythonReadGbk(const std::string& file);

}  // namespace mwtest
