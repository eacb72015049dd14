// The renamer on real files in a temporary folder: chains, rings, shared
// and existing targets, a failure in the middle of a ring, names that are
// Chinese or no UTF-8 at all. After every case the folder holds the same
// file contents as before and every entry names a file that is there.
#include "mainedit/filerenamer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "afx/filename.h"
#include "maincore/filelistview.h"
#include "testsupport/testenv.h"

namespace {

using Folder = std::map<std::string, std::string>;  // name -> content

Folder ReadFolder(const std::string& dir) {
  Folder folder;
  for (const std::string& name : qortest::FolderNames(dir)) folder[name] = qortest::ReadFile(dir + "/" + name);
  return folder;
}

std::vector<std::string> Contents(const Folder& folder) {
  std::vector<std::string> contents;
  for (const auto& [name, content] : folder) contents.push_back(content);
  std::sort(contents.begin(), contents.end());
  return contents;
}

struct Case {
  const char* title;
  std::vector<std::string> files;  // each file's content is its first name
  std::vector<std::pair<std::string, std::string>> renames;
  std::vector<std::string> results;  // per entry
  Folder after;                      // name -> content
};

class Renamer : public ::testing::TestWithParam<Case> {};

CString Text(const std::string& bytes) { return afx::FileNameToText(bytes); }

void Expect(const Case& c, const std::string& dir, CFileRenamer& renamer, const Folder& before) {
  std::vector<int> done;
  for (int i = 0; i < renamer.GetCount(); ++i)
    for (int k : renamer.Run(i)) done.push_back(k);
  std::sort(done.begin(), done.end());
  ASSERT_EQ(done.size(), c.renames.size()) << "every entry is done exactly once";
  const Folder after = ReadFolder(dir);
  EXPECT_EQ(Contents(after), Contents(before)) << "no file lost or overwritten";
  for (int i = 0; i < renamer.GetCount(); ++i) {
    const CFileRenamer::Entry& entry = renamer.GetEntry(i);
    struct stat info;
    EXPECT_EQ(::lstat(afx::FileNameToBytes(CFileRenamer::JoinPath(entry.m_strFolder, entry.m_strName)).c_str(), &info), 0)
        << "entry " << i << " names a file that is there";
    ASSERT_LT(i, static_cast<int>(c.results.size()));
    EXPECT_EQ(entry.m_strResult.utf8_string(), c.results[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(entry.m_nState, entry.m_strResult == kRenameDone ? kFileStateDone : kFileStateFailed);
  }
  EXPECT_EQ(after, c.after);
}

TEST_P(Renamer, KeepsEveryFile) {
  const Case& c = GetParam();
  const std::string dir = qortest::MakeTempSubdir("rename");
  for (const std::string& name : c.files) qortest::WriteFile(dir + "/" + name, name);
  const Folder before = ReadFolder(dir);
  CFileRenamer renamer;
  for (const auto& [from, to] : c.renames) renamer.Add(Text(dir), Text(from), Text(to));
  renamer.Plan();
  Expect(c, dir, renamer, before);
}

const char kDone[] = "文件改名成功";
const char kExists[] = "目标文件存在";

INSTANTIATE_TEST_SUITE_P(
    Cases, Renamer,
    ::testing::Values(
        Case{"plain", {"a"}, {{"a", "b"}}, {kDone}, {{"b", "a"}}},
        // b must leave before a takes its name, whatever the list order.
        Case{"chain", {"a", "b"}, {{"a", "b"}, {"b", "c"}}, {kDone, kDone}, {{"b", "a"}, {"c", "b"}}},
        Case{"chain backwards", {"a", "b", "c"}, {{"c", "d"}, {"a", "b"}, {"b", "c"}}, {kDone, kDone, kDone},
             {{"b", "a"}, {"c", "b"}, {"d", "c"}}},
        Case{"swap", {"a", "b"}, {{"a", "b"}, {"b", "a"}}, {kDone, kDone}, {{"a", "b"}, {"b", "a"}}},
        Case{"ring of three", {"a", "b", "c"}, {{"a", "b"}, {"b", "c"}, {"c", "a"}}, {kDone, kDone, kDone},
             {{"a", "c"}, {"b", "a"}, {"c", "b"}}},
        Case{"shared target", {"a", "b"}, {{"a", "x"}, {"b", "x"}}, {kDone, kExists}, {{"x", "a"}, {"b", "b"}}},
        Case{"existing target", {"a", "z"}, {{"a", "z"}}, {kExists}, {{"a", "a"}, {"z", "z"}}},
        // b waits for a's name, and a stays: b stays too.
        Case{"refusal passed on", {"a", "b", "z"}, {{"a", "z"}, {"b", "a"}}, {kExists, kExists},
             {{"a", "a"}, {"b", "b"}, {"z", "z"}}},
        Case{"own name", {"a"}, {{"a", "a"}}, {kExists}, {{"a", "a"}}},
        Case{"listed twice", {"a"}, {{"a", "b"}, {"a", "c"}}, {kDone, "文件改名失败：文件在列表中重复"}, {{"b", "a"}}},
        Case{"not a name", {"a"}, {{"a", "../a"}}, {"文件改名失败：新文件名称不合法"}, {{"a", "a"}}},
        Case{"chinese", {"桥.dwg", "梁.dwg"}, {{"桥.dwg", "梁.dwg"}, {"梁.dwg", "桥.dwg"}}, {kDone, kDone},
             {{"桥.dwg", "梁.dwg"}, {"梁.dwg", "桥.dwg"}}},
        // GBK bytes of a name made on Windows.
        Case{"not utf-8", {"\xc7\xc5.dwg", "b.dwg"}, {{"\xc7\xc5.dwg", "b.dwg"}, {"b.dwg", "\xc7\xc5.dwg"}},
             {kDone, kDone}, {{"\xc7\xc5.dwg", "b.dwg"}, {"b.dwg", "\xc7\xc5.dwg"}}}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name = info.param.title;
      std::replace(name.begin(), name.end(), ' ', '_');
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// A refused caller check keeps the entry out, and its name is then taken by
// nobody: the entry that wanted it stays too.
TEST(RenamerChecks, CallerRefusalKeepsTheName) {
  const std::string dir = qortest::MakeTempSubdir("refuse");
  qortest::WriteFile(dir + "/a", "a");
  qortest::WriteFile(dir + "/b", "b");
  CFileRenamer renamer;
  renamer.Add(Text(dir), L"a", L"c");
  renamer.Add(Text(dir), L"b", L"a");
  renamer.Refuse(0, kRenameInUse);
  renamer.Plan();
  renamer.Run(0);
  renamer.Run(1);
  EXPECT_EQ(renamer.GetEntry(0).m_strResult, kRenameInUse);
  EXPECT_EQ(renamer.GetEntry(1).m_strResult, kRenameTargetExists);
  EXPECT_EQ(ReadFolder(dir), (Folder{{"a", "a"}, {"b", "b"}}));
}

// A step of a ring that fails undoes the ring's earlier steps: every file is
// back under its name and every entry of the ring says why.
TEST(RenamerChecks, FailedRingStepIsUndone) {
  for (int failing = 1; failing <= 4; ++failing) {
    SCOPED_TRACE(failing);
    const std::string dir = qortest::MakeTempSubdir("ring");
    for (const char* name : {"a", "b", "c", "d"}) qortest::WriteFile(dir + "/" + name, name);
    int calls = 0;
    CFileRenamer renamer([&](const std::string& from, const std::string& to) {
      // Only the ring's steps count; the undo runs unhindered.
      if (++calls == failing) return EACCES;
      return afx::RenameNoReplace(from, to);
    });
    renamer.Add(Text(dir), L"a", L"b");
    renamer.Add(Text(dir), L"b", L"c");
    renamer.Add(Text(dir), L"c", L"a");
    renamer.Add(Text(dir), L"d", L"e");  // apart from the ring: goes on
    renamer.Plan();
    EXPECT_EQ(renamer.Run(1), (std::vector<int>{0, 1, 2}));
    calls = 100;
    renamer.Run(3);
    EXPECT_EQ(ReadFolder(dir), (Folder{{"a", "a"}, {"b", "b"}, {"c", "c"}, {"e", "d"}}));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(renamer.GetEntry(i).m_nState, kFileStateFailed);
      EXPECT_EQ(renamer.GetEntry(i).m_strResult, RenameFailedText(EACCES));
    }
    EXPECT_EQ(renamer.GetEntry(0).m_strName, L"a");
    EXPECT_EQ(renamer.GetEntry(3).m_strResult, kRenameDone);
  }
}

// A target that turns up between the plan and the rename is not replaced.
TEST(RenamerChecks, TargetMadeAfterThePlanIsKept) {
  const std::string dir = qortest::MakeTempSubdir("late");
  qortest::WriteFile(dir + "/a", "a");
  CFileRenamer renamer;
  renamer.Add(Text(dir), L"a", L"b");
  renamer.Plan();
  qortest::WriteFile(dir + "/b", "late");
  renamer.Run(0);
  EXPECT_EQ(renamer.GetEntry(0).m_strResult, kRenameTargetExists);
  EXPECT_EQ(ReadFolder(dir), (Folder{{"a", "a"}, {"b", "late"}}));
}

}  // namespace
