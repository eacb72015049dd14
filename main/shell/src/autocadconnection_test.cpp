#include "mainshell/autocadconnection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "afx/filename.h"
#include "fakeacadsupport.h"
#include "maincore/autocadinfo.h"
#include "maincore/systemvariable.h"
#include "mainui/uiseams.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

const CString kLocalServer = L"CLSID\\{1365A45F-0C8F-4806-A26A-6B22AD37EC66}\\LocalServer32";

struct RecordedBalloon : ILoadingBalloonUi {
  std::vector<std::string> calls;
  CString markup;
  void Create(const CString& text) override {
    calls.push_back("create");
    markup = text;
  }
  void Show() override { calls.push_back("show"); }
  void Destroy() override { calls.push_back("destroy"); }
};

struct RecordedRetry : IRetryDialogUi {
  std::vector<BOOL> startHints;
  int DoModal(CAutoRetryDlg& dlg) override {
    startHints.push_back(dlg.m_bStartHint);
    return IDOK;
  }
};

// The main program's situation: a 32-bit process under WOW64, the staged
// install folder registered with the plug-in file in it, the stand-in
// editor installed as release R21.0 in the 64-bit view.
struct Connection : ::testing::Test {
  void SetUp() override {
    SetProcessBitness(ProcessBitness::Wow64Process32);
    dir = qortest::MakeTempSubdir("conn");
    editor = dir + "/editor";
    fakeacad::Install(editor);
    bin = dir + "/bin";
    std::filesystem::create_directories(bin);
    plugIn = qortest::WriteFile(bin + "/KVTools2017X.arx", "module");
    // Written by the registration step, a 64-bit tool: the 64-bit view.
    qreg::WriteString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QOR工作室\\QOR批量处理系统", L"Location", CString(bin),
                      KEY_WOW64_64KEY);
    CSystemVariable().SetIValue(L"CompatOfAcad", 0);
    previousBoxes = qorui::SetMessageBoxUi(&boxes);
    previousReports = qorui::SetOutputReportSink(&reports);
    previousBalloon = SetLoadingBalloonUi(&balloon);
    previousRetry = SetRetryDialogUi(&retry);
    fakeacad::ClearLog();
  }
  void TearDown() override {
    qorui::SetMessageBoxUi(previousBoxes);
    qorui::SetOutputReportSink(previousReports);
    SetLoadingBalloonUi(previousBalloon);
    SetRetryDialogUi(previousRetry);
    for (pid_t pid : launched) fakeacad::Kill(pid);
    fakeacad::WaitUntilGone();
    SetProcessBitness(ProcessBitness::Native64);
  }
  CPlatformChoice Choice(int mode, int index = 14) {
    CPlatformChoice c;
    c.m_nPlatformMode = mode;
    c.m_nAutoCADIndex = index;
    c.m_strPlugInPath = CString(plugIn);
    return c;
  }
  pid_t Launch() {
    const pid_t pid = fakeacad::Launch(fakeacad::BinaryPath());
    if (pid > 0) launched.push_back(pid);
    return pid;
  }

  std::string dir, editor, bin, plugIn;
  std::vector<pid_t> launched;
  qorui::CScriptedMessageBoxUi boxes;
  qorui::CRecordedOutputReport reports;
  RecordedBalloon balloon;
  RecordedRetry retry;
  qorui::IMessageBoxUi* previousBoxes = nullptr;
  qorui::IOutputReportSink* previousReports = nullptr;
  ILoadingBalloonUi* previousBalloon = nullptr;
  IRetryDialogUi* previousRetry = nullptr;
};

TEST_F(Connection, NoPlatformStartsNothing) {
  CPlatformChoice choice = Choice(-1);
  CAutoCADConnection c(choice);
  c.Open();
  EXPECT_FALSE(c.m_bAttached);
  EXPECT_FALSE(c.m_bStartAutoCAD);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_TRUE(balloon.calls.empty());
  EXPECT_EQ(fakeacad::ReadLog(), "");
}

TEST_F(Connection, StartModeStartsTheChosenInstallationThroughTheRedirectedServer) {
  // The class's registered start command leads nowhere; only the redirection
  // to the scanned installation can start the editor.
  qreg::WriteString(HKEY_CLASSES_ROOT, kLocalServer, L"", L"/nowhere/acad.exe /Automation");
  CPlatformChoice choice = Choice(0);
  {
    CAutoCADConnection c(choice);
    c.Open();
    EXPECT_TRUE(c.m_bStartAutoCAD);
    ASSERT_TRUE(c.m_bAttached);
    EXPECT_TRUE(c.IsAutoCADAlive());
    EXPECT_FALSE(c.m_MessageFilter.m_bStarting);
    EXPECT_EQ(balloon.calls, (std::vector<std::string>{"create", "show", "destroy"}));
    EXPECT_NE(balloon.markup.Find(L"正在加载AutoCAD2017，请稍后"), -1);
    EXPECT_TRUE(balloon.markup.EndsWith(L"<al_c>----QOR工作室----</FONT>"));
    EXPECT_EQ(fakeacad::CountLog("start /Automation"), 1);
    EXPECT_EQ(fakeacad::CountLog("Visible 1"), 1);
    EXPECT_EQ(fakeacad::CountLog("LoadArx " + plugIn), 1);
    c.Close(TRUE);
  }
  CString server;
  qreg::ReadString(HKEY_CLASSES_ROOT, kLocalServer, L"", server);
  EXPECT_EQ(server, CString(L"/nowhere/acad.exe /Automation"));
  EXPECT_EQ(fakeacad::CountLog("UnloadArx " + plugIn), 1);
  EXPECT_EQ(fakeacad::CountLog("Quit"), 1);
  EXPECT_TRUE(fakeacad::WaitUntilGone());
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(Connection, StartModeForAReleaseNotInstalledShowsNothing) {
  for (int index : {15, 23}) {
    balloon.calls.clear();
    CPlatformChoice choice = Choice(0, index);
    CAutoCADConnection c(choice);
    c.Open();
    EXPECT_FALSE(c.m_bAttached);
    EXPECT_TRUE(c.m_bStartAutoCAD);
    EXPECT_EQ(balloon.calls, (std::vector<std::string>{"create", "destroy"})) << index;
  }
  EXPECT_EQ(fakeacad::ReadLog(), "");
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(Connection, AttachModeTakesTheRunningEditorAndLeavesItRunning) {
  ASSERT_GT(Launch(), 0);
  CPlatformChoice choice = Choice(1);
  {
    CAutoCADConnection c(choice);
    c.Open();
    EXPECT_FALSE(c.m_bStartAutoCAD);
    EXPECT_TRUE(c.m_bAttached);
    EXPECT_TRUE(balloon.calls.empty());
    EXPECT_EQ(fakeacad::CountLog("Visible 1"), 1);
    EXPECT_EQ(fakeacad::CountLog("LoadArx " + plugIn), 1);
    c.Close(FALSE);
  }
  EXPECT_EQ(fakeacad::CountLog("UnloadArx " + plugIn), 1);
  EXPECT_EQ(fakeacad::CountLog("Quit"), 0);
  EXPECT_FALSE(fakeacad::WaitUntilGone(300));
}

TEST_F(Connection, CompatibilityModeNeitherLoadsNorUnloadsButStillQuits) {
  CSystemVariable().SetIValue(L"CompatOfAcad", 1);
  ASSERT_GT(Launch(), 0);
  CPlatformChoice choice = Choice(1);
  CAutoCADConnection c(choice);
  c.Open();
  EXPECT_TRUE(c.m_bAttached);
  c.Close(TRUE);
  EXPECT_EQ(fakeacad::CountLog("LoadArx"), 0);
  EXPECT_EQ(fakeacad::CountLog("UnloadArx"), 0);
  EXPECT_EQ(fakeacad::CountLog("Quit"), 1);
}

TEST_F(Connection, AnEditorOfAnUnknownReleaseIsNotUsed) {
  setenv("FAKEACAD_VERSION", "26.0s", 1);
  ASSERT_GT(Launch(), 0);
  unsetenv("FAKEACAD_VERSION");
  CPlatformChoice choice = Choice(1);
  CAutoCADConnection c(choice);
  c.Open();
  EXPECT_FALSE(c.m_bAttached);
  EXPECT_NE(c.m_AutoCADApp.m_lpDispatch, nullptr);  // held, never used
  c.Close(TRUE);
  EXPECT_EQ(fakeacad::CountLog("LoadArx"), 0);
  EXPECT_EQ(fakeacad::CountLog("Quit"), 0);
}

TEST_F(Connection, AFailingPlugInLoadIsReportedAndTheEditorStaysUsable) {
  ASSERT_GT(Launch(), 0);
  CPlatformChoice choice = Choice(1);
  choice.m_strPlugInPath = CString(bin) + L"/missing.arx";
  CAutoCADConnection c(choice);
  c.Open();
  EXPECT_TRUE(c.m_bAttached);
  ASSERT_EQ(reports.Reports().size(), 1u);
  EXPECT_TRUE(reports.Reports()[0].text.StartsWith(CString(L"加载插件") + choice.m_strPlugInPath + L"失败："));
  c.Close(FALSE);  // the unload fails as well; the program ends all the same
}

TEST_F(Connection, BusyEditorAtStartShowsTheStartHint) {
  setenv("FAKEACAD_BUSYSTART", "1500", 1);
  CPlatformChoice choice = Choice(0);
  CAutoCADConnection c(choice);
  c.Open();
  unsetenv("FAKEACAD_BUSYSTART");
  EXPECT_TRUE(c.m_bAttached);
  ASSERT_FALSE(retry.startHints.empty());
  EXPECT_TRUE(retry.startHints.front());
  c.Close(TRUE);
}

TEST_F(Connection, ReattachFindingNothingSaysSoAndChangesNothing) {
  CPlatformChoice choice = Choice(-1);
  CAutoCADConnection c(choice);
  c.Open();
  c.m_bStartAutoCAD = TRUE;
  c.ReattachAutoCAD();
  ASSERT_EQ(boxes.Boxes().size(), 1u);  // no question: nothing was attached
  EXPECT_EQ(boxes.Boxes()[0].caption, CString(L"没有平台"));
  EXPECT_EQ(boxes.Boxes()[0].text,
            CString(L"没有找到可用的AutoCAD平台（2000～2025），请先启动AutoCAD然后再进行本操作！"));
  EXPECT_FALSE(c.m_bAttached);
  EXPECT_FALSE(c.m_bStartAutoCAD);
}

TEST_F(Connection, ReattachAskedAndAnsweredNoChangesNothing) {
  ASSERT_GT(Launch(), 0);
  CPlatformChoice choice = Choice(1);
  CAutoCADConnection c(choice);
  c.Open();
  c.m_bStartAutoCAD = TRUE;
  boxes.QueueAnswer(IDNO);
  c.ReattachAutoCAD();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, CString(L"重选平台"));
  EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_TRUE(c.m_bStartAutoCAD);
  EXPECT_EQ(fakeacad::CountLog("LoadArx"), 1);
  c.Close(FALSE);
}

TEST_F(Connection, ReattachToANewEditorAfterTheOldOneWentAway) {
  const pid_t first = Launch();
  ASSERT_GT(first, 0);
  CPlatformChoice choice = Choice(1, 3);
  CAutoCADConnection c(choice);
  c.Open();
  ASSERT_TRUE(c.IsAutoCADAlive());
  fakeacad::Kill(first);
  EXPECT_FALSE(c.IsAutoCADAlive());
  ASSERT_GT(Launch(), 0);
  fakeacad::ClearLog();
  c.ReattachAutoCAD();  // the old one is gone: no question
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, CString(L"挂接成功"));
  EXPECT_EQ(boxes.Boxes()[0].text, CString(L"QOR批量处理系统已经成功挂接到AutoCAD2017"));
  ASSERT_EQ(reports.Reports().size(), 1u);
  EXPECT_EQ(reports.Reports()[0].code, qorui::kReportText);
  EXPECT_TRUE(reports.Reports()[0].text.StartsWith(L"QOR批量处理系统已经成功挂接到AutoCAD2017，时间："));
  EXPECT_TRUE(c.IsAutoCADAlive());
  EXPECT_EQ(choice.m_nAutoCADIndex, 14);
  EXPECT_EQ(choice.m_strPlugInPath, CString(plugIn));
  EXPECT_EQ(fakeacad::CountLog("LoadArx " + plugIn), 1);
  EXPECT_EQ(fakeacad::CountLog("Visible"), 0);  // no visibility call on this path
  c.Close(FALSE);
}

TEST_F(Connection, ReattachWithTheModuleMissingKeepsThePreviousConnection) {
  ASSERT_GT(Launch(), 0);
  CPlatformChoice choice = Choice(1);
  CAutoCADConnection c(choice);
  c.Open();
  ASSERT_TRUE(c.IsAutoCADAlive());
  const LPDISPATCH before = c.m_AutoCADApp.m_lpDispatch;
  std::filesystem::remove(plugIn);
  boxes.QueueAnswer(IDYES);
  fakeacad::ClearLog();
  c.ReattachAutoCAD();
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[1].caption, CString(L"缺少文件"));
  EXPECT_EQ(boxes.Boxes()[1].text,
            CString(L"安装目录下找不到程序运行所需要的文件，无法继续运行！\n") + CString(plugIn));
  EXPECT_TRUE(reports.Reports().empty());  // no success reported
  EXPECT_EQ(c.m_AutoCADApp.m_lpDispatch, before);
  EXPECT_TRUE(c.IsAutoCADAlive());
  EXPECT_EQ(choice.m_strPlugInPath, CString(plugIn));
  EXPECT_EQ(fakeacad::CountLog("LoadArx"), 0);
  c.Close(FALSE);
}

TEST_F(Connection, PlugInFileCheck) {
  CString path;
  EXPECT_TRUE(CheckPlugInFile(14, path));
  EXPECT_EQ(path, CString(plugIn));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(CheckPlugInFile(13, path));  // AutoCAD2016 is not installed: the N form, which is not there
  EXPECT_EQ(path, CString(bin) + L"/KVTools2015N.arx");
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].type, MB_OK | MB_ICONINFORMATION);
  // Installed in a folder named in GBK (copied from Windows): found by its bytes.
  const std::string gbkBin = dir + "/\xB0\xB2\xD7\xB0";
  std::filesystem::create_directories(gbkBin);
  qortest::WriteFile(gbkBin + "/KVTools2017X.arx", "module");
  qreg::WriteString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QOR工作室\\QOR批量处理系统", L"Location",
                    CString(afx::FileNameToText(gbkBin)), KEY_WOW64_64KEY);
  EXPECT_TRUE(CheckPlugInFile(14, path));
  EXPECT_EQ(afx::FileNameToBytes(path), gbkBin + "/KVTools2017X.arx");
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

}  // namespace
