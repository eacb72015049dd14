// The staged programs: one panel per user, the applet library through
// qorcpl, its desktop entry, and the applet's double-click.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/defs.h>
#include <wx/snglinst.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "afx/folders.h"
#include "afx/spawn.h"
#include "cpl.h"
#include "qorpanel/singleinstance.h"
#include "testsupport/shell.h"
#include "testsupport/testenv.h"

namespace {

namespace fs = std::filesystem;

// The path comes back unquoted: SpawnProcess and dlopen take it as it is, while callers that build
// a shell command wrap it in ShellQuoted.
std::string Bin(const std::string& name) { return qortest::StageDir() + "/bin/" + name; }

// Waits until the panel listens (its socket is there); the socket appears
// once the panel is up, so this waits for the event, bounded.
bool WaitForPanel(int timeoutMs = 30000) {
  // A steady clock keeps the bound true when the wall clock is set during the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(CPanelInstance::SocketPath())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The pid of the panel that holds the lock (the lock file holds it).
int LockHolder() { return std::atoi(qortest::ReadFile(afx::GetRuntimeFolder() + "/QORSOFTCONTROLCENTER.lock").c_str()); }

// The pid must be positive, since kill with 0 would signal the test's own process group;
// LockHolder gives 0 when the lock file holds no number. reap says whether the panel is a child of
// this process: a child stays a zombie until waitpid collects it, while a panel that qorcpl
// started cannot be waited for here and is polled instead.
void EndPanel(int pid, bool reap) {
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  if (reap) {
    int status = 0;
    waitpid(pid, &status, 0);
  } else {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!qortest::ProcessGone(pid) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The wait for the socket has to come before the second start: a second panel that finds the lock
// taken but nobody listening ends with 1, as the next test shows, and not with 0.
TEST(PanelProgram, ASecondStartRaisesTheFirst) {
  const int first = afx::SpawnProcess({Bin("QORControlPanel")}, {});
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitForPanel());
  std::string out;
  // timeout turns a second panel that hangs into exit code 124, so the test fails instead of
  // blocking the run.
  EXPECT_EQ(qortest::RunCommand("timeout 60 " + qortest::ShellQuoted(Bin("QORControlPanel")), &out), 0) << out;
  EXPECT_NE(out.find("the running panel was brought to the front"), std::string::npos) << out;
  EndPanel(first, true);
}

// The test takes the panel's own lock, with the same name and folder, but opens no socket, so the
// started panel meets a holder that cannot answer. The assertion makes sure that the lock is
// really held here and not by a panel left from elsewhere.
TEST(PanelProgram, ALockWithoutAnAnswerEndsWithoutAWindow) {
  wxSingleInstanceChecker lock(L"QORSOFTCONTROLCENTER.lock", wxString::FromUTF8(afx::GetRuntimeFolder()));
  ASSERT_FALSE(lock.IsAnotherRunning());
  std::string out;
  EXPECT_EQ(qortest::RunCommand("timeout 60 " + qortest::ShellQuoted(Bin("QORControlPanel")), &out), 1) << out;
  EXPECT_NE(out.find("does not answer"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(CPanelInstance::SocketPath()));
}

TEST(PanelApplet, EntryPointByTheContract) {
  void* library = dlopen(Bin("QORControlPanel.cpl").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(library) << dlerror();
  auto applet = reinterpret_cast<APPLET_PROC>(dlsym(library, "_CPlApplet"));
  ASSERT_TRUE(applet);
  EXPECT_EQ(applet(nullptr, CPL_INIT, 0, 0), 1);
  EXPECT_EQ(applet(nullptr, CPL_GETCOUNT, 0, 0), 1);
  // The structure starts zeroed and dwSize is not set here, so the size checked below can only
  // come from the applet.
  NEWCPLINFOW info{};
  EXPECT_EQ(applet(nullptr, CPL_NEWINQUIRE, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.dwSize, sizeof(NEWCPLINFOW));
  EXPECT_EQ(info.dwFlags, 0u);
  EXPECT_EQ(info.dwHelpContext, 0u);
  EXPECT_EQ(std::u16string(info.szName), u"QOR配置");
  EXPECT_EQ(std::u16string(info.szInfo), u"QOR软件控制设置");
  // This one is an assertion because the next two lines read through the pointer.
  ASSERT_TRUE(info.hIcon);
  EXPECT_EQ(info.hIcon->id, 133);
  EXPECT_GT(info.hIcon->bytes, 100u);
  for (UINT other : {CPL_INQUIRE, CPL_SELECT, CPL_STOP, CPL_EXIT, 99u}) EXPECT_EQ(applet(nullptr, other, 0, 0), 0) << other;
  // The icon is read before this call, as its data may lie in the library that is unloaded here.
  dlclose(library);
}

TEST(PanelApplet, QorcplListsInstallsAndOpens) {
  const std::string cpl = Bin("QORControlPanel.cpl");
  EXPECT_EQ(qortest::RunOrFail(qortest::ShellQuoted(Bin("qorcpl")) + " --list " + qortest::ShellQuoted(cpl)),
            "0\tQOR配置\tQOR软件控制设置\ticon 133\n");

  const std::string data = qortest::MakeTempSubdir("data");
  // The qorcpl processes started below inherit this, so the entry and the icon land in the test's
  // temporary folder and not in the user's menu. The path must be absolute, as qorcpl passes over
  // a relative one.
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  const std::string entry =
      qortest::RunOrFail(qortest::ShellQuoted(Bin("qorcpl")) + " --install-desktop " + qortest::ShellQuoted(cpl));
  const std::string desktop = data + "/applications/qorcpl-QORControlPanel-0.desktop";
  EXPECT_EQ(entry, desktop + "\n");
  const std::string text = qortest::ReadFile(desktop);
  for (const std::string line : {"Name=QOR配置\n", "Comment=QOR软件控制设置\n", "Categories=Settings;\n", "Type=Application\n",
                                 "Icon=qorcpl-QORControlPanel-0\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  // qorcpl writes canonical paths into Exec, so the expected text is resolved in the same way;
  // otherwise a symbolic link in the stage path would make the two differ.
  EXPECT_NE(text.find("Exec=" + fs::canonical(Bin("qorcpl")).string() + " --open " + fs::canonical(cpl).string() + " 0\n"),
            std::string::npos)
      << text;
  // The folder name follows the width in the PNG's header, so this also checks that the applet's
  // icon is 128 pixels wide.
  EXPECT_TRUE(fs::exists(data + "/icons/hicolor/128x128/apps/qorcpl-QORControlPanel-0.png"));
  std::string out;
  EXPECT_EQ(qortest::RunCommand("desktop-file-validate " + qortest::ShellQuoted(desktop), &out), 0) << out;
  EXPECT_EQ(out, "");

  // --open: the applet's double-click starts the panel from its folder.
  EXPECT_EQ(qortest::RunCommand(qortest::ShellQuoted(Bin("qorcpl")) + " --open " + qortest::ShellQuoted(cpl) + " 0", &out), 0)
      << out;
  ASSERT_TRUE(WaitForPanel());
  const int pid = LockHolder();
  // The two checks on the lock holder's executable show that the panel runs as a process of its
  // own and not inside qorcpl.
  EXPECT_NE(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe").filename(), "qorcpl");
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe"), fs::canonical(Bin("QORControlPanel")));
  EndPanel(pid, false);

  // The library has one applet, so index 1 is the first one out of range.
  EXPECT_EQ(qortest::RunCommand(qortest::ShellQuoted(Bin("qorcpl")) + " --open " + qortest::ShellQuoted(cpl) + " 1", &out), 1);
  EXPECT_EQ(qortest::RunCommand(qortest::ShellQuoted(Bin("qorcpl")) + " --list /no/such.cpl", &out), 1);
}

}  // namespace
