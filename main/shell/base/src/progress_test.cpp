#include "mainshell/progress.h"

#include <gtest/gtest.h>

#include "mainui/uiseams.h"

namespace {

TEST(Progress, PercentText) {
  struct Case {
    int pos, lower, upper;
    const wchar_t* text;
  } cases[] = {
      {0, 0, 20, L"0%(0/20)"},   {19, 0, 20, L"95%(19/20)"}, {9, 0, 20, L"45%(9/20)"},
      {20, 0, 20, L"100%(20/20)"}, {30, 0, 20, L"50%(30/20)"},  // past the end wraps as it always did
      {0, 0, 0, L"0%(0/0)"},     // an empty range is not divided by
      {5, 5, 5, L"0%(0/0)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CProgressDlg::FormatPercent(c.pos, c.lower, c.upper), CString(c.text));
  }
}

TEST(Progress, FileLines) {
  CString name, folder;
  CProgressDlg::FormatFileLines(L"/d/图纸/a.dwg", name, folder);
  EXPECT_EQ(name, CString(L"文件名称：a.dwg"));
  EXPECT_EQ(folder, CString(L"文件路径：/d/图纸"));
  CProgressDlg::FormatFileLines(L"a.dwg", name, folder);
  EXPECT_EQ(name, CString(L"a.dwg"));
  EXPECT_EQ(folder, CString(L"a.dwg"));
}

// The window a run drives, with a hook on each pump through which the test
// acts like the user.
struct Harness {
  CHeadlessProgressWindow* window = nullptr;
  ProgressWindowFactory previous;
  explicit Harness(std::function<void(CHeadlessProgressWindow&)> onPump) {
    previous = SetProgressWindowFactory([this, onPump] {
      auto w = std::make_unique<CHeadlessProgressWindow>();
      w->m_onPump = onPump;
      window = w.get();
      return w;
    });
  }
  ~Harness() { SetProgressWindowFactory(previous); }
};

// Runs the loop of a batch run over n drawings; answers how many it started.
int RunLoop(CProgressDlg& dlg, int n) {
  dlg.Create();
  dlg.SetWindowText(L"测试（V5.50）");
  dlg.SetRange(n);
  int started = 0;
  for (int i = 0; i < n; ++i) {
    dlg.SetPos(i);
    dlg.SetFilePath(L"/d/x.dwg");
    if (dlg.CheckCancel()) break;
    ++started;
  }
  return started;
}

TEST(Progress, CancelAnsweredNoGoesOnAndYesStopsBeforeTheNextDrawing) {
  qorui::CScriptedMessageBoxUi ui;
  qorui::CScopedMessageBoxUi scope(&ui);
  ui.QueueAnswer(IDNO);
  ui.QueueAnswer(IDYES);
  int pumps = 0;
  Harness h([&pumps](CHeadlessProgressWindow& w) {
    // Cancel is pressed while the 3rd and the 5th drawing are shown.
    if (++pumps == 6 || pumps == 10) w.m_pLogic->OnCancel();
  });
  CProgressDlg dlg;
  EXPECT_EQ(RunLoop(dlg, 20), 4);
  ASSERT_EQ(ui.Boxes().size(), 2u);
  EXPECT_EQ(ui.Boxes()[0].text, CString(L"当前批处理作业没有完成，确实需要取消吗？"));
  EXPECT_EQ(ui.Boxes()[0].caption, CString(L"确认取消"));
  EXPECT_EQ(h.window->m_strCaption, CString(L"测试（V5.50）"));
  EXPECT_EQ(h.window->m_strPercent, CString(L"20%(4/20)"));
  EXPECT_EQ(h.window->m_strNameLine, CString(L"文件名称：x.dwg"));
  // The flag is a one-shot: the next test answers FALSE again.
  EXPECT_FALSE(dlg.CheckCancel());
  dlg.DestroyWindow();
  EXPECT_FALSE(h.window->m_bExists);
}

TEST(Progress, EscHeldStopsWithoutAQuestionAndTheWindowGoesWithTheRun) {
  qorui::CScriptedMessageBoxUi ui;
  qorui::CScopedMessageBoxUi scope(&ui);
  int pumps = 0;
  Harness h([&pumps](CHeadlessProgressWindow& w) { w.m_bEscapeDown = ++pumps >= 4; });
  {
    CProgressDlg dlg;
    EXPECT_EQ(RunLoop(dlg, 20), 1);
    EXPECT_TRUE(h.window->m_bExists);
  }
  EXPECT_TRUE(ui.Boxes().empty());
}

}  // namespace
