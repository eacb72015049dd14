// Reading and writing drawings against the physical limit: each drawing is
// read and written by the database, and beside that, in the same run, the
// same file is read by a plain line scan (read() in parts and memchr for
// every line end, nothing else). Two drawings:
//
//   frames  the frame benchmark's drawing (bench/frames/make_frames_drawing.py,
//           written by ezdxf): 50 A3 frames among 200,000 lines at any
//           angle, most reals with 16 or 17 digits, 34 MiB
//   mixed   generated here: 200,000 entities, a quarter each lines,
//           polylines, texts and block references with two attributes,
//           with short coordinates, 45 MiB
//
// For each: the line scan, our read of the ASCII file and of a binary copy,
// our write (a save onto the disk as a user has it, the same save into a
// memory folder for the writer's own time, and a plain write and flush of
// as many bytes for the disk's part), with best and median of several runs; the ratios the targets
// are stated in (read / line scan, write / read, binary read / ASCII read);
// peak memory of reading against the file size. Sizes are MiB (2^20 bytes).
//
// The machine this runs on is shared and noisy. Every timing of the same
// kind is taken several times, interleaved with the others (scan, read,
// binary read, one after the other in each round), so that a busy moment
// weighs on all alike; each read and each scan runs in a fresh process, so
// that its peak memory is its own and no run warms the next one's heap.
// ezdxf, slow, reads the mixed drawing once for comparison.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "afx/process.h"
#include "benchsupport.h"
#include "afx/atomicfile.h"
#include "afx/cmdline.h"
#include "afx/filename.h"
#include "afx/terminal.h"
#include "arx/db/db.h"
#include "binarycopy.h"
#include "dxf/dxfformat.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMiB = 1024.0 * 1024.0;

using bench::Seconds;

using bench::Timings;

std::wstring wide(const std::string& s) { return afx::FileNameToText(s); }

long fileSize(const std::string& path) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  return f ? static_cast<long>(f.tellg()) : 0;
}

using bench::ShellQuoted;
using bench::RssKb;

// ---- the drawings ---------------------------------------------------------------------

AcDbObjectId addBlock(AcDbDatabase& db, const wchar_t* name) {
  AcDbBlockTable* blocks = nullptr;
  db.getBlockTable(blocks, AcDb::kForWrite);
  auto* block = new AcDbBlockTableRecord;
  block->setName(name);
  AcDbObjectId id;
  blocks->add(id, block);
  block->close();
  blocks->close();
  return id;
}

void append(AcDbBlockTableRecord* owner, AcDbEntity* e) {
  owner->appendAcDbEntity(e);
  e->close();
}

AcDbPolyline* rectangle(double x, double y, double w, double h) {
  auto* pl = new AcDbPolyline;
  pl->addVertexAt(0, AcGePoint2d(x, y));
  pl->addVertexAt(1, AcGePoint2d(x + w, y));
  pl->addVertexAt(2, AcGePoint2d(x + w, y + h));
  pl->addVertexAt(3, AcGePoint2d(x, y + h));
  pl->setClosed(true);
  return pl;
}

// A title block with two attributes; the two definitions are answered.
AcDbObjectId titleBlock(AcDbDatabase& db, double width, double height, AcDbAttributeDefinition*& number,
                        AcDbAttributeDefinition*& name) {
  const AcDbObjectId id = addBlock(db, L"TITLE");
  AcDbBlockTableRecord* block = nullptr;
  acdbOpenObject(block, id, AcDb::kForWrite);
  append(block, rectangle(0, 0, width, height));
  number = new AcDbAttributeDefinition(AcGePoint3d(5, 5, 0), L"", L"图号", L"图号");
  number->setHeight(3.5);
  block->appendAcDbEntity(number);
  name = new AcDbAttributeDefinition(AcGePoint3d(5, 20, 0), L"", L"图名", L"图名");
  name->setHeight(5);
  block->appendAcDbEntity(name);
  block->close();
  return id;
}

void addFrame(AcDbBlockTableRecord* space, AcDbObjectId block, AcDbAttributeDefinition* numberDef,
              AcDbAttributeDefinition* nameDef, const AcGePoint3d& at, const wchar_t* number, const wchar_t* name) {
  auto* ref = new AcDbBlockReference(at, block);
  space->appendAcDbEntity(ref);
  for (auto [def, text] : {std::pair{numberDef, number}, std::pair{nameDef, name}}) {
    auto* att = new AcDbAttribute;
    att->setAttributeFromBlock(def, ref->blockTransform());
    att->setTextString(text);
    ref->appendAttribute(att);
    att->close();
  }
  ref->close();
}

// A quarter each: lines, polylines, texts, references with two attributes.
// Coordinates are short (multiples of 0.25).
void generateMixed(AcDbDatabase& db, int entities) {
  AcDbAttributeDefinition *numberDef = nullptr, *nameDef = nullptr;
  const AcDbObjectId frame = titleBlock(db, 180, 56, numberDef, nameDef);
  AcDbBlockTableRecord* ms = nullptr;
  acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite);
  wchar_t buf[64];
  for (int i = 0; i < entities / 4; ++i) {
    const double x = (i % 500) * 10.0, y = (i / 500) * 10.0;
    append(ms, new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + 7.5, y + 3.25, 0)));
    auto* pl = rectangle(x, y, 5, 5);
    pl->setBulgeAt(1, 0.25);
    append(ms, pl);
    std::swprintf(buf, 64, L"文字 TEXT %d", i);
    append(ms, new AcDbText(AcGePoint3d(x, y + 6, 0), buf, AcDbObjectId::kNull, 2.5, 0.0));
    std::swprintf(buf, 64, L"S-%06d", i);
    addFrame(ms, frame, numberDef, nameDef, AcGePoint3d(x, y, 0), buf, L"桥梁总体布置图");
  }
  ms->close();
}

// The frame benchmark's drawing, written by its own script (ezdxf).
bool writeFramesDrawing(const std::string& path, int lines) {
  const std::string script = std::string(QOR_SOURCE_DIR) + "/bench/frames/make_frames_drawing.py";
  const std::string cmd =
      "/usr/bin/python3 " + ShellQuoted(script) + " " + ShellQuoted(path) + " --lines " + std::to_string(lines);
  if (std::system(cmd.c_str()) == 0) return true;
  afx::PrintLine(stderr, "dxf_bench: cannot write the frames drawing (needs /usr/bin/python3 with ezdxf)");
  return false;
}

// ---- measured in fresh processes -------------------------------------------------------

struct Measured {
  double seconds = 0;
  double cpuSeconds = 0;  // of the process, in user and system mode
  long baseKb = 0;
  long peakKb = 0;
  bool ok = false;
};

// This program run again with MODE FILE; it prints "ok seconds base peak".
Measured inFreshProcess(const char* self, const char* mode, const std::string& path) {
  const std::string cmd = ShellQuoted(self) + " " + mode + " " + ShellQuoted(path);
  Measured m;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return m;
  int ok = 0;
  if (std::fscanf(p, "%d %lf %lf %ld %ld", &ok, &m.seconds, &m.cpuSeconds, &m.baseKb, &m.peakKb) == 5) m.ok = ok == 1;
  pclose(p);
  return m;
}

// The processor time this process has had, in user and system mode.
double cpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

int report(bool ok, double s, double cpu, long base) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("%d %.6f %.6f %ld %ld\n", ok ? 1 : 0, s, cpu, base, static_cast<long>(ru.ru_maxrss));
  return ok ? 0 : 1;
}

int readOnly(const std::string& path) {
  const long base = RssKb();
  AcDbDatabase db(false);
  const auto t = Clock::now();
  const double cpu = cpuSeconds();
  const bool ok = db.readDwgFile(wide(path).c_str()) == Acad::eOk;
  return report(ok, Seconds(t), cpuSeconds() - cpu, base);
}

// A save of the drawing in FILE, read first, to OUT: the timing is the
// save's alone (for profiling the write and comparing builds in fresh
// processes; the benchmark itself saves a drawing read once, several times).
int writeOnly(const std::string& path, const std::string& out) {
  const long base = RssKb();
  AcDbDatabase db(false);
  if (db.readDwgFile(wide(path).c_str()) != Acad::eOk) return report(false, 0, 0, base);
  const auto t = Clock::now();
  const double cpu = cpuSeconds();
  const bool ok = db.saveAs(wide(out).c_str()) == Acad::eOk;
  return report(ok, Seconds(t), cpuSeconds() - cpu, base);
}

// The plain line scan: the file read in parts of 1 MiB, every line found
// with memchr; the count and the total length of the lines are kept so
// that nothing is left out.
int scanOnly(const std::string& path) {
  const long base = RssKb();
  const auto t = Clock::now();
  const double cpu = cpuSeconds();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return report(false, 0, 0, base);
  std::vector<char> buf(1 << 20);
  size_t lines = 0, length = 0, carry = 0;
  for (;;) {
    const ssize_t n = read(fd, buf.data() + carry, buf.size() - carry);
    if (n <= 0) break;
    const char* p = buf.data();
    const char* end = p + carry + static_cast<size_t>(n);
    while (const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) {
      ++lines;
      length += static_cast<size_t>(nl - p);
      p = nl + 1;
    }
    carry = static_cast<size_t>(end - p);
    std::memmove(buf.data(), p, carry);
  }
  close(fd);
  const double s = Seconds(t);
  return report(lines > 0 && length > 0, s, cpuSeconds() - cpu, base);
}

double ezdxfSeconds(const std::string& path) {
  const std::string cmd =
      "/usr/bin/python3 -c \"import ezdxf,time,sys; t=time.perf_counter(); ezdxf.readfile(sys.argv[1]); "
      "print(time.perf_counter()-t)\" " + ShellQuoted(path);
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return 0;
  double s = 0;
  if (std::fscanf(p, "%lf", &s) != 1) s = 0;
  pclose(p);
  return s;
}

// ---- writing ------------------------------------------------------------------------------

// /dev/shm when it is a memory file system, else empty.
std::string memoryFileSystem() {
  struct statfs fs {};
  if (::statfs("/dev/shm", &fs) != 0 || (fs.f_type != TMPFS_MAGIC && fs.f_type != RAMFS_MAGIC)) return "";
  return "/dev/shm";
}

// One save of the drawing to path, its wall and processor time added.
bool timedSave(AcDbDatabase& db, const std::string& path, Timings& wall, Timings& cpu) {
  const auto t = Clock::now();
  const double c = cpuSeconds();
  if (db.saveAs(wide(path).c_str()) != Acad::eOk) {
    afx::PrintLine(stderr, L"dxf_bench: cannot write " + std::wstring(db.lastFileError()));
    return false;
  }
  wall.runs.push_back(Seconds(t));
  cpu.runs.push_back(cpuSeconds() - c);
  return true;
}

// The bytes written to a new file at path in parts of 1 MiB and flushed
// with fsync(): the time of both and of the fsync() alone are added. The
// file is removed afterwards, outside the timing.
bool timedFlush(const std::string& path, std::string_view bytes, Timings& all, Timings& fsyncOnly) {
  ::unlink(path.c_str());
  const auto t = Clock::now();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, 1 << 20));
    ok = n > 0;
    done += ok ? static_cast<size_t>(n) : 0;
  }
  const auto f = Clock::now();
  ok = ok && ::fsync(fd) == 0;
  const double flushed = Seconds(f);
  const double total = Seconds(t);
  const int why = errno;
  if (fd >= 0) ::close(fd);
  ::unlink(path.c_str());
  if (!ok) {
    afx::PrintLine(stderr, "dxf_bench: cannot write and flush " + path + ": " + std::strerror(why));
    return false;
  }
  all.runs.push_back(total);
  fsyncOnly.runs.push_back(flushed);
  return true;
}

// ---- one drawing --------------------------------------------------------------------------

void printTimes(const char* what, const Timings& t, double mib) {
  std::printf("  %-15s best %.3f s (%.0f MiB/s), median %.3f s (%.0f MiB/s), %zu runs\n", what, t.best(),
              mib / t.best(), t.median(), mib / t.median(), t.runs.size());
}

void printRatio(const char* what, const Timings& a, const Timings& b, const char* target) {
  std::printf("  %-34s %.2f by the medians, %.2f by the best runs (target %s)\n", what, a.median() / b.median(),
              a.best() / b.best(), target);
}

struct Drawing {
  const char* name;
  // Writes the drawing to the path; false (having said why) when it cannot.
  std::function<bool(const std::string&)> write;
  int entitiesInFile;
  bool ezdxf;
};

// A drawing made in the database and saved by our writer.
bool saveGenerated(const std::string& path, const std::function<void(AcDbDatabase&)>& generate) {
  AcDbDatabase db;
  generate(db);
  if (db.saveAs(wide(path).c_str()) == Acad::eOk) return true;
  afx::PrintLine(stderr, L"dxf_bench: cannot write " + std::wstring(db.lastFileError()));
  return false;
}

bool measure(const char* self, const Drawing& d, const std::string& dir, int runs) {
  const std::string path = dir + "/dxf_bench_" + d.name + ".dxf";
  const std::string binary = dir + "/dxf_bench_" + d.name + "_binary.dxf";
  const std::string copy = dir + "/dxf_bench_" + d.name + "_copy.dxf";
  if (!d.write(path)) return false;
  if (std::string why; !qor::dxf::writeBinaryCopy(path, binary, why)) {
    afx::PrintLine(stderr, "dxf_bench: no binary copy: " + why);
    return false;
  }
  const double mib = static_cast<double>(fileSize(path)) / kMiB;
  const double binaryMib = static_cast<double>(fileSize(binary)) / kMiB;

  Timings scan, read, binaryRead;
  Timings scanCpu, readCpu, binaryReadCpu;
  long peakKb = 0, baseKb = 0;
  for (int run = 0; run < runs; ++run) {
    const Measured s = inFreshProcess(self, "--scan-only", path);
    const Measured r = inFreshProcess(self, "--read-only", path);
    const Measured b = inFreshProcess(self, "--read-only", binary);
    if (!s.ok || !r.ok || !b.ok) {
      afx::PrintLine(stderr, "dxf_bench: a run failed on " + path);
      return false;
    }
    scan.runs.push_back(s.seconds);
    read.runs.push_back(r.seconds);
    binaryRead.runs.push_back(b.seconds);
    scanCpu.runs.push_back(s.cpuSeconds);
    readCpu.runs.push_back(r.cpuSeconds);
    binaryReadCpu.runs.push_back(b.cpuSeconds);
    if (r.peakKb - r.baseKb > peakKb - baseKb) peakKb = r.peakKb, baseKb = r.baseKb;
  }
  // The drawing read once is saved in each round into the folder given (as
  // a user's save: on the disk, flushed), into a private folder on a memory
  // file system (the writer's own time: there a flush costs nothing), and
  // beside that the same number of bytes is written and flushed in the
  // folder given by plain write() and fsync(): what the disk alone takes.
  AcDbDatabase back(false);
  if (back.readDwgFile(wide(path).c_str()) != Acad::eOk) return false;
  // A private folder on a memory file system, where there is one.
  std::optional<bench::WorkFolder> memory;
  if (const std::string shm = memoryFileSystem(); !shm.empty()) memory.emplace("", "dxf", shm);
  const std::string memoryCopy =
      !memory || memory->Path().empty() ? "" : memory->Path() + "/dxf_bench_" + d.name + ".dxf";
  const std::string flushed = dir + "/dxf_bench_" + d.name + "_flushed.bin";
  std::string bytes;
  Timings write, writeCpu, memoryWrite, memoryWriteCpu, flush, fsyncs;
  for (int run = 0; run < runs; ++run) {
    if (!timedSave(back, copy, write, writeCpu)) return false;
    if (!memoryCopy.empty() && !timedSave(back, memoryCopy, memoryWrite, memoryWriteCpu)) return false;
    if (bytes.empty() && !afx::ReadWholeFile(copy, bytes)) {
      afx::PrintLine(stderr, "dxf_bench: cannot read " + copy);
      return false;
    }
    if (!timedFlush(flushed, bytes, flush, fsyncs)) return false;
  }
  std::remove(copy.c_str());
  if (!memoryCopy.empty()) std::remove(memoryCopy.c_str());
  // The old versions the saves replaced are freed before the next figures.
  afx::WaitUntilReplacedVersionsAreRemoved();

  std::printf("drawing \"%s\": %d entities in the file (attributes count), %.1f MiB ASCII, %.1f MiB binary\n", d.name,
              d.entitiesInFile, mib, binaryMib);
  printTimes("line scan:", scan, mib);
  printTimes("read:", read, mib);
  printTimes("binary read:", binaryRead, binaryMib);
  printTimes("write:", write, mib);
  std::printf("                  a save as the user gets it: into %s, on the disk when it ends\n", dir.c_str());
  if (!memoryCopy.empty()) {
    printTimes("write, memory:", memoryWrite, mib);
    std::printf("                  the writer's own time: the same save into %s, where a flush costs nothing\n",
                memory->Path().c_str());
  }
  printTimes("disk alone:", flush, static_cast<double>(bytes.size()) / kMiB);
  std::printf("                  write() and fsync() of the same %.1f MiB in %s, nothing else;\n"
              "                  of which fsync() best %.3f s, median %.3f s\n",
              static_cast<double>(bytes.size()) / kMiB, dir.c_str(), fsyncs.best(), fsyncs.median());
  std::printf("  read: %.0f entities/s by the median\n", d.entitiesInFile / read.median());
  printRatio("read / line scan:", read, scan, "1.5 at most");
  printRatio("write / read:", write, read, "1.5 at most");
  if (!memoryCopy.empty()) printRatio("write, memory / read:", memoryWrite, read, "1.5 at most");
  // The disk's part of a save: the save hands its data to the disk while it
  // formats, so it waits for about the last fsync() of it.
  printRatio("disk alone / read:", flush, read, "none, the disk's part");
  printRatio("binary read / ASCII read:", binaryRead, read, "below 1");
  // On a busy machine a process waits for a processor: the processor time
  // each had says what the work costs whatever the others do.
  std::printf("  by processor time (user and system):\n");
  printRatio("  read / line scan:", readCpu, scanCpu, "1.5 at most");
  printRatio("  write / read:", writeCpu, readCpu, "1.5 at most");
  if (!memoryCopy.empty()) printRatio("  write, memory / read:", memoryWriteCpu, readCpu, "1.5 at most");
  printRatio("  binary read / ASCII read:", binaryReadCpu, readCpu, "below 1");
  const double peakMib = static_cast<double>(peakKb - baseKb) / 1024.0;
  std::printf("  peak memory of reading (highest run): %.1f MiB above the %.1f MiB before = %.2f x the file "
              "(target below 3)\n",
              peakMib, baseKb / 1024.0, peakMib / mib);
  if (d.ezdxf) {
    const double ez = ezdxfSeconds(path);
    if (ez > 0)
      std::printf("  ezdxf read (one run, it is slow): %.3f s, %.1f x our median read\n", ez, ez / read.median());
    else
      std::printf("  ezdxf read: not measured (/usr/bin/python3 with ezdxf did not run)\n");
  }
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  constexpr const char* kUsage =
      "usage: dxf_bench [--entities N] [--lines N] [--runs N] [--dir FOLDER] [--only frames|mixed] [--no-ezdxf]\n"
      "Writes two drawings (the frame benchmark's 50 frames among N lines, 200,000 unless\n"
      "given; 200,000 mixed entities unless given), and reports for each a plain line scan\n"
      "of the file, our read of it and of a binary copy, our write (a save into FOLDER,\n"
      "and the same save into a memory folder, with the disk's write and flush of as many\n"
      "bytes beside it; best and median of runs, 5 unless given), their ratios, peak\n"
      "memory, and ezdxf's read of the mixed one.\n";
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  qor::dxf::registerFileFormat();
  if (argc == 3 && !std::strcmp(argv[1], "--read-only")) return readOnly(argv[2]);
  if (argc == 3 && !std::strcmp(argv[1], "--scan-only")) return scanOnly(argv[2]);
  if (argc == 4 && !std::strcmp(argv[1], "--write-only")) return writeOnly(argv[2], argv[3]);
  int entities = 200000;
  int lines = 200000;
  int runs = 5;
  std::string only;
  std::string dir = "/tmp";
  if (const char* t = std::getenv("QOR_TEMP_DIR")) dir = t;
  bool ezdxf = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--entities") && i + 1 < argc) entities = std::max(4, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--lines") && i + 1 < argc) lines = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) dir = argv[++i];
    else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
    else if (!std::strcmp(argv[i], "--no-ezdxf")) ezdxf = false;
    else return afx::UsageError("dxf_bench", std::string("unknown option ") + argv[i], kUsage);
  }
  // The frames: 20 references with an attribute, 15 polylines, 15 times four
  // lines, and the other lines.
  const Drawing drawings[] = {
      {"frames", [&](const std::string& path) { return writeFramesDrawing(path, lines); }, lines + 20 * 2 + 15 + 60,
       false},
      {"mixed",
       [&](const std::string& path) {
         return saveGenerated(path, [&](AcDbDatabase& db) { generateMixed(db, entities); });
       },
       entities / 4 * 6, ezdxf},
  };
  for (const Drawing& d : drawings)
    if ((only.empty() || only == d.name) && !measure(argv[0], d, dir, runs)) return 1;
  return 0;
}
