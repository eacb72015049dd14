#include "maincore/messagefilter.h"

#include <gtest/gtest.h>

#include "fakeacadsupport.h"
#include "maincore/autocadcombase.h"
#include "maincore/autocadinfo.h"
#include "maincore/systemvariable.h"
#include "maincore/watchdog.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

struct ScriptedRetry : IRetryDialogUi {
  int answer = IDOK;
  int shown = 0;
  BOOL startHint = -1;
  CString hint;
  int DoModal(CAutoRetryDlg& dlg) override {
    ++shown;
    dlg.OnInitDialog();
    startHint = dlg.m_bStartHint;
    hint = dlg.m_strHint;
    return answer;
  }
};

struct ScriptedWaiting : IWaitingDialogUi {
  int answer = IDOK;
  int shown = 0;
  int DoModal(CWaitingDlg&) override {
    ++shown;
    return answer;
  }
};

struct FilterTest : ::testing::Test {
  void SetUp() override {
    previousRetry = SetRetryDialogUi(&retry);
    previousWaiting = SetWaitingDialogUi(&waiting);
    CSystemVariable().SetIValue(L"ShowTryAgainUI", 1);
    CSystemVariable().SetIValue(L"TryAgain", 5);
  }
  void TearDown() override {
    SetRetryDialogUi(previousRetry);
    SetWaitingDialogUi(previousWaiting);
    g_nRunStage = 0;
  }
  ScriptedRetry retry;
  ScriptedWaiting waiting;
  IRetryDialogUi* previousRetry = nullptr;
  IWaitingDialogUi* previousWaiting = nullptr;
};

TEST_F(FilterTest, AnswerByOptionAndRunStage) {
  COleMessageFilterExtend filter;
  struct Case {
    int showUi;
    int stage;
    BOOL starting;
    int dialogAnswer;
    int expected;
    int retryShown;
    int waitingShown;
  } cases[] = {
      {0, 0, TRUE, IDCANCEL, 2, 0, 0},  // nothing shown, retried at once
      {0, 3, FALSE, IDCANCEL, 2, 0, 0},
      {1, 2, FALSE, IDOK, 2, 0, 1},     // opening: the waiting window
      {1, 3, TRUE, IDCANCEL, 3, 0, 1},  // commands running: the waiting window, closed by the user
      {1, 0, TRUE, IDOK, 2, 1, 0},      // idle: the retry dialog
      {1, 0, FALSE, IDCANCEL, 3, 1, 0},
  };
  for (const Case& c : cases) {
    CSystemVariable().SetIValue(L"ShowTryAgainUI", c.showUi);
    g_nRunStage = c.stage;
    filter.m_bStarting = c.starting;
    retry.shown = waiting.shown = 0;
    retry.answer = waiting.answer = c.dialogAnswer;
    EXPECT_EQ(filter.OnBusyDialog(nullptr), c.expected);
    EXPECT_EQ(filter.OnNotRespondingDialog(nullptr), c.expected);
    EXPECT_EQ(retry.shown, 2 * c.retryShown);
    EXPECT_EQ(waiting.shown, 2 * c.waitingShown);
    if (c.retryShown) {
      EXPECT_EQ(retry.startHint, c.starting);
    }
  }
}

TEST(AutoRetryDialog, CountdownCaptionsHintsAndFreeze) {
  CSystemVariable().SetIValue(L"TryAgain", 5);
  CAutoRetryDlg dlg;
  EXPECT_EQ(dlg.m_strCheckCaption, CString(L"自动倒计时，结束后自动重试（5）"));
  dlg.OnInitDialog();
  EXPECT_TRUE(dlg.m_strHint.StartsWith(L"QOR批量处理系统启动的AutoCAD中有一个命令正在运行"));
  std::vector<CString> captions;
  int tick = 0;
  while (!dlg.OnTimer()) {
    captions.push_back(dlg.m_strCheckCaption.Mid(13));
    ++tick;
  }
  EXPECT_EQ(tick, 5);  // the sixth tick confirms
  EXPECT_EQ(captions, (std::vector<CString>{L"（5）", L"（4）", L"（3）", L"（2）", L"（1）"}));

  CSystemVariable().SetIValue(L"TryAgain", 1);
  CAutoRetryDlg quick;
  quick.m_bStartHint = TRUE;
  quick.OnInitDialog();
  EXPECT_TRUE(quick.m_strHint.EndsWith(L"“使用已经启动的CAD平台"));
  EXPECT_FALSE(quick.OnTimer());
  quick.SetAutoRetry(FALSE);  // unticked: frozen at the number shown
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(quick.OnTimer());
  EXPECT_EQ(quick.m_strCheckCaption, CString(L"自动倒计时，结束后自动重试（1）"));
  quick.SetAutoRetry(TRUE);
  EXPECT_TRUE(quick.OnTimer());
  CSystemVariable().SetIValue(L"TryAgain", 5);
}

// A real editor process that is busy: its rejected calls reach the filter,
// which waits and retries until the editor answers.
TEST_F(FilterTest, BusyEditorIsRetriedThroughTheFilterByRunStage) {
  const std::string dir = qortest::MakeTempSubdir("busy");
  fakeacad::Install(dir + "/editor");
  const std::string drawing = qortest::WriteFile(dir + "/a.dxf", "0\nEOF\n");
  const pid_t pid = fakeacad::Launch(fakeacad::BinaryPath());
  ASSERT_GT(pid, 0);
  {
    COleMessageFilterExtend filter;
    filter.m_bStarting = FALSE;
    ASSERT_TRUE(filter.Register());
    COleDispatchDriver app;
    ASSERT_EQ(CGetAutoCADVerInfo::GetRunningRelease(fakeacad::Clsid(), &app), 15);
    app.InvokeHelper(acad::kAppLoadArx, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, CString(drawing));
    CAutoCADComBase cmd;
    ASSERT_TRUE(cmd.AttachApplication(&app));
    COleDispatchDriver doc;
    ASSERT_TRUE(cmd.OpenDrawing(CString(drawing), 0, &doc));

    // During the commands (stage 3) the waiting window answers.
    g_nRunStage = 3;
    CAutoCADComBase::SendCommand(doc, L"FAKE_BUSYAFTER 1500 ");
    CAutoCADComBase::SendCommand(doc, L"AFTER ");
    EXPECT_GE(waiting.shown, 1);
    EXPECT_EQ(retry.shown, 0);

    // Idle (stage 0), the retry dialog answers; the call still goes through.
    g_nRunStage = 0;
    waiting.shown = 0;
    CAutoCADComBase::SendCommand(doc, L"FAKE_BUSYAFTER 1500 ");
    CAutoCADComBase::CloseDrawing(doc, FALSE, CString(drawing));
    EXPECT_GE(retry.shown, 1);
    EXPECT_EQ(waiting.shown, 0);
    EXPECT_EQ(fakeacad::CountLog("SendCommand AFTER"), 1);
    EXPECT_EQ(fakeacad::CountLog("Close 0"), 1);
    filter.Revoke();
  }
  fakeacad::Kill(pid);
}

}  // namespace
