// The two spreadsheet tables to finished files: an attribute table of
// 20,000 block references × 12 tags in 40 blocks, and a catalogue of 10,000
// lines (209 sheets), each by our grids and by openpyxl writing the same
// cells, merges, borders and sizes, in the same run and interleaved round by
// round. Every write runs in a process of its own, so that its peak memory
// is its own. Target: ours at least 10 times faster.
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "afx/filename.h"
#include "benchsupport.h"
#include "mainframes/excelgrid.h"

namespace {

constexpr int kBlocks = 40;
constexpr int kTags = 12;
constexpr int kReferences = 20000;
constexpr int kDrawings = 10;  // each block's references spread over this many sections
constexpr int kCatalogueLines = 10000;

struct Measured {
  double seconds = 0;
  long peakKiB = 0;
  bool ok = false;
};

// Runs a command line in a child process: wall time and peak memory.
Measured RunMeasured(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  Measured m;
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    m.seconds = bench::Seconds(start);
    m.peakKiB = usage.ru_maxrss;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return m;
}

void WriteInputs(const std::string& dir) {
  // Attribute files as the plug-in writes them (ASCII is GBK too).
  std::ofstream header(dir + "/KVTAttriHeader.txt", std::ios::binary);
  std::ofstream list(dir + "/KVTAttriList.txt", std::ios::binary);
  const int perSection = kReferences / kBlocks / kDrawings;
  for (int d = 0; d < kDrawings; ++d) {
    for (int b = 0; b < kBlocks; ++b) {
      header << "***##***\r\nBLOCK" << b << "\r\n";
      for (int t = 0; t < kTags; ++t) header << "TAG" << t << "\r\n";
      header << "***##***\r\n";
      list << "***##***\r\nD:\\drawings\\sheet" << d << ".dwg\r\nBLOCK" << b << "\r\n";
      for (int r = 0; r < perSection; ++r) {
        list << "***###***\r\n";
        for (int t = 0; t < kTags; ++t) list << "TAG" << t << "\r\nvalue-" << d << "-" << b << "-" << r << "-" << t << "\r\n";
        list << "***###***\r\n";
      }
      list << "***##***\r\n";
    }
  }
  std::ofstream lines(dir + "/catalogue.txt", std::ios::binary);
  for (int k = 1; k <= kCatalogueLines; ++k)
    lines << "A-" << k << "\t图纸名称第" << k << "号\t备注" << k % 7 << "\t" << k << "\n";
}

int DrawOne(const std::string& kind, const std::string& dir) {
  if (kind == "attribute") {
    CDrawAttributeGrid grid;
    grid.m_strHeaderFile = CString(afx::FileNameToText(dir + "/KVTAttriHeader.txt"));
    grid.m_strListFile = CString(afx::FileNameToText(dir + "/KVTAttriList.txt"));
    grid.m_bVisible = 0;
    if (grid.DrawToExcel()) return 0;
    std::fprintf(stderr, "%s\n", grid.GetLastErrorText().utf8_str().data());
    return 1;
  }
  CDrawCatalogGrid grid;
  grid.m_bVisible = 0;
  std::ifstream in(dir + "/catalogue.txt");
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) f.push_back(line.substr(start, tab - start));
    f.push_back(line.substr(start));
    grid.m_arrDrawNo.Add(CString(f[0]));
    grid.m_arrDrawName.Add(CString(f[1]));
    grid.m_arrInfo.Add(CString(f[2]));
    grid.m_arrPageNo.Add(CString(f[3]));
  }
  if (grid.DrawToExcel()) return 0;
  std::fprintf(stderr, "%s\n", grid.GetLastErrorText().utf8_str().data());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::string given;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--one" && a + 2 < argc) return DrawOne(argv[a + 1], argv[a + 2]);
    if (arg == "--runs" && a + 1 < argc) {
      runs = std::atoi(argv[++a]);
    } else if (arg == "--dir" && a + 1 < argc) {
      given = argv[++a];
    } else {
      std::fprintf(stderr, "usage: xlsx_bench [--runs N] [--dir FOLDER]\n");
      return 2;
    }
  }
  bench::WorkFolder work(given, "xlsx");
  if (work.Path().empty()) return 1;
  const std::string dir = work.Path();
  bench::UsePrivateFolders(dir);
  std::system(("mkdir -p " + bench::ShellQuoted(dir + "/temp") + " " + bench::ShellQuoted(dir + "/out")).c_str());
  setenv("QOR_TABLE_DIR", (dir + "/out").c_str(), 1);
  WriteInputs(dir);

  const std::string self = bench::ShellQuoted("/proc/self/exe");
  char exe[PATH_MAX] = {};
  if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return 1;
  const std::string peer = bench::ShellQuoted(QOR_XLSX_BENCH_DIR "/openpyxl_peer.py");
  const std::string q = bench::ShellQuoted(dir);
  struct Table {
    const char* kind;
    std::string ours, theirs;
    std::vector<double> ourSeconds, theirSeconds;
    long ourPeak = 0, theirPeak = 0;
  } tables[] = {
      {"attribute", bench::ShellQuoted(exe) + " --one attribute " + q,
       "/usr/bin/python3 " + peer + " attribute " + q + "/KVTAttriHeader.txt " + q + "/KVTAttriList.txt " + q +
           "/out/peer.xlsx", {}, {}},
      {"catalogue", bench::ShellQuoted(exe) + " --one catalogue " + q,
       "/usr/bin/python3 " + peer + " catalogue " + q + "/catalogue.txt " + q + "/out/peer.xlsx", {}, {}},
  };
  (void)self;
  for (int run = 0; run < runs; ++run) {
    for (Table& t : tables) {
      const Measured ours = RunMeasured(t.ours);
      const Measured theirs = RunMeasured(t.theirs);
      if (!ours.ok || !theirs.ok) {
        std::fprintf(stderr, "%s: a write failed (ours %d, openpyxl %d)\n", t.kind, ours.ok, theirs.ok);
        return 1;
      }
      t.ourSeconds.push_back(ours.seconds);
      t.theirSeconds.push_back(theirs.seconds);
      t.ourPeak = std::max(t.ourPeak, ours.peakKiB);
      t.theirPeak = std::max(t.theirPeak, theirs.peakKiB);
      std::system(("rm -f " + q + "/out/*.xlsx").c_str());
    }
  }
  std::string load = bench::Output("cat /proc/loadavg");
  if (!load.empty() && load.back() == '\n') load.pop_back();
  std::printf("xlsx: %d runs each, median wall time, peak resident memory (load average %s)\n", runs, load.c_str());
  std::printf("  attribute table: %d references x %d tags in %d blocks; catalogue: %d lines with 信息 (%d sheets)\n",
              kReferences, kTags, kBlocks, kCatalogueLines, (kCatalogueLines + 47) / 48);
  bool met = true;
  for (const Table& t : tables) {
    const double ours = bench::Median(t.ourSeconds), theirs = bench::Median(t.theirSeconds);
    const double ratio = ours > 0 ? theirs / ours : 0;
    met = met && ratio >= 10;
    std::printf("  %-9s  ours %.2f s, %.1f MiB   openpyxl %.2f s, %.1f MiB   %.1fx faster (target >= 10x)\n", t.kind,
                ours, t.ourPeak / 1024.0, theirs, t.theirPeak / 1024.0, ratio);
  }
  std::printf("  target %s\n", met ? "met" : "NOT met");
  return 0;
}
