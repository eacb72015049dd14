// A drawing cut anywhere (a copy that stopped, a download that broke off)
// reads as a drawing or gives a clear error, and the reading always ends.
// Every DXF the project's fixture scripts write, and the fuzz target's
// seeds and findings, is read cut at a stride; a small drawing made here is read cut after every
// byte, which cuts it at every group boundary and inside every group.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "../dxfio.h"
#include "arx/db/db.h"
#include "binarycopy.h"
#include "dxf/dxfformat.h"
#include "dxffiler.h"
#include "testsupport/testenv.h"

namespace {

const bool kDxfRegistered = (qor::dxf::registerFileFormat(), true);

std::wstring wide(const std::string& s) { return CString(s).ToStdWstring(); }

// Ends the test process, saying what it was doing, when one step takes
// longer than the limit: a reader that loops forever shows as that, not as
// a test that never ends. The limit is far above what a step needs.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
  }
  void step(std::string what) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_what = std::move(what);
    m_started = std::chrono::steady_clock::now();
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
      const auto deadline = m_started + m_limit;
      if (std::chrono::steady_clock::now() >= deadline) {
        std::fprintf(stderr, "no end after %lld s: %s\n", static_cast<long long>(m_limit.count()), m_what.c_str());
        std::fflush(stderr);
        std::_Exit(1);
      }
      m_wake.wait_until(lock, deadline);
    }
  }
  std::chrono::seconds m_limit;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::string m_what = "starting";
  std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
  std::thread m_thread;
};

std::vector<std::string> dxfFilesIn(const std::string& dir) {
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".dxf") files.push_back(dir + "/" + name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Where DXF fixtures come from: a fixture script of the project (run into
// a fresh folder), or a folder of the source tree.
struct FixtureSource {
  const char* name;
  const char* script;
  const char* folder;
};

void PrintTo(const FixtureSource& source, std::ostream* os) { *os << source.name; }

std::vector<std::string> fixturesOf(const FixtureSource& source) {
  const std::string src = qortest::SourceDir();
  return dxfFilesIn(source.script ? qortest::MakeFixtures(src + source.script) : src + source.folder);
}

// Reads the first n bytes of a drawing from a file of their own: either a
// drawing, or an error that says where or what is wrong.
void readPrefix(Watchdog& dog, const std::string& name, const std::string& bytes, size_t n, const std::string& dir) {
  dog.step(name + " cut after " + std::to_string(n) + " of " + std::to_string(bytes.size()) + " bytes");
  // A new file each time: truncating one just read would wait for its
  // pages.
  const std::string file = qortest::WriteFile(dir + "/cut-" + std::to_string(n) + ".dxf", bytes.substr(0, n));
  AcDbDatabase db(false);
  const Acad::ErrorStatus es = db.readDwgFile(wide(file).c_str());
  unlink(file.c_str());
  if (es == Acad::eOk) return;
  EXPECT_EQ(es, Acad::eInvalidDxfFile) << name << " cut after " << n;
  const std::string why = CString(db.lastFileError()).ToUtf8String();
  const bool clear = why.find(": line ") != std::string::npos || why.find(": offset ") != std::string::npos ||
                     why.find("invalid or incomplete DXF input") != std::string::npos ||
                     why.find("the file is empty (0 bytes)") != std::string::npos;
  EXPECT_TRUE(clear) << name << " cut after " << n << ": " << why;
}

// A small drawing with a bit of everything the reader walks through:
// comments, header, classes, tables, a block with an attribute
// definition, entities with subentities, objects, a section the database
// does not know, and a comment after the last section.
std::string smallDrawing() {
  std::string out;
  auto g = [&out](const char* code, const char* value) {
    out += code;
    out += '\n';
    out += value;
    out += '\n';
  };
  g("999", "a small drawing");
  g("0", "SECTION"), g("2", "HEADER"), g("9", "$ACADVER"), g("1", "AC1015"), g("9", "$DWGCODEPAGE"),
      g("3", "ANSI_936"), g("9", "$EXTMIN"), g("10", "0.0"), g("20", "0.0"), g("30", "0.0"), g("9", "$HANDSEED"),
      g("5", "FF"), g("0", "ENDSEC");
  g("0", "SECTION"), g("2", "CLASSES"), g("0", "ENDSEC");
  g("0", "SECTION"), g("2", "TABLES"), g("0", "TABLE"), g("2", "LAYER"), g("5", "2"), g("70", "1"), g("0", "LAYER"),
      g("5", "10"), g("100", "AcDbSymbolTableRecord"), g("100", "AcDbLayerTableRecord"), g("2", "WALL"),
      g("70", "0"), g("62", "1"), g("6", "CONTINUOUS"), g("0", "ENDTAB"), g("0", "ENDSEC");
  g("0", "SECTION"), g("2", "BLOCKS"), g("0", "BLOCK"), g("5", "20"), g("8", "0"), g("2", "TAG"), g("70", "2"),
      g("10", "0.0"), g("20", "0.0"), g("30", "0.0"), g("3", "TAG"), g("0", "ATTDEF"), g("5", "21"), g("8", "0"),
      g("10", "1.0"), g("20", "1.0"), g("30", "0.0"), g("40", "2.5"), g("1", "?"), g("3", "NO"), g("2", "NO"),
      g("70", "0"), g("0", "ENDBLK"), g("5", "22"), g("8", "0"), g("0", "ENDSEC");
  g("0", "SECTION"), g("2", "ENTITIES"), g("0", "LINE"), g("5", "30"), g("8", "WALL"), g("10", "1.5"),
      g("20", "-2.25"), g("30", "0.0"), g("11", "12345.678901234567"), g("21", "4.0"), g("31", "0.0"),
      g("999", "inside"), g("0", "POLYLINE"), g("5", "31"), g("8", "0"), g("66", "1"), g("70", "1"),
      g("0", "VERTEX"), g("5", "32"), g("8", "0"), g("10", "0.0"), g("20", "0.0"), g("0", "VERTEX"), g("5", "33"),
      g("8", "0"), g("10", "5.0"), g("20", "0.0"), g("42", "1.0"), g("0", "SEQEND"), g("5", "34"), g("8", "0"),
      g("0", "INSERT"), g("5", "35"), g("8", "0"), g("66", "1"), g("2", "TAG"), g("10", "3.0"), g("20", "3.0"),
      g("0", "ATTRIB"), g("5", "36"), g("8", "0"), g("10", "4.0"), g("20", "4.0"), g("40", "2.5"), g("1", "中文"),
      g("2", "NO"), g("0", "SEQEND"), g("5", "37"), g("8", "0"), g("0", "TEXT"), g("5", "38"), g("8", "0"),
      g("10", "0.0"), g("20", "0.0"), g("40", "1.0"), g("1", "a \\U+4E2D text"), g("1001", "APP"),
      g("1000", "data"), g("0", "ENDSEC");
  g("0", "SECTION"), g("2", "OBJECTS"), g("0", "DICTIONARY"), g("5", "C"), g("330", "0"), g("3", "ACAD_GROUP"),
      g("350", "D"), g("0", "DICTIONARY"), g("5", "D"), g("330", "C"), g("0", "ENDSEC");
  g("0", "SECTION"), g("2", "THUMBNAILIMAGE"), g("90", "2"), g("310", "ABCD"), g("0", "ENDSEC");
  g("999", "after the last section");
  g("0", "EOF");
  return out;
}

TEST(Prefixes, ASmallDrawingCutAfterEveryByte) {
  const std::string bytes = smallDrawing();
  const std::string dir = qortest::MakeTempSubdir("prefix");
  {
    // The whole drawing reads.
    const std::string file = qortest::WriteFile(dir + "/whole.dxf", bytes);
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(wide(file).c_str()), Acad::eOk) << CString(db.lastFileError());
  }
  Watchdog dog(std::chrono::seconds(20));
  for (size_t n = 0; n <= bytes.size(); ++n) readPrefix(dog, "the small drawing", bytes, n, dir);
}

class EveryFixture : public ::testing::TestWithParam<FixtureSource> {};

TEST_P(EveryFixture, CutAtAStride) {
  const std::string dir = qortest::MakeTempSubdir("prefix");
  const std::vector<std::string> files = fixturesOf(GetParam());
  EXPECT_FALSE(files.empty());
  Watchdog dog(std::chrono::seconds(20));
  for (const std::string& path : files) {
    const std::string bytes = qortest::ReadFile(path);
    // About 100 cuts a file, at an odd stride so that they fall at every
    // place of a line in turn; the head and the tail byte by byte.
    const size_t stride = std::max<size_t>(1, bytes.size() / 100) | 1;
    for (size_t n = 0; n <= bytes.size(); n += n < 64 || bytes.size() - n < 16 ? 1 : stride)
      readPrefix(dog, path, bytes, n, dir);
  }
}

// The binary copy of a drawing made here (one the converter holds).
std::string binaryCopy(const std::string& ascii, std::vector<size_t>* groupStarts = nullptr) {
  std::string binary, why;
  EXPECT_TRUE(qor::dxf::binaryCopy(ascii, binary, why, groupStarts)) << why;
  return binary;
}

// Entities helpers built in the readings of these tests.
size_t g_builtAhead = 0;

// What reading gives: the drawing written again, or the error.
std::string readingOf(const std::string& bytes, const std::string& file, size_t partSize) {
  AcDbDatabase db(false);
  std::string why;
  Acad::ErrorStatus es;
  if (partSize == 0) {
    es = qor::dxf::readDrawingFromMemory(db, bytes, why);
  } else {
    qor::dxf::setReadPartSize(partSize);
    es = db.readDwgFile(wide(file).c_str());
    g_builtAhead += qor::dxf::entitiesBuiltAhead();
    qor::dxf::setReadPartSize(0);
    why = CString(db.lastFileError()).ToUtf8String();
    // The file's name comes first.
    if (const size_t at = why.find(".dxf: "); at != std::string::npos) why.erase(0, at + 6);
  }
  if (es != Acad::eOk) return "error: " + why;
  std::string out;
  EXPECT_EQ(qor::dxf::writeDrawingToMemory(db, AcDb::kDHL_1032, out, why), Acad::eOk) << why;
  return out;
}

// A file is read in parts that helpers turn into groups ahead of the
// reading, which takes them where they start where it stands: read in
// small parts, so that part ends fall everywhere in a line, a file gives
// what it gives read from memory at once, the same drawing or the same
// error at the same line.
// Where two readings differ, not the whole of both (a drawing is long).
std::string differenceOf(const std::string& got, const std::string& expected) {
  const size_t differ = static_cast<size_t>(
      std::mismatch(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(std::min(got.size(), expected.size())),
                    expected.begin())
          .first -
      got.begin());
  return "from byte " + std::to_string(differ) + ": " + got.substr(differ, 80) + " | expected: " +
         expected.substr(differ, 80);
}

void expectSameInParts(const std::string& name, const std::string& bytes, const std::string& dir) {
  const std::string file = qortest::WriteFile(dir + "/parts.dxf", bytes);
  const std::string whole = readingOf(bytes, file, 0);
  for (const size_t partSize : {size_t(8192), size_t(8192 + 4099), size_t(65536 - 7)}) {
    if (bytes.size() <= partSize) continue;
    const std::string inParts = readingOf(bytes, file, partSize);
    EXPECT_TRUE(inParts == whole) << name << " in parts of " << partSize << " differs from the reading at once "
                                  << differenceOf(inParts, whole);
  }
  unlink(file.c_str());
}

TEST_P(EveryFixture, ReadInSmallPartsAsAtOnce) {
  const std::string dir = qortest::MakeTempSubdir("parts");
  const std::vector<std::string> files = fixturesOf(GetParam());
  EXPECT_FALSE(files.empty());
  for (const std::string& path : files) expectSameInParts(path, qortest::ReadFile(path), dir);
}

// The binary copy of every fixture that reads gives the drawing its text
// gives, read at once and in parts (whose groups helpers decode ahead):
// every kind of value, as the binary form holds it, reads as its text.
TEST_P(EveryFixture, ABinaryCopyReadsAsItsText) {
  const std::string dir = qortest::MakeTempSubdir("binarycopy");
  size_t compared = 0;
  for (const std::string& path : fixturesOf(GetParam())) {
    const std::string text = qortest::ReadFile(path);
    // Binary already, or a text with a zero byte (which ends a text in
    // the binary form).
    if (text.starts_with("AutoCAD Binary DXF") || text.find('\0') != std::string::npos) continue;
    const std::string asText = readingOf(text, path, 0);
    // A broken drawing says where in lines, its copy in bytes.
    if (asText.starts_with("error: ")) continue;
    std::string binary, why;
    if (!qor::dxf::binaryCopy(text, binary, why)) {
      ADD_FAILURE() << path << ": no binary copy: " << why;
      continue;
    }
    const std::string file = qortest::WriteFile(dir + "/copy.dxf", binary);
    for (const size_t partSize : {size_t(0), size_t(8192)}) {
      const std::string asBinary = readingOf(binary, file, partSize);
      EXPECT_TRUE(asBinary == asText) << path << ", its binary copy read in parts of " << partSize << " (0: at once), "
                                      << differenceOf(asBinary, asText);
    }
    unlink(file.c_str());
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

// The objects of a section are written in parts on helper threads and put
// in the file in their order: written in parts of one, two and seven
// objects, every drawing that reads gives the bytes it gives written in
// one part on one thread, to memory and to a file.
TEST_P(EveryFixture, WrittenInPartsAsInOne) {
  const std::string dir = qortest::MakeTempSubdir("writeparts");
  size_t written = 0;
  for (const std::string& path : fixturesOf(GetParam())) {
    AcDbDatabase db(false);
    if (db.readDwgFile(wide(path).c_str()) != Acad::eOk) continue;
    std::string why, inOne;
    qor::dxf::setWritePartSize(SIZE_MAX);
    ASSERT_EQ(qor::dxf::writeDrawingToMemory(db, AcDb::kDHL_1032, inOne, why), Acad::eOk) << why;
    for (const size_t objects : {size_t(1), size_t(2), size_t(7)}) {
      qor::dxf::setWritePartSize(objects);
      std::string inParts;
      EXPECT_EQ(qor::dxf::writeDrawingToMemory(db, AcDb::kDHL_1032, inParts, why), Acad::eOk) << why;
      EXPECT_TRUE(inParts == inOne) << path << " written in parts of " << objects << " differs";
    }
    // Saved (in the drawing's own release) through the file's sink.
    const std::string copy = dir + "/copy.dxf", copyInOne = dir + "/one.dxf";
    const Acad::ErrorStatus saved = db.saveAs(wide(copy).c_str());
    qor::dxf::setWritePartSize(SIZE_MAX);
    const Acad::ErrorStatus savedInOne = db.saveAs(wide(copyInOne).c_str());
    qor::dxf::setWritePartSize(0);
    ASSERT_EQ(saved, Acad::eOk) << path;
    ASSERT_EQ(savedInOne, Acad::eOk) << path;
    EXPECT_TRUE(qortest::ReadFile(copy) == qortest::ReadFile(copyInOne)) << path << " saved in parts of 7 differs";
    ++written;
  }
  EXPECT_GT(written, 0u);
}

// Lines that read as groups either way (texts that look like group codes
// and numbers), line ends of both kinds, texts longer than a part, and
// errors far into the file: the groups read ahead are taken only where
// they are the file's groups, and errors name the file's line.
TEST(Parts, MisleadingLinesLongTextsAndLateErrors) {
  const std::string dir = qortest::MakeTempSubdir("parts");
  auto drawing = [](const std::string& eol, size_t texts, const std::string& late) {
    std::string out;
    auto g = [&](const std::string& code, const std::string& value) { out += code + eol + value + eol; };
    g("  0", "SECTION"), g("  2", "ENTITIES");
    for (size_t i = 0; i < texts; ++i) {
      g("  0", "TEXT"), g("  5", std::to_string(0x100 + i)), g("  8", "0");
      g(" 10", std::to_string(i) + ".5"), g(" 20", "-1.25"), g(" 30", "0.0"), g(" 40", "2.5");
      // A text like a code, then one like a number: from its line on, the
      // lines read as groups with the wrong lines as codes too.
      g("  1", i % 3 == 0 ? " 10" : i % 3 == 1 ? "1.5" : "  0");
      if (i % 97 == 0) g("  1", std::string(20000 + i, 'x'));
      if (i == texts - 5) out += late;
    }
    g("  0", "ENDSEC"), g("  0", "EOF");
    return out;
  };
  for (const std::string eol : {"\n", "\r\n"}) {
    expectSameInParts("texts", drawing(eol, 3000, ""), dir);
    expectSameInParts("a bad number late", drawing(eol, 3000, " 10" + eol + "1.5x" + eol), dir);
    expectSameInParts("a bad code late", drawing(eol, 3000, "1x0" + eol + "1.5" + eol), dir);
    expectSameInParts("a group code alone at the end", drawing(eol, 3000, "") + " 10" + eol, dir);
    // The error's line is the file's line.
    const std::string bad = drawing(eol, 3000, " 40" + eol + "nan" + eol);
    const std::string file = qortest::WriteFile(dir + "/bad.dxf", bad);
    const std::string error = readingOf(bad, file, 8192);
    const size_t line = static_cast<size_t>(std::count(bad.begin(), bad.begin() + static_cast<std::ptrdiff_t>(bad.find(eol + "nan" + eol) + eol.size()), '\n')) + 1;
    EXPECT_NE(error.find("line " + std::to_string(line) + ": \"nan\" is not a number (group code 40)"), std::string::npos)
        << eol.size() << " " << error;
  }
}

// A drawing of every kind of entity helpers build (polylines of each kind
// with their vertices, inserts with attributes owned by them, stray
// SEQENDs, names of records defined and missing, two layers whose names
// differ in case only, a text style named as a layer, owners the file names
// before or never, extension dictionaries, paper space, extended data), of
// that many rounds, with the late text put in near its end.
std::string builtAheadDrawing(size_t rounds, const std::string& late) {
  std::string out;
  auto g = [&](int code, const std::string& value) { out += std::to_string(code) + "\n" + value + "\n"; };
  unsigned next = 0x100;
  auto handle = [&] {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", next++);
    return std::string(buf);
  };
  auto head = [&](const char* type, const std::string& h, const std::string& owner, const std::string& layer) {
    g(0, type), g(5, h), g(330, owner), g(100, "AcDbEntity"), g(8, layer);
  };
  g(0, "SECTION"), g(2, "HEADER"), g(9, "$ACADVER"), g(1, "AC1015"), g(9, "$DWGCODEPAGE"), g(3, "ANSI_936");
  g(9, "$HANDSEED"), g(5, "50"), g(0, "ENDSEC");
  g(0, "SECTION"), g(2, "TABLES");
  g(0, "TABLE"), g(2, "LAYER"), g(5, "2"), g(70, "4");
  const char* layers[] = {"L0", "L1", "Dup", "DUP"};
  for (int i = 0; i < 4; ++i)
    g(0, "LAYER"), g(5, std::to_string(10 + i)), g(100, "AcDbSymbolTableRecord"), g(100, "AcDbLayerTableRecord"),
        g(2, layers[i]), g(70, "0"), g(62, std::to_string(1 + i)), g(6, "CONTINUOUS");
  g(0, "ENDTAB");
  g(0, "TABLE"), g(2, "BLOCK_RECORD"), g(5, "1"), g(70, "3");
  const char* blocks[][2] = {{"1F", "*Model_Space"}, {"1E", "*Paper_Space"}, {"1D", "B"}};
  for (const auto& b : blocks)
    g(0, "BLOCK_RECORD"), g(5, b[0]), g(330, "1"), g(100, "AcDbSymbolTableRecord"),
        g(100, "AcDbBlockTableRecord"), g(2, b[1]);
  g(0, "ENDTAB"), g(0, "ENDSEC");
  g(0, "SECTION"), g(2, "BLOCKS");
  for (const auto& b : blocks) {
    g(0, "BLOCK"), g(5, handle()), g(330, b[0]), g(100, "AcDbEntity"), g(8, "0"), g(100, "AcDbBlockBegin");
    g(2, b[1]), g(70, "0"), g(10, "0.0"), g(20, "0.0"), g(30, "0.0"), g(3, b[1]);
    if (std::string(b[1]) == "B")
      for (int i = 0; i < 40; ++i)
        head("LINE", handle(), b[0], "L1"), g(100, "AcDbLine"), g(10, std::to_string(i)), g(20, "0.5"),
            g(30, "0.0"), g(11, "1.25"), g(21, "2.5"), g(31, "0.0");
    g(0, "ENDBLK"), g(5, handle()), g(330, b[0]), g(100, "AcDbEntity"), g(8, "0"), g(100, "AcDbBlockEnd");
  }
  g(0, "ENDSEC");
  g(0, "SECTION"), g(2, "ENTITIES");
  for (size_t r = 0; r < rounds; ++r) {
    const std::string n = std::to_string(r);
    // Defined layers, missing ones (made when the file is complete, in
    // the order they are first named), a layer's name in another case.
    const std::string layer = r % 5 == 0   ? "MISSING" + std::to_string(r % 13)
                              : r % 5 == 1 ? "l0"
                              : r % 5 == 2 ? (r % 2 ? "dup" : "DUP")
                                           : "L1";
    head("LINE", handle(), "1F", layer), g(100, "AcDbLine"), g(10, n + ".5"), g(20, "-1.25"), g(30, "0.0"),
        g(11, "12345.678901234567"), g(21, "4.0"), g(31, "0.0");
    head("CIRCLE", handle(), r % 4 == 0 ? "1E" : "1F", layer), g(67, r % 4 == 0 ? "1" : "0"),
        g(100, "AcDbCircle"), g(10, n), g(20, "1.0"), g(30, "0.0"), g(40, "2.5");
    head("TEXT", handle(), "1F", "L0"), g(100, "AcDbText"), g(10, n), g(20, "0.0"), g(30, "0.0"), g(40, "1.0"),
        g(1, "中文 \\U+4E2D " + n), g(7, r % 3 ? "Standard" : r % 2 ? "L1" : "STYLE" + std::to_string(r % 4)),
        g(100, "AcDbText"), g(1001, "APP"), g(1000, "data " + n);
    // Polylines of the three kinds, their vertices and SEQEND.
    const int kinds[] = {0, 8, 16};
    const std::string poly = handle();
    head("POLYLINE", poly, "1F", "0"), g(100, r % 3 == 0 ? "AcDb2dPolyline" : r % 3 == 1 ? "AcDb3dPolyline"
                                                                                       : "AcDbPolygonMesh"),
        g(66, "1"), g(10, "0.0"), g(20, "0.0"), g(30, "0.0"), g(70, std::to_string(kinds[r % 3]));
    for (int v = 0; v < 3; ++v)
      head("VERTEX", handle(), poly, "0"), g(100, "AcDbVertex"), g(10, std::to_string(v)), g(20, n),
          g(30, "0.0"), g(70, std::to_string(kinds[r % 3] == 8 ? 32 : kinds[r % 3] == 16 ? 64 : 0));
    head("SEQEND", handle(), poly, "0");
    // An insert with attributes its own.
    const std::string insert = handle();
    head("INSERT", insert, "1F", layer), g(100, "AcDbBlockReference"), g(66, "1"), g(2, "B"), g(10, n),
        g(20, "3.0"), g(30, "0.0");
    for (int a = 0; a < 2; ++a)
      head("ATTRIB", handle(), insert, "0"), g(100, "AcDbText"), g(10, "4.0"), g(20, "4.0"), g(30, "0.0"),
          g(40, "2.5"), g(1, "value " + n), g(100, "AcDbAttribute"), g(2, "TAG" + std::to_string(a)), g(70, "0");
    head("SEQEND", handle(), insert, "0");
    // A stray SEQEND, an owner never defined, an extension dictionary
    // defined later in the file.
    if (r % 7 == 0) head("SEQEND", handle(), "1F", "0");
    if (r % 11 == 0)
      head("LINE", handle(), "ABCDE" + n, "L1"), g(100, "AcDbLine"), g(10, "1.0"), g(20, "1.0"), g(30, "0.0"),
          g(11, "2.0"), g(21, "2.0"), g(31, "0.0");
    if (r % 9 == 0) {
      g(0, "LINE"), g(5, handle()), g(102, "{ACAD_XDICTIONARY"), g(360, "40"), g(102, "}"), g(330, "1F");
      g(100, "AcDbEntity"), g(8, "L0"), g(100, "AcDbLine"), g(10, "1.0"), g(20, "1.0"), g(30, "0.0"),
          g(11, "2.0"), g(21, "2.0"), g(31, "0.0");
    }
    head("LWPOLYLINE", handle(), "1F", layer), g(100, "AcDbPolyline"), g(90, "2"), g(70, "1"), g(10, "0.0"),
        g(20, n), g(10, "5.0"), g(20, "0.25"), g(42, "1.0");
    head("MTEXT", handle(), "1F", "L0"), g(100, "AcDbMText"), g(10, n), g(20, "2.0"), g(30, "0.0"), g(40, "2.5"),
        g(1, "line one\\Pline two"), g(7, "Standard");
    if (r == rounds - 5) out += late;
  }
  g(0, "ENDSEC");
  g(0, "SECTION"), g(2, "OBJECTS"), g(0, "DICTIONARY"), g(5, "C"), g(330, "0"), g(100, "AcDbDictionary");
  g(0, "DICTIONARY"), g(5, "40"), g(330, "1F"), g(100, "AcDbDictionary"), g(0, "ENDSEC");
  g(0, "EOF");
  return out;
}

// Helpers build the entities of the parts they read ahead, and the reading
// adds them to the database in the file's order: such a drawing reads in
// parts as it reads at once, also with errors late in the file (a handle
// used twice by an entity a helper built, a bad number), and in a binary
// copy, also with errors late.
TEST(Parts, EntitiesBuiltAheadAsReadInOrder) {
  const std::string dir = qortest::MakeTempSubdir("parts");
  const auto drawing = builtAheadDrawing;
  const size_t builtBefore = g_builtAhead;
  const std::string handleUsedTwice = "0\nLINE\n5\n100\n330\n1F\n100\nAcDbEntity\n8\n0\n";
  expectSameInParts("entities", drawing(700, ""), dir);
  expectSameInParts("a handle used twice late", drawing(700, handleUsedTwice), dir);
  expectSameInParts("a bad number late", drawing(700, "0\nLINE\n5\nFFFF0\n10\n1.5x\n"), dir);
  expectSameInParts("a binary copy", binaryCopy(drawing(700, "")), dir);
  // Binary errors say the offset of the group: the same whether the
  // group was read ahead or by the reading.
  expectSameInParts("a binary copy, a handle used twice late", binaryCopy(drawing(700, handleUsedTwice)), dir);
  expectSameInParts("a binary copy, a bad handle late", binaryCopy(drawing(700, "0\nLINE\n5\nXYZ\n")), dir);
  // Helpers have built entities in these readings (they build every
  // part they read once the reading has reached the entities); a machine
  // of one processor has no helpers and reads everything itself.
  if (qor::dxf::readHelperThreadCount() > 0)
    EXPECT_GT(g_builtAhead - builtBefore, 0u);
  else
    EXPECT_EQ(g_builtAhead - builtBefore, 0u);
}

// The same for a binary file: objects found in the middle of a part, texts
// and reals, a binary chunk, texts longer than a part (read on past what is
// read so far), a real that is not finite far into the file.
TEST(Parts, BinaryFilesFromTheMiddleOfAPart) {
  const std::string dir = qortest::MakeTempSubdir("parts");
  // entityStarts: where each entity starts in the file.
  auto drawing = [](size_t texts, bool late, bool longTexts, std::vector<size_t>* entityStarts = nullptr) {
    std::string out("AutoCAD Binary DXF\r\n\x1a\0", 22);
    auto code = [&](int c) {
      out += static_cast<char>(c & 0xFF);
      out += static_cast<char>(c >> 8);
    };
    auto text = [&](int c, const std::string& value) {
      code(c);
      out += value;
      out += '\0';
    };
    auto real = [&](int c, double value) {
      code(c);
      out.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    text(0, "SECTION"), text(2, "ENTITIES");
    for (size_t i = 0; i < texts; ++i) {
      if (entityStarts) entityStarts->push_back(out.size());
      text(0, "TEXT"), text(5, std::to_string(0x100 + i)), text(8, "0");
      real(10, static_cast<double>(i) + 0.5), real(20, -1.25), real(30, 0.0);
      real(40, i == texts - 5 && late ? std::nan("") : 2.5);
      text(1, i % 2 ? "LINE" : "TEXT");
      if (longTexts && i % 97 == 0) text(1, std::string(20000 + i, 'x'));
      if (i % 7 == 0) {
        // Bytes that look like an object's start inside a binary chunk.
        code(310);
        const std::string chunk("\0\0LINE\0\x05\0\xAB\xFF", 11);
        out += static_cast<char>(chunk.size());
        out += chunk;
      }
    }
    text(0, "ENDSEC"), text(0, "EOF");
    return out;
  };
  expectSameInParts("binary", drawing(3000, false, false), dir);
  expectSameInParts("binary with texts longer than a part", drawing(3000, false, true), dir);
  expectSameInParts("binary with a real that is not finite", drawing(3000, true, false), dir);
  // Helpers read binary chunks too, and build the entities after them
  // (the reading read a part on from its first chunk itself, and built
  // nearly every entity). The reading waits for the helpers to read every
  // part after the first, so that what they do does not depend on the
  // machine's load: they build every entity of those parts but the one a
  // part's start cuts (the reading reads on into the part from the part
  // before) and the last, which a helper builds only with the next
  // object's start in its part.
  if (qor::dxf::readHelperThreadCount() > 0) {
    constexpr size_t kPart = 8192;
    std::vector<size_t> entityStarts;
    const std::string bytes = drawing(3000, false, false, &entityStarts);
    const std::string file = qortest::WriteFile(dir + "/chunks.dxf", bytes);
    const size_t laterParts = (bytes.size() - 1) / kPart;
    const auto inLaterParts = static_cast<size_t>(
        std::count_if(entityStarts.begin(), entityStarts.end(), [](size_t at) { return at >= kPart; }));
    const size_t builtBefore = g_builtAhead;
    qor::dxf::setReadingWaitsForHelpers(true);
    readingOf(bytes, file, kPart);
    qor::dxf::setReadingWaitsForHelpers(false);
    EXPECT_GE(g_builtAhead - builtBefore, inLaterParts - 2 * laterParts)
        << inLaterParts << " entities in " << laterParts << " parts after the first";
    unlink(file.c_str());
  }
}

// A drawing cut short reads in parts, with helpers building its entities
// ahead, as it reads at once: the same drawing or the same error. Cut at
// every group boundary, and around every part end, of a drawing of a few
// parts, ASCII and binary; a reading that never ends stops the test. The
// reading waits for the helpers to read every part after the first, so
// that each cut meets their reading whatever the machine's load (else
// only a tenth of the cuts did under load).
TEST(Parts, ACutDrawingReadsInPartsAsAtOnce) {
  constexpr size_t kPart = 8192;
  const std::string dir = qortest::MakeTempSubdir("cutparts");
  Watchdog dog(std::chrono::seconds(20));
  const std::string ascii = builtAheadDrawing(12, "");
  std::vector<size_t> asciiStarts;
  for (size_t at = 0; at < ascii.size(); at = ascii.find('\n', ascii.find('\n', at) + 1) + 1) asciiStarts.push_back(at);
  std::vector<size_t> binaryStarts;
  const std::string binary = binaryCopy(ascii, &binaryStarts);
  const struct {
    const char* name;
    const std::string& bytes;
    std::vector<size_t>& cuts;
  } drawings[] = {{"ASCII", ascii, asciiStarts}, {"binary", binary, binaryStarts}};
  for (const auto& d : drawings) {
    ASSERT_GT(d.bytes.size(), 2 * kPart) << d.name;
    ASSERT_LT(d.bytes.size(), 4 * kPart) << d.name;
    for (size_t end = kPart; end < d.bytes.size(); end += kPart)
      for (const size_t n : {end - 1, end, end + 1}) d.cuts.push_back(n);
    const size_t builtBefore = g_builtAhead;
    qor::dxf::setReadingWaitsForHelpers(true);
    for (const size_t n : d.cuts) {
      if (n <= kPart) continue;  // one part: read at once anyway
      dog.step(std::string(d.name) + " cut after " + std::to_string(n) + " bytes");
      const std::string cut = d.bytes.substr(0, n);
      const std::string file = qortest::WriteFile(dir + "/cut.dxf", cut);
      const std::string inParts = readingOf(cut, file, kPart), atOnce = readingOf(cut, file, 0);
      EXPECT_TRUE(inParts == atOnce) << d.name << " cut after " << n << " of " << d.bytes.size()
                                     << ": in parts " << inParts.substr(0, 160) << " | at once " << atOnce.substr(0, 160);
      unlink(file.c_str());
    }
    qor::dxf::setReadingWaitsForHelpers(false);
    if (qor::dxf::readHelperThreadCount() > 0) {
      EXPECT_GT(g_builtAhead - builtBefore, 0u) << d.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, EveryFixture,
    ::testing::Values(FixtureSource{"reader", "/platform/dxf/tests/make_fixtures.py", nullptr},
                      FixtureSource{"host", "/editor/tests/make_fixtures.py", nullptr},
                      FixtureSource{"module", "/plugin/core/module/make_fixtures.py", nullptr},
                      FixtureSource{"samples", "/samples/make_samples.py", nullptr},
                      FixtureSource{"fuzz_seeds", nullptr, "/platform/dxf/fuzz/seeds"},
                      FixtureSource{"fuzz_findings", nullptr, "/platform/dxf/fuzz/regressions"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
