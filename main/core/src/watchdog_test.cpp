/*
 * Tests the flag, the texts and the timing of the waiting window without a real window or real
 * waiting. Dialog timers are called by hand, and the headless UI gets a sleep function that only
 * adds up the time. Flag, TryAgain setting and run stage are shared by the tests, so each test
 * sets what it needs, and several put values back at the end.
 */
#include "maincore/watchdog.h"

#include <gtest/gtest.h>

#include <ctime>

#include "maincore/systemvariable.h"
#include "registry/winreg.h"

namespace {

void SetFlag(DWORD value) {
  ASSERT_EQ(qreg::WriteDword(HKEY_CURRENT_USER, kRunStatusKey, L"FileOpened", value), ERROR_SUCCESS);
}

void SetTryAgain(int seconds) { CSystemVariable().SetIValue(L"TryAgain", seconds); }

TEST(Watchdog, MarkFileOpeningResetsTheFlagAndRemembersTheOpen) {
  RegDeleteKeyW(HKEY_CURRENT_USER, kRunStatusKey);
  EXPECT_TRUE(IsFileOpened());  // no flag at all counts as opened
  g_nRunStage = 0;
  const LONGLONG before = std::time(nullptr);
  MarkFileOpening(L"/d/图纸/a.dwg");
  EXPECT_EQ(g_nRunStage, 2);
  EXPECT_EQ(g_strOpeningFile, CString(L"/d/图纸/a.dwg"));
  EXPECT_GE(g_tOpenStart, before);
  // Starts at 9 so that a read which stores nothing cannot pass for the expected 0.
  DWORD raw = 9;
  ASSERT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, kRunStatusKey, L"FileOpened", raw), ERROR_SUCCESS);
  EXPECT_EQ(raw, 0u);
  EXPECT_FALSE(IsFileOpened());
  SetFlag(1);
  EXPECT_TRUE(IsFileOpened());
  // Only 1 means opened; another nonzero value does not.
  SetFlag(5);
  EXPECT_FALSE(IsFileOpened());
  g_nRunStage = 0;
}

TEST(Watchdog, WindowTextsByStageAndPath) {
  struct Case {
    int stage;
    const wchar_t* file;
    const wchar_t* caption;
    const wchar_t* name;
  } cases[] = {
      {2, L"/d/图纸/a.dwg", L"等待文件打开", L"文件名称：a.dwg"},
      {3, L"/d/a.dwg", L"等待命令完成", L"文件名称：a.dwg"},
      {2, L"a.dwg", L"等待文件打开", L""},   // no separator
      {2, L"/a.dwg", L"等待文件打开", L""},  // the separator only in front
  };
  for (const Case& c : cases) {
    CWaitingDlg dlg;
    dlg.m_nStage = c.stage;
    dlg.m_strFile = c.file;
    dlg.m_tStart = 1000;
    // Start and present are the same second, so the elapsed text is 0 for each row.
    dlg.OnInitDialog(1000);
    EXPECT_EQ(dlg.m_strCaption, CString(c.caption));
    EXPECT_EQ(dlg.m_strNameText, CString(c.name)) << c.file;
    EXPECT_EQ(dlg.m_strHint.Find(c.stage == 3 ? L"无法完成命令操作" : L"无法打开图形文件") >= 0, true);
    EXPECT_EQ(dlg.m_strElapsed, CString(L"共计耗时：0秒"));
  }
}

TEST(Watchdog, ElapsedTimeStartsModuloSixtyAndTurnsIntoMinutes) {
  SetFlag(0);
  CWaitingDlg dlg;
  dlg.m_nStage = 2;
  dlg.m_tStart = 1000;
  dlg.OnInitDialog(1075);  // the open began 75 s before the window
  EXPECT_EQ(dlg.m_strElapsed, CString(L"共计耗时：15秒"));
  // 15 + 44 ticks gives 59, still in seconds; the next tick makes 60, which is shown as 1 minute 0
  // seconds.
  for (int i = 0; i < 44; ++i) EXPECT_FALSE(dlg.OnCheckTimer());
  EXPECT_EQ(dlg.m_strElapsed, CString(L"共计耗时：59秒"));
  EXPECT_FALSE(dlg.OnCheckTimer());
  EXPECT_EQ(dlg.m_strElapsed, CString(L"共计耗时：1分0秒"));
}

TEST(Watchdog, FlagIsReadOnTheTryAgainSchedule) {
  struct Case {
    int tryAgain;
    int setAfterTicks;  // the flag becomes 1 after this many timer ticks
    int closesAtTick;   // the tick (1-based) at which the window closes
  } cases[] = {{5, 2, 6}, {5, 0, 1}, {1, 3, 4}, {0, 3, 4}, {99, 1, 61}};
  for (const Case& c : cases) {
    // Must come before the dialog is built, as its constructor reads the setting once.
    SetTryAgain(c.tryAgain);
    SetFlag(0);
    CWaitingDlg dlg;
    dlg.OnInitDialog(std::time(nullptr));
    int tick = 0;
    for (; tick < 200; ++tick) {
      if (tick == c.setAfterTicks) SetFlag(1);
      if (dlg.OnCheckTimer()) break;
    }
    // The loop counts from 0, the table from 1.
    EXPECT_EQ(tick + 1, c.closesAtTick) << c.tryAgain;
  }
  SetTryAgain(5);
}

TEST(Watchdog, SlowLineDotsGrowToEightAndStartAgain) {
  CWaitingDlg dlg;
  EXPECT_EQ(dlg.m_strSlow, CString(L"当前文件打开比较慢，请稍候……"));
  // The ninth call finds the counter at 8, and 8 % 8 + 1 is one dot again. Seven more calls bring
  // it to eight.
  for (int i = 0; i < 9; ++i) dlg.OnSpinTimer();
  EXPECT_EQ(dlg.m_strSlow, CString(L"当前文件打开比较慢，请稍候·"));
  for (int i = 0; i < 7; ++i) dlg.OnSpinTimer();
  EXPECT_EQ(dlg.m_strSlow, CString(L"当前文件打开比较慢，请稍候") + CString(L'·', 8));
}

TEST(Watchdog, ShowWaitingDlgRunsTheInstalledWindowWithTheOpen) {
  struct Recording : IWaitingDialogUi {
    int answer = IDOK;
    int stage = -1;
    CString file;
    int DoModal(CWaitingDlg& dlg) override {
      stage = dlg.m_nStage;
      file = dlg.m_strFile;
      return answer;
    }
  } ui;
  // The window object is local, so the previous one has to be put back before the test ends.
  IWaitingDialogUi* previous = SetWaitingDialogUi(&ui);
  MarkFileOpening(L"/d/x.dwg");
  EXPECT_TRUE(ShowWaitingDlg());
  EXPECT_EQ(ui.stage, 2);
  EXPECT_EQ(ui.file, CString(L"/d/x.dwg"));
  ui.answer = IDCANCEL;
  EXPECT_FALSE(ShowWaitingDlg());
  SetWaitingDialogUi(previous);
  g_nRunStage = 0;
}

TEST(Watchdog, HeadlessWindowClosesWhenTheFlagIsSetOrGivesUp) {
  SetTryAgain(2);
  SetFlag(0);
  CHeadlessWaitingDialogUi ui;
  EXPECT_EQ(ui.m_giveUpAfter, std::chrono::milliseconds(5000));  // nobody presses Esc headless
  // Zero switches the time limit off, leaving the flag as the only way out.
  ui.m_giveUpAfter = std::chrono::milliseconds(0);
  int slept = 0;
  ui.m_sleep = [&slept](std::chrono::milliseconds d) {
    slept += static_cast<int>(d.count());
    // The flag is set between the reads at 3 s and 5 s, so the window closes at 5 s. The exact
    // comparison needs a spin period that divides 3500.
    if (slept == 3500) SetFlag(1);  // the plug-in reports the drawing after 3.5 s
  };
  CWaitingDlg dlg;
  EXPECT_EQ(ui.DoModal(dlg), IDOK);
  EXPECT_EQ(slept, 5000);  // read at 1 s, 3 s and 5 s
  SetFlag(0);
  ui.m_giveUpAfter = std::chrono::milliseconds(4000);
  slept = 0;
  // A new dialog, because the old one keeps its tick count and would read the flag at other times.
  CWaitingDlg again;
  EXPECT_EQ(ui.DoModal(again), IDCANCEL);
  EXPECT_EQ(slept, 4000);
  SetTryAgain(5);
}

}  // namespace
