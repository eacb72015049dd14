#include "mainshell/listfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "afx/encoding.h"
#include "afx/filename.h"
#include "afx/folders.h"
#include "testsupport/testenv.h"

namespace {

CString U(const std::string& utf8) { return CString(utf8); }

// The list file decoded by an independent reader (Python's codecs), one
// line per output line.
std::string DecodeWithPython(const std::string& path, const char* codec) {
  std::string out;
  const int rc = qortest::RunCommand(
      "/usr/bin/python3 -c \"import sys; d=open(sys.argv[1],'rb').read(); "
      "sys.stdout.buffer.write(d.decode(sys.argv[2]).encode('utf-8'))\" " +
          qortest::ShellQuoted(path) + " " + qortest::ShellQuoted(codec),
      &out);
  EXPECT_EQ(rc, 0) << out;
  return out;
}

CDwgFileArray SampleList(const std::string& dir) {
  CDwgFileArray files;
  files.Add(CDwgFileInfo(U(dir + "/图纸"), L"A-01.dwg", 0));
  files.Add(CDwgFileInfo(U(dir + "/图纸"), L"A-02 副本.dwg", 1));
  files.Add(CDwgFileInfo(U(dir + "/图纸/子目录"), L"b.dxf", 1));
  files.Add(CDwgFileInfo(U(dir + "/其他"), L"c.dwg", 0));
  return files;
}

TEST(ListFile, RelativeAndAbsoluteFormsRoundTripInGbk) {
  const std::string dir = qortest::MakeTempSubdir("list");
  std::filesystem::create_directories(dir + "/图纸");
  const CString listPath = U(dir + "/图纸/list.kwp");
  const CDwgFileArray files = SampleList(dir);
  for (BOOL relative : {TRUE, FALSE}) {
    CString error;
    ASSERT_TRUE(WriteListFile(listPath, files, relative, &error)) << error;
    const std::string text = DecodeWithPython(listPath.ToUtf8String(), "gbk");
    if (relative) {
      EXPECT_EQ(text, "0*A-01.dwg\r\n1*A-02 副本.dwg\r\n1*子目录/b.dxf\r\n0*../其他/c.dwg\r\n");
    } else {
      EXPECT_EQ(text, "0*" + dir + "/图纸/A-01.dwg\r\n1*" + dir + "/图纸/A-02 副本.dwg\r\n1*" + dir +
                          "/图纸/子目录/b.dxf\r\n0*" + dir + "/其他/c.dwg\r\n");
    }
    CDwgFileArray back;
    CListFileReadResult result;
    ASSERT_TRUE(ReadListFile(listPath, back, &result)) << result.m_strError;
    EXPECT_EQ(result.m_encoding, afx::TextEncoding::Gbk);
    EXPECT_TRUE(result.m_skipped.empty());
    ASSERT_EQ(back.GetSize(), files.GetSize());
    for (int i = 0; i < files.GetSize(); ++i) {
      EXPECT_EQ(back[i].m_strFolder, files[i].m_strFolder);
      EXPECT_EQ(back[i].m_strName, files[i].m_strName);
      EXPECT_EQ(back[i].m_nFlag, files[i].m_nFlag);
    }
  }
}

TEST(ListFile, ReadingAcceptsEveryLineFormAndReportsWhatItSkips) {
  const std::string dir = qortest::MakeTempSubdir("lines");
  std::string gbk;
  ASSERT_TRUE(afx::GbkEncode(CString(
                                 "  0*..\\B\\x.dwg  \r\n"   // Windows form, blanks around
                                 "/abs/y.dwg\r\n"           // no flag
                                 "*z.dwg\r\n"               // empty flag
                                 "7*seven.dwg\r\n"          // any flag is kept
                                 "-2*neg.dwg\r\n"
                                 "x*notnum.dwg\r\n"         // a flag that is no number reads as 0
                                 "\r\n   \r\n"              // empty and blank lines
                                 "0*a.d\r\n"                // too short
                                 "0*abcd\r\n"
                                 "1*../../../../../etc/passwd\r\n"  // climbs above the root
                                 "0*目录/\r\n"              // no file name
                                 "0*中文 名.dwg"),          // last line without an end
                             gbk));
  std::filesystem::create_directories(dir + "/L");
  qortest::WriteFile(dir + "/L/a.kwp", gbk);

  CDwgFileArray files;
  files.Add(CDwgFileInfo(L"/kept", L"first.dwg"));  // reading appends
  CListFileReadResult result;
  ASSERT_TRUE(ReadListFile(U(dir + "/L/a.kwp"), files, &result));
  struct Expect {
    std::string folder;
    const char* name;
    int flag;
  } expected[] = {
      {"/kept", "first.dwg", 0}, {dir + "/B", "x.dwg", 0},  {"/abs", "y.dwg", 0},
      {dir + "/L", "z.dwg", 0},  {dir + "/L", "seven.dwg", 7}, {dir + "/L", "neg.dwg", -2},
      {dir + "/L", "notnum.dwg", 0}, {dir + "/L", "abcd", 0},  {dir + "/L", "中文 名.dwg", 0},
  };
  ASSERT_EQ(files.GetSize(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < files.GetSize(); ++i) {
    EXPECT_EQ(files[i].m_strFolder, U(expected[i].folder)) << i;
    EXPECT_EQ(files[i].m_strName, U(expected[i].name)) << i;
    EXPECT_EQ(files[i].m_nFlag, expected[i].flag) << i;
  }
  ASSERT_EQ(result.m_skipped.size(), 3u);
  EXPECT_EQ(result.m_skipped[0].m_nLine, 9);
  EXPECT_EQ(result.m_skipped[1].m_nLine, 11);
  EXPECT_EQ(result.m_skipped[1].m_strReason, CString(L"路径超出了根目录"));
  EXPECT_EQ(result.m_skipped[1].m_strText, CString(L"1*../../../../../etc/passwd"));
  EXPECT_EQ(result.m_skipped[2].m_nLine, 12);
}

TEST(ListFile, NamesGbkCannotHoldAreWrittenAsUtf8WithAByteOrderMark) {
  const std::string dir = qortest::MakeTempSubdir("utf8");
  CDwgFileArray files;
  files.Add(CDwgFileInfo(U(dir), L"图纸.dwg"));
  files.Add(CDwgFileInfo(U(dir + "/한국"), L"도면.dwg", 1));
  ASSERT_FALSE(afx::GbkCanHold(files[1].GetFullPath()));
  const CString listPath = U(dir + "/l.kwp");
  ASSERT_TRUE(WriteListFile(listPath, files, TRUE));
  const std::string bytes = qortest::ReadFile(listPath.ToUtf8String());
  ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(DecodeWithPython(listPath.ToUtf8String(), "utf-8-sig"), "0*图纸.dwg\r\n1*한국/도면.dwg\r\n");

  CDwgFileArray back;
  CListFileReadResult result;
  ASSERT_TRUE(ReadListFile(listPath, back, &result));
  EXPECT_EQ(result.m_encoding, afx::TextEncoding::Utf8Bom);
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(back[1].GetFullPath(), files[1].GetFullPath());
  EXPECT_EQ(back[1].m_nFlag, 1);

  // Once the name is gone the list is plain GBK again.
  files.RemoveAt(1);
  ASSERT_TRUE(WriteListFile(listPath, files, TRUE));
  EXPECT_EQ(DecodeWithPython(listPath.ToUtf8String(), "gbk"), "0*图纸.dwg\r\n");
}

// A list named relative to a working folder whose name is GBK (copied from
// Windows): written, read and its entries found by the folder's bytes, and
// "." and ".." in the name taken out by the text alone.
TEST(ListFile, ARelativeNameInAFolderNamedInGbk) {
  const std::string dir = qortest::MakeTempSubdir("gbkcwd") + "/\xC1\xD0\xB1\xED";
  std::filesystem::create_directories(dir + "/sub");
  const CString folder = afx::FileNameToText(dir);
  CDwgFileArray files;
  files.Add(CDwgFileInfo(folder, L"A-01.dwg", 0));
  files.Add(CDwgFileInfo(folder + L"/sub", L"b.dxf", 1));
  ASSERT_EQ(chdir((dir + "/sub").c_str()), 0);  // the test main takes the process back
  CString error;
  ASSERT_TRUE(WriteListFile(L"./../list.kwp", files, TRUE, &error)) << error;
  EXPECT_EQ(qortest::ReadFile(dir + "/list.kwp"), "0*A-01.dwg\r\n1*sub/b.dxf\r\n");
  CDwgFileArray back;
  CListFileReadResult result;
  ASSERT_TRUE(ReadListFile(L"../list.kwp", back, &result)) << result.m_strError;
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(afx::FileNameToBytes(back[0].GetFullPath()), dir + "/A-01.dwg");
  EXPECT_EQ(afx::FileNameToBytes(back[1].GetFullPath()), dir + "/sub/b.dxf");
}

TEST(ListFile, AnUnreadableListGivesAClearErrorAndAppendsNothing) {
  const std::string dir = qortest::MakeTempSubdir("bad");
  CDwgFileArray files;
  CListFileReadResult result;
  EXPECT_FALSE(ReadListFile(U(dir + "/missing.kwp"), files, &result));
  EXPECT_FALSE(result.m_strError.IsEmpty());

  qortest::WriteFile(dir + "/broken.kwp", "0*a.dwg\r\n0*\x81\x20.dwg\r\n");  // 0x81 0x20 is no GBK character
  EXPECT_FALSE(ReadListFile(U(dir + "/broken.kwp"), files, &result));
  EXPECT_EQ(files.GetSize(), 0);
  EXPECT_NE(result.m_strError.Find(L"line 2"), -1) << result.m_strError;
}

TEST(ListFile, AFailedWriteLeavesTheOldListWhole) {
  const std::string dir = qortest::MakeTempSubdir("keep");
  const CString listPath = U(dir + "/l.kwp");
  CDwgFileArray files;
  files.Add(CDwgFileInfo(U(dir), L"a.dwg"));
  ASSERT_TRUE(WriteListFile(listPath, files, FALSE));
  const std::string before = qortest::ReadFile(listPath.ToUtf8String());
  CString error;
  EXPECT_FALSE(WriteListFile(U(dir + "/no/such/folder/l.kwp"), files, FALSE, &error));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_EQ(qortest::ReadFile(listPath.ToUtf8String()), before);
}

TEST(ListFile, EmptyListGivesAnEmptyFileAndLastListLivesInTheTemporaryFolder) {
  const std::string dir = qortest::MakeTempSubdir("empty");
  ASSERT_TRUE(WriteListFile(U(dir + "/e.kwp"), CDwgFileArray(), TRUE));
  EXPECT_EQ(qortest::ReadFile(dir + "/e.kwp"), "");
  EXPECT_EQ(GetLastListFilePath(), afx::GetTempFolder() + L"LastList.kwp");
}

}  // namespace
