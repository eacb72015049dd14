#include "qorupdate/versionfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/encoding.h"
#include "afx/filename.h"
#include "mainui/uiseams.h"
#include "testsupport/testenv.h"
#include "updatetestsupport.h"

namespace {

using updatetest::Gbk;

// Holds copies, because the reader and the scripted boxes end with ReadVersion.
struct ReadResult {
  BOOL ok = FALSE;
  CString latest;
  std::vector<CString> notes;
  std::vector<CString> boxes;
};

ReadResult ReadVersion(const std::string& bytes, double installed) {
  const std::string path = qortest::WriteFile(qortest::MakeTempSubdir("ver") + "/Version.txt", bytes);
  qorui::CScriptedMessageBoxUi ui;
  // Sends message boxes to ui until the function returns, so a broken file does not open a real
  // window.
  qorui::CScopedMessageBoxUi scoped(&ui);
  CKWTFileVersion file(installed);
  file.SetFileName(afx::FileNameToText(path));
  ReadResult r;
  r.ok = file.ReadVersionFile();
  r.latest = file.m_strLatestVersion;
  for (int i = 0; i < file.m_arrNotes.GetSize(); ++i) r.notes.push_back(file.m_arrNotes[i]);
  for (const auto& box : ui.Boxes()) r.boxes.push_back(box.text);
  return r;
}

// Builds the expected list from literals so that the table rows stay short.
std::vector<CString> Notes(std::initializer_list<const wchar_t*> items) {
  std::vector<CString> v;
  for (const wchar_t* s : items) v.emplace_back(s);
  return v;
}

// Rows with a message expect exactly one box. The empty file and the one with only a comment fail
// silently, because they end before any header line.
TEST(VersionFileTest, Headers) {
  const struct {
    const char* body;
    BOOL ok;
    const wchar_t* message;  // the description the error box carries, or none
  } cases[] = {
      {"VER 1.0\r\n", TRUE, nullptr},
      {"ver1\n", TRUE, nullptr},
      {"  Ver   0.5  \n", TRUE, nullptr},
      {"VER 1.5\n", FALSE, L"版本信息文件版本高于当前系统能够读取版本，无法读取文件！"},
      {"VERSION 1\n", FALSE, L"版本信息错误，版本应由VER和实数(一位小数)构成！"},
      {"VER\n", FALSE, L"版本信息错误，版本应由VER和实数(一位小数)构成！"},
      {"VER 1.0.1\n", FALSE, L"版本信息错误，版本应由VER和实数(一位小数)构成！"},
      {"[5.50]\nnote\n", FALSE, L"文件头没有版本信息或版本信息错误！"},
      {"", FALSE, nullptr},
      {"// only a comment\n\n", FALSE, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // The installed version has no effect here: the rows either hold no section or fail at the
    // header, so latest stays empty.
    const ReadResult r = ReadVersion(c.body, 5.5);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_TRUE(r.latest.IsEmpty());
    if (c.message) {
      ASSERT_EQ(r.boxes.size(), 1u);
      EXPECT_NE(r.boxes[0].Find(c.message), -1) << r.boxes[0];
    } else {
      EXPECT_TRUE(r.boxes.empty());
    }
  }
}

// A FALSE row still expects the version and the heading "Ver 5.60", since CollectSection stores
// both before it reads on. No row expects a box: a file that ends too early is refused without a
// message.
TEST(VersionFileTest, Sections) {
  const struct {
    const char* what;
    std::string body;
    double installed;
    BOOL ok;
    const wchar_t* latest;
    std::vector<CString> notes;
  } cases[] = {
      {"newer sections after the installed one's", Gbk(L"VER 1.0\n[5.40]\n旧\n###\n[5.50]\n当前\n###\n[5.60]\nLen:100\nNot:x\nCan:y\n甲\n乙\n###\n[5.70]\n丙\n###\n"),
       5.5, TRUE, L"5.70", Notes({L"Ver 5.60", L"（1）甲", L"（2）乙", L"\r\n", L"Ver 5.70", L"（1）丙"})},
      {"the installed version is the newest", "VER 1.0\n[5.40]\na\n###\n[5.50]\nb\n###\n", 5.5, TRUE, L"5.50", {}},
      {"nothing at or above the installed version", "VER 1.0\n[5.40]\na\n###\n", 5.5, TRUE, L"", {}},
      {"the header alone", "VER 1.0\n", 5.5, TRUE, L"", {}},
      {"no section of the installed version: the first newer one's notes count", "VER 1.0\n[5.50]\na\n###\n[5.60]\nb\n###\n",
       5.55, TRUE, L"5.60", Notes({L"Ver 5.60", L"（1）b"})},
      {"own numbers kept, the count goes on", Gbk(L"VER 1.0\n[5.50]\n###\n[5.60]\nx\n（9）y\nz\n###\n"), 5.5, TRUE, L"5.60",
       Notes({L"Ver 5.60", L"（1）x", L"（9）y", L"（3）z"})},
      {"comments, blank lines and CR LF anywhere", "// top\r\nVER 1.0\r\n\r\n[5.50]\r\n// c\r\n###\r\n  [5.60]  \r\n\r\n// c\r\n  a  \r\n###\r\n",
       5.5, TRUE, L"5.60", Notes({L"Ver 5.60", L"（1）a"})},
      {"Can alone", "VER 1.0\n[5.50]\n###\n[5.60]\nCan:1\na\n###\n", 5.5, TRUE, L"5.60", Notes({L"Ver 5.60", L"（1）a"})},
      {"Not before Len: Len is a note", "VER 1.0\n[5.50]\n###\n[5.60]\nNot:1\nLen:2\na\n###\n", 5.5, TRUE, L"5.60",
       Notes({L"Ver 5.60", L"（1）Len:2", L"（2）a"})},
      {"the file ends after Can", "VER 1.0\n[5.50]\n###\n[5.60]\nLen:1\nNot:2\nCan:3\n", 5.5, TRUE, L"5.60", Notes({L"Ver 5.60"})},
      {"the file ends after Len", "VER 1.0\n[5.50]\n###\n[5.60]\nLen:1\n", 5.5, FALSE, L"5.60", Notes({L"Ver 5.60"})},
      {"the file ends after Not", "VER 1.0\n[5.50]\n###\n[5.60]\nNot:1\n", 5.5, FALSE, L"5.60", Notes({L"Ver 5.60"})},
      {"the file ends in the notes", "VER 1.0\n[5.50]\n###\n[5.60]\na\n", 5.5, TRUE, L"5.60", Notes({L"Ver 5.60", L"（1）a"})},
      {"a section line as the very last line", "VER 1.0\n[5.50]\n###\n[5.60]\n", 5.5, FALSE, L"5.60", Notes({L"Ver 5.60"})},
      {"the installed section as the last line", "VER 1.0\n[5.50]\n", 5.5, TRUE, L"5.50", {}},
      {"lines outside a section are skipped", "VER 1.0\nstray\n[5.50]\n###\nstray\n[5.60]\na\n###\n", 5.5, TRUE, L"5.60",
       Notes({L"Ver 5.60", L"（1）a"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult r = ReadVersion(c.body, c.installed);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.latest, c.latest);
    EXPECT_EQ(r.notes, c.notes);
    // The streamed text is evaluated only when the check fails, so front is not called on an empty
    // list.
    EXPECT_TRUE(r.boxes.empty()) << r.boxes.front();
  }
}

TEST(VersionFileTest, BrokenTextIsReportedWithItsLine) {
  // Line 5 holds a byte sequence that is no GBK.
  const std::string body = "VER 1.0\n[5.50]\n###\n[5.60]\n\xff\xfe note\n###\n";
  const ReadResult r = ReadVersion(body, 5.5);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_NE(r.boxes[0].Find(L"错误位置：第5行"), -1) << r.boxes[0];
  EXPECT_NE(r.boxes[0].Find(L"GBK"), -1);

  // "[5.50]" matches the installed version and "###" is skipped, so "[new]" is met in the loop
  // over later sections. Its text is no number, and the box must quote the whole line, brackets
  // included.
  const ReadResult bad = ReadVersion("VER 1.0\n[5.50]\n###\n[new]\na\n###\n", 5.5);
  EXPECT_FALSE(bad.ok);
  ASSERT_EQ(bad.boxes.size(), 1u);
  EXPECT_NE(bad.boxes[0].Find(L"错误文本：[new]"), -1) << bad.boxes[0];
}

TEST(VersionFileTest, MissingFileSaysSo) {
  qorui::CScriptedMessageBoxUi ui;
  qorui::CScopedMessageBoxUi scoped(&ui);
  CKWTFileVersion file(5.5);
  // The folder exists but the file does not, so Open fails and the message comes from
  // ReadVersionFile before any line is read.
  file.SetFileName(afx::FileNameToText(qortest::MakeTempSubdir("none") + "/Version.txt"));
  EXPECT_FALSE(file.ReadVersionFile());
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_NE(ui.Boxes()[0].text.Find(L"获取新版本信息时出现异常，重试请稍后！"), -1);
  EXPECT_EQ(ui.Boxes()[0].caption, L"文件操作时出现错误");
}

TEST(VersionFileTest, IsNumeric) {
  // Empty text passes on purpose of the check's rule that only wrong characters fail; the header
  // and section readers refuse it themselves.
  for (const wchar_t* yes : {L"", L"1", L"-1", L"1.5", L".5", L"-0.25", L"10."}) EXPECT_TRUE(CKWTFileBase::IsNumeric(yes)) << yes;
  // A minus sign is accepted only as the first character, so "--1" and "1-" fail, and a leading
  // space fails because nothing is trimmed here.
  for (const wchar_t* no : {L"1.2.3", L"--1", L"1-", L"+1", L"1e3", L" 1", L"a"}) EXPECT_FALSE(CKWTFileBase::IsNumeric(no)) << no;
}

}  // namespace
