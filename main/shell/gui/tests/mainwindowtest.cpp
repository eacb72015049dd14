#include "mainwindowtest.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/timer.h>

#include "maincore/systemvariable.h"
#include "mainwnd/dialogs.h"
#include "mainwnd/panes.h"
#include "mainwnd/seamwindows.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace mwtest {

int CBoxes::ShowMessageBox(const CString& text, const CString& caption, UINT type) {
  if (onShow) onShow(text);
  int answer = qorui::DefaultButton(type);
  bool byCaption = false;
  for (const auto& [c, a] : m_byCaption) {
    if (c == caption) {
      answer = a;
      byCaption = true;
    }
  }
  if (!byCaption && !m_answers.empty()) {
    answer = m_answers.front();
    m_answers.erase(m_answers.begin());
  }
  shown.push_back({text, caption, type, answer});
  return answer;
}

std::vector<std::string> CBoxes::Captions() const {
  std::vector<std::string> captions;
  for (const auto& b : shown) captions.push_back(b.caption.ToUtf8String());
  return captions;
}

bool CBoxes::ShownText(const CString& start) const {
  for (const auto& b : shown)
    if (b.text.StartsWith(start)) return true;
  return false;
}

void MainWindowTest::SetUp() {
  SetProcessBitness(ProcessBitness::Wow64Process32);
  const std::string stage = qortest::StageDir();
  std::string out;
  ASSERT_EQ(qortest::RunCommand(
                qortest::ShellQuoted(stage + "/bin/qorsetup") + " --register " + qortest::ShellQuoted(stage), &out),
            0)
      << out;
  static bool installed = false;
  if (!installed) {
    InstallMainWindowSeams();
    installed = true;
  }
  m_previousBoxes = qorui::SetMessageBoxUi(&m_boxes);
  m_previousFiles = qorui::SetFileDialogUi(&m_files);
  m_dir = qortest::MakeTempSubdir("mw");
  // No tip and no splash unless a test asks for them; the options of a
  // first run, so that no start-up dialog waits for an answer.
  SetOption(L"StartupTip", 0);
  FirstRunOptions();
  CSplashWnd::EnableSplashScreen(FALSE);
}

void MainWindowTest::TearDown() {
  Stop();
  qorui::SetMessageBoxUi(m_previousBoxes);
  qorui::SetFileDialogUi(m_previousFiles);
  SetProcessBitness(ProcessBitness::Native64);
}

void MainWindowTest::RegisterHost() {
  std::string out;
  ASSERT_EQ(qortest::RunCommand(qortest::ShellQuoted(qortest::StageDir() + "/editor/draweditor") + " --register", &out),
            0)
      << out;
}

void MainWindowTest::SetOption(const wchar_t* name, int value) { CSystemVariable().SetIValue(name, value); }

void MainWindowTest::FirstRunOptions() {
  SetOption(L"EnableStartPlatform", 1);
  SetOption(L"AutoCADSelUI", 3);
  SetOption(L"CADVersion", 14);
}

BOOL MainWindowTest::Start(const std::vector<CString>& args) {
  m_app = std::make_unique<CPlenar2010App>();
  if (!m_app->InitInstance(args)) return FALSE;
  guitest::Settle();
  return TRUE;
}

bool MainWindowTest::Close() {
  CMainFrame* frame = Frame();
  if (!frame) return true;
  frame->Close();
  // A refused close leaves the frame as it was; an accepted one destroys it.
  if (!wxTheApp->IsScheduledForDestruction(frame)) return Frame() == nullptr;
  RunUntil([this] { return Frame() == nullptr; }, 5000);
  return Frame() == nullptr;
}

void MainWindowTest::Stop() {
  if (CMainFrame* frame = Frame()) {
    frame->Destroy();
    EXPECT_TRUE(RunUntil([this] { return Frame() == nullptr; }, 5000)) << "the main window did not go within 5 s";
  }
  if (m_app) {
    m_app->ExitInstance();
    m_app.reset();
  }
  guitest::Settle();
}

wxRibbonButtonBar* MainWindowTest::RibbonButtons(int id, int* pageNumber) const {
  wxRibbonBar* ribbon = Frame()->GetRibbon();
  for (size_t p = 0; p < ribbon->GetPageCount(); ++p) {
    wxRibbonPage* page = ribbon->GetPage(static_cast<int>(p));
    for (wxWindow* panel : page->GetChildren()) {
      for (wxWindow* child : panel->GetChildren()) {
        auto* buttons = dynamic_cast<wxRibbonButtonBar*>(child);
        if (buttons && buttons->GetItemById(id)) {
          if (pageNumber) *pageNumber = static_cast<int>(p);
          return buttons;
        }
      }
    }
  }
  return nullptr;
}

void MainWindowTest::ClickRibbon(int id) {
  int page = -1;
  wxRibbonButtonBar* buttons = RibbonButtons(id, &page);
  ASSERT_NE(buttons, nullptr) << "no ribbon button " << id;
  // Without a window manager a window mapped later (the editor's) lies on
  // top; the user brings the main window forward first.
  Frame()->Raise();
  Frame()->GetRibbon()->SetActivePage(static_cast<size_t>(page));
  ASSERT_TRUE(guitest::WaitUntilDrawn(buttons, 3000)) << "the ribbon buttons of " << id << " were not drawn within 3 s";
  guitest::Settle();
  const wxRect rect = buttons->GetItemRect(id);
  guitest::ClickAt(buttons, wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
}

bool MainWindowTest::RunUntil(const std::function<bool()>& condition, int timeoutMs) {
  if (condition()) return true;
  // A real event loop (not a yield): what runs inside it may yield itself,
  // as the program's handlers do in the program's main loop.
  wxGUIEventLoop loop;
  wxTimer timer;
  const wxLongLong until = wxGetLocalTimeMillis() + timeoutMs;
  bool met = false;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (condition()) {
      met = true;
      loop.Exit();
    } else if (wxGetLocalTimeMillis() > until) {
      loop.Exit();
    }
  });
  timer.Start(10);
  loop.Run();
  timer.Stop();
  return met || condition();
}

std::vector<CString> MainWindowTest::OutputLines() const {
  std::vector<CString> lines;
  COutputList* list = Frame()->m_wndOutput->List();
  for (unsigned i = 0; i < list->GetCount(); ++i) lines.push_back(list->GetString(i));
  return lines;
}

std::string MakeDrawings(const std::string& dir) {
  std::string out;
  EXPECT_EQ(qortest::RunCommand("/usr/bin/python3 " +
                                    qortest::ShellQuoted(qortest::SourceDir() + "/main/shell/e2e/dxftool.py") +
                                    " make " + qortest::ShellQuoted(dir),
                                &out),
            0)
      << out;
  return dir;
}

std::string Gbk(const std::string& utf8) {
  std::string out;
  const std::string file = qortest::WriteFile(qortest::MakeTempSubdir("gbk") + "/text", utf8);
  EXPECT_EQ(qortest::RunCommand("iconv -f UTF-8 -t CP936 " + qortest::ShellQuoted(file), &out), 0);
  return out;
}

std::string PythonReadGbk(const std::string& file) {
  std::string out;
  EXPECT_EQ(qortest::RunCommand("/usr/bin/python3 -c \"import sys; sys.stdout.write(open(sys.argv[1], encoding='gbk', "
                                "newline='').read())\" " +
                                    qortest::ShellQuoted(file),
                                &out),
            0)
      << out;
  return out;
}

}  // namespace mwtest
