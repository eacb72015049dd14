// Reading DWG files: each release's fixture, and a large drawing, reported
// as MiB/s, objects/s and peak memory against the file size, and as a ratio
// against libredwg-web (an independent reader run by node, never linked)
// reading the same files in the same run. The large drawing is to be the
// generated 50-frame one saved as DWG; until a DWG writer can make it, the
// largest fixture read many times over in one process stands in for it,
// and the report says so.
//
// The machine this runs on is shared and noisy: each read runs in a fresh
// process (so that its peak memory is the reading's own) several times and
// is reported as the best and the median run. libredwg-web is timed once a
// file, from its module loaded: the file's bytes to its objects, and to
// its typed model.
//
// usage: dwg_bench [--runs N] [--repeat N] [--tools FOLDER] [FILE.dwg...]
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "afx/process.h"
#include "benchsupport.h"
#include "afx/cmdline.h"
#include "arx/db/db.h"
#include "dwg/dwgformat.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMiB = 1024.0 * 1024.0;

using bench::Seconds;

using bench::Timings;

std::wstring wide(const std::string& s) { return CString(s).ToStdWstring(); }

using bench::ShellQuoted;
using bench::RssKb;

struct ReadResult {
  bool ok = false;
  double seconds = 0;
  long baseKb = 0, peakKb = 0, objects = 0;
  long heldBytes = 0;  // the heap the read drawing holds (the last read)
};

// The reading alone in this process: the file read `repeat` times into a
// fresh database each time; the time is that of all the reads. The peak
// is the process's, less what it held before the reads; what the drawing
// holds once read is the heap in use with it, less that before the reads.
int readOnly(const std::string& path, int repeat) {
  // The program's code is paged in by reading the empty drawing first, so
  // that the peak counts the reading's data, not the code it runs.
  {
    AcDbDatabase warm(false);
    warm.readDwgFile(wide(std::string(QOR_DWG_FIXTURES) + "/empty.dwg").c_str());
  }
  // What the warm-up freed goes back first: a reading that reused it
  // would not show in the peak.
  malloc_trim(0);
  const long base = RssKb();
  const long heapBase = static_cast<long>(mallinfo2().uordblks);
  long objects = 0, held = 0;
  bool ok = true;
  const auto t = Clock::now();
  for (int i = 0; i < repeat && ok; ++i) {
    AcDbDatabase db(false);
    ok = db.readDwgFile(wide(path).c_str()) == Acad::eOk;
    objects += db.approxNumObjects();
    held = static_cast<long>(mallinfo2().uordblks) - heapBase;
  }
  const double s = Seconds(t);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("%d %.6f %ld %ld %ld %ld\n", ok ? 1 : 0, s, base, static_cast<long>(ru.ru_maxrss), objects, held);
  return ok ? 0 : 1;
}

ReadResult readInFreshProcess(const char* self, const std::string& path, int repeat) {
  const std::string cmd = ShellQuoted(self) + " --read-only " + std::to_string(repeat) + " " + ShellQuoted(path);
  ReadResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  int ok = 0;
  if (std::fscanf(p, "%d %lf %ld %ld %ld %ld", &ok, &r.seconds, &r.baseKb, &r.peakKb, &r.objects, &r.heldBytes) == 6)
    r.ok = ok == 1;
  pclose(p);
  return r;
}

// libredwg-web's read and convert of one file, in seconds (0 when it did
// not run).
std::pair<double, double> libredwgSeconds(const std::string& tools, const std::string& path) {
  const std::string cmd =
      "node " + ShellQuoted(QOR_DWG_BENCH_SCRIPT) + " " + ShellQuoted(tools) + " " + ShellQuoted(path) + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {0, 0};
  double read = 0, convert = 0;
  if (std::fscanf(p, "%lf %lf", &read, &convert) != 2) read = convert = 0;
  pclose(p);
  return {read, convert};
}

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  constexpr const char* kUsage =
      "usage: dwg_bench [--runs N] [--repeat N] [--tools FOLDER] [FILE.dwg...]\n"
      "Reads each file (the release fixtures unless given) N times (5 unless given)\n"
      "in fresh processes, and the largest one --repeat times over (20 unless given),\n"
      "and reports MiB/s, objects/s, peak memory against the file size and the ratio\n"
      "against libredwg-web from the tool folder (the build's unless given).\n";
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  qor::dwg::registerFileFormat();
  if (argc == 4 && !std::strcmp(argv[1], "--read-only")) return readOnly(argv[3], std::max(1, std::atoi(argv[2])));
  int runs = 5, repeat = 20;
  std::string tools = QOR_TOOLS_DIR;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc)
      repeat = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--tools") && i + 1 < argc)
      tools = argv[++i];
    else if (argv[i][0] == '-')
      return afx::UsageError("dwg_bench", std::string("unknown option ") + argv[i], kUsage);
    else
      files.emplace_back(argv[i]);
  }
  if (files.empty())
    for (const char* name : {"sample_AC1014.dwg", "sample_AC1015.dwg", "sample_AC1018.dwg", "sample_AC1021.dwg",
                             "sample_AC1024.dwg", "sample_AC1027.dwg", "sample_AC1032.dwg", "AecObjects.dwg"})
      files.push_back(std::string(QOR_DWG_FIXTURES) + "/" + name);
  const bool withLibredwg = std::filesystem::exists(tools + "/node_modules/@mlightcad/libredwg-web/package.json");

  std::printf("%-20s %7s %8s %9s %10s %11s %9s %9s %10s %10s %8s\n", "file", "MiB", "objects", "best s", "median s",
              "MiB/s (med)", "peak/file", "held/file", "libredwg", "+convert", "ratio");
  double ourTotal = 0, theirTotal = 0, theirReadTotal = 0, worstPeak = 0, largestMib = 0;
  std::string largest;
  for (const std::string& path : files) {
    const double mib = std::filesystem::file_size(path) / kMiB;
    if (mib > largestMib) largestMib = mib, largest = path;
    Timings t;
    double peak = 0, held = 0;
    long objects = 0;
    for (int run = 0; run < runs; ++run) {
      const ReadResult r = readInFreshProcess(argv[0], path, 1);
      if (!r.ok) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
      }
      t.runs.push_back(r.seconds);
      peak = std::max(peak, (r.peakKb - r.baseKb) * 1024.0 / kMiB);
      objects = r.objects;
      held = r.heldBytes / kMiB;
    }
    const auto [read, convert] = withLibredwg ? libredwgSeconds(tools, path) : std::pair<double, double>{0, 0};
    worstPeak = std::max(worstPeak, peak / mib);
    ourTotal += t.median();
    theirTotal += read + convert;
    theirReadTotal += read;
    const std::string name = std::filesystem::path(path).filename().string();
    std::printf("%-20s %7.2f %8ld %9.4f %10.4f %11.1f %9.2f %9.2f %10.3f %10.3f %8.1f\n", name.c_str(), mib, objects,
                t.best(), t.median(), mib / t.median(), peak / mib, held / mib, read, read + convert,
                read > 0 ? (read + convert) / t.median() : 0.0);
  }
  // The large drawing: the largest file read over and over in one process
  // stands in for it.
  const ReadResult r = readInFreshProcess(argv[0], largest, repeat);
  if (!r.ok) return 1;
  std::printf(
      "\nlarge drawing: STAND-IN (the generated 50-frame drawing as DWG needs the DWG writer, not built yet):\n"
      "  %s, the largest file, read %d times in one process: %.1f MiB in %.3f s, %.1f MiB/s, %.0f objects/s\n",
      std::filesystem::path(largest).filename().c_str(), repeat, largestMib * repeat, r.seconds,
      largestMib * repeat / r.seconds, r.objects / r.seconds);
  std::printf(
      "peak memory of one read (highest): %.2f x the file size (target < 4); held/file: what the read drawing "
      "itself holds\n",
      worstPeak);
  if (withLibredwg && theirTotal > 0)
    std::printf(
        "all files: this reader %.3f s (medians), libredwg-web %.3f s read + convert (%.3f s read alone): "
        "%.1f x faster (%.1f x against its read alone; target >= 10)\n",
        ourTotal, theirTotal, theirReadTotal, theirTotal / ourTotal, theirReadTotal / ourTotal);
  else
    std::printf("libredwg-web: not measured (not installed in %s; scripts/setup installs it)\n", tools.c_str());
  return 0;
}
