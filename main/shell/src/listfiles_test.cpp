// The files of the main window: the file-name filter and the list view's
// settings, workspace files, the tips of the day and the command-line
// conversion of a list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "afx/archive.h"
#include "maincore/systemvariable.h"
#include "mainshell/listconvert.h"
#include "mainshell/listsettings.h"
#include "mainshell/tipfile.h"
#include "mainshell/workspace.h"
#include "testsupport/testenv.h"

namespace {

std::string Gbk(const std::string& utf8) {
  std::string out;
  EXPECT_EQ(qortest::RunCommand("printf '%s' " + qortest::ShellQuoted(utf8) + " | iconv -f UTF-8 -t CP936", &out), 0);
  return out;
}

TEST(FileNameFiltrate, Rules) {
  struct Case {
    const wchar_t* rules;
    std::vector<const wchar_t*> kept;
  };
  const std::vector<const wchar_t*> files = {L"/d/x/Temp-01.dwg", L"/d/x/A.dwg", L"/d/x/a-01.dwg", L"/d/x/B-0A.dwg",
                                             L"/d/x/PLAN.DWG.BAK", L"/d/x/mytemp.dxf"};
  const Case cases[] = {
      // The enabled rule removes every title holding temp in any case; the
      // second rule is off.
      {L"1&0&TEMP|0&3&A|", {L"/d/x/A.dwg", L"/d/x/a-01.dwg", L"/d/x/B-0A.dwg", L"/d/x/PLAN.DWG.BAK"}},
      // Without the closing "|" the last rule is no rule.
      {L"1&0&TEMP|1&3&A", {L"/d/x/A.dwg", L"/d/x/a-01.dwg", L"/d/x/B-0A.dwg", L"/d/x/PLAN.DWG.BAK"}},
      {L"1&1&A|", {L"/d/x/Temp-01.dwg", L"/d/x/B-0A.dwg", L"/d/x/PLAN.DWG.BAK", L"/d/x/mytemp.dxf"}},
      {L"1&2&01|", {L"/d/x/A.dwg", L"/d/x/B-0A.dwg", L"/d/x/PLAN.DWG.BAK", L"/d/x/mytemp.dxf"}},
      // No extension is taken from PLAN.DWG.BAK: its title is all of it.
      {L"1&3&PLAN.DWG.BAK|1&3&a|",
       {L"/d/x/Temp-01.dwg", L"/d/x/a-01.dwg", L"/d/x/B-0A.dwg", L"/d/x/mytemp.dxf"}},
      // A rule without "&", an unknown kind and a disabled rule remove nothing.
      {L"garbage|1&7&A|0&0&D|", {L"/d/x/Temp-01.dwg", L"/d/x/A.dwg", L"/d/x/a-01.dwg", L"/d/x/B-0A.dwg",
                                 L"/d/x/PLAN.DWG.BAK", L"/d/x/mytemp.dxf"}},
      // A keyword may hold "&"; an empty keyword of kind 0 matches everything.
      {L"1&0&|", {}},
  };
  for (const Case& c : cases) {
    std::vector<CString> paths(files.begin(), files.end());
    CFileNameFiltrate().FiltrateFiles(paths, c.rules);
    EXPECT_EQ(paths, std::vector<CString>(c.kept.begin(), c.kept.end())) << CString(c.rules).ToUtf8String();
  }
  EXPECT_EQ(CFileNameFiltrate::GetFileTitleUpper(L"/d/a.b/Plan.dxf"), CString(L"PLAN"));
  EXPECT_TRUE(CFileNameFiltrate::MatchRule(L"/d/R&D.dwg", L"3&R&D"));
  std::vector<CString> records;
  EXPECT_EQ(CFileNameFiltrate::SplitRules(records, L"1&0&A|0&1&B|tail"), 2);
}

TEST(ListViewSettings, DefaultsAndRoundTrip) {
  CListViewSettings fresh;
  fresh.Load();
  EXPECT_EQ(fresh.m_nSortFileType, 0);
  EXPECT_TRUE(fresh.m_find.m_bHasName);
  EXPECT_FALSE(fresh.m_find.m_bHasPath);
  EXPECT_FALSE(fresh.m_find.m_bHasInfo);
  EXPECT_TRUE(fresh.m_bAutoColWidth);
  EXPECT_TRUE(fresh.m_bColWidthScreen);

  CListViewSettings changed;
  changed.m_nSortFileType = 3;
  changed.m_nSortFileDes = 1;
  changed.m_find.m_bHasName = FALSE;
  changed.m_find.m_bHasPath = TRUE;
  changed.m_find.m_strPath = L"图纸";
  changed.m_find.m_nPathType = 2;
  changed.m_bAutoColWidth = FALSE;
  changed.Save();
  CListViewSettings read;
  read.Load();
  EXPECT_EQ(read.m_nSortFileType, 3);
  EXPECT_EQ(read.m_nSortFileDes, 1);
  EXPECT_FALSE(read.m_find.m_bHasName);
  EXPECT_EQ(read.m_find.m_strPath, CString(L"图纸"));
  EXPECT_EQ(read.m_find.m_nPathType, 2);
  EXPECT_FALSE(read.m_bAutoColWidth);
  // The values lie in the view's own command profile, spelled as stored.
  DWORD value = 9;
  ASSERT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\SystemParam",
                            L"AuotColWidth", value),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 0u);
}

TEST(WorkspaceFile, ReadingSkipsWhatIsNoList) {
  const std::string dir = qortest::MakeTempSubdir("kww");
  // The four lines: a list, an empty line, a name without a folder, and
  // the first list's title in other letter case (a title is taken once).
  const std::string file = qortest::WriteFile(dir + "/w.kww", "/a/x.kwp\r\n\r\nx.kwp\r\n  \\b\\X.KWP  \r\n");
  CWorkspaceModel model;
  ASSERT_TRUE(model.Open(CString(file)));
  ASSERT_EQ(model.m_items.size(), 1u);
  EXPECT_EQ(model.m_items[0].m_strTitle, CString(L"x"));
  EXPECT_EQ(model.m_items[0].m_strPath, CString(L"/a/x.kwp"));
  EXPECT_EQ(model.m_strRootTitle, CString(L"w"));
  EXPECT_EQ(model.m_strFirstList, CString(L"/a/x.kwp"));
  std::vector<CString> lists;
  ASSERT_TRUE(ReadWorkspaceFile(CString(file), lists));
  EXPECT_EQ(lists, (std::vector<CString>{L"/a/x.kwp", L"/b/X.KWP"}));
}

TEST(WorkspaceFile, AFileThatCannotBeReadIsNotAdopted) {
  const std::string dir = qortest::MakeTempSubdir("kww");
  const std::string bad = qortest::WriteFile(dir + "/bad.kww", "/a/x.kwp\r\n\x81\r\n");
  const std::string good = qortest::WriteFile(dir + "/good.kww", "/a/y.kwp\r\n");
  CWorkspaceModel model;
  ASSERT_TRUE(model.Open(CString(good)));
  for (const std::string& path : {bad, dir + "/missing.kww"}) {
    CString error;
    EXPECT_FALSE(model.Open(CString(path), &error)) << path;
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(model.m_strWorkFile, CString(good));
    ASSERT_EQ(model.m_items.size(), 1u);
    EXPECT_EQ(model.m_items[0].m_strPath, CString(L"/a/y.kwp"));
  }
  EXPECT_EQ(qortest::ReadFile(bad), "/a/x.kwp\r\n\x81\r\n");
}

TEST(WorkspaceFile, WritingGbkAndUtf8) {
  const std::string dir = qortest::MakeTempSubdir("kww");
  CWorkspaceModel model;
  ASSERT_TRUE(model.AddList(CString(), L"/图纸/一号.kwp", FALSE));
  EXPECT_FALSE(model.AddList(CString(), L"/other/一号.kwp", FALSE)) << "the title is taken";
  ASSERT_TRUE(model.AddList(CString(), L"/a/B.kwp", TRUE));
  EXPECT_FALSE(model.AddList(L"b", L"/c/b.kwp", FALSE)) << "titles differ only in case";
  model.AddPlaceholder();
  EXPECT_EQ(model.FindPath(L"/a/b.kwp"), -1) << "paths are compared exactly";
  ASSERT_TRUE(model.SaveAs(CString(dir + "/工作区.kww")));
  EXPECT_EQ(qortest::ReadFile(dir + "/工作区.kww"), Gbk("/图纸/一号.kwp") + "\r\n/a/B.kwp\r\n");
  EXPECT_EQ(model.m_strRootTitle, CString(L"工作区"));
  EXPECT_FALSE(model.m_bModified);
  // A path GBK cannot hold: the file is UTF-8 with a byte-order mark.
  CWorkspaceModel other;
  other.AddList(CString(), L"/a/\U0001F600.kwp", FALSE);
  ASSERT_TRUE(other.SaveAs(CString(dir + "/e.kww")));
  EXPECT_EQ(qortest::ReadFile(dir + "/e.kww"), "\xEF\xBB\xBF/a/\xF0\x9F\x98\x80.kwp\r\n");
  CWorkspaceModel back;
  ASSERT_TRUE(back.Open(CString(dir + "/e.kww")));
  EXPECT_EQ(back.m_items[0].m_strPath, CString(L"/a/\U0001F600.kwp"));
  // A file that cannot be written changes nothing of the model.
  CString error;
  EXPECT_FALSE(model.SaveAs(CString(dir + "/no/such/folder/x.kww"), &error));
  EXPECT_EQ(model.m_strWorkFile, CString(dir + "/工作区.kww"));
}

// Tip.dat as the archive writes it, built by hand for the broken cases.
std::string TipFile(int count, const std::vector<std::pair<int, std::wstring>>& tips, bool endMark) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  ar << count;
  for (const auto& [number, text] : tips) {
    ar << number;
    ar.WriteString(CString(text.c_str()));
  }
  if (endMark) ar << 0;
  return file.Bytes();
}

TEST(TipFile, OneBoundedPass) {
  struct Case {
    std::string bytes;
    int index;
    bool shown;
    std::wstring tip;
    int next;
  };
  const std::vector<std::pair<int, std::wstring>> three = {{1, L"一"}, {2, L"二"}, {3, L"三"}};
  const std::string full = TipFile(3, three, true);
  const Case cases[] = {
      {full, 2, true, L"二", 3},
      {full, 3, true, L"三", 4},
      {full, 4, true, L"一", 2},  // past the count: the first tip
      {full, 0, true, L"一", 2},  // a stored 0: the first tip
      {TipFile(3, {{1, L"一"}, {3, L"三"}}, true), 2, true, L"一", 2},  // a gap: tip 1
      {TipFile(5, {{1, L"一"}, {2, L"二"}}, false), 4, true, L"一", 2},  // an early end
      {full.substr(0, full.size() - 7), 3, true, L"一", 2},          // cut in the last text
      {TipFile(2, {{2, L"二"}, {3, L"三"}}, true), 1, false, L"", 1},  // no tip 1: the built-in tip
      {TipFile(0, {}, true), 1, false, L"", 1},
      {std::string("\x01\x00", 2), 1, false, L"", 1},  // no whole count
      {TipFile(2000000000, {{1, L"一"}}, false), 5, true, L"一", 2},  // a count the file cannot hold
  };
  const std::string dir = qortest::MakeTempSubdir("tips");
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = qortest::WriteFile(dir + "/Tip" + std::to_string(n++) + ".dat", c.bytes);
    CTipFile tips;
    tips.Open(CString(path));
    int index = c.index;
    CString text;
    EXPECT_EQ(tips.TakeTip(index, text) != FALSE, c.shown) << n;
    if (c.shown) {
      EXPECT_EQ(text, CString(L"    ") + CString(c.tip.c_str())) << n;
    }
    EXPECT_EQ(index, c.next) << n;
  }
  CTipFile missing;
  EXPECT_FALSE(missing.Open(CString(dir + "/none.dat")));
}

TEST(TipFile, WrittenAndReadThroughTheArchive) {
  const std::string dir = qortest::MakeTempSubdir("tips");
  const CString path(dir + "/Tip.dat");
  ASSERT_TRUE(CTipFile::Write(path, {L"第一条", L"第二条"}));
  CTipFile tips;
  ASSERT_TRUE(tips.Open(path));
  EXPECT_EQ(tips.GetCount(), 2);
  int index = 2;
  CString text;
  ASSERT_TRUE(tips.TakeTip(index, text));
  EXPECT_EQ(text, CString(L"    第二条"));
  EXPECT_EQ(index, 3);
  ASSERT_TRUE(tips.TakeTip(index, text));  // after the last tip: the first again
  EXPECT_EQ(text, CString(L"    第一条"));
}

TEST(ListConversion, RelativeAndAbsolute) {
  const std::string dir = qortest::MakeTempSubdir("conv");
  const std::string list = dir + "/图纸/列表.kwp";
  std::filesystem::create_directories(dir + "/图纸");
  const std::string lines = "1*" + dir + "/图纸/一号.dwg\r\n" + "0*子目录/二号.dxf\r\n" + "\r\n" + "  " + dir +
                            "/其他/三号.dwg  \r\n" + "7*../上级.dwg\r\n" + "0*ab\r\n";
  qortest::WriteFile(list, Gbk(lines));
  ASSERT_TRUE(ConvertListFile(CString(list), TRUE));
  EXPECT_EQ(qortest::ReadFile(list),
            Gbk("1*一号.dwg\r\n0*子目录/二号.dxf\r\n\r\n0*../其他/三号.dwg\r\n7*../上级.dwg\r\n0*ab\r\n"));
  ASSERT_TRUE(ConvertListFile(CString(list), FALSE));
  EXPECT_EQ(qortest::ReadFile(list), Gbk("1*" + dir + "/图纸/一号.dwg\r\n0*" + dir + "/图纸/子目录/二号.dxf\r\n\r\n0*" + dir +
                                         "/其他/三号.dwg\r\n7*" + dir + "/上级.dwg\r\n0*ab\r\n"));
  // A UTF-8 list stays UTF-8.
  const std::string utf8 = qortest::WriteFile(dir + "/u.kwp", "\xEF\xBB\xBF" "0*" + dir + "/\xF0\x9F\x98\x80.dwg\r\n");
  ASSERT_TRUE(ConvertListFile(CString(utf8), TRUE));
  EXPECT_EQ(qortest::ReadFile(utf8), "\xEF\xBB\xBF" "0*\xF0\x9F\x98\x80.dwg\r\n");
  // A list that cannot be read is left alone.
  const std::string bad = qortest::WriteFile(dir + "/bad.kwp", "0*/a.dwg\r\n\x81\r\n");
  CString error;
  EXPECT_FALSE(ConvertListFile(CString(bad), TRUE, &error));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_EQ(qortest::ReadFile(bad), "0*/a.dwg\r\n\x81\r\n");
  // Named relative to a working folder whose name is GBK (copied from Windows).
  const std::string gbk = dir + "/\xC1\xD0\xB1\xED";
  std::filesystem::create_directories(gbk);
  qortest::WriteFile(gbk + "/l.kwp", "0*" + dir + "/a.dwg\r\n");
  ASSERT_EQ(chdir(gbk.c_str()), 0);  // the test main takes the process back
  ASSERT_TRUE(ConvertListFile(L"l.kwp", TRUE, &error)) << error;
  EXPECT_EQ(qortest::ReadFile(gbk + "/l.kwp"), "0*../a.dwg\r\n");
}

}  // namespace
