#include "afx/textfile.h"

#include <gtest/gtest.h>

#include "afx/encoding.h"
#include "testsupport/testenv.h"

namespace {

TEST(TextFile, GbkLinesRoundTripWithCrLf) {
  const std::string dir = qortest::MakeTempSubdir("text");
  const CString path(dir + "/list.kwp");
  CStringArray lines;
  lines.Add(L"0*图纸/一层平面.dwg");
  lines.Add(L"");
  lines.Add(L"1*/abs/path.dwg");
  ASSERT_TRUE(afx::WriteTextFileLines(path, lines));
  EXPECT_EQ(qortest::ReadFile(path.ToUtf8String()),
            "0*\xCD\xBC\xD6\xBD/\xD2\xBB\xB2\xE3\xC6\xBD\xC3\xE6.dwg\r\n\r\n1*/abs/path.dwg\r\n");
  CStringArray back;
  afx::TextEncoding enc;
  ASSERT_TRUE(afx::ReadTextFileLines(path, back, nullptr, &enc));
  EXPECT_EQ(enc, afx::TextEncoding::Gbk);
  ASSERT_EQ(back.GetSize(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back[i], lines[i]);
}

TEST(TextFile, ReadsLfEndsAndALastLineWithoutEnd) {
  const std::string dir = qortest::MakeTempSubdir("text");
  const std::string path = qortest::WriteFile(dir + "/a.txt", "a\nb\r\nc");
  CStringArray lines;
  ASSERT_TRUE(afx::ReadTextFileLines(CString(path), lines));
  ASSERT_EQ(lines.GetSize(), 3);
  EXPECT_EQ(lines[2], CString(L"c"));
}

TEST(TextFile, AByteOrderMarkMeansUtf8) {
  const std::string dir = qortest::MakeTempSubdir("text");
  CStringArray lines;
  lines.Add(L"\u20AC and 한국어 have no GBK form");
  CString error;
  const CString path(dir + "/u.kwp");
  EXPECT_FALSE(afx::WriteTextFileLines(path, lines, afx::TextEncoding::Gbk, &error));
  EXPECT_NE(error.Find(L"line 1"), -1) << error;
  ASSERT_TRUE(afx::WriteTextFileLines(path, lines, afx::TextEncoding::Utf8Bom));
  CStringArray back;
  afx::TextEncoding enc;
  ASSERT_TRUE(afx::ReadTextFileLines(path, back, nullptr, &enc));
  EXPECT_EQ(enc, afx::TextEncoding::Utf8Bom);
  EXPECT_EQ(back[0], lines[0]);
}

TEST(TextFile, AnUndecodableLineIsReportedWithItsNumber) {
  const std::string dir = qortest::MakeTempSubdir("text");
  const std::string path = qortest::WriteFile(dir + "/bad.txt", "ok\r\nalso ok\r\nbad \xFF\x30 here\r\n");
  CStringArray lines;
  CString error;
  EXPECT_FALSE(afx::ReadTextFileLines(CString(path), lines, &error));
  EXPECT_NE(error.Find(L"line 3"), -1) << error;
  EXPECT_NE(error.Find(L"GBK"), -1) << error;
  EXPECT_FALSE(afx::ReadTextFileLines(CString(dir + "/missing.txt"), lines, &error));
}

// The whole-text reader gives what the line reader gives, joined, and fails
// where it fails with the same words.
TEST(TextFile, TheUtf8ReaderAgreesWithTheLineReader) {
  const std::string dir = qortest::MakeTempSubdir("text");
  const struct {
    const char* name;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"ASCII", "a\r\nb\nc", true},
      {"GBK", "\xCD\xBC\xBA\xC5\r\nx\xCD\xBC", true},
      // Trail bytes below 0x80 (丂 is 81 40) and 0x80 alone beside a lead byte.
      {"low trail bytes", "\x81\x40@\x80\xCD\xBC\x81\x7E\r\n", true},
      {"BOM", "\xEF\xBB\xBF\xE5\x9B\xBE\r\nok", true},
      {"empty", "", true},
      {"bad byte", "ok\r\nalso ok\r\nbad \xFF\x30 here\r\n", false},
      {"lead byte before the line end", "ok\r\nx\xCD\r\ny", false},
      {"lead byte at the end", "ok\nx\xCD", false},
      {"bad byte first", "\xFF", false},
      {"bad UTF-8 after a BOM", "\xEF\xBB\xBFok\n\xE5\x9B\n", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CString path(qortest::WriteFile(dir + "/t" + std::to_string(n++) + ".txt", c.bytes));
    CStringArray lines;
    CString lineError, textError;
    afx::TextEncoding lineEncoding = afx::TextEncoding::Gbk, textEncoding = afx::TextEncoding::Gbk;
    const bool lineOk = afx::ReadTextFileLines(path, lines, &lineError, &lineEncoding);
    std::string text;
    EXPECT_EQ(afx::ReadTextFileUtf8(path, text, &textError, &textEncoding), c.ok);
    ASSERT_EQ(lineOk, c.ok) << lineError;
    EXPECT_EQ(textError, lineError);
    EXPECT_EQ(textEncoding, lineEncoding);
    CStringArray split;
    afx::SplitLines(CString(text), split);
    ASSERT_EQ(split.GetSize(), lines.GetSize()) << text;
    for (int i = 0; i < lines.GetSize(); ++i) EXPECT_EQ(split[i], lines[i]) << i;
  }
}

TEST(TextFile, UserFilesAreUtf8WhenTheyCanBeElseGbk) {
  const std::string dir = qortest::MakeTempSubdir("text");
  const struct {
    const char* bytes;
    const wchar_t* first;
    bool ok;
  } cases[] = {
      {"\xEF\xBB\xBF\xE5\x9B\xBE\xE5\x8F\xB7\r\nx", L"图号", true},  // BOM
      {"\xE5\x9B\xBE\xE5\x8F\xB7\nx", L"图号", true},                   // valid UTF-8
      {"\xCD\xBC\xBA\xC5\r\nx", L"图号", true},                           // GBK
      {"plain\r\nx", L"plain", true},
      // A BOM promises UTF-8: what does not decode is an error.
      {"\xEF\xBB\xBFok\n\xCD\xFF", L"", false},
      {"ok\n\xFF\x30", L"", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = qortest::WriteFile(dir + "/s" + std::to_string(n++) + ".scr", c.bytes);
    CStringArray lines;
    CString error;
    ASSERT_EQ(afx::ReadUserTextFileLines(CString(path), lines, &error), c.ok) << c.bytes;
    if (!c.ok) {
      EXPECT_NE(error.Find(L"line 2"), -1) << error;
      continue;
    }
    ASSERT_EQ(lines.GetSize(), 2) << c.bytes;
    EXPECT_EQ(lines[0], CString(c.first));
    EXPECT_EQ(lines[1], CString(L"x"));
  }
}

TEST(Encoding, GbkIsWindowsCodePage936) {
  CString text;
  ASSERT_TRUE(afx::GbkDecode("\xB1\xEA\xCC\xE2\xC0\xB8", text));
  EXPECT_EQ(text, CString(L"标题栏"));
  std::string bytes;
  ASSERT_TRUE(afx::GbkEncode(L"（QOR批量处理中）", bytes));
  EXPECT_EQ(bytes, "\xA3\xA8QOR\xC5\xFA\xC1\xBF\xB4\xA6\xC0\xED\xD6\xD0\xA3\xA9");
}

}  // namespace
