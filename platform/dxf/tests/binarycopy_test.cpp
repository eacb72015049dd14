// The binary copy of a text drawing (the one converter of the reader's
// tests and the DXF benchmark): every kind of value in the bytes the binary
// form holds, line ends of both kinds, and what the binary form cannot
// hold refused with its line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../dxfio.h"
#include "arx/db/db.h"
#include "binarycopy.h"

namespace {

const std::string kHead("AutoCAD Binary DXF\r\n\x1a\0", 22);

template <class T>
std::string bytesOf(T v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}
std::string code(int c) { return bytesOf(static_cast<std::int16_t>(c)); }
std::string text(int c, const std::string& value) { return code(c) + value + std::string(1, '\0'); }

// Bytes as hex, so that a difference shows where it is.
std::string hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (const unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    out += buf;
  }
  return out;
}

TEST(BinaryCopy, EveryKindInTheBytesOfTheBinaryForm) {
  const struct {
    const char* name;
    std::string text;
    std::string binary;
  } cases[] = {
      {"a text", "  0\nSECTION\n", text(0, "SECTION")},
      {"line ends of two bytes, a code between spaces", " 10 \r\n1.5\r\n", code(10) + bytesOf(1.5)},
      {"a real between spaces, with a plus", " 40\n +2.5 \n", code(40) + bytesOf(2.5)},
      {"a real of full precision", " 11\n12345.678901234567\n", code(11) + bytesOf(12345.678901234567)},
      {"a negative short", " 62\n-7\n", code(62) + bytesOf(std::int16_t(-7))},
      {"a short written as a real", " 70\n1.0\n", code(70) + bytesOf(std::int16_t(1))},
      {"a long", " 90\n-100000\n", code(90) + bytesOf(std::int32_t(-100000))},
      {"a 64-bit integer", "160\n9000000000\n", code(160) + bytesOf(std::int64_t(9000000000))},
      {"a flag", "290\n1\n", code(290) + std::string(1, '\1')},
      {"a handle", "330\n1F\n", text(330, "1F")},
      {"a binary chunk, hex of either case", "310\nABcd00\r\n", code(310) + std::string("\3\xAB\xCD\0", 4)},
      {"an empty binary chunk", "310\n\n", code(310) + std::string(1, '\0')},
      {"a text keeps its spaces", "  1\n a b \r\n", text(1, " a b ")},
      {"an empty text", "  1\n\n", text(1, "")},
      {"a byte-order mark", "\xEF\xBB\xBF  0\nEOF\n", text(0, "EOF")},
      {"nothing after the end mark", "  0\nEOF\n\nrubbish", text(0, "EOF")},
      {"a last line without its end", "  0\nEOF", text(0, "EOF")},
  };
  for (const auto& c : cases) {
    std::string binary, why;
    std::vector<size_t> starts;
    ASSERT_TRUE(qor::dxf::binaryCopy(c.text, binary, why, &starts)) << c.name << ": " << why;
    EXPECT_EQ(hex(binary), hex(kHead + c.binary)) << c.name;
    EXPECT_EQ(starts, std::vector<size_t>{kHead.size()}) << c.name;
  }
}

TEST(BinaryCopy, WhatTheBinaryFormCannotHoldIsRefusedWithItsLine) {
  const struct {
    const char* name;
    std::string text;
    const char* why;
  } cases[] = {
      {"a code that is no number", "  0\nSECTION\nabc\nX\n", "line 3: \"abc\" is not a group code"},
      {"a code out of range", "1072\nX\n", "line 1: \"1072\" is not a group code"},
      {"a negative code", "-1\nX\n", "line 1: \"-1\" is not a group code"},
      {"an empty code line", "\n", "line 1: \"\" is not a group code"},
      {"a code without its value", "  0\nSECTION\n 10\n", "line 3: group code 10 has no value"},
      {"a real that does not read", " 10\n1.5x\n", "line 2: \"1.5x\" is not a number that group code 10 holds"},
      {"a real that is not finite", " 10\nnan\n", "line 2: \"nan\" is not a number"},
      {"a real too large", " 10\n1e309\n", "line 2: \"1e309\" is not a number"},
      {"a short too large", " 70\n40000\n", "line 2: \"40000\" is not a number that group code 70 holds"},
      {"a flag too large", "290\n256\n", "line 2: \"256\" is not a number"},
      {"an integer with a fraction", " 90\n1.5\n", "line 2: \"1.5\" is not a number"},
      {"an odd number of hex digits", "310\nABC\n", "line 2: a binary chunk of 3 hex digits"},
      {"a chunk longer than 255 bytes", "310\n" + std::string(512, 'A') + "\n", "line 2: a binary chunk of 512"},
      {"a chunk that is not hex", "310\nAZ\n", "line 2: \"AZ\" is not hex"},
      {"a text with a zero byte", "  1\na" + std::string(1, '\0') + "b\n", "line 2: a text with a zero byte"},
  };
  for (const auto& c : cases) {
    std::string binary, why;
    EXPECT_FALSE(qor::dxf::binaryCopy(c.text, binary, why)) << c.name;
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.name << ": " << why;
  }
}

// What reading gives: the drawing written again, or the error.
std::string readingOf(const std::string& bytes) {
  AcDbDatabase db(false);
  std::string why, out;
  if (qor::dxf::readDrawingFromMemory(db, bytes, why) != Acad::eOk) return "error: " + why;
  EXPECT_EQ(qor::dxf::writeDrawingToMemory(db, AcDb::kDHL_1032, out, why), Acad::eOk) << why;
  return out;
}

// A drawing with line ends of two bytes, codes between spaces and a value
// of every kind reads from its copy as from its text, and from a copy with
// the codes of R12 (whose values the reader takes the general way); where
// each group starts is where the reader's offsets say.
TEST(BinaryCopy, ADrawingReadsFromItsCopyAsFromItsText) {
  std::string drawing;
  std::vector<std::string> groups;
  auto g = [&](const char* c, const char* value) {
    drawing += std::string(c) + "\r\n" + value + "\r\n";
    groups.push_back(value);
  };
  g("  0", "SECTION"), g("  2", "HEADER"), g("  9", "$ACADVER"), g("  1", "AC1032"), g("  0", "ENDSEC");
  g("  0", "SECTION"), g("  2", "ENTITIES");
  g("  0", "LINE"), g("  5", "30"), g("  8", "0"), g(" 10", "-1.5"), g(" 20", "2.25"), g(" 30", "0.0"),
      g(" 11", "12345.678901234567"), g(" 21", "4.0"), g(" 31", "0.0");
  g("  0", "TEXT"), g("  5", "31"), g("  8", "0"), g(" 10", "0.0"), g(" 20", "0.0"), g(" 40", "2.5"),
      g("  1", " text with spaces "), g(" 72", "-2");
  // Kept whole: groups of an entity nobody models, and extended data
  // (codes from 255 on).
  g("  0", "WIDGET"), g("  5", "32"), g("  8", "0"), g(" 70", "-3"), g(" 91", "-70000"), g("160", "1234567890123"),
      g("290", "1"), g("1001", "ACAD"), g("1071", "70000"), g("1004", "C0FFEE");
  g("  0", "ENDSEC");
  g("  0", "SECTION"), g("  2", "THUMBNAILIMAGE"), g(" 90", "3"), g("310", "ABCDEF"), g("  0", "ENDSEC");
  g("  0", "EOF");
  const std::string asText = readingOf(drawing);
  ASSERT_EQ(asText.rfind("error", 0), std::string::npos) << asText;
  std::string binary, why;
  std::vector<size_t> starts;
  ASSERT_TRUE(qor::dxf::binaryCopy(drawing, binary, why, &starts)) << why;
  EXPECT_EQ(readingOf(binary), asText);
  std::string asR12;
  ASSERT_TRUE(qor::dxf::binaryCopy(drawing, asR12, why, nullptr, qor::dxf::CodeBytes::OneAsR12)) << why;
  ASSERT_EQ(asR12.substr(kHead.size(), 2), std::string("\0S", 2)) << "the first code in one byte";
  EXPECT_EQ(readingOf(asR12), asText);
  ASSERT_EQ(starts.size(), groups.size());
  // A copy cut one byte into a group: the error is at the group's offset.
  const std::string cut = binary.substr(0, starts[30] + 1);
  EXPECT_EQ(readingOf(cut), "error: offset " + std::to_string(starts[30]) + ": the file ends inside a group");
}

}  // namespace
