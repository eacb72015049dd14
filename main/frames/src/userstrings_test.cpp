// The user string file: what the clipboard and a text file give, and the
// file as Python's GBK codec reads it.
#include "mainframes/userstrings.h"

#include <gtest/gtest.h>

#include "testsupport/testenv.h"

namespace {

using qortest::RunOrFail;
using qortest::ShellQuoted;

// Reads the bytes in binary mode, so Python does not fold CR LF, and prints their repr, so line
// ends appear as escapes that the expected texts can spell out.
std::string PythonRead(const CString& path, const char* encoding) {
  return RunOrFail("/usr/bin/python3 -c " +
                   ShellQuoted(std::string("import sys; sys.stdout.write(repr(open(sys.argv[1], 'rb').read().decode('") +
                               encoding + "')))") +
                   " " + ShellQuoted(path.ToUtf8String()));
}

TEST(UserStrings, ClipboardLinesCountsAndTheFile) {
  struct Case {
    const wchar_t* text;
    size_t count;
    int empty;
    // The blank middle line of the first case becomes a lone star, and "  b  " is written trimmed.
    const char* file;  // repr of what Python reads
  } cases[] = {
      {L"a\r\n\r\n  b  ", 3, 1, "'a*\\r\\n*\\r\\nb*\\r\\n'"},
      {L"a\r\nb\r\n", 2, 0, "'a*\\r\\nb*\\r\\n'"},
      {L"第一\n第二", 2, 0, "'第一*\\r\\n第二*\\r\\n'"},
  };
  for (const Case& c : cases) {
    const CUserStrings s = SplitUserStrings(c.text);
    EXPECT_EQ(s.m_strings.size(), c.count);
    EXPECT_EQ(s.m_nEmpty, c.empty);
    ASSERT_TRUE(WriteUserStringFile(s));
    EXPECT_EQ(PythonRead(UserStringFilePath(), "gbk"), c.file);
  }
  EXPECT_EQ(SplitUserStrings(L"a\r\n\r\n  b  ").PreviewLabel(true), CString(L"文本预览（共有3个，空文本1个，预览前3个）："));
  CString many;
  // Each of the 25 lines ends in CR LF, so no 26th string follows; 25 is also more than the 20 the
  // preview shows.
  for (int i = 0; i < 25; ++i) many += CString(L"s") + CString(std::to_string(i)) + L"\r\n";
  const CUserStrings s = SplitUserStrings(many);
  EXPECT_EQ(s.m_strings.size(), 25u);
  EXPECT_EQ(s.Shown(), 20);
  EXPECT_EQ(s.PreviewLabel(false), CString(L"文本预览（共有25个，空文本0个，预览前20个）"));
}

TEST(UserStrings, AStringGbkCannotHoldWritesUtf8AndAFileIsReadAsTheUserWroteIt) {
  // GBK has no code for U+2603, so the first write fails and the whole file, "ok" included, is
  // written as UTF-8.
  ASSERT_TRUE(WriteUserStringFile(SplitUserStrings(L"ok\r\n\u00e9\u2603")));
  // The utf-8-sig codec drops the byte order mark, which plain utf-8 would leave in front of "ok".
  EXPECT_EQ(PythonRead(UserStringFilePath(), "utf-8-sig"), "'ok*\\r\\n\u00e9\u2603*\\r\\n'");
  const std::string dir = qortest::MakeTempSubdir("userstrings");
  qortest::WriteFile(dir + "/gbk.txt", "\xB5\xDA\xD2\xBB\r\n  x \r\n");  // 第一 in GBK
  CUserStrings read;
  ASSERT_TRUE(ReadUserStringFile(CString(dir + "/gbk.txt"), read));
  ASSERT_EQ(read.m_strings.size(), 2u);
  EXPECT_EQ(read.m_strings[0], CString(L"第一"));
  EXPECT_EQ(read.m_strings[1], CString(L"x"));
  // Filled beforehand, so that the failed read below has something it could wrongly clear.
  CUserStrings kept = SplitUserStrings(L"kept");
  EXPECT_FALSE(ReadUserStringFile(CString(dir + "/missing.txt"), kept));
  EXPECT_EQ(kept.m_strings.front(), CString(L"kept"));
}

}  // namespace
