/*
 * Tests the row table and its helper functions, mostly through tables of cases run in a loop. Rows
 * builds a table from paths, a test then overwrites m_results and m_images directly to set up a
 * situation, and Names turns the rows back into strings for comparison. Much of the checking is
 * about results and images staying beside their entries while rows are inserted, removed, moved or
 * sorted. The tooltip and folder tests work on real files in temporary folders, including names
 * whose bytes are not UTF-8.
 */
#include "mainshell/filerows.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "afx/filename.h"
#include "mainui/uiseams.h"
#include "testsupport/testenv.h"

namespace {

// Goes through Insert, so the rows start with empty results and kImageNew. A test that assigns
// m_results or m_images afterwards must give one value per path, since the class indexes the
// arrays by row.
CFileRows Rows(std::initializer_list<const wchar_t*> paths) {
  CFileRows rows;
  std::vector<CDwgFileInfo> entries;
  for (const wchar_t* p : paths) entries.push_back(CDwgFileInfo::FromFullPath(p));
  rows.Insert(0, entries);
  return rows;
}

// UTF-8 strings let a failed comparison print readable paths.
std::vector<std::string> Names(const CFileRows& rows) {
  std::vector<std::string> names;
  for (const CDwgFileInfo& e : rows.m_files) names.push_back(e.GetFullPath().ToUtf8String());
  return names;
}

TEST(FileRows, AddFilesPositions) {
  struct Case {
    int rows;
    std::vector<int> selected;
    // Where asked is false the 0 is only a filler, because the question must not be put at all.
    int answer;  // the append question's answer
    int position;
    bool asked;
  };
  const Case cases[] = {
      {0, {}, 0, 0, false},
      // Nothing or several rows selected: after the last row.
      {5, {}, 0, 5, false},
      {5, {1, 3}, 0, 5, false},
      {5, {1, 2, 3, 4}, 0, 5, false},
      // One row that is not the last: before it.
      {5, {0}, 0, 0, false},
      {5, {2}, 0, 2, false},
      // The last row alone: the question decides.
      {5, {4}, IDYES, 5, true},
      {5, {4}, IDNO, 4, true},
      {5, {4}, IDCANCEL, -1, true},
      {1, {0}, IDNO, 0, true},
  };
  for (const Case& c : cases) {
    bool asked = false;
    // The callback records that it ran, so the test also catches a question asked without need. In
    // the case of one row, that row is first and last at once: it counts as last, and IDNO puts
    // the new files at 0.
    const int position = AddFilesPosition(c.rows, c.selected, [&] {
      asked = true;
      return c.answer;
    });
    EXPECT_EQ(position, c.position) << c.rows << " rows, answer " << c.answer;
    EXPECT_EQ(asked, c.asked);
  }
}

TEST(FileRows, InsertKeepsResultsAndImagesBesideTheirEntries) {
  CFileRows rows = Rows({L"/a/1.dwg", L"/a/2.dwg", L"/a/3.dwg"});
  rows.m_results = {L"r1", L"r2", L"r3"};
  rows.m_images = {kImageDone, kImageFailed, kImageDone};
  // Inserting in the middle shows that the tail keeps its results and images: row 1 with r2 and
  // kImageFailed has to arrive at row 3.
  rows.Insert(1, {CDwgFileInfo::FromFullPath(L"/b/x.dwg"), CDwgFileInfo::FromFullPath(L"/b/y.dwg")});
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"/a/1.dwg", "/b/x.dwg", "/b/y.dwg", "/a/2.dwg", "/a/3.dwg"}));
  EXPECT_EQ(rows.m_results, (std::vector<CString>{L"r1", L"", L"", L"r2", L"r3"}));
  EXPECT_EQ(rows.m_images, (std::vector<int>{kImageDone, kImageNew, kImageNew, kImageFailed, kImageDone}));
  // The rows are given out of order on purpose, and both numbers refer to the table before the
  // removal: 3 is /a/2.dwg and 0 is /a/1.dwg. Removing them one after the other in ascending order
  // without adjusting would hit a wrong row.
  rows.Remove({3, 0});
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"/b/x.dwg", "/b/y.dwg", "/a/3.dwg"}));
  EXPECT_EQ(rows.m_results, (std::vector<CString>{L"", L"", L"r3"}));
}

TEST(FileRows, MovingABlock) {
  struct Case {
    bool up;
    int first, last;
    bool moved;
    // The paths expected after the move; a refused move must leave the table as it was.
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {true, 0, 1, false, {"/a", "/b", "/c", "/d", "/e"}},   // starts at row 0: nothing
      {false, 3, 4, false, {"/a", "/b", "/c", "/d", "/e"}},  // ends at the last row: nothing
      {true, 2, 3, true, {"/a", "/c", "/d", "/b", "/e"}},    // the row above goes after the block
      {false, 1, 2, true, {"/a", "/d", "/b", "/c", "/e"}},   // the row below goes before it
      {true, 4, 4, true, {"/a", "/b", "/c", "/e", "/d"}},
  };
  for (const Case& c : cases) {
    CFileRows rows = Rows({L"/a", L"/b", L"/c", L"/d", L"/e"});
    // Each result repeats its row's path, so after the move a result that strayed from its entry
    // shows up as a mismatch.
    for (int i = 0; i < 5; ++i) rows.m_results[static_cast<size_t>(i)] = rows.m_files[i].GetFullPath();
    EXPECT_EQ(c.up ? rows.MoveBlockUp(c.first, c.last) : rows.MoveBlockDown(c.first, c.last), c.moved);
    EXPECT_EQ(Names(rows), c.order);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rows.m_results[static_cast<size_t>(i)], rows.m_files[i].GetFullPath());
  }
  // Only a gap makes the difference here: 2 to 4 is missing row 3.
  EXPECT_TRUE(IsConsecutive({2, 3, 4}));
  EXPECT_FALSE(IsConsecutive({2, 4}));
}

TEST(FileRows, SortKeysAreStableAndCarryResults) {
  struct Case {
    int key;
    bool descending;
    std::vector<std::string> order;
  };
  // Two equal entries (/d/x.dwg twice, told apart by their results) keep
  // their order in both directions.
  const Case cases[] = {
      {kSortFolderName, false, {"/a/Z.dwg", "/b/y.dwg", "/d/x.dwg#1", "/d/x.dwg#2"}},
      {kSortFolderName, true, {"/d/x.dwg#1", "/d/x.dwg#2", "/b/y.dwg", "/a/Z.dwg"}},
      {kSortNameFolder, false, {"/d/x.dwg#1", "/d/x.dwg#2", "/b/y.dwg", "/a/Z.dwg"}},
      {kSortResultText, false, {"/d/x.dwg#1", "/d/x.dwg#2", "/a/Z.dwg", "/b/y.dwg"}},
      // 共12张 reads 12, 3.5 reads 35, #1 and #2 read 1 and 2.
      {kSortResultNumber, false, {"/d/x.dwg#1", "/d/x.dwg#2", "/b/y.dwg", "/a/Z.dwg"}},
      {kSortResultNumber, true, {"/a/Z.dwg", "/b/y.dwg", "/d/x.dwg#2", "/d/x.dwg#1"}},
      {kSortState, false, {"/b/y.dwg", "/d/x.dwg#1", "/d/x.dwg#2", "/a/Z.dwg"}},
  };
  for (const Case& c : cases) {
    // Rows 0 and 3 are the same path, so only their results can show whether a tie kept its order.
    // By number the results read 1, 12, 35 and 2, which puts the twins first when ascending and
    // last when descending.
    CFileRows rows = Rows({L"/d/x.dwg", L"/b/y.dwg", L"/a/Z.dwg", L"/d/x.dwg"});
    rows.m_results = {L"#1", L"共12张", L"3.5", L"#2"};
    // The order expected for kSortState relies on kImageDone being smaller than kImageFailed, and
    // that smaller than kImageNew. Renumbering the images changes that case.
    rows.m_images = {kImageFailed, kImageDone, kImageNew, kImageFailed};
    // A flag is set beforehand so that the check for 0 below proves that Sort clears it.
    rows.m_files[1].m_nFlag = 1;
    rows.Sort(c.key, c.descending);
    std::vector<std::string> order;
    for (int i = 0; i < rows.GetCount(); ++i) {
      std::string name = rows.m_files[i].GetFullPath().ToUtf8String();
      // The result is added only to the twin rows, giving the #1 and #2 used in the expected
      // orders.
      if (name == "/d/x.dwg") name += rows.m_results[static_cast<size_t>(i)].ToUtf8String();
      order.push_back(name);
      EXPECT_EQ(rows.m_files[i].m_nFlag, 0) << "every entry becomes a main drawing";
    }
    EXPECT_EQ(order, c.order) << "key " << c.key << (c.descending ? " descending" : "");
  }
  EXPECT_EQ(ResultDigits(L"共12张"), CString(L"12"));
  EXPECT_EQ(ResultDigits(L"3.5"), CString(L"35"));
  EXPECT_LT(CompareDigits(L"12", L"35"), 0);
  EXPECT_EQ(CompareDigits(L"007", L"7"), 0);
  // These numbers exceed 64 bits, and comparing first digits would put the 1 before the 9. The
  // greater length has to decide.
  EXPECT_GT(CompareDigits(L"100000000000000000000000", L"99999999999999999999999"), 0);
}

TEST(FileRows, HeadingsAndKeys) {
  EXPECT_EQ(SortKeyOfColumn(0), kSortNameFolder);
  EXPECT_EQ(SortKeyOfColumn(1), kSortFolderName);
  EXPECT_EQ(SortKeyOfColumn(2), kSortResultNumber);
  EXPECT_EQ(SortColumnOfKey(kSortNameFolder), 0);
  EXPECT_EQ(SortColumnOfKey(kSortFolderName), 1);
  EXPECT_EQ(SortColumnOfKey(kSortResultNumber), 2);
  // Sorting by result text or state belongs to no heading, hence -1 and no way back through
  // SortKeyOfColumn.
  EXPECT_EQ(SortColumnOfKey(kSortResultText), -1);
  EXPECT_EQ(SortColumnOfKey(kSortState), -1);
}

TEST(FileRows, FindConditions) {
  struct Case {
    const wchar_t* text;
    const wchar_t* condition;
    int type;
    bool match;
  };
  const Case cases[] = {
      {L"Plan-01.dwg", L"an-0", 0, true}, {L"Plan-01.dwg", L"AN-0", 0, true}, {L"Plan-01.dwg", L".DWG", 1, true},
      {L"Plan-01.dwg", L"plan", 2, true}, {L"Plan-01.dwg", L"plan", 1, false}, {L"Plan-01.dwg", L"PLAN-01.DWG", 3, true},
      {L"Plan-01.dwg", L"Plan", 3, false}, {L"anything", L"x", 9, true},
  };
  // The comparison with FALSE turns the BOOL into a plain bool. Type 9 is unknown and must match
  // even though "anything" contains no x.
  for (const Case& c : cases) EXPECT_EQ(MatchFindCondition(c.text, c.condition, c.type) != FALSE, c.match) << c.condition;

  CFileRows rows = Rows({L"/proj/Elec/a.dwg", L"/proj/elec/B.dwg", L"/proj/civil/a.DWG"});
  rows.m_results = {L"成功", L"失败", L"成功"};
  CFindConditions onlyFolder;
  onlyFolder.m_bHasName = FALSE;
  onlyFolder.m_bHasPath = TRUE;
  onlyFolder.m_strPath = L"ELEC";
  // Type 1 compares the end of the folder, so ELEC finds both /proj/Elec and /proj/elec but not
  // /proj/civil.
  onlyFolder.m_nPathType = 1;
  CFindConditions nameAndResult;
  nameAndResult.m_strName = L"A.DWG";
  // Type 3 wants the whole name, apart from case: a.dwg and a.DWG match, B.dwg does not.
  nameAndResult.m_nNameType = 3;
  nameAndResult.m_bHasInfo = TRUE;
  nameAndResult.m_strInfo = L"成功";
  std::vector<int> a, b;
  for (int i = 0; i < 3; ++i) {
    if (rows.Matches(i, onlyFolder)) a.push_back(i);
    if (rows.Matches(i, nameAndResult)) b.push_back(i);
  }
  EXPECT_EQ(a, (std::vector<int>{0, 1}));
  EXPECT_EQ(b, (std::vector<int>{0, 2}));
  CFindConditions none;
  // With no condition switched on, nothing can reject the row.
  none.m_bHasName = FALSE;
  EXPECT_TRUE(rows.Matches(1, none));
}

TEST(FileRows, SameNameAndSameState) {
  CFileRows rows = Rows({L"/a/X.dwg", L"/b/x.DWG", L"/c/y.dwg", L"/d/X.dwg"});
  rows.m_images = {kImageDone, kImageFailed, kImageFailed, kImageNew};
  // The row asked about is in the answer itself, and its namesakes are found across folders and in
  // either case.
  EXPECT_EQ(rows.RowsWithSameName({0}), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(rows.RowsWithSameState({1}), (std::vector<int>{1, 2}));
  // Rows with different images widen the search to both states, here kImageDone and kImageNew.
  EXPECT_EQ(rows.RowsWithSameState({0, 3}), (std::vector<int>{0, 3}));
}

TEST(FileRows, FitColumnWidths) {
  struct Case {
    int measured[3];
    int client;
    bool screen;
    int widths[3];
  };
  // The first case has a sum of 500 for a width of 1000, so each column doubles. The second is not
  // fitted to the screen and must return the measured widths unchanged, whatever the client width.
  const Case cases[] = {
      {{100, 300, 100}, 1000, true, {200, 600, 200}},
      {{80, 80, 150}, 1000, false, {80, 80, 150}},
      {{80, 80, 150}, 620, true, {160, 160, 300}},
      {{100, 300, 101}, 1000, true, {199, 598, 203}},  // the last column takes the rest
  };
  for (const Case& c : cases) {
    int widths[3];
    FitColumnWidths(c.measured, c.client, c.screen, widths);
    // Vectors are compared because EXPECT_EQ on plain arrays would compare their addresses.
    EXPECT_EQ(std::vector<int>(widths, widths + 3), std::vector<int>(c.widths, c.widths + 3));
  }
}

TEST(FileRows, TooltipTexts) {
  // The sizes sit on both sides of the change from K to M, and one byte over 5M shows that the
  // rest is dropped.
  const std::pair<long long, const char*> sizes[] = {
      {0, "0K"}, {1023, "0K"}, {1048575, "1023K"}, {1048576, "1M"}, {5 * 1048576 + 1, "5M"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(FormatFileSize(bytes), CString(text)) << bytes;
  EXPECT_EQ(FormatFileTip(L"/no/such/file.dwg"), CString(L"没有找到文件"));
  const std::string dir = qortest::MakeTempSubdir("tip");
  // Exactly 1048576 bytes, the smallest size shown in M.
  const std::string file = qortest::WriteFile(dir + "/图纸.dwg", std::string(1048576, 'x'));
  const CString tip = FormatFileTip(CString(file));
  EXPECT_TRUE(tip.StartsWith(L"文件大小：1M  修改时间：")) << tip.ToUtf8String();
  EXPECT_TRUE(tip.EndsWith(L"文档只读：否  ")) << tip.ToUtf8String();
  ::chmod(file.c_str(), 0444);
  // The answer comes from the owner's write bit in the file mode, not from trying to write, so
  // this holds even for a user who may write anyway.
  EXPECT_TRUE(FormatFileTip(CString(file)).EndsWith(L"文档只读：是  "));
  EXPECT_LE(tip.GetLength(), 79);
  // A name copied from Windows (GBK bytes) is found by its own bytes.
  const std::string gbk = qortest::WriteFile(dir + "/\xD6\xD0.dwg", std::string(2 * 1048576, 'x'));
  EXPECT_TRUE(FormatFileTip(CString(afx::FileNameToText(gbk))).StartsWith(L"文件大小：2M  "));
}

// A folder's drawings, walked by the names' own bytes: a folder and drawings
// named on Windows (GBK) are listed as names that reach the files again; the
// order is by name, a sub-folder's drawings where the sub-folder stands; a
// link back up is walked once.
TEST(FileRows, DrawingsOfAFolder) {
  const std::string dir = qortest::MakeTempSubdir("walk");
  const std::string gbkFolder = dir + "/\xD6\xD0\xCE\xC4";  // 中文
  // The outer folder must exist before b can be made inside it.
  ASSERT_EQ(::mkdir(gbkFolder.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((gbkFolder + "/b").c_str(), 0700), 0);
  // The mixed endings check that case is ignored and that notes.txt is left out.
  for (const char* name : {"/c.DWG", "/a.dxf", "/\xCD\xBC.dwg", "/notes.txt", "/b/inner.dwg"})
    qortest::WriteFile(gbkFolder + name, "0\nEOF\n");
  // Following this link would lead from b back to its parent over and over if the walk did not
  // remember resolved folders.
  ASSERT_EQ(::symlink(gbkFolder.c_str(), (gbkFolder + "/b/up").c_str()), 0);
  const CString folder(afx::FileNameToText(gbkFolder));
  auto names = [&](BOOL withSubFolders) {
    std::vector<CString> paths;
    CollectDrawingFiles(folder, withSubFolders, paths);
    std::vector<std::string> bytes;
    for (const CString& path : paths) {
      bytes.push_back(afx::FileNameToBytes(path));
      struct stat st {};
      // Each listed name is turned back into bytes and must reach a real file, which shows that
      // the conversion loses nothing.
      EXPECT_EQ(::stat(bytes.back().c_str(), &st), 0) << bytes.back();
    }
    return bytes;
  };
  // Names are ordered by their bytes: a is 0x61, c is 0x63, and the GBK name starts with 0xCD and
  // so comes last.
  const std::string top[] = {gbkFolder + "/a.dxf", gbkFolder + "/c.DWG", gbkFolder + "/\xCD\xBC.dwg"};
  EXPECT_EQ(names(FALSE), std::vector<std::string>(std::begin(top), std::end(top)));
  // The folder b sorts between a.dxf and c.DWG, and its drawing appears at that place.
  EXPECT_EQ(names(TRUE), (std::vector<std::string>{top[0], gbkFolder + "/b/inner.dwg", top[1], top[2]}));
  std::vector<CString> none;
  // A folder that does not exist adds no paths and raises no error.
  CollectDrawingFiles(CString(dir + "/missing"), TRUE, none);
  EXPECT_TRUE(none.empty());
}

TEST(FileRows, StatesAndHints) {
  EXPECT_EQ(StateImageOfFileState(1), kImageWorking);
  EXPECT_EQ(StateImageOfFileState(2), kImageFailed);
  EXPECT_EQ(StateImageOfFileState(3), kImageDone);
  EXPECT_EQ(StateImageOfFileState(7), -1);
  EXPECT_EQ(StepHintText(0, L""), CString(L"第一步：请先添加图形文件，或打开以前保存的文件名称列表"));
  EXPECT_EQ(StepHintText(2, L""), CString(L"第二步：图形文件已经添加，可以执行“批量处理”面板下的批处理命令"));
  // The summary decides the hint although the table has rows.
  EXPECT_EQ(StepHintText(2, L"共有文件2个"), CString(L"第三步：批处理完成，共有文件2个"));
  CFileRows rows = Rows({L"/a", L"/b"});
  // Rows fresh from Insert have empty results.
  EXPECT_FALSE(rows.AllRowsHaveResult());
  rows.m_results = {L"x", L"y"};
  EXPECT_TRUE(rows.AllRowsHaveResult());
  // An empty table has no row without a result, so the answer is TRUE.
  EXPECT_TRUE(CFileRows().AllRowsHaveResult());
}

}  // namespace
