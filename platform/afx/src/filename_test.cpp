#include "afx/filename.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <wx/filefn.h>

#include <algorithm>

#include "afx/cstring.h"
#include "afx/terminal.h"
#include "testsupport/testenv.h"

namespace {

// Names as a file system may hold them: each comes back as the same bytes,
// and a UTF-8 name reads as its characters.
TEST(FileName, EveryNameComesBackAsItsBytes) {
  const auto standsForByte = [](wchar_t c) {
    return static_cast<char32_t>(c) >= afx::kFileNameByteBase && static_cast<char32_t>(c) < afx::kFileNameByteBase + 256;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::wstring text;  // empty: not a UTF-8 name
  };
  const Case cases[] = {
      {"ASCII", "/a/b c.dxf", L"/a/b c.dxf"},
      {"UTF-8", "/图纸/缺失.dxf", L"/图纸/缺失.dxf"},
      {"four-byte UTF-8", "\xF0\x9F\x98\x80.dxf", L"\U0001F600.dxf"},
      {"GBK", "/\xD6\xD0\xCE\xC4.dxf", L""},
      {"a lone byte past ASCII", "x\xFFy", L""},
      {"a sequence cut short", "\xE4\xB8", L""},
      {"an overlong form", "\xC0\xAF", L""},
      {"an encoded surrogate", "\xED\xA0\x80", L""},
      {"a character in the range that stands for bytes", "\xF4\x80\x81\x81", L""},
      {"GBK between UTF-8", "图\xB2\xE2图", L""},
  };
  for (const Case& c : cases) {
    const std::wstring text = afx::FileNameToText(c.bytes);
    EXPECT_EQ(afx::FileNameToBytes(text), c.bytes) << c.what;
    EXPECT_EQ(afx::FileNameToBytes(CString(text)), c.bytes) << c.what;
    EXPECT_EQ(afx::FileNameToBytes(wxString(text)), c.bytes) << c.what;
    EXPECT_EQ(afx::FileNameToBytes(text.c_str()), c.bytes) << c.what;
    if (!c.text.empty()) EXPECT_EQ(text, c.text) << c.what;
    else EXPECT_TRUE(std::any_of(text.begin(), text.end(), standsForByte)) << c.what;
  }
  // Bytes that are not UTF-8 stand for themselves, one character each.
  EXPECT_EQ(afx::FileNameToText("\xD6\xD0"), std::wstring({wchar_t(0x1000D6), wchar_t(0x1000D0)}));
}

TEST(FileName, AbsoluteNamesByTheTextAlone) {
  struct Case {
    const wchar_t* name;
    const wchar_t* absolute;
  };
  const Case cases[] = {{L"/a/b.dxf", L"/a/b.dxf"},   {L"/a//b/./c/../d.dxf", L"/a/b/d.dxf"},
                        {L"/../x", L"/x"},            {L"/", L"/"},
                        {L"/a/b/", L"/a/b"},          {L"/图纸/\U001000D6.dxf", L"/图纸/\U001000D6.dxf"}};
  for (const Case& c : cases) EXPECT_EQ(afx::AbsoluteFileName(c.name), c.absolute) << c.name;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(afx::AbsoluteFileName(L"x/./y.dxf"), afx::FileNameToText(cwd) + L"/x/y.dxf");
}

// The last separator of a path, '/' or the '\\' of one written on Windows,
// whatever kind of string holds it.
TEST(FileName, TheLastSeparatorOfAPath) {
  struct Case {
    const wchar_t* path;
    size_t at;
  };
  const Case cases[] = {{L"/a/b.dxf", 2}, {L"C:\\图纸\\a.dxf", 5}, {L"d\\e/f", 3}, {L"a.dxf", std::wstring::npos}, {L"", std::wstring::npos}};
  for (const Case& c : cases) {
    const std::wstring path = c.path;
    EXPECT_EQ(afx::LastPathSeparator(path), c.at) << c.path;
    EXPECT_EQ(afx::LastPathSeparator(std::wstring_view(path)), c.at) << c.path;
    EXPECT_EQ(afx::LastPathSeparator(CString(c.path)), c.at == std::wstring::npos ? -1 : static_cast<int>(c.at)) << c.path;
  }
}

// A folder whose name is not UTF-8 (copied from Windows) is still a folder.
TEST(FileName, FoldersAreFoundByTheirBytes) {
  const std::string dir = qortest::MakeTempSubdir("folders");
  const std::string gbk = dir + "/\xD6\xD0\xCE\xC4";
  ASSERT_EQ(mkdir(gbk.c_str(), 0700), 0);
  EXPECT_TRUE(afx::IsFolder(CString(afx::FileNameToText(gbk))));
  EXPECT_TRUE(afx::IsFolder(CString(afx::FileNameToText(dir))));
  EXPECT_FALSE(afx::IsFolder(CString(afx::FileNameToText(dir + "/missing"))));
  EXPECT_FALSE(afx::IsFolder(CString()));
  // Files, by the same bytes; a folder is no file.
  qortest::WriteFile(gbk + "/\xB5\xD8.txt", "x");
  EXPECT_TRUE(afx::IsFile(CString(afx::FileNameToText(gbk + "/\xB5\xD8.txt"))));
  EXPECT_FALSE(afx::IsFile(CString(afx::FileNameToText(gbk))));
  EXPECT_FALSE(afx::IsFile(CString(afx::FileNameToText(gbk + "/missing"))));
  EXPECT_FALSE(afx::IsFile(CString()));
  // Anything at all, by the same bytes.
  EXPECT_TRUE(afx::Exists(CString(afx::FileNameToText(gbk + "/\xB5\xD8.txt"))));
  EXPECT_TRUE(afx::Exists(CString(afx::FileNameToText(gbk))));
  EXPECT_FALSE(afx::Exists(CString(afx::FileNameToText(gbk + "/missing"))));
  EXPECT_FALSE(afx::Exists(CString()));
}

// A rename never takes another file's place, by either way of renaming, and
// leaves both files as they were when it refuses.
TEST(FileName, RenameNoReplaceKeepsAnExistingFile) {
  for (auto rename : {&afx::RenameNoReplace, &afx::RenameNoReplaceByLink}) {
    const std::string dir = qortest::MakeTempSubdir("rename");
    const std::string from = dir + "/\xB5\xD8.dwg", to = dir + "/new.dwg", taken = dir + "/taken.dwg";
    qortest::WriteFile(from, "drawing");
    qortest::WriteFile(taken, "someone else's");
    EXPECT_EQ(rename(from, taken), EEXIST);
    EXPECT_EQ(qortest::ReadFile(from), "drawing");
    EXPECT_EQ(qortest::ReadFile(taken), "someone else's");
    EXPECT_EQ(rename(dir + "/missing.dwg", to), ENOENT);
    ASSERT_EQ(rename(from, to), 0);
    EXPECT_EQ(qortest::ReadFile(to), "drawing");
    EXPECT_FALSE(afx::Exists(CString(afx::FileNameToText(from))));
  }
}

// What a terminal shows: UTF-8, with control characters and bytes that are
// not UTF-8 escaped, line breaks kept only where asked.
TEST(Terminal, ControlCharactersAndStrayBytesAreShownEscaped) {
  struct Case {
    std::string in;
    bool keepLineBreaks;
    std::string shown;
  };
  const Case cases[] = {
      {"plain 中文", false, "plain 中文"},
      {"a\nb", false, "a\\x0Ab"},
      {"a\nb", true, "a\nb"},
      {"bell\x07 esc\x1B[31m tab\t cr\r del\x7F", true, "bell\\x07 esc\\x1B[31m tab\\x09 cr\\x0D del\\x7F"},
      {"gbk \xD6\xD0", false, "gbk \\xD6\\xD0"},
      {"c1 \xC2\x85", false, "c1 \\x85"},
  };
  for (const Case& c : cases) EXPECT_EQ(afx::DisplayText(c.in, c.keepLineBreaks), c.shown) << c.in;
  // A file name that is not UTF-8 shows its bytes.
  EXPECT_EQ(afx::DisplayText(afx::FileNameToText("/x/\xD6\xD0.dxf")), "/x/\\xD6\\xD0.dxf");
}

// wxWidgets' file functions and dialogs, once told, take a name named in GBK
// (copied from Windows) as the same text as the rest of the system.
TEST(FileName, WxTakesNamesAsTheirBytesOnceTold) {
  const std::string file = qortest::WriteFile(qortest::MakeTempSubdir("wx") + "/\xD6\xD0\xCE\xC4.dxf", "x");
  const CString text = afx::FileNameToText(file);
  wxMBConv* const before = wxConvFileName;
  afx::UseFileNameBytesInWx();
  EXPECT_TRUE(wxFileExists(text));
  EXPECT_EQ(std::string(text.fn_str()), file);
  EXPECT_EQ(wxString(file.c_str(), *wxConvFileName), text);
  wxConvFileName = before;
}

}  // namespace
