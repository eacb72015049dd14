// qorstart as scripts/run starts it: after the registration, the editor is
// started through automation, the plug-in is loaded into it and the drawing
// opened; Ctrl+C ends both, also while the editor is still starting.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "com/afxdisp.h"
#include "maincore/automationids.h"
#include "testsupport/testenv.h"

namespace {

std::string History() { return qortest::HostHistory(); }

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// qorstart on a sample sheet, after the registration; its standard error
// goes to a log. Whatever fails, it is told to end at the end of the test,
// and an editor left behind is told to quit.
class QorStart : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const std::string stage = qortest::StageDir();
    std::string out;
    ASSERT_EQ(qortest::RunCommand(
                  qortest::ShellQuoted(stage + "/bin/qorsetup") + " --register " + qortest::ShellQuoted(stage), &out),
              0)
        << out;
    ASSERT_EQ(qortest::RunCommand(qortest::ShellQuoted(stage + "/editor/draweditor") + " --register", &out), 0) << out;
    // The sample script makes the folder it is given.
    const std::string samples = qortest::MakeTempSubdir("samples") + "/first run";
    ASSERT_EQ(qortest::RunCommand("/usr/bin/python3 " +
                                      qortest::ShellQuoted(qortest::SourceDir() + "/samples/make_samples.py") + " " +
                                      qortest::ShellQuoted(samples),
                                  &out),
              0)
        << out;
    // The sample by its UTF-8 name, and a copy named in GBK (copied from
    // Windows), which is not UTF-8: both open.
    const std::string drawing = samples + "/示例-01.dxf";
    const std::string gbkCopy = qortest::WriteFile(samples + "/\xCA\xBE\xC0\xFD-02.dxf", qortest::ReadFile(drawing));
    m_log = samples + "/qorstart.log";
    ASSERT_EQ(CLSIDFromProgID(L"AutoCAD.Application", &m_clsid), S_OK);
    m_starter = fork();
    ASSERT_GE(m_starter, 0);
    if (m_starter == 0) {
      freopen(m_log.c_str(), "w", stderr);
      const std::string program = stage + "/bin/qorstart";
      execl(program.c_str(), program.c_str(), drawing.c_str(), gbkCopy.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  void TearDown() override {
    if (m_starter > 0 && waitpid(m_starter, nullptr, WNOHANG) == 0) {
      kill(m_starter, SIGINT);
      if (!WaitFor([this] { return waitpid(m_starter, nullptr, WNOHANG) == m_starter; }, std::chrono::seconds(30))) {
        kill(m_starter, SIGKILL);
        waitpid(m_starter, nullptr, 0);
      }
    }
    IUnknown* unknown = nullptr;
    if (com::IsClassRunning(m_clsid) && GetActiveObject(m_clsid, nullptr, &unknown) == S_OK) {
      IDispatch* dispatch = nullptr;
      unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
      unknown->Release();
      COleDispatchDriver app(dispatch);
      try {
        app.InvokeHelper(acad::kAppQuit, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
      } catch (const std::exception&) {
      }
    }
  }

  // Sends Ctrl+C and waits for the starter's end: its exit status (-1 when
  // it did not end).
  int Interrupt() {
    kill(m_starter, SIGINT);
    int status = 0;
    if (!WaitFor([&] { return waitpid(m_starter, &status, WNOHANG) == m_starter; }, std::chrono::seconds(60))) return -1;
    m_starter = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  pid_t m_starter = -1;
  std::string m_log;
  CLSID m_clsid{};
};

TEST_F(QorStart, StartsTheEditorWithThePlugInAndTheDrawingAndEndsItOnCtrlC) {
  // The plug-in takes over the editor, and the two drawings are open (an
  // editor started through automation opens none of its own). The editor is busy
  // with qorstart's calls now and then: this client's calls are retried,
  // as every client's must be.
  COleMessageFilter filter;
  filter.Register();
  LONG count = 0;
  const bool ready = WaitFor(
      [&] {
        if (History().find("QOR批量处理系统接管成功") == std::string::npos) return false;
        IUnknown* unknown = nullptr;
        if (GetActiveObject(m_clsid, nullptr, &unknown) != S_OK) return false;
        IDispatch* dispatch = nullptr;
        unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        unknown->Release();
        COleDispatchDriver app(dispatch);
        try {
          LPDISPATCH docs = nullptr;
          app.GetProperty(acad::kAppDocuments, VT_DISPATCH, &docs);
          COleDispatchDriver documents(docs);
          documents.GetProperty(acad::kDocsCount, VT_I4, &count);
        } catch (const std::exception&) {
          return false;  // still busy after the filter's retries: asked again
        }
        return count == 2;
      },
      std::chrono::seconds(60));
  EXPECT_TRUE(ready) << count << "\n" << History() << qortest::ReadFile(m_log);
  // The starter waits with the editor until Ctrl+C, which ends both.
  EXPECT_EQ(waitpid(m_starter, nullptr, WNOHANG), 0);
  EXPECT_EQ(Interrupt(), 0) << qortest::ReadFile(m_log);
  EXPECT_TRUE(WaitFor([&] { return !com::IsClassRunning(m_clsid); }, std::chrono::seconds(30)));
  EXPECT_EQ(History().find("Unknown command"), std::string::npos) << History();
}

// Ctrl+C while the editor is still starting (it has announced itself, the
// plug-in is not loaded yet): the starter used to die at once and leave the
// editor behind, visible and without its client.
TEST_F(QorStart, CtrlCWhileTheEditorStartsEndsItOnceItIsUp) {
  ASSERT_TRUE(WaitFor([&] { return com::IsClassRunning(m_clsid); }, std::chrono::seconds(60)));
  EXPECT_EQ(Interrupt(), 0) << qortest::ReadFile(m_log);
  EXPECT_TRUE(WaitFor([&] { return !com::IsClassRunning(m_clsid); }, std::chrono::seconds(30)));
}

}  // namespace
