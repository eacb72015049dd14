// End to end, headless: the staged install and the drawing-editor host are
// registered in a private store; the main program's core starts the host
// through the installation scan and the ProgID, loads the plug-in, runs the
// batch skeleton over a list of DXF drawings with a small test command, and
// checks the rows, the report, the registry and the saved drawings (read
// back with ezdxf). A second connection attaches to the running host; the
// host busy during a call and the host killed during a run end cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "e2ecommand.h"
#include "maincore/autocadcombase.h"
#include "maincore/autocadinfo.h"
#include "maincore/systemvariable.h"
#include "maincore/watchdog.h"
#include "mainside.h"
#include "mainshell/autocadconnection.h"
#include "mainui/uiseams.h"
#include "registry/winreg.h"
#include "settings/commandcontrol.h"
#include "testsupport/testenv.h"

namespace {

using e2e::CE2ECommand;
using e2e::HostPid;
using e2e::kProfile;
using e2e::Reap;

using qortest::RunOrFail;

std::string Texts(const std::string& dxf) {
  return RunOrFail("/usr/bin/python3 " + qortest::ShellQuoted(std::string(QOR_E2E_DIR) + "/dxftool.py") + " texts " +
                   qortest::ShellQuoted(dxf));
}

struct EndToEnd : ::testing::Test {
  void SetUp() override {
    // The plug-in module when it is built; until then the test module
    // stands in for it, so that the load and unload still run.
    hasPlugIn = mainSide.Begin(QOR_DRAWEDITOR, boxUi, reports, plugIn);
#ifdef QOR_E2E_PLUGIN_BUILT
    ASSERT_TRUE(hasPlugIn) << plugIn;
#endif
    if (!hasPlugIn) plugIn = QOR_E2E_MODULE;
    boxUi.QueueAnswer(IDOK);
    CSystemVariable().SetIValue(L"TryAgain", 1);
    dir = qortest::MakeTempSubdir("e2e");
    RunOrFail("/usr/bin/python3 " + qortest::ShellQuoted(std::string(QOR_E2E_DIR) + "/dxftool.py") + " make " +
              qortest::ShellQuoted(dir));
    for (const char* name : {"a.dxf", "b.dxf", "c.dxf", "missing.dxf", "broken.dxf"}) {
      originals[name] = qortest::ReadFile(dir + "/" + name);
    }
  }
  void TearDown() override {
    // An editor this test started and left behind is ended by its id (when
    // that id is still the host's).
    const pid_t pid = HostPid();
    std::error_code ec;
    if (pid > 0 && std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) ==
                       std::filesystem::path(QOR_DRAWEDITOR)) {
      kill(pid, SIGKILL);
    }
    mainSide.End();
  }

  CPlatformChoice Choice(int mode) {
    CPlatformChoice c;
    c.m_nPlatformMode = mode;
    c.m_nAutoCADIndex = 14;
    c.m_strPlugInPath = CString(plugIn);
    return c;
  }
  void LoadTestModule(CAutoCADConnection& c) { e2e::LoadTestModule(c.m_AutoCADApp, CString(QOR_E2E_MODULE), hasPlugIn); }
  CDwgFileArray List(std::initializer_list<const char*> names) {
    CDwgFileArray files;
    for (const char* name : names) files.Add(CDwgFileInfo(CString(dir), CString(name)));
    return files;
  }
  void SetCommandLists() {
    CCommandControl control;
    for (int n = 1; n <= 5; ++n) {
      control.SetPCmdType(n, 0);
      control.SetLCmdType(n, 0);
    }
    control.SetPCmdType(1, 1);
    control.SetPCmdName(1, L"REGEN");
    control.SetPCmdType(2, 2);
    control.SetPCmdName(2, L"(setq qore2e 1)");
    control.SetLCmdType(1, 1);
    control.SetLCmdName(1, L"ZOOM E");
  }
  static pid_t StartBusyClient() { return e2e::StartBusyClient(QOR_E2E_BUSYCLIENT); }

  bool hasPlugIn = false;
  CString plugIn;
  std::string dir;
  std::map<std::string, std::string> originals;
  qorui::CScriptedMessageBoxUi boxUi;
  qorui::CRecordedOutputReport reports;
  maintesting::CMainProgramSide mainSide;
  CRecordedFileListView view;
};

TEST_F(EndToEnd, StartRunThenAttachAndRunAgain) {
  SetCommandLists();
  CPlatformChoice choice = Choice(0);
  {
    CAutoCADConnection connection(choice);
    connection.Open();
    ASSERT_TRUE(connection.m_bAttached);
    EXPECT_TRUE(connection.m_bStartAutoCAD);
    EXPECT_TRUE(connection.IsAutoCADAlive());
    LoadTestModule(connection);

    CDwgFileArray files = List({"a.dxf", "missing.dxf", "b.dxf", "broken.dxf"});
    CE2ECommand cmd;
    // The open handshake as the step sees it: FileOpened, reset to 0 before
    // each open, is 1 once the drawing exists.
    std::vector<DWORD> openedFlags;
    cmd.m_beforeCommand = [&openedFlags](CBatchDrawing&) {
      DWORD opened = 9;
      qreg::ReadDword(HKEY_CURRENT_USER, kRunStatusKey, L"FileOpened", opened);
      openedFlags.push_back(opened);
    };
    cmd.SetFileList(&files);
    cmd.SetView(&view);
    ASSERT_TRUE(cmd.AttachApplication(&connection.m_AutoCADApp));
    ASSERT_TRUE(cmd.RunBatch());

    EXPECT_EQ(view.State(0), kFileStateDone);
    EXPECT_EQ(view.Result(0), CString(L"已添加：a.dxf"));
    EXPECT_EQ(view.State(1), kFileStateFailed);
    EXPECT_EQ(view.Result(1), CString(L"找不到文件"));
    EXPECT_EQ(view.State(2), kFileStateDone);
    EXPECT_EQ(view.Result(2), CString(L"已添加：b.dxf"));
    EXPECT_EQ(view.State(3), kFileStateFailed);
    EXPECT_EQ(view.Result(3), CString(L"打不开文件"));
    EXPECT_EQ(reports.Codes(), (std::vector<int>{0, 2, 4, 5, 3, 4, 4, 5, 3, 4, 6, 3, 1}));
    EXPECT_EQ(cmd.m_strSummary, CString(L"共有文件4个，处理成功2个，处理失败2个"));
    EXPECT_EQ(g_nRunStage, 0);

    // a.dxf was saved with the text; b.dxf was closed without saving.
    EXPECT_EQ(Texts(dir + "/a.dxf"), "a.dxf|10|20\n");
    EXPECT_EQ(qortest::ReadFile(dir + "/b.dxf"), originals["b.dxf"]);
    EXPECT_EQ(qortest::ReadFile(dir + "/broken.dxf"), originals["broken.dxf"]);
    CString input;
    qreg::ReadString(HKEY_CURRENT_USER, kProfile, L"Input", input);
    EXPECT_EQ(input, CString(L"b.dxf"));
    if (hasPlugIn) {
      // The plug-in's document reactor answers the open handshake; after the
      // unreadable drawing, the last open, it stays 0.
      EXPECT_EQ(openedFlags, (std::vector<DWORD>{1, 1}));
      DWORD opened = 9;
      ASSERT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, kRunStatusKey, L"FileOpened", opened), ERROR_SUCCESS);
      EXPECT_EQ(opened, 0u);
    }
    connection.Close(FALSE);  // the host stays
  }

  // The second run attaches to the host that runs.
  const pid_t host = HostPid();
  ASSERT_GT(host, 0);
  EXPECT_EQ(kill(host, 0), 0);
  reports.Clear();
  CPlatformChoice attach = Choice(1);
  CAutoCADConnection connection(attach);
  connection.Open();
  ASSERT_TRUE(connection.m_bAttached);
  EXPECT_FALSE(connection.m_bStartAutoCAD);
  LoadTestModule(connection);
  EXPECT_EQ(HostPid(), host);
  CDwgFileArray files = List({"c.dxf"});
  CE2ECommand cmd;
  CRecordedFileListView secondView;
  cmd.SetFileList(&files);
  cmd.SetView(&secondView);
  ASSERT_TRUE(cmd.AttachApplication(&connection.m_AutoCADApp));
  ASSERT_TRUE(cmd.RunBatch());
  EXPECT_EQ(secondView.State(0), kFileStateDone);
  EXPECT_EQ(Texts(dir + "/c.dxf"), "c.dxf|10|20\n");
  connection.Close(TRUE);  // the host quits
  for (int i = 0; i < 200 && kill(host, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_NE(kill(host, 0), 0);
}

TEST_F(EndToEnd, BusyHostIsWaitedForWhileOpeningAndWhileCommandsRun) {
  CPlatformChoice choice = Choice(0);
  CAutoCADConnection connection(choice);
  connection.Open();
  ASSERT_TRUE(connection.m_bAttached);
  LoadTestModule(connection);
  CDwgFileArray files = List({"a.dxf", "c.dxf"});
  CE2ECommand cmd;
  cmd.SetFileList(&files);
  cmd.SetView(&view);
  ASSERT_TRUE(cmd.AttachApplication(&connection.m_AutoCADApp));
  std::vector<pid_t> clients;
  // Busy before the first open, and before the second drawing's command.
  clients.push_back(StartBusyClient());
  ASSERT_GT(clients.back(), 0) << "the first client did not make the editor busy";
  cmd.m_beforeCommand = [&](CBatchDrawing& d) {
    if (d.m_nIndex != 1) return;
    clients.push_back(StartBusyClient());
    EXPECT_GT(clients.back(), 0) << "the second client did not make the editor busy";
  };
  ASSERT_TRUE(cmd.RunBatch());
  for (pid_t pid : clients) Reap(pid);
  EXPECT_EQ(view.State(0), kFileStateDone);
  EXPECT_EQ(view.State(1), kFileStateDone);
  EXPECT_EQ(Texts(dir + "/a.dxf"), "a.dxf|10|20\n");
  EXPECT_EQ(Texts(dir + "/c.dxf"), "c.dxf|10|20\n");
  connection.Close(TRUE);
}

TEST_F(EndToEnd, KilledHostEndsTheRunAndTheRowsSayWhy) {
  CPlatformChoice choice = Choice(0);
  CAutoCADConnection connection(choice);
  connection.Open();
  ASSERT_TRUE(connection.m_bAttached);
  LoadTestModule(connection);
  CDwgFileArray files = List({"a.dxf", "b.dxf", "c.dxf"});
  CE2ECommand cmd;
  cmd.SetFileList(&files);
  cmd.SetView(&view);
  ASSERT_TRUE(cmd.AttachApplication(&connection.m_AutoCADApp));
  const pid_t host = HostPid();
  cmd.m_beforeCommand = [&](CBatchDrawing& d) {
    if (d.m_nIndex == 1) e2e::KillHost(host);
  };
  ASSERT_TRUE(cmd.RunBatch());
  EXPECT_EQ(view.State(0), kFileStateDone);
  EXPECT_EQ(view.State(1), kFileStateFailed);
  EXPECT_TRUE(view.Result(1).StartsWith(L"调用AutoCAD失败：")) << view.Result(1);
  EXPECT_EQ(view.State(2), kFileStateFailed);
  EXPECT_EQ(view.Result(2), CString(L"AutoCAD已经退出或没有响应，批量处理中止"));
  EXPECT_TRUE(cmd.m_strSummary.EndsWith(L"AutoCAD已经退出或没有响应，批量处理中止"));
  const std::vector<int> codes = reports.Codes();
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()), (std::vector<int>{6, 3, 1}));
  EXPECT_EQ(qortest::ReadFile(dir + "/b.dxf"), originals["b.dxf"]);
  EXPECT_FALSE(connection.IsAutoCADAlive());
  connection.Close(TRUE);  // nothing to unload or quit: it is gone
}

}  // namespace
