// Reading and writing a generated drawing of 200,000 entities (lines,
// polylines, texts, block references with attributes): MB/s and entities/s
// for read and write, peak memory of reading against the file size, and
// the same file read by ezdxf for comparison.
//
// The machine this runs on is shared and noisy: our read and write are
// timed several times and reported as the best run (what the code can do)
// and the median run (what one usually gets). Each read runs in a fresh
// process, so that its peak memory is the reading's own; the peak reported
// is the highest of all runs. ezdxf is slow and is timed once.
//
// usage: dxf_bench [--entities N] [--runs N] [--dir FOLDER] [--no-ezdxf]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "afx/cmdline.h"
#include "arx/db/db.h"
#include "dxf/dxfformat.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The best and the median of several timings of the same work.
struct Timings {
  std::vector<double> runs;
  double best() const { return *std::min_element(runs.begin(), runs.end()); }
  double median() const {
    std::vector<double> sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
};

void printRate(const char* what, const Timings& t, double mb, int entities) {
  std::printf("%s best %.3f s  %.1f MB/s  %.0f entities/s;  median %.3f s  %.1f MB/s  %.0f entities/s  (%zu runs)\n",
              what, t.best(), mb / t.best(), entities / t.best(), t.median(), mb / t.median(), entities / t.median(),
              t.runs.size());
}

std::wstring wide(const std::string& s) { return CString(s).ToStdWstring(); }

long fileSize(const std::string& path) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  return f ? static_cast<long>(f.tellg()) : 0;
}

long rssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// A quarter each: lines, polylines, texts, references with two attributes.
void generate(AcDbDatabase& db, int entities) {
  AcDbBlockTable* blocks = nullptr;
  db.getBlockTable(blocks, AcDb::kForWrite);
  auto* frame = new AcDbBlockTableRecord;
  frame->setName(L"TITLE");
  AcDbObjectId frameId;
  blocks->add(frameId, frame);
  auto* outline = new AcDbPolyline;
  outline->addVertexAt(0, AcGePoint2d(0, 0));
  outline->addVertexAt(1, AcGePoint2d(180, 0));
  outline->addVertexAt(2, AcGePoint2d(180, 56));
  outline->addVertexAt(3, AcGePoint2d(0, 56));
  outline->setClosed(true);
  frame->appendAcDbEntity(outline);
  outline->close();
  auto* defNo = new AcDbAttributeDefinition(AcGePoint3d(5, 5, 0), L"", L"图号", L"图号");
  defNo->setHeight(3.5);
  frame->appendAcDbEntity(defNo);
  auto* defName = new AcDbAttributeDefinition(AcGePoint3d(5, 20, 0), L"", L"图名", L"图名");
  defName->setHeight(5);
  frame->appendAcDbEntity(defName);
  frame->close();
  blocks->close();

  AcDbBlockTableRecord* ms = nullptr;
  acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite);
  const int quarter = entities / 4;
  for (int i = 0; i < quarter; ++i) {
    const double x = (i % 500) * 10.0, y = (i / 500) * 10.0;
    auto* line = new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + 7.5, y + 3.25, 0));
    ms->appendAcDbEntity(line);
    line->close();
    auto* pl = new AcDbPolyline;
    pl->addVertexAt(0, AcGePoint2d(x, y));
    pl->addVertexAt(1, AcGePoint2d(x + 5, y), 0.25);
    pl->addVertexAt(2, AcGePoint2d(x + 5, y + 5));
    pl->addVertexAt(3, AcGePoint2d(x, y + 5));
    pl->setClosed(true);
    ms->appendAcDbEntity(pl);
    pl->close();
    wchar_t buf[64];
    std::swprintf(buf, 64, L"文字 TEXT %d", i);
    auto* text = new AcDbText(AcGePoint3d(x, y + 6, 0), buf, AcDbObjectId::kNull, 2.5, 0.0);
    ms->appendAcDbEntity(text);
    text->close();
    auto* ref = new AcDbBlockReference(AcGePoint3d(x, y, 0), frameId);
    ms->appendAcDbEntity(ref);
    auto* a1 = new AcDbAttribute;
    a1->setAttributeFromBlock(defNo, ref->blockTransform());
    std::swprintf(buf, 64, L"S-%06d", i);
    a1->setTextString(buf);
    ref->appendAttribute(a1);
    a1->close();
    auto* a2 = new AcDbAttribute;
    a2->setAttributeFromBlock(defName, ref->blockTransform());
    a2->setTextString(L"桥梁总体布置图");
    ref->appendAttribute(a2);
    a2->close();
    ref->close();
  }
  ms->close();
}

struct ReadResult {
  double seconds = 0;
  long peakKb = 0;
  long baseKb = 0;
  bool ok = false;
};

// A word for the shell, whatever characters it holds.
std::string shellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The reading alone, in a fresh process (this program run with
// --read-only), so that its peak memory is the reading's own.
ReadResult readInFreshProcess(const char* self, const std::string& path) {
  const std::string cmd = shellQuoted(self) + " --read-only " + shellQuoted(path);
  ReadResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  int ok = 0;
  if (std::fscanf(p, "%d %lf %ld %ld", &ok, &r.seconds, &r.baseKb, &r.peakKb) == 4) r.ok = ok == 1;
  pclose(p);
  return r;
}

int readOnly(const std::string& path) {
  const long base = rssKb();
  AcDbDatabase db(false);
  const auto t = Clock::now();
  const bool ok = db.readDwgFile(wide(path).c_str()) == Acad::eOk;
  const double s = seconds(t);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("%d %.6f %ld %ld\n", ok ? 1 : 0, s, base, static_cast<long>(ru.ru_maxrss));
  return ok ? 0 : 1;
}

double ezdxfSeconds(const std::string& path) {
  const std::string cmd =
      "/usr/bin/python3 -c \"import ezdxf,time,sys; t=time.perf_counter(); ezdxf.readfile(sys.argv[1]); "
      "print(time.perf_counter()-t)\" " + shellQuoted(path);
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return 0;
  double s = 0;
  if (std::fscanf(p, "%lf", &s) != 1) s = 0;
  pclose(p);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage =
      "usage: dxf_bench [--entities N] [--runs N] [--dir FOLDER] [--no-ezdxf]\n"
      "Writes a generated drawing, reads and writes it N times (5 unless given) and\n"
      "reports MB/s, entities/s, peak memory and ezdxf's time on the same file.\n";
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  qor::dxf::registerFileFormat();
  int entities = 200000;
  int runs = 5;
  std::string dir = "/tmp";
  if (const char* t = std::getenv("QOR_TEMP_DIR")) dir = t;
  bool ezdxf = true;
  if (argc == 3 && !std::strcmp(argv[1], "--read-only")) return readOnly(argv[2]);
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--entities") && i + 1 < argc) entities = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) dir = argv[++i];
    else if (!std::strcmp(argv[i], "--no-ezdxf")) ezdxf = false;
    else return afx::UsageError("dxf_bench", std::string("unknown option ") + argv[i], kUsage);
  }
  const std::string path = dir + "/dxf_bench.dxf";
  const std::string copy = dir + "/dxf_bench_copy.dxf";

  AcDbDatabase db;
  auto t = Clock::now();
  generate(db, entities);
  const double genSeconds = seconds(t);
  t = Clock::now();
  if (db.saveAs(wide(path).c_str()) != Acad::eOk) {
    std::fprintf(stderr, "cannot write %s: %ls\n", path.c_str(), db.lastFileError());
    return 1;
  }
  const double firstWrite = seconds(t);
  const double mb = fileSize(path) / 1e6;
  // Entities as the file holds them: attributes count as entities.
  const int inFile = entities / 4 * 6;

  Timings read;
  long peakKb = 0, baseKb = 0;
  for (int run = 0; run < runs; ++run) {
    const ReadResult r = readInFreshProcess(argv[0], path);
    if (!r.ok) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      return 1;
    }
    read.runs.push_back(r.seconds);
    if (r.peakKb - r.baseKb > peakKb - baseKb) peakKb = r.peakKb, baseKb = r.baseKb;
  }
  AcDbDatabase back(false);
  back.readDwgFile(wide(path).c_str());
  Timings write;
  for (int run = 0; run < runs; ++run) {
    t = Clock::now();
    if (back.saveAs(wide(copy).c_str()) != Acad::eOk) {
      std::fprintf(stderr, "cannot write %s: %ls\n", copy.c_str(), back.lastFileError());
      return 1;
    }
    write.runs.push_back(seconds(t));
  }

  std::printf("drawing: %d entities generated (%d in the file with attributes), %.1f MB, generated in %.2f s\n",
              entities, inFile, mb, genSeconds);
  printRate("read: ", read, mb, inFile);
  printRate("write:", write, mb, inFile);
  std::printf("       a new drawing written once: %.3f s\n", firstWrite);
  const double peakMb = peakKb / 1024.0, baseMb = baseKb / 1024.0;
  std::printf("peak memory of reading (highest run): %.1f MB (%.1f MB above the %.1f MB before): "
              "%.2f x the file size\n",
              peakMb, peakMb - baseMb, baseMb, (peakMb - baseMb) * 1.048576 / mb);
  if (ezdxf) {
    const double ez = ezdxfSeconds(path);
    if (ez > 0) {
      std::printf("ezdxf read (one run, it is slow): %.3f s  %.1f MB/s\n", ez, mb / ez);
      std::printf("this reader is %.1f x faster than ezdxf by our median run, %.1f x by our best run\n",
                  ez / read.median(), ez / read.best());
    } else {
      std::printf("ezdxf read: not measured (/usr/bin/python3 with ezdxf did not run)\n");
    }
  }
  std::remove(copy.c_str());
  return 0;
}
