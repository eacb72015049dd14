// Round trip of a trivial automation call (a property get answering an
// integer) from this process into the test server: median of 10,000 calls.
// Usage: com_bench [calls]. Runs in a private runtime folder of its own.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "afx/cmdline.h"
#include "afx/process.h"
#include "benchsupport.h"
#include "com/afxdisp.h"
#include "rot.h"
#include "startcmd.h"
#include "testobjects.h"

namespace {

constexpr const char* kUsage =
    "usage: com_bench [calls]\n"
    "Times a trivial automation call into the test server (10,000 calls unless given)\n"
    "and prints the median.\n";

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  long callCount = 0;
  if (!afx::OptionalCount(argc, argv, 10000, callCount)) return afx::UsageError("com_bench", "the count of calls is a positive number", kUsage);
  const int calls = static_cast<int>(std::min(callCount, 100000000L));
  const bench::WorkFolder work("", "com");
  if (work.Path().empty()) return 2;
  bench::UsePrivateFolders(work.Path());

  const int pid = com::SpawnDetached({QOR_COM_TEST_SERVER, "/Automation", "--lifetime", "300"});
  if (pid < 0) return 2;
  IUnknown* unknown = nullptr;
  for (int k = 0; k < 500 && FAILED(GetActiveObject(comtest::kClsidTestApp, nullptr, &unknown)); ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!unknown) {
    std::fprintf(stderr, "com_bench: the test server did not start\n");
    kill(pid, SIGKILL);
    return 1;
  }
  COleDispatchDriver app(static_cast<IDispatch*>(unknown));
  LONG value = 0;
  for (int k = 0; k < 500; ++k) app.GetProperty(comtest::kPid, VT_I4, &value);  // warm up

  std::vector<double> us(static_cast<size_t>(calls));
  for (int k = 0; k < calls; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    app.GetProperty(comtest::kPid, VT_I4, &value);
    const auto t1 = std::chrono::steady_clock::now();
    us[static_cast<size_t>(k)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
  }
  app.ReleaseDispatch();
  std::sort(us.begin(), us.end());
  const auto at = [&](double q) { return us[static_cast<size_t>(q * (us.size() - 1))]; };
  double sum = 0;
  for (double u : us) sum += u;
  std::printf("calls %d: median %.1f us, p90 %.1f us, p99 %.1f us, mean %.1f us, max %.1f us (target: median < 100 us)\n",
              calls, at(0.5), at(0.9), at(0.99), sum / us.size(), us.back());
  for (int k = 0; k < 200 && !com::SpawnedProcessEnded(pid); ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!com::SpawnedProcessEnded(pid)) kill(pid, SIGKILL);
  return at(0.5) < 100.0 ? 0 : 1;
}
