#include "mainplot/progressex.h"

#include <gtest/gtest.h>

#include "maincore/systemvariable.h"
#include "mainplot/newplotui.h"
#include "mainplot/plotdialogs.h"
#include "mainui/shellopen.h"
#include "mainui/uiseams.h"
#include "settings/multthreadregedit.h"

using namespace progressex;

namespace {

struct Progress : ::testing::Test {
  void SetUp() override { CMultThreadRegedit::SetDoStatic(-1); }
  CScriptedNewPlotUi ui;
  CScopedNewPlotUi scopedUi{&ui};
  qorui::CScriptedMessageBoxUi boxes;
  qorui::CScopedMessageBoxUi scopedBoxes{&boxes};
};

CHeadlessProgressExWindow& Headless(CProgressExDlg& dlg) {
  return dynamic_cast<CHeadlessProgressExWindow&>(dlg.Window());
}

TEST_F(Progress, BarsTextsAndButtons) {
  CProgressExDlg dlg;
  CHeadlessProgressExWindow& w = Headless(dlg);
  ASSERT_TRUE(dlg.Create());
  EXPECT_TRUE(w.m_bExists);
  EXPECT_EQ(CMultThreadRegedit::GetDoStatic(), 0);
  EXPECT_FALSE(w.IsEnabled(kRun));
  EXPECT_TRUE(w.IsEnabled(kPause));
  EXPECT_TRUE(w.IsEnabled(kStop));

  dlg.SetFileRange(10);
  dlg.SetFilePos(0);
  EXPECT_EQ(w.Text(kFilePercent), CString(L"0%(0/10)"));
  dlg.SetFilePos(3);
  EXPECT_EQ(w.Text(kFilePercent), CString(L"30%(3/10)"));
  EXPECT_EQ(w.BarPos(kFileBar), 3);
  EXPECT_EQ(w.BarUpper(kFileBar), 10);

  dlg.SetPageRange(3);
  const int pumps = w.m_nPumps;
  dlg.SetPagePos(2);
  EXPECT_GT(w.m_nPumps, pumps);  // the page step pumps first
  EXPECT_EQ(w.Text(kPagePercent), CString(L"66%"));
  dlg.SetPageRange(0);
  dlg.SetPagePos(0);
  EXPECT_EQ(w.Text(kPagePercent), CString(L"0%"));

  dlg.SetOperation(L"预处理...", -1);
  EXPECT_EQ(w.Text(kOperation), CString(L"当前操作：预处理..."));
  EXPECT_EQ(w.Text(kPageTotal), CString(L"页面总数：正分析..."));
  dlg.SetOperation(L"打印中...", 12);
  EXPECT_EQ(w.Text(kPageTotal), CString(L"页面总数：12"));

  dlg.SetFilePath(L"/图纸/甲/A-01.dxf");
  EXPECT_EQ(w.Text(kFileName), CString(L"文件名称：A-01.dxf"));
  EXPECT_EQ(w.Text(kFileFolder), CString(L"文件路径：/图纸/甲"));

  EXPECT_TRUE(dlg.DestroyWindow());
  EXPECT_FALSE(w.m_bExists);
  EXPECT_FALSE(dlg.DestroyWindow());
}

TEST_F(Progress, StopRunPauseAndCancel) {
  CProgressExDlg dlg;
  CHeadlessProgressExWindow& w = Headless(dlg);
  ASSERT_TRUE(dlg.Create());

  // 停止 answered No: nothing happens.
  boxes.QueueAnswer(IDNO);
  dlg.OnStop();
  EXPECT_EQ(boxes.Boxes().back().text, CString(L"打印停止后无法从原位置继续，确实需要停止当前批量打印作业吗？"));
  EXPECT_EQ(boxes.Boxes().back().caption, CString(L"确认停止"));
  EXPECT_FALSE(dlg.CheckCancel());
  // Yes: stopped, buttons turned, DoStatic 2, the next test stops once.
  boxes.QueueAnswer(IDYES);
  dlg.OnStop();
  EXPECT_EQ(dlg.GetState(), CProgressExDlg::kStopped);
  EXPECT_EQ(CMultThreadRegedit::GetDoStatic(), 2);
  EXPECT_TRUE(w.IsEnabled(kRun));
  EXPECT_FALSE(w.IsEnabled(kPause));
  EXPECT_FALSE(w.IsEnabled(kStop));
  EXPECT_TRUE(dlg.CheckCancel());
  EXPECT_FALSE(dlg.CheckCancel());
  // 执行: running again; a stop already seen is not undone.
  dlg.OnRun();
  EXPECT_EQ(dlg.GetState(), CProgressExDlg::kRunning);
  EXPECT_EQ(CMultThreadRegedit::GetDoStatic(), 0);
  EXPECT_FALSE(w.IsEnabled(kRun));

  // 暂停 then 继续打印: nothing asked.
  const size_t asked = boxes.Boxes().size();
  ui.m_pauseAnswers = {IDOK};
  dlg.OnPause();
  EXPECT_EQ(boxes.Boxes().size(), asked);
  // 暂停, 取消打印, No to the stop question: goes on.
  ui.m_pauseAnswers = {IDCANCEL};
  boxes.QueueAnswer(IDNO);
  dlg.OnPause();
  EXPECT_EQ(boxes.Boxes().size(), asked + 1);
  EXPECT_FALSE(dlg.CheckCancel());
  // 暂停, 取消打印, Yes: stopped.
  ui.m_pauseAnswers = {IDCANCEL};
  boxes.QueueAnswer(IDYES);
  dlg.OnPause();
  EXPECT_TRUE(dlg.CheckCancel());
  EXPECT_EQ(ui.m_nPauses, 3);

  // 取消: the cancel question; Yes sets the flag, the state stays.
  dlg.OnRun();
  boxes.QueueAnswer(IDNO);
  dlg.OnCancel();
  EXPECT_FALSE(dlg.CheckCancel());
  boxes.QueueAnswer(IDYES);
  dlg.OnCancel();
  EXPECT_EQ(boxes.Boxes().back().caption, CString(L"确认取消"));
  EXPECT_EQ(dlg.GetState(), CProgressExDlg::kRunning);
  EXPECT_TRUE(dlg.CheckCancel());

  // Esc held down stops at the test, without a question.
  const size_t before = boxes.Boxes().size();
  w.m_bEscapeDown = TRUE;
  EXPECT_TRUE(dlg.CheckCancel());
  EXPECT_TRUE(dlg.CheckCancel());
  w.m_bEscapeDown = FALSE;
  EXPECT_FALSE(dlg.CheckCancel());
  EXPECT_EQ(boxes.Boxes().size(), before);
}

TEST_F(Progress, ButtonsPressedInsideThePump) {
  // The run's stop test pumps; a button pressed there is seen at once.
  ui.m_onPump = [this](CHeadlessProgressExWindow& w) {
    if (w.m_nPumps == 2) {
      boxes.QueueAnswer(IDYES);
      w.m_pLogic->OnStop();
    }
  };
  CProgressExDlg dlg;
  ASSERT_TRUE(dlg.Create());
  EXPECT_FALSE(dlg.CheckCancel());
  EXPECT_TRUE(dlg.CheckCancel());
}

TEST(ContinuePlot, CountsDownAndStandsStill) {
  CContinuePlotDlg dlg(180);
  EXPECT_FALSE(dlg.OnTimer(CContinuePlotDlg::kTimerId));
  EXPECT_EQ(dlg.m_strCaption, CString(L"继续批量打印（179）"));
  EXPECT_EQ(dlg.m_strCountdown, CString(L"179"));
  EXPECT_FALSE(dlg.OnTimer(7));  // another timer
  EXPECT_EQ(dlg.m_nSecondsLeft, 179);
  dlg.SetAutoCountdown(0);
  for (int i = 0; i < 500; ++i) EXPECT_FALSE(dlg.OnTimer(CContinuePlotDlg::kTimerId));
  EXPECT_EQ(dlg.m_nSecondsLeft, 179);
  dlg.SetAutoCountdown(1);
  int ticks = 0;
  while (!dlg.OnTimer(CContinuePlotDlg::kTimerId)) ++ticks;
  EXPECT_EQ(ticks + 1, 179);  // 180 ticks in all end it

  CSystemVariable().SetIValue(L"PlotWait", 3);
  CContinuePlotDlg fromOption;
  EXPECT_EQ(fromOption.m_nSecondsLeft, 3);
  CHeadlessNewPlotUi headless;
  EXPECT_EQ(headless.ShowContinue(fromOption), IDOK);
  CContinuePlotDlg still(5);
  still.SetAutoCountdown(0);
  EXPECT_EQ(headless.ShowContinue(still), IDCANCEL);
}

TEST(PlotNotices, NoticeRemembersItsChoice) {
  CScriptedNewPlotUi ui;
  CScopedNewPlotUi scoped(&ui);
  {
    CShowInfoDlg notice;
    notice.m_strCommandKey = L"Plot";
    EXPECT_EQ(notice.GetShowState(), 0);
  }  // not shown: nothing stored
  EXPECT_EQ(CSystemVariable().GetCmdShow(L"Plot"), 0);
  {
    CShowInfoDlg notice;
    notice.m_strCommandKey = L"Plot";
    notice.m_strText = L"图层协调";
    ui.m_nInfoCheck = 1;
    notice.DoModal();
  }
  EXPECT_EQ(CSystemVariable().GetCmdShow(L"Plot"), 1);
  ASSERT_EQ(ui.m_infos.size(), 1u);
  CSystemVariable().SetCmdShow(L"Plot", -3);
  CShowInfoDlg negative;
  negative.m_strCommandKey = L"Plot";
  EXPECT_EQ(negative.GetShowState(), 0);
}

TEST(PlotNotices, TipOpensItsPageOnlyWithASite) {
  qorui::CRecordedShellOpen shell;
  qorui::CScopedShellOpenUi scoped(&shell);
  CTechDlg tip;
  tip.m_strTip = L"部分dwg文件";
  tip.m_strNumber = L"015";
  tip.OnInitDialog();
  EXPECT_EQ(tip.m_strCaption, CString(L"应用技巧（V5.50）"));
  EXPECT_EQ(tip.m_strDetail, CString(L"部分dwg文件"));
  EXPECT_FALSE(tip.HasAddress());
  tip.OnVisit();
  EXPECT_TRUE(shell.Requests().empty());

  CSystemVariable().SetSValue(L"TechSite", L"https://tips.example/");
  tip.OnInitDialog();
  EXPECT_EQ(tip.m_strAddress, CString(L"https://tips.example/softwarejump/skill/P/015"));
  tip.OnVisit();
  ASSERT_EQ(shell.Requests().size(), 1u);
  EXPECT_TRUE(shell.Requests()[0].url);
  EXPECT_EQ(shell.Requests()[0].target, tip.m_strAddress);
}

}  // namespace
