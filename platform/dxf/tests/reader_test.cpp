// The reader on small hand-made files: broken files give a clear error with
// the line, escapes decode, kept groups come back, saving is atomic.
#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "../dxfio.h"
#include "afx/atomicfile.h"
#include "arx/db/db.h"
#include "dxf/dxfformat.h"
#include "testsupport/testenv.h"

namespace {

// The database reads and writes drawing files through the DXF codec.
const bool kDxfRegistered = (qor::dxf::registerFileFormat(), true);

std::wstring wide(const std::string& s) { return CString(s).ToStdWstring(); }

// A file from pairs of lines (group code, value).
std::string dxf(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) {
    out += l;
    out += "\n";
  }
  return out;
}

const std::string kHeader2000 = dxf({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "9",
                                     "$DWGCODEPAGE", "3", "ANSI_936", "0", "ENDSEC"});

std::string entities(const std::string& body) {
  return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}

std::string writeTemp(const std::string& name, const std::string& bytes) {
  return qortest::WriteFile(qortest::MakeTempSubdir("reader") + "/" + name, bytes);
}

struct Broken {
  const char* what;
  std::string bytes;
  const char* message;  // part of the error text
};

TEST(Reader, BrokenFilesGiveTheLine) {
  const std::string line = dxf({"0", "LINE", "5", "A0", "8", "0", "10", "1.0", "20", "2.0", "30", "0.0", "11", "3.0",
                                "21", "4.0", "31", "0.0"});
  std::vector<Broken> cases = {
      {"not a group code", "0\nSECTION\n2\nENTITIES\nabc\nLINE\n", "line 5: group code \"abc\" is not a number"},
      {"a number that is no number",
       entities(dxf({"0", "LINE", "5", "A0", "8", "0", "10", "1.0x", "20", "2.0"})),
       "line 12: \"1.0x\" is not a number (group code 10)"},
      {"truncated inside an entity", entities(line).substr(0, 60), "line"},
      {"ends after a code", "0\nSECTION\n2\nENTITIES\n0\n", "without its value"},
      {"duplicate handles", kHeader2000 + entities(line + line), "handle A0 is used twice"},
      {"no ENDSEC", "0\nSECTION\n2\nENTITIES\n" + line + "0\nSECTION\n2\nOBJECTS\n0\nENDSEC\n0\nEOF\n",
       "ENDSEC expected"},
      {"not a section", "0\nLINE\n8\n0\n", "\"0 SECTION\" expected"},
      {"bad handle", entities(dxf({"0", "LINE", "5", "XYZ!", "8", "0"})), "\"XYZ!\" is not a handle"},
      {"binary truncated", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string("\0\0SECT", 6),
       "ends inside"},
      // The reading ends on a comment that ends the data, and a file with
      // no section is no drawing, as the CAD program has it.
      {"a comment alone", "999\nhello\n", "invalid or incomplete DXF input"},
      {"a comment alone, binary",
       std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string("\xE7\x03hello\0", 8),
       "invalid or incomplete DXF input"},
      {"the end mark alone", "  0\nEOF\n", "invalid or incomplete DXF input"},
      {"comments and the end mark", "999\na\n999\nb\n  0\nEOF\n", "invalid or incomplete DXF input"},
      {"empty", "", "the file is empty (0 bytes)"},
      // Reals that are no coordinate are refused as an overflow is.
      {"nan", entities(dxf({"0", "LINE", "5", "A0", "8", "0", "10", "nan", "20", "2.0"})),
       "line 12: \"nan\" is not a number (group code 10)"},
      {"inf", entities(dxf({"0", "LINE", "5", "A0", "8", "0", "10", "0", "20", "inf"})),
       "line 14: \"inf\" is not a number (group code 20)"},
      {"-infinity", entities(dxf({"0", "LINE", "5", "A0", "8", "0", "11", "-infinity"})),
       "line 12: \"-infinity\" is not a number (group code 11)"},
      {"NAN in the header", dxf({"0", "SECTION", "2", "HEADER", "9", "$EXTMIN", "10", "NAN", "0", "ENDSEC"}),
       "line 8: \"NAN\" is not a number (group code 10)"},
      {"past the largest real", entities(dxf({"0", "LINE", "5", "A0", "8", "0", "10", "1e309"})),
       "line 12: \"1e309\" is not a number (group code 10)"},
      // An integer written as a real is taken when it is a whole number an
      // integer holds.
      {"an integer past the largest", entities(dxf({"0", "LINE", "5", "A0", "8", "0", "62", "1e300"})),
       "line 12: \"1e300\" is not a number (group code 62)"},
      // One sign at most: "+-1" is no number, whatever "-1" is.
      {"two signs in a real", entities(dxf({"0", "LINE", "5", "A0", "8", "0", "10", "+-1.5"})),
       "line 12: \"+-1.5\" is not a number (group code 10)"},
      {"two plus signs in an integer", entities(dxf({"0", "LINE", "5", "A0", "8", "0", "62", "++1"})),
       "line 12: \"++1\" is not a number (group code 62)"},
      {"two signs in an integer written as a real", entities(dxf({"0", "LINE", "5", "A0", "8", "0", "62", "+-1.0"})),
       "line 12: \"+-1.0\" is not a number (group code 62)"},
      {"binary nan", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string("\0\0SECTION\0\x02\0ENTITIES\0", 21) +
       std::string("\0\0LINE\0\x0A\0\0\0\0\0\0\0\xF8\x7F", 17), "offset 50: the real of group code 10 is not a finite number"},
      // What the file holds is shown with its control characters escaped.
      {"control characters in a number", entities(dxf({"0", "LINE", "5", "A0", "8", "0", "10", "1\x1b[2J\x07"})),
       "\"1\\x1B[2J\\x07\" is not a number"},
  };
  // Far into a file (where groups are read the quick way) the line is the
  // same: 2,000 lines of 18 lines each, then the broken one.
  std::string many;
  for (int i = 0; i < 2000; ++i) {
    char handle[16];
    std::snprintf(handle, sizeof handle, "%X", 0x100 + i);
    many += dxf({"  0", "LINE", "  5", handle, "  8", "0", " 10", "1.0", " 20", "2.0", " 30", "0.0", " 11",
                 "3.0", " 21", "4.0", " 31", "0.0"});
  }
  cases.push_back({"far into the file", entities(many + dxf({"  0", "LINE", "  5", "A0", "  8", "0", " 10", "1.5e", " 20",
                                                             "2.0"})),
                   "line 36012: \"1.5e\" is not a number (group code 10)"});
  for (const auto& c : cases) {
    const std::string path = writeTemp("broken.dxf", c.bytes);
    AcDbDatabase db(false);
    const Acad::ErrorStatus es = db.readDwgFile(wide(path).c_str());
    EXPECT_EQ(es, Acad::eInvalidDxfFile) << c.what;
    const std::string error = CString(db.lastFileError()).ToUtf8String();
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(path), std::string::npos) << c.what;
    // The database is a usable, empty drawing afterwards.
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead), Acad::eOk) << c.what;
    EXPECT_TRUE(ms->entityIds().empty()) << c.what;
    ms->close();
  }
}

// Files that end in ways a writer may leave them still read.
TEST(Reader, CommentsAfterTheLastSectionAndAMissingEndMark) {
  const std::string line = dxf({"0", "LINE", "5", "A0", "8", "0", "10", "1.0", "20", "2.0", "11", "3.0", "21", "4.0"});
  const std::string section = "0\nSECTION\n2\nENTITIES\n" + line + "0\nENDSEC\n";
  const std::string cases[] = {
      section + "0\nEOF\n",
      section,
      section + "999\nwritten by hand\n",
      section + "999\nwritten by hand\n0\nEOF\n",
      "999\nfirst\n" + section + "999\nlast\n",
  };
  for (const std::string& bytes : cases) {
    const std::string path = writeTemp("ends.dxf", bytes);
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(wide(path).c_str()), Acad::eOk) << bytes << CString(db.lastFileError());
    AcDbObjectId id;
    EXPECT_EQ(db.getAcDbObjectId(id, false, AcDbHandle(0xA0)), Acad::eOk) << bytes;
  }
}

// Only a regular file is a drawing: a FIFO, a folder or a device is refused
// at once, with the reason, and a FIFO never blocks the reading.
TEST(Reader, WhatIsNoRegularFileIsRefusedAtOnce) {
  const std::string dir = qortest::MakeTempSubdir("special");
  const std::string fifo = dir + "/pipe.dxf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir + "/folder.dxf";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string link = dir + "/link-to-pipe.dxf";
  ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {{fifo, "is a FIFO (named pipe), not a file"},
                        {link, "is a FIFO (named pipe), not a file"},
                        {folder, "is a folder, not a file"},
                        {"/dev/null", "is a device, not a file"},
                        {dir + "/missing.dxf", "No such file or directory"}};
  for (const Case& c : cases) {
    AcDbDatabase db(false);
    EXPECT_NE(db.readDwgFile(wide(c.path).c_str()), Acad::eOk) << c.path;
    EXPECT_EQ(CString(db.lastFileError()).ToUtf8String(), c.path + ": " + c.reason);
  }
}

// Reals and integers as writers put them are read by a quick path; every
// spelling, quick or not, gives the value the general parser gives, to the
// last bit.
TEST(Reader, NumbersReadAsTheGeneralParserReadsThem) {
  struct Real {
    const char* spelling;
    double value;
  };
  const Real reals[] = {
      {"0.0", 0.0}, {"-0.0", -0.0}, {"7.5", 7.5}, {"-3.25", -3.25}, {"0.1", 0.1}, {"12", 12.0},
      {"0.30000000000000004", 0.30000000000000004}, {"123456.789", 123456.789},
      {"9007199254740992", 9007199254740992.0},       // 2^53: the largest exact mantissa
      {"9007199254740993", 9007199254740993.0},       // one more: rounded by the general parser
      {"1234567890123456789", 1234567890123456789.0}, // 19 digits
      {"455747.3123881087232", 455747.3123881087232}, // a mantissa past 2^53: dividing would round twice
      {"12345678901234567890.5", 12345678901234567890.5},
      {"0.0000000000000000001", 1e-19}, {"0.00000000000000000000001", 1e-23},
      {"1.7976931348623157e308", 1.7976931348623157e308}, {"4.9e-324", 4.9e-324}, {"1e3", 1000.0},
      {" 2.5", 2.5}, {"2.5 ", 2.5}, {"+3.5", 3.5}, {"5.", 5.0}, {".5", 0.5}, {"00012.5000", 12.5},
      {"2.5\r", 2.5}};
  std::string body;
  const char* codeSpellings[] = {" 10", "10", "010", " 10 ", "  10\r"};
  for (size_t i = 0; i < std::size(reals); ++i) {
    char handle[16];
    std::snprintf(handle, sizeof handle, "%zX", 0x100 + i);
    body += std::string("0\nLINE\n5\n") + handle + "\n8\n0\n";
    body += std::string(codeSpellings[i % std::size(codeSpellings)]) + "\n" + reals[i].spelling + "\n";
    // Integers too: the colour, in quick and general spellings.
    body += std::string(" 62\n") + (i % 3 == 0 ? "5" : i % 3 == 1 ? " 5" : "5.0") + "\n";
  }
  const std::string path = writeTemp("numbers.dxf", kHeader2000 + entities(body));
  AcDbDatabase db(false);
  ASSERT_EQ(db.readDwgFile(wide(path).c_str()), Acad::eOk) << CString(db.lastFileError());
  for (size_t i = 0; i < std::size(reals); ++i) {
    AcDbObjectId id;
    ASSERT_EQ(db.getAcDbObjectId(id, false, AcDbHandle(0x100 + i)), Acad::eOk) << reals[i].spelling;
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForRead), Acad::eOk);
    const double x = line->startPoint().x;
    EXPECT_EQ(std::signbit(x), std::signbit(reals[i].value)) << reals[i].spelling;
    EXPECT_EQ(x, reals[i].value) << reals[i].spelling;
    EXPECT_EQ(line->colorIndex(), 5) << reals[i].spelling;
    line->close();
  }
}

// Reals of full precision (15 to 19 digits, as writers put coordinates)
// and the halfway cases between two doubles read to the value the general
// parser gives, to the last bit: the vertices of one polyline, with a
// fixed sequence of random spellings.
TEST(Reader, LongRealsReadAsTheGeneralParserReadsThem) {
  std::vector<std::string> spellings = {
      "4503599627370496.5",  "4503599627370497.5",  // halfway: to the even neighbour
      "9007199254740993",    "9007199254740995",    "18014398509481985", "18014398509481987",
      "1234.5678901234567",  "-98765.43210987654",  "0.30000000000000004", "0.1000000000000000055511151231257827",
      "9999999999999999999", "1000000000000000000", "123456789.0123456789", "0.0000000000000000001",
      "-0.9999999999999999999"};
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 40000; ++i) {
    const int digits = 15 + static_cast<int>(random() % 5);
    std::string s = (random() % 2) ? "-" : "";
    std::string number;
    for (int d = 0; d < digits; ++d) number.push_back(static_cast<char>('0' + random() % 10));
    const size_t point = random() % static_cast<size_t>(digits);
    s += number.substr(0, point + 1) + "." + number.substr(point + 1);
    spellings.push_back(s);
  }
  if (spellings.size() % 2) spellings.push_back("1.5");
  std::string body = "0\nLWPOLYLINE\n5\nB0\n8\n0\n90\n" + std::to_string(spellings.size() / 2) + "\n70\n0\n";
  for (size_t i = 0; i < spellings.size(); i += 2) body += "10\n" + spellings[i] + "\n20\n" + spellings[i + 1] + "\n";
  const std::string path = writeTemp("reals.dxf", kHeader2000 + entities(body));
  AcDbDatabase db(false);
  ASSERT_EQ(db.readDwgFile(wide(path).c_str()), Acad::eOk) << CString(db.lastFileError());
  AcDbObjectId id;
  ASSERT_EQ(db.getAcDbObjectId(id, false, AcDbHandle(0xB0)), Acad::eOk);
  AcDbPolyline* pl = nullptr;
  ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(pl->numVerts() * 2, spellings.size());
  int wrong = 0;
  for (unsigned v = 0; v < pl->numVerts() && wrong < 10; ++v) {
    AcGePoint2d p;
    pl->getPointAt(v, p);
    for (const auto& [value, spelling] : {std::pair{p.x, spellings[2 * v]}, std::pair{p.y, spellings[2 * v + 1]}}) {
      double expected = 0;
      std::from_chars(spelling.data(), spelling.data() + spelling.size(), expected);
      if (std::bit_cast<std::uint64_t>(value) != std::bit_cast<std::uint64_t>(expected)) {
        ++wrong;
        ADD_FAILURE() << spelling << " read as " << value << ", not " << expected;
      }
    }
  }
  pl->close();
}

TEST(Reader, MissingFilesAndDwg) {
  AcDbDatabase db(false);
  EXPECT_EQ(db.readDwgFile(L"/no/such/file.dxf"), Acad::eFileNotFound);
  EXPECT_EQ(db.readDwgFile(L"/some/drawing.DWG"), Acad::eUnsupportedFileFormat);
  EXPECT_NE(std::wstring(db.lastFileError()).find(L"unsupported format"), std::wstring::npos);
  EXPECT_EQ(db.saveAs(L"/tmp/out.dwg"), Acad::eUnsupportedFileFormat);
}

// A file is read as what it holds, whatever its name says; the name stays
// as it was. With no DWG reader linked, a DWG file is named for what it is.
TEST(Reader, FilesAreReadByWhatTheyHold) {
  const std::string text = kHeader2000 + entities("0\nLINE\n8\nWalls\n10\n1\n20\n2\n11\n3\n21\n4\n");
  std::string binary("AutoCAD Binary DXF\r\n\x1a\0", 22);
  binary += std::string("\0\0SECTION\0\x02\0ENTITIES\0\0\0ENDSEC\0\0\0EOF\0", 36);
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;  // "" when it reads
  };
  const Case cases[] = {
      {"text.dwg", text, ""},
      {"text", text, ""},
      {"commented.DWG", "999\nmade by hand\n" + text, ""},
      {"binary.dwg", binary, ""},
      {"drawing.dxf", "AC1015" + std::string(200, '\0'), "a DWG file named .dxf, and no DWG reader is installed"},
      {"drawing", "AC1032" + std::string(200, '\0'), "a DWG file with no extension, and no DWG reader is installed"},
      {"empty.dxf", "", "the file is empty (0 bytes); it holds no drawing"},
      {"empty.dwg", "", "the file is empty (0 bytes); it holds no drawing"},
  };
  for (const Case& c : cases) {
    const std::string path = writeTemp(c.name, c.bytes);
    AcDbDatabase db(false);
    const Acad::ErrorStatus es = db.readDwgFile(wide(path).c_str());
    const std::string error = CString(db.lastFileError()).ToUtf8String();
    if (*c.error) {
      EXPECT_NE(es, Acad::eOk) << c.name;
      EXPECT_EQ(error, path + ": " + c.error) << c.name;
      continue;
    }
    EXPECT_EQ(es, Acad::eOk) << c.name << ": " << error;
    const ACHAR* name = nullptr;
    db.getFilename(name);
    EXPECT_EQ(CString(name).ToUtf8String(), path) << c.name;
  }
}

TEST(Reader, EscapesAndCodePages) {
  // GBK bytes, a \U+ escape and a \M+ escape (5: GB2312, D6D0 is 中), a
  // surrogate pair as two escapes, one that is no escape, a lone surrogate.
  const std::string text = "\xD6\xD0\xCE\xC4 \\U+00E9 \\M+5D6D0 \\U+D83D\\u+DE00 \\U+12G4 \\U+D800x";
  const std::string path =
      writeTemp("gbk.dxf", kHeader2000 + entities(dxf({"0", "TEXT", "5", "B0", "8", "0", "10", "0", "20", "0", "30",
                                                        "0", "40", "2.5", "1", text.c_str()})));
  AcDbDatabase db(false);
  ASSERT_EQ(db.readDwgFile(wide(path).c_str()), Acad::eOk) << CString(db.lastFileError());
  AcDbObjectId id;
  ASSERT_EQ(db.getAcDbObjectId(id, false, AcDbHandle(0xB0)), Acad::eOk);
  AcDbText* t = nullptr;
  ASSERT_EQ(acdbOpenObject(t, id, AcDb::kForRead), Acad::eOk);
  EXPECT_STREQ(t->textStringConst(), L"中文 é 中 \U0001F600 \\U+12G4 \uFFFDx");
  t->close();
  EXPECT_EQ(db.originalFileVersion(), AcDb::kDHL_1015);
  EXPECT_EQ(db.dwgCodePage(), AcString(L"ANSI_936"));
}

TEST(Reader, UnknownThingsAreKeptWhole) {
  // An entity kind, a group inside a known entity and extended data the
  // layer does not model all come back in the copy.
  // Binary groups come back as they were written, whichever case and
  // length their digits have.
  const std::string body = dxf({"0", "WIDGET", "5", "C0", "100", "AcDbEntity", "8", "0", "100", "AcDbWidget", "10",
                                "1.5", "20", "2.5", "30", "0", "1", "widget text", "310", "00A1FF", "310", "0a1bff",
                                "310", "ABC", "1001", "APP", "1004", "DEADBEEF", "0", "LINE", "5", "C1", "100",
                                "AcDbEntity", "8", "0", "100", "AcDbLine", "10", "0", "20", "0", "30", "0", "11", "1",
                                "21", "1", "31", "0", "999", "a comment", "1001", "APP", "1000", "data", "1040",
                                "2.5"});
  const std::string path = writeTemp("kept.dxf", kHeader2000 + entities(body));
  AcDbDatabase db(false);
  ASSERT_EQ(db.readDwgFile(wide(path).c_str()), Acad::eOk) << CString(db.lastFileError());
  const std::string out = qortest::MakeTempSubdir("kept") + "/copy.dxf";
  ASSERT_EQ(db.saveAs(wide(out).c_str()), Acad::eOk);
  const std::string copy = qortest::ReadFile(out);
  for (const char* part : {"  0\nWIDGET\n  5\nC0\n", "100\nAcDbWidget\n 10\n1.5\n 20\n2.5\n", "  1\nwidget text\n",
                           "999\na comment\n", "1001\nAPP\n1000\ndata\n1040\n2.5\n",
                           "310\n00A1FF\n310\n0a1bff\n310\nABC\n1001\nAPP\n1004\nDEADBEEF\n"})
    EXPECT_NE(copy.find(part), std::string::npos) << part;
  AcDbObjectId id;
  ASSERT_EQ(db.getAcDbObjectId(id, false, AcDbHandle(0xC0)), Acad::eOk);
  AcDbEntity* e = nullptr;
  ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
  EXPECT_STREQ(e->dxfTypeName(), L"WIDGET");
  AcDbExtents ext;
  EXPECT_EQ(e->getGeomExtents(ext), Acad::eOk);
  EXPECT_DOUBLE_EQ(ext.minPoint().x, 1.5);
  e->close();
}

TEST(Reader, R12WithoutHandlesGetsHandlesAndIsWrittenAs2000) {
  const std::string file = dxf({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009", "0", "ENDSEC", "0",
                                "SECTION", "2", "ENTITIES", "0", "LINE", "8", "WALLS", "10", "0", "20", "0", "11", "1",
                                "21", "1", "0", "POLYLINE", "8", "0", "66", "1", "70", "1", "0", "VERTEX", "8", "0",
                                "10", "0", "20", "0", "0", "VERTEX", "8", "0", "10", "5", "20", "0", "42", "1", "0",
                                "SEQEND", "8", "0", "0", "TEXT", "8", "0", "67", "1", "10", "0", "20", "0", "40", "2",
                                "1", "paper", "0", "ENDSEC", "0", "EOF"});
  const std::string path = writeTemp("r12.dxf", file);
  AcDbDatabase db(false);
  ASSERT_EQ(db.readDwgFile(wide(path).c_str()), Acad::eOk) << CString(db.lastFileError());
  EXPECT_EQ(db.originalFileVersion(), AcDb::kDHL_1009);
  EXPECT_EQ(db.saveVersion(), AcDb::kDHL_1015);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(ms->entityIds().size(), 2u);
  AcDb2dPolyline* pl = nullptr;
  ASSERT_EQ(acdbOpenObject(pl, ms->entityIds()[1], AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(pl->subEntityIds().size(), 2u);
  EXPECT_TRUE(pl->isClosed());
  EXPECT_FALSE(pl->objectId().handle().isNull());
  pl->close();
  ms->close();
  AcDbBlockTableRecord* ps = nullptr;
  ASSERT_EQ(acdbOpenObject(ps, db.paperSpaceId(), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(ps->entityIds().size(), 1u);
  ps->close();
  AcDbLayerTable* layers = nullptr;
  db.getLayerTable(layers, AcDb::kForRead);
  EXPECT_TRUE(layers->has(L"WALLS"));  // a layer only named by an entity is created
  layers->close();
  const std::string out = qortest::MakeTempSubdir("r12") + "/copy.dxf";
  ASSERT_EQ(db.saveAs(wide(out).c_str()), Acad::eOk);
  std::string report;
  const std::string script =
      "import ezdxf,sys\nd=ezdxf.readfile(sys.argv[1])\nassert d.dxfversion=='AC1015'\n"
      "assert len(d.modelspace())==2 and len(d.layouts.get('Layout1'))==1\n"
      "assert len(d.audit().errors)==0\n";
  const std::string sp = qortest::WriteFile(qortest::MakeTempSubdir("py") + "/c.py", script);
  EXPECT_EQ(qortest::RunCommand("/usr/bin/python3 " + sp + " " + out + " 2>&1", &report), 0) << report;
}

// Where an entity goes and whether attributes follow an insert, as its
// groups say: a 66 of 1 counts in the insert's own subclass (anywhere in a
// file without subclass markers), not in the head nor in extended data;
// any 67 but 0 puts an entity in paper space.
TEST(Reader, AttributesFollowAndPaperSpaceByWhereTheGroupsStand) {
  struct Case {
    const char* what;
    std::vector<const char*> insert;  // groups after "0 INSERT"
    bool attributesFollow;
    bool paperSpace;
  };
  const Case cases[] = {
      {"66 in the insert's subclass", {"5", "A0", "100", "AcDbEntity", "8", "0", "100", "AcDbBlockReference", "66", "1",
                                        "2", "B", "10", "0", "20", "0"}, true, false},
      {"66 in the head", {"5", "A0", "66", "1", "100", "AcDbEntity", "8", "0", "100", "AcDbBlockReference", "2", "B",
                          "10", "0", "20", "0"}, false, false},
      {"66 of 0", {"5", "A0", "100", "AcDbEntity", "8", "0", "100", "AcDbBlockReference", "66", "0", "2", "B", "10", "0",
                   "20", "0"}, false, false},
      {"66 after extended data began", {"5", "A0", "100", "AcDbEntity", "8", "0", "100", "AcDbBlockReference", "2", "B",
                                        "10", "0", "20", "0", "1001", "APP", "66", "1"}, false, false},
      {"no markers", {"5", "A0", "8", "0", "66", "1", "2", "B", "10", "0", "20", "0"}, true, false},
      {"67 after 66", {"5", "A0", "100", "AcDbEntity", "8", "0", "100", "AcDbBlockReference", "66", "1", "2", "B", "10",
                       "0", "20", "0", "67", "1"}, true, true},
      {"67 in the head", {"5", "A0", "67", "1", "100", "AcDbEntity", "8", "0", "100", "AcDbBlockReference", "2", "B",
                          "10", "0", "20", "0"}, false, true},
      {"67 of 0", {"5", "A0", "100", "AcDbEntity", "67", "0", "8", "0", "100", "AcDbBlockReference", "2", "B", "10", "0",
                   "20", "0"}, false, false},
  };
  for (const Case& c : cases) {
    std::string body = "0\nINSERT\n";
    for (const char* line : c.insert) body += std::string(line) + "\n";
    body += dxf({"0", "ATTRIB", "5", "A1", "8", "0", "10", "0", "20", "0", "40", "1", "1", "value", "2", "TAG", "0",
                 "SEQEND", "5", "A2", "8", "0"});
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(wide(writeTemp("placed.dxf", kHeader2000 + entities(body))).c_str()), Acad::eOk)
        << c.what << ": " << CString(db.lastFileError());
    AcDbObjectId insertId;
    ASSERT_EQ(db.getAcDbObjectId(insertId, false, AcDbHandle(0xA0)), Acad::eOk) << c.what;
    AcDbBlockReference* insert = nullptr;
    ASSERT_EQ(acdbOpenObject(insert, insertId, AcDb::kForRead), Acad::eOk) << c.what;
    EXPECT_EQ(insert->subEntityIds().size(), c.attributesFollow ? 1u : 0u) << c.what;
    EXPECT_EQ(insert->ownerId(), c.paperSpace ? db.paperSpaceId() : db.modelSpaceId()) << c.what;
    insert->close();
  }
}

// What the fuzz target is given and what it found: the hand-made seeds,
// the corpus kept from its runs (files named as libFuzzer names them) and
// its findings. Each reads or gives a clear error, and what reads is
// written and reads again.
class FuzzInputs : public ::testing::TestWithParam<const char*> {};

TEST_P(FuzzInputs, ReadOrSayWhyAndWhatReadsIsWrittenAndReadsAgain) {
  const std::string dir = std::string(QOR_DXF_TEST_SCRIPTS) + "/../fuzz/" + GetParam();
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr) << dir;
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  EXPECT_FALSE(names.empty());
  const std::string out = qortest::MakeTempSubdir("fuzzed") + "/copy.dxf";
  for (const std::string& name : names) {
    AcDbDatabase db(false);
    const Acad::ErrorStatus es = db.readDwgFile(wide(dir + "/" + name).c_str());
    if (es != Acad::eOk) {
      EXPECT_EQ(es, Acad::eInvalidDxfFile) << name;
      EXPECT_NE(std::wstring(db.lastFileError()), L"") << name;
      continue;
    }
    db.updateExt();
    ASSERT_EQ(db.saveAs(wide(out).c_str()), Acad::eOk) << name;
    AcDbDatabase again(false);
    EXPECT_EQ(again.readDwgFile(wide(out).c_str()), Acad::eOk) << name << ": " << CString(again.lastFileError());
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, FuzzInputs, ::testing::Values("seeds", "corpus", "regressions"));

// n lines in the model space of db.
void addLines(AcDbDatabase& db, int n) {
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  for (int i = 0; i < n; ++i) {
    auto* line = new AcDbLine(AcGePoint3d(i, 0.25, 0), AcGePoint3d(i, 1.5, 0));
    ms->appendAcDbEntity(line);
    line->close();
  }
  ms->close();
}

// A drawing of n lines saved to path (about 90 bytes a line); path.
std::string savedDrawingOfLines(int n, const std::string& path) {
  AcDbDatabase db;
  addLines(db, n);
  EXPECT_EQ(db.saveAs(wide(path).c_str()), Acad::eOk);
  return path;
}

// A file that another program cuts short while it is being read ends the
// reading with an error that says so, never with a signal; the database
// is left empty.
TEST(Reader, AFileCutShortWhileItIsReadGivesAnError) {
  const std::string dir = qortest::MakeTempSubdir("cut");
  const std::string bytes = qortest::ReadFile(savedDrawingOfLines(40000, dir + "/whole.dxf"));
  ASSERT_GT(bytes.size(), 3u << 20);  // read in several parts
  // Cut after the first part is read: to less than was read, or inside the
  // part that comes next, or just before the end mark.
  const size_t cuts[] = {1000, (3u << 20) / 2, bytes.size() - 8};
  for (const size_t cut : cuts) {
    const std::string path = qortest::WriteFile(dir + "/cut.dxf", bytes);
    bool cutDone = false;
    qor::dxf::setPartReadHook([&](size_t) {
      if (!cutDone) cutDone = truncate(path.c_str(), static_cast<off_t>(cut)) == 0;
    });
    AcDbDatabase db(false);
    const Acad::ErrorStatus es = db.readDwgFile(wide(path).c_str());
    qor::dxf::setPartReadHook(nullptr);
    EXPECT_TRUE(cutDone);
    EXPECT_EQ(es, Acad::eFileAccessErr) << cut;
    EXPECT_NE(CString(db.lastFileError()).ToUtf8String().find(": the file became shorter while it was read ("),
              std::string::npos)
        << cut << ": " << CString(db.lastFileError());
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(space->entityIds().empty()) << cut;
    space->close();
  }
}

// The heaps' step is one setting for the whole process: while a read goes
// on, another read that starts and ends beside it leaves it at least as the
// first set it, whichever file is larger; it goes back when the last read
// ends.
TEST(Reader, TheHeapStepStaysWhileAnyReadGoesOn) {
  if (std::getenv("MALLOC_TOP_PAD_") || std::getenv("GLIBC_TUNABLES")) GTEST_SKIP() << "the environment sets it";
  // A sanitizer's allocator takes no heap step; 128 KiB is the C library's own.
  if (mallopt(M_TOP_PAD, 128 * 1024) != 1) GTEST_SKIP() << "this allocator takes no heap step";
  const std::string dir = qortest::MakeTempSubdir("step");
  const std::string large = savedDrawingOfLines(40000, dir + "/large.dxf");
  const std::string small = savedDrawingOfLines(10, dir + "/small.dxf");
  for (const bool largeFirst : {true, false}) {
    const std::string& first = largeFirst ? large : small;
    const std::string& beside = largeFirst ? small : large;
    // The first read stops after its first part until the other has ended.
    std::mutex m;
    std::condition_variable changed;
    bool stopped = false, goOn = false;
    thread_local bool stopHere = false;
    qor::dxf::setPartReadHook([&](size_t) {
      if (!stopHere) return;
      stopHere = false;
      std::unique_lock lock(m);
      stopped = true;
      changed.notify_all();
      changed.wait(lock, [&] { return goOn; });
    });
    Acad::ErrorStatus firstRead = Acad::eInvalidInput;
    std::thread reading([&] {
      stopHere = true;
      AcDbDatabase db(false);
      firstRead = db.readDwgFile(wide(first).c_str());
    });
    {
      std::unique_lock lock(m);
      changed.wait(lock, [&] { return stopped; });
    }
    const size_t step = qor::dxf::HeapStepWhileReading::current();
    EXPECT_GT(step, 0u) << largeFirst;
    AcDbDatabase db(false);
    EXPECT_EQ(db.readDwgFile(wide(beside).c_str()), Acad::eOk);
    EXPECT_GE(qor::dxf::HeapStepWhileReading::current(), step) << largeFirst;
    {
      std::lock_guard lock(m);
      goOn = true;
    }
    changed.notify_all();
    reading.join();
    qor::dxf::setPartReadHook(nullptr);
    EXPECT_EQ(firstRead, Acad::eOk) << largeFirst;
    EXPECT_EQ(qor::dxf::HeapStepWhileReading::current(), 0u) << largeFirst;
  }
}

TEST(Writer, SavingIsAtomic) {
  AcDbDatabase db;
  const std::string dir = qortest::MakeTempSubdir("atomic");
  const std::string path = dir + "/drawing.dxf";
  qortest::WriteFile(path, "old contents");
  EXPECT_EQ(db.saveAs(wide(dir + "/missing/folder/x.dxf").c_str()), Acad::eFileAccessErr);
  EXPECT_FALSE(std::wstring(db.lastFileError()).empty());
  // A folder that cannot be written leaves the old file as it was.
  chmod(dir.c_str(), 0500);
  const Acad::ErrorStatus es = db.saveAs(wide(path).c_str());
  chmod(dir.c_str(), 0700);
  if (getuid() != 0) {
    EXPECT_EQ(es, Acad::eFileAccessErr);
    EXPECT_EQ(qortest::ReadFile(path), "old contents");
  }
  ASSERT_EQ(db.saveAs(wide(path).c_str()), Acad::eOk);
  EXPECT_EQ(qortest::ReadFile(path).substr(0, 20), "  0\nSECTION\n  2\nHEAD");
}

// A save whose writing fails part of the way (here: the file would grow
// past the size the process may write, on the file system that stops at
// it) is an error that says why, and leaves the old file as it was and no
// other file beside it: written in parts on several threads or at once,
// with a nameless or a named temporary file.
TEST(Writer, AWriteThatFailsIsAnErrorAndTheOldFileStays) {
  AcDbDatabase db;
  addLines(db, 5000);
  const std::string dir = qortest::MakeTempSubdir("full");
  const std::string path = dir + "/drawing.dxf";
  for (const size_t partSize : {size_t(7), size_t(0), SIZE_MAX}) {
    for (const bool named : {false, true}) {
      qortest::WriteFile(path, "old contents");
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 << 10, 64 << 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        afx::CAtomicFile::UseNamedTemporaryFilesOnly(named);
        qor::dxf::setWritePartSize(partSize);
        const bool failed = db.saveAs(wide(path).c_str()) == Acad::eFileAccessErr &&
                            CString(db.lastFileError()).ToUtf8String().find(std::strerror(EFBIG)) != std::string::npos;
        _exit(failed ? 0 : 1);
      }
      int status = -1;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << partSize << (named ? " named" : "");
      EXPECT_EQ(qortest::ReadFile(path), "old contents") << partSize;
      std::vector<std::string> names;
      if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
          if (e->d_name[0] != '.' || (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")))
            names.push_back(e->d_name);
        closedir(d);
      }
      EXPECT_EQ(names, std::vector<std::string>{"drawing.dxf"}) << partSize << (named ? " named" : "");
    }
  }
  // Without the limit the same saves succeed.
  ASSERT_EQ(db.saveAs(wide(path).c_str()), Acad::eOk);
  EXPECT_GT(qortest::ReadFile(path).size(), size_t(64 << 10));
}

// The flags (70) of each BLOCK in a written file, by the block's name.
std::map<std::string, int> blockFlags(const std::string& text) {
  std::map<std::string, int> flags;
  std::istringstream in(text);
  std::string code, value, name;
  bool inBlock = false;
  while (std::getline(in, code) && std::getline(in, value)) {
    const int c = std::atoi(code.c_str());
    if (c == 0) inBlock = value == "BLOCK";
    else if (inBlock && c == 2) name = value;
    else if (inBlock && c == 70) flags[name] = std::atoi(value.c_str());
  }
  return flags;
}

// A space's BLOCK says whether the space holds attribute definitions (the
// writer looks at its entities in parts on its threads): one among many
// lines, far into the space, counts; an erased one does not; written in
// parts on the helpers, in the usual parts, and at once.
TEST(Writer, ASpaceBlockSaysWhetherItHoldsAttributeDefinitions) {
  const struct {
    const char* what;
    bool inModel;
    bool erased;
    bool expected;
  } rows[] = {
      {"none", false, false, false},
      {"one in model space", true, false, true},
      {"one erased in model space", true, true, false},
      {"one in paper space", false, false, true},
  };
  const std::string dir = qortest::MakeTempSubdir("attdefs");
  for (const auto& row : rows) {
    AcDbDatabase db;
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    for (int i = 0; i < 9000; ++i) {  // two parts of the look at the space
      auto* line = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 1, 0));
      ms->appendAcDbEntity(line);
      line->close();
    }
    ms->close();
    const bool anyDefinition = std::strcmp(row.what, "none") != 0;
    if (anyDefinition) {
      AcDbBlockTable* table = nullptr;
      ASSERT_EQ(db.getBlockTable(table, AcDb::kForRead), Acad::eOk);
      AcDbBlockTableRecord* space = nullptr;
      table->getAt(row.inModel ? ACDB_MODEL_SPACE : ACDB_PAPER_SPACE, space, AcDb::kForWrite);
      table->close();
      ASSERT_NE(space, nullptr);
      auto* def = new AcDbAttributeDefinition(AcGePoint3d(1, 2, 0), L"", L"TAG", L"TAG");
      ASSERT_EQ(space->appendAcDbEntity(def), Acad::eOk);
      if (row.erased) def->erase();
      def->close();
      space->close();
    }
    const std::string expectedName = row.inModel || !anyDefinition ? "*Model_Space" : "*Paper_Space";
    for (const size_t partSize : {size_t(7), size_t(0), SIZE_MAX}) {
      qor::dxf::setWritePartSize(partSize);
      const std::string path = dir + "/drawing.dxf";
      ASSERT_EQ(db.saveAs(wide(path).c_str()), Acad::eOk);
      const std::map<std::string, int> flags = blockFlags(qortest::ReadFile(path));
      ASSERT_TRUE(flags.count(expectedName)) << row.what;
      EXPECT_EQ((flags.at(expectedName) & 2) != 0, row.expected) << row.what << ", parts of " << partSize;
    }
    qor::dxf::setWritePartSize(0);
  }
}

}  // namespace

namespace {

// The tool's messages reach the terminal as UTF-8 whatever the locale,
// keep their reason and newline for any file name, show the bytes of a
// name that is not UTF-8 and the control characters of a name escaped,
// and such names are read and written as the bytes they are.
TEST(RoundTripTool, MessagesAndFileNamesWhateverTheLocale) {
  const std::string dir = qortest::MakeTempSubdir("names");
  const std::string tool = qortest::StageDir() + "/bin/dxfroundtrip";
  struct Case {
    std::string name;   // bytes
    std::string shown;  // in the message
  };
  const Case cases[] = {{"缺失.dxf", "缺失.dxf"},
                        {"\xD6\xD0\xCE\xC4.dxf", "\\xD6\\xD0\\xCE\\xC4.dxf"},
                        {"a\x1b[2Jb.dxf", "a\\x1B[2Jb.dxf"}};
  for (const char* locale : {"C", "C.UTF-8"}) {
    for (const Case& c : cases) {
      std::string output;
      const std::string command = "cd " + qortest::ShellQuoted(dir) + " && LC_ALL=" + locale + " " +
                                  qortest::ShellQuoted(tool) + " " + qortest::ShellQuoted(c.name) + " out.dxf";
      EXPECT_EQ(qortest::RunCommand(command, &output), 1) << c.shown;
      EXPECT_EQ(output, "dxfroundtrip: cannot read " + c.shown + ": No such file or directory (eFileNotFound)\n")
          << locale;
    }
  }
  // A drawing with a GBK name is read and written under another GBK name.
  AcDbDatabase db;
  ASSERT_EQ(db.saveAs(wide(dir + "/plain.dxf").c_str()), Acad::eOk);
  ASSERT_EQ(rename((dir + "/plain.dxf").c_str(), (dir + "/\xD6\xD0\xCE\xC4.dxf").c_str()), 0);
  std::string output;
  EXPECT_EQ(qortest::RunCommand("cd " + qortest::ShellQuoted(dir) + " && LC_ALL=C " + qortest::ShellQuoted(tool) +
                                     " '\xD6\xD0\xCE\xC4.dxf' '\xB8\xB1.dxf'",
                                 &output),
            0)
      << output;
  EXPECT_FALSE(qortest::ReadFile(dir + "/\xB8\xB1.dxf").empty());
}

}  // namespace
