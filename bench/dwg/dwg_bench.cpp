// Reading and writing DWG files. Reading: each release's fixture and a
// large drawing, reported as MiB/s, objects/s and peak memory against the
// file size, and as a ratio against libredwg-web (an independent reader
// run by node, never linked) reading the same files in the same run. The
// large drawing is the generated 50-frame one (bench/frames/
// make_frames_drawing.py) as our writer writes it in DWG 2018; when the
// writer refuses it, the report says so and why.
//
// Writing: each fixture resaved unchanged, and the 50-frame drawing read
// from DXF written in each release and then resaved unchanged, against our
// DXF writer writing the same database in the same run (MiB/s, objects/s,
// sizes); a release the writer refuses is reported with its reason.
//
// The machine this runs on is shared and noisy: each read runs in a fresh
// process (so that its peak memory is the reading's own) several times and
// is reported as the best and the median run; writes run in this process
// (into memory) as often. libredwg-web is timed once a file, from its
// module loaded: the file's bytes to its objects, and to its typed model.
//
// usage: dwg_bench [--runs N] [--tools FOLDER] [--dir FOLDER] [--lines N]
//                  [FILE.dwg...]
//        dwg_bench --write-only RUNS FILE [YEAR]
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "arx/db/fileformats.h"
#include "dwg/dwgformat.h"
#include "dxf/dxfformat.h"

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

// Touches every page of the files the process has mapped (the program,
// its libraries and what they map of their own), so that they are in its
// resident size before the base is taken: reading the empty drawing runs
// only part of the code a drawing of every kind runs, and the rest, paged
// in on first use, would count as the reading's memory (on the fixtures,
// files of about 1 MiB, 1.5 to 2 times their size). A mapping's bytes past
// its file's end (which would fault) are left alone.
void PageInMappedFiles() {
  std::ifstream maps("/proc/self/maps");
  const unsigned long page = static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long from = 0, to = 0, offset = 0;
    char perms[5] = {};
    const auto path = line.find('/');
    if (path == std::string::npos || std::sscanf(line.c_str(), "%lx-%lx %4s %lx", &from, &to, perms, &offset) != 4 ||
        perms[0] != 'r')
      continue;
    struct stat st {};
    if (stat(line.c_str() + path, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const unsigned long fileEnd = (static_cast<unsigned long>(st.st_size) + page - 1) / page * page;
    if (fileEnd <= offset) continue;
    to = std::min(to, from + (fileEnd - offset));
    for (unsigned long at = from; at < to; at += page) (void)*reinterpret_cast<const volatile char*>(at);
  }
}

// The heap in use: the allocator's arenas and the blocks it maps on their
// own (those of 128 KiB and more at first: a drawing's large lists and
// pages, which the arenas alone leave out).
long HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long>(m.uordblks + m.hblkhd);
}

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
  PageInMappedFiles();
  const long base = RssKb();
  const long heapBase = HeapInUse();
  long objects = 0, held = 0;
  bool ok = true;
  const auto t = Clock::now();
  for (int i = 0; i < repeat && ok; ++i) {
    AcDbDatabase db(false);
    ok = db.readDwgFile(wide(path).c_str()) == Acad::eOk;
    objects += db.approxNumObjects();
    held = HeapInUse() - heapBase;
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

// ---- writing ------------------------------------------------------------------------------------

// A drawing written into memory `runs` times by a format in a release: the
// times, the size and the last file's bytes; why when it was refused.
struct Written {
  bool ok = false;
  std::string why;
  Timings t;
  std::string bytes;
};

Written writeRuns(AcDbDatabase& db, const qarx::DrawingFileFormat& format, AcDb::AcDbDwgVersion version, int runs) {
  Written w;
  for (int i = 0; i < runs; ++i) {
    std::string out, why;
    const auto t = Clock::now();
    const bool ok = format.writeToMemory(db, version, out, why) == Acad::eOk;
    const double seconds = Seconds(t);
    if (!ok) {
      w.why = why;
      return w;
    }
    w.t.runs.push_back(seconds);
    w.bytes = std::move(out);
  }
  w.ok = true;
  return w;
}

struct Release {
  AcDb::AcDbDwgVersion version;
  const char* name;
};
constexpr Release kReleases[] = {{AcDb::kDHL_1015, "2000"}, {AcDb::kDHL_1018, "2004"}, {AcDb::kDHL_1021, "2007"},
                                 {AcDb::kDHL_1024, "2010"}, {AcDb::kDHL_1027, "2013"}, {AcDb::kDHL_1032, "2018"}};

// One row of the writing table: the DWG write against the DXF write of
// the same database (dxf: its median time and size), and against the
// first write when this is a resave (first: its median, 0 for none).
void printWrite(const std::string& what, long objects, const Written& dwg, double dxfSeconds, double dxfMib,
                double first) {
  if (!dwg.ok) {
    std::printf("%-30s %8ld   not written: %s\n", what.c_str(), objects, dwg.why.c_str());
    return;
  }
  const double mib = dwg.bytes.size() / kMiB, s = dwg.t.median();
  std::printf("%-30s %8ld %9.4f %9.1f %11.0f %9.3f %9.4f %9.3f %9.2f %9.2f", what.c_str(), objects, s, mib / s,
              objects / s, mib, dxfSeconds, dxfMib, s / dxfSeconds, mib / dxfMib);
  if (first > 0) std::printf(" %9.1f", first / s);
  std::printf("\n");
}

// Writes db as DWG in the release and as DXF, and the DWG read back and
// resaved unchanged; the first write's bytes.
std::string writeAndResave(AcDbDatabase& db, const std::string& what, AcDb::AcDbDwgVersion version, int runs,
                           const Written& dxf) {
  const qarx::DrawingFileFormat& dwgFormat = *qarx::DrawingFileFormatNamed("DWG");
  const long objects = db.approxNumObjects();
  const double dxfSeconds = dxf.t.median(), dxfMib = dxf.bytes.size() / kMiB;
  const Written first = writeRuns(db, dwgFormat, version, runs);
  printWrite(what + " first", objects, first, dxfSeconds, dxfMib, 0);
  if (!first.ok) return {};
  AcDbDatabase back(false);
  std::string why;
  if (dwgFormat.readFromMemory(back, first.bytes, why) != Acad::eOk) {
    std::printf("%-30s   the written file does not read: %s\n", (what + " resave").c_str(), why.c_str());
    return first.bytes;
  }
  const Written again = writeRuns(back, dwgFormat, version, runs);
  printWrite(what + " resave", objects, again, dxfSeconds, dxfMib, first.t.median());
  if (again.ok && again.bytes != first.bytes)
    std::printf("%-30s   the resave differs from the first write\n", (what + " resave").c_str());
  return first.bytes;
}

// The writing benchmark: the fixtures resaved, the frames drawing (read
// from DXF) written in each release; answers the frames drawing as DWG
// 2018 when the writer wrote it (empty otherwise).
std::string writing(const std::vector<std::string>& fixtures, const std::string& framesDxf, int runs) {
  const qarx::DrawingFileFormat& dxfFormat = *qarx::DrawingFileFormatNamed("DXF");
  const qarx::DrawingFileFormat& dwgFormat = *qarx::DrawingFileFormatNamed("DWG");
  std::printf("\nwriting into memory, %d runs each, medians; DXF: our DXF writer (ASCII) on the same database\n", runs);
  std::printf("%-30s %8s %9s %9s %11s %9s %9s %9s %9s %9s %9s\n", "drawing", "objects", "DWG s", "MiB/s",
              "objects/s", "DWG MiB", "DXF s", "DXF MiB", "time/DXF", "size/DXF", "1st/this");
  for (const std::string& path : fixtures) {
    AcDbDatabase db(false);
    if (db.readDwgFile(wide(path).c_str()) != Acad::eOk) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      continue;
    }
    const Written dxf = writeRuns(db, dxfFormat, db.saveVersion(), runs);
    const Written dwg = writeRuns(db, dwgFormat, db.saveVersion(), runs);
    printWrite(std::filesystem::path(path).filename().string() + " resave", db.approxNumObjects(), dwg,
               dxf.t.median(), dxf.bytes.size() / kMiB, 0);
  }
  if (framesDxf.empty()) return {};
  AcDbDatabase frames(false);
  if (frames.readDwgFile(wide(framesDxf).c_str()) != Acad::eOk) {
    std::fprintf(stderr, "cannot read %s\n", framesDxf.c_str());
    return {};
  }
  std::string as2018;
  for (const Release& r : kReleases) {
    const Written dxf = writeRuns(frames, dxfFormat, r.version, runs);
    std::string bytes = writeAndResave(frames, std::string("frames ") + r.name, r.version, runs, dxf);
    if (r.version == AcDb::kDHL_1032) as2018 = std::move(bytes);
  }
  std::printf(
      "targets: a write at most 0.5 x the DXF write's time; size at most 0.25 x the DXF file (0.4 literal-only); "
      "an unchanged resave at least 3 x faster than the first write (1st/this)\n");
  return as2018;
}

// The writing alone in this process, for profiling: the file read once,
// then written into memory as DWG `runs` times in the release (its own
// unless given: 2000 ... 2018); the median and the size.
int writeOnly(const std::string& path, int runs, const char* year) {
  AcDbDatabase db(false);
  if (db.readDwgFile(wide(path).c_str()) != Acad::eOk) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  AcDb::AcDbDwgVersion version = db.saveVersion();
  if (year) {
    const auto r = std::find_if(std::begin(kReleases), std::end(kReleases),
                                [&](const Release& x) { return !std::strcmp(x.name, year); });
    if (r == std::end(kReleases)) {
      std::fprintf(stderr, "dwg_bench: no release %s (2000, 2004, 2007, 2010, 2013, 2018)\n", year);
      return 1;
    }
    version = r->version;
  }
  const Written w = writeRuns(db, *qarx::DrawingFileFormatNamed("DWG"), version, runs);
  if (!w.ok) {
    std::printf("not written: %s\n", w.why.c_str());
    return 1;
  }
  std::printf("%.4f s median, %.4f s best, %.3f MiB\n", w.t.median(), w.t.best(), w.bytes.size() / kMiB);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  constexpr const char* kUsage =
      "usage: dwg_bench [--runs N] [--tools FOLDER] [--dir FOLDER] [--lines N] [FILE.dwg...]\n"
      "Writes each file (the release fixtures unless given) as DWG again and as DXF, and\n"
      "the 50-frame drawing (with N lines, 200,000 unless given; made with ezdxf in the\n"
      "folder, dwg-bench unless given, and kept there) in each release, N runs each\n"
      "(5 unless given); then reads each file and that drawing as DWG 2018 N times in\n"
      "fresh processes and reports MiB/s, objects/s, peak memory against the file size\n"
      "and the ratio against libredwg-web from the tool folder (the build's unless given).\n"
      "  dwg_bench --write-only RUNS FILE [YEAR]: FILE (DWG or DXF) read once and written\n"
      "  into memory as DWG RUNS times (in its own release unless YEAR), for profiling.\n";
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  qor::dwg::registerFileFormat();
  if (argc == 4 && !std::strcmp(argv[1], "--read-only")) return readOnly(argv[3], std::max(1, std::atoi(argv[2])));
  qor::dxf::registerFileFormat();
  if ((argc == 4 || argc == 5) && !std::strcmp(argv[1], "--write-only"))
    return writeOnly(argv[3], std::max(1, std::atoi(argv[2])), argc == 5 ? argv[4] : nullptr);
  int runs = 5, lines = 200000;
  std::string tools = QOR_TOOLS_DIR, dir = "dwg-bench";
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--tools") && i + 1 < argc)
      tools = argv[++i];
    else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc)
      dir = argv[++i];
    else if (!std::strcmp(argv[i], "--lines") && i + 1 < argc)
      lines = std::max(0, std::atoi(argv[++i]));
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

  // The frames drawing, made once and kept in the folder.
  std::filesystem::create_directories(dir);
  dir = std::filesystem::absolute(dir).string();
  const std::string framesDxf = dir + "/frames_" + std::to_string(lines) + ".dxf";
  if (!std::filesystem::exists(framesDxf + ".counts")) {
    std::printf("writing %s with ezdxf (slow) ...\n", framesDxf.c_str());
    std::fflush(stdout);
    int status = -1;
    bench::Output("/usr/bin/python3 " + ShellQuoted(QOR_FRAMES_DRAWING_SCRIPT) + " " + ShellQuoted(framesDxf) +
                      " --lines " + std::to_string(lines),
                  &status);
    if (status != 0) {
      std::fprintf(stderr, "dwg_bench: the frames drawing could not be written\n");
      return 1;
    }
  }
  const std::string framesDwg = writing(files, framesDxf, runs);
  std::string framesDwgPath;
  if (!framesDwg.empty()) {
    framesDwgPath = dir + "/frames_" + std::to_string(lines) + ".dwg";
    std::ofstream(framesDwgPath, std::ios::binary) << framesDwg;
    files.push_back(framesDwgPath);
  }

  std::printf("\nreading, %d runs each in fresh processes\n", runs);
  std::printf("%-20s %7s %8s %9s %10s %11s %9s %9s %10s %10s %8s\n", "file", "MiB", "objects", "best s", "median s",
              "MiB/s (med)", "peak/file", "held/file", "libredwg", "+convert", "ratio");
  double ourTotal = 0, theirTotal = 0, theirReadTotal = 0, worstPeak = 0;
  for (const std::string& path : files) {
    const double mib = std::filesystem::file_size(path) / kMiB;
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
  if (framesDwgPath.empty())
    std::printf("\nlarge drawing: not measured: the frames drawing read from DXF is not written as DWG 2018 (see the "
                "writing table)\n");
  else
    std::printf("\nlarge drawing: %s, the frames drawing as our writer wrote it in DWG 2018 (last row)\n",
                std::filesystem::path(framesDwgPath).filename().c_str());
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
