// Open + SendCommand("ZOOM E ") + Close (without saving) of a small drawing
// in the drawing-editor host, driven through automation from this process:
// median of 200 rounds (target: under 20 ms). Usage: editor_bench [rounds].
// Runs with a registry store, runtime and temporary folder of its own.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "afx/cmdline.h"
#include "afx/process.h"
#include "benchhost.h"
#include "benchsupport.h"
#include "com/afxdisp.h"
#include "maincore/automationids.h"

namespace {

constexpr const char* kUsage =
    "usage: editor_bench [rounds]\n"
    "Times Open, ZOOM E and Close of a small drawing in the host through automation\n"
    "(200 rounds unless given) and prints the median.\n";

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  long roundCount = 0;
  if (!afx::OptionalCount(argc, argv, 200, roundCount)) return afx::UsageError("editor_bench", "the count of rounds is a positive number", kUsage);
  const int rounds = static_cast<int>(std::min(roundCount, 1000000L));
  const bench::WorkFolder work("", "editor");
  const std::string& dir = work.Path();
  if (dir.empty() || !bench::UsePrivateHost(dir, QOR_DRAWEDITOR)) return 2;
  const bench::EndsItsHost endsItsHost;
  if (std::system(
          ("/usr/bin/python3 " + bench::ShellQuoted(QOR_FIXTURE_SCRIPT) + " " + bench::ShellQuoted(dir)).c_str()) != 0)
    return 2;
  const CString drawing(dir + "/small.dxf");

  bench::AutomationHost host;
  if (!host.Start("editor_bench")) return 1;
  auto round = [&] {
    COleDispatchDriver doc = host.Open(drawing);
    doc.InvokeHelper(acad::kDocSendCommand, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, L"ZOOM E ");
    bench::AutomationHost::Close(doc, drawing);
  };
  for (int k = 0; k < 10; ++k) round();  // warm up

  std::vector<double> ms(static_cast<size_t>(rounds));
  for (int k = 0; k < rounds; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    round();
    ms[static_cast<size_t>(k)] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  host.Quit();
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms[static_cast<size_t>(q * (ms.size() - 1))]; };
  std::printf("editor_bench: Open + SendCommand(\"ZOOM E \") + Close of small.dxf, %d rounds\n", rounds);
  std::printf("  median %.2f ms   p90 %.2f ms   min %.2f ms   max %.2f ms   (target: median < 20 ms)\n", at(0.5),
              at(0.9), ms.front(), ms.back());
  return at(0.5) < 20.0 ? 0 : 1;
}
