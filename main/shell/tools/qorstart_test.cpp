// qorstart as scripts/run starts it: after the registration, the editor is
// started through automation, the plug-in is loaded into it and the drawing
// opened; Ctrl+C ends both.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "afx/folders.h"
#include "com/afxdisp.h"
#include "testsupport/testenv.h"

namespace {

std::string History() { return qortest::ReadFile(afx::GetRuntimeFolder() + "/draweditor.log"); }

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

TEST(QorStart, StartsTheEditorWithThePlugInAndTheDrawingAndEndsItOnCtrlC) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const std::string stage = qortest::StageDir();
  std::string out;
  ASSERT_EQ(qortest::RunCommand("'" + stage + "/bin/qorsetup' --register '" + stage + "'", &out), 0) << out;
  ASSERT_EQ(qortest::RunCommand("'" + stage + "/editor/draweditor' --register", &out), 0) << out;
  const std::string samples = qortest::MakeTempSubdir("samples");
  ASSERT_EQ(qortest::RunCommand("/usr/bin/python3 '" + qortest::SourceDir() + "/samples/make_samples.py' " + samples, &out),
            0)
      << out;
  const std::string drawing = samples + "/示例-01.dxf";
  const std::string log = samples + "/qorstart.log";

  const pid_t starter = fork();
  ASSERT_GE(starter, 0);
  if (starter == 0) {
    freopen(log.c_str(), "w", stderr);
    const std::string program = stage + "/bin/qorstart";
    execl(program.c_str(), program.c_str(), drawing.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The plug-in takes over the editor, and the drawing is open (an editor
  // started through automation opens none of its own).
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(L"AutoCAD.Application", &clsid), S_OK);
  LONG count = 0;
  const bool ready = WaitFor(
      [&] {
        if (History().find("QOR批量处理系统接管成功") == std::string::npos) return false;
        IUnknown* unknown = nullptr;
        if (GetActiveObject(clsid, nullptr, &unknown) != S_OK) return false;
        IDispatch* dispatch = nullptr;
        unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        unknown->Release();
        COleDispatchDriver app(dispatch);
        LPDISPATCH docs = nullptr;
        app.GetProperty(32, VT_DISPATCH, &docs);
        COleDispatchDriver documents(docs);
        documents.GetProperty(0x60020002, VT_I4, &count);
        return count == 1;
      },
      std::chrono::seconds(60));
  EXPECT_TRUE(ready) << count << "\n" << History() << qortest::ReadFile(log);
  // The starter waits with the editor until Ctrl+C, which ends both.
  int status = 0;
  EXPECT_EQ(waitpid(starter, &status, WNOHANG), 0);
  kill(starter, SIGINT);
  const bool ended = WaitFor([&] { return waitpid(starter, &status, WNOHANG) == starter; }, std::chrono::seconds(60));
  if (!ended) {
    kill(starter, SIGKILL);
    waitpid(starter, &status, 0);
  }
  ASSERT_TRUE(ended) << qortest::ReadFile(log);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << qortest::ReadFile(log);
  EXPECT_TRUE(WaitFor([&] { return !com::IsClassRunning(clsid); }, std::chrono::seconds(30)));
  EXPECT_EQ(History().find("Unknown command"), std::string::npos) << History();
}

}  // namespace
