/*
 * Tests workbooks built in memory: cell and column names, the list of sheets, the values a sheet
 * refuses, and tables saved to a folder. Checks run on the objects themselves and on written
 * files, which a separate reader turns into plain facts. FillSheet and CheckSheet are a pair: the
 * first sets up a sheet, the second states how it must read back, so a change to one needs the
 * other. The table tests choose their target folder through an environment variable and also look
 * for files left in the temporary folder.
 */
#include "xlsx/workbook.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>

#include "afx/filename.h"
#include "afx/folders.h"
#include "testsupport/testenv.h"
#include "xlsx/tablefile.h"
#include "xlsx/testing/xlsxdump.h"

namespace {

using xlsx::CellRange;
using xlsx::Workbook;
using xlsx::Worksheet;

CellRange R(Worksheet& sheet, const wchar_t* a, const wchar_t* b) {
  CellRange range;
  CString why;
  EXPECT_TRUE(sheet.Range(a, b, range, &why)) << why;
  return range;
}

// Writes the book and reads it back. The checks are EXPECT and not ASSERT because ASSERT returns
// without a value, which a function with a result does not allow; after a failed read the caller
// gets facts with no sheets.
xlsxtest::BookFacts WriteAndRead(const Workbook& book) {
  const std::string path = qortest::MakeTempSubdir("book") + "/book.xlsx";
  CString why;
  EXPECT_TRUE(book.WriteFile(path, "", &why)) << why;
  xlsxtest::BookFacts facts = xlsxtest::ReadWorkbook(path);
  EXPECT_TRUE(facts.read) << facts.error;
  return facts;
}

TEST(XlsxNames, ColumnNamesRunToXfdAndStop) {
  // Letters count in base 26 without a zero: 27 is 1*26+1, so AA; 702 is 26*26+26, so ZZ; 703
  // needs a third letter. 16384 is 24*676+6*26+4, so XFD, and the numbers just outside 1 to 16384
  // give an empty name.
  const struct {
    int column;
    const wchar_t* name;
  } cases[] = {{1, L"A"},     {26, L"Z"},     {27, L"AA"},      {52, L"AZ"}, {53, L"BA"}, {256, L"IV"},
               {257, L"IW"},  {702, L"ZZ"},   {703, L"AAA"},    {16384, L"XFD"}, {16385, L""}, {0, L""}, {-1, L""}};
  for (const auto& c : cases) EXPECT_EQ(xlsx::ColumnName(c.column), CString(c.name)) << c.column;
}

TEST(XlsxNames, CellNamesParseOnlyCellsOfASheet) {
  // A name is letters and then a row without leading zero, with nothing behind it, in either case.
  // XFD and row 1048576 are the last accepted; XFE1 and A1048577 lie one past them.
  const struct {
    const wchar_t* name;
    bool ok;
    int row, column;
  } cases[] = {{L"I27", true, 27, 9},       {L"b3", true, 3, 2},        {L"XFD1048576", true, 1048576, 16384},
               {L"XFE1", false, 0, 0},      {L"A1048577", false, 0, 0}, {L"A0", false, 0, 0},
               {L"A01", false, 0, 0},       {L"A", false, 0, 0},        {L"12", false, 0, 0},
               {L"AAAA1", false, 0, 0},     {L"A1B", false, 0, 0},      {L"", false, 0, 0}};
  for (const auto& c : cases) {
    int row = 0, column = 0;
    EXPECT_EQ(xlsx::ParseCellName(c.name, row, column), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(std::make_pair(row, column), std::make_pair(c.row, c.column)) << c.name;
    }
  }
  Workbook book;
  CellRange range;
  CString why;
  EXPECT_FALSE(book.Item(1)->Range(L"A1", L"B0", range, &why));
  EXPECT_NE(why.Find(L"B0"), -1) << why;
  ASSERT_TRUE(book.Item(1)->Range(L"C5", L"A2", range));
  // Packs row and column into one number: corners given as C5 and A2 come back in order, row 2
  // column 1 as 2001 and row 5 column 3 as 5003.
  EXPECT_EQ(range.row1 * 1000 + range.column1, 2001);
  EXPECT_EQ(range.row2 * 1000 + range.column2, 5003);
}

TEST(XlsxSheets, AddCountDeleteCopyNameAndActivate) {
  Workbook book;
  ASSERT_EQ(book.Count(), 1);
  EXPECT_EQ(book.Item(1)->Name(), CString(L"Sheet1"));
  EXPECT_EQ(book.Item(0), nullptr);
  EXPECT_EQ(book.Item(2), nullptr);
  CString why;
  EXPECT_FALSE(book.Delete(1, &why));
  EXPECT_FALSE(why.IsEmpty());

  // A copy goes right behind its sheet, with what it holds.
  Worksheet& first = *book.Item(1);
  first.SetValue(R(first, L"A1", L"A1"), L"x");
  ASSERT_TRUE(book.CopyAfter(1));
  // The second copy also goes directly behind sheet 1 and pushes the first copy to position 3.
  // That is why (3) stands before (2) below.
  ASSERT_TRUE(book.CopyAfter(1));
  ASSERT_EQ(book.Count(), 3);
  EXPECT_EQ(book.Item(2)->Name(), CString(L"Sheet1 (3)"));
  EXPECT_EQ(book.Item(3)->Name(), CString(L"Sheet1 (2)"));
  ASSERT_NE(book.Item(3)->Find(1, 1), nullptr);
  EXPECT_EQ(book.Item(3)->Value(*book.Item(3)->Find(1, 1)), "x");
  EXPECT_FALSE(book.CopyAfter(4, &why));

  // Each accepted name is really given to sheet 2, so the entries build on one another and the
  // last one puts the old name back. The limit is 31 characters, and a name used by another sheet
  // is refused whatever its case: SHEET1 (2) clashes with sheet 3.
  const struct {
    const wchar_t* name;
    bool ok;
  } names[] = {{L"第1页", true},
               {L"1234567890123456789012345678901", true},
               {L"12345678901234567890123456789012", false},
               {L"", false},
               {L"a:b", false},
               {L"a/b", false},
               {L"[x]", false},
               {L"'x", false},
               {L"x'", false},
               {L"SHEET1 (2)", false},
               {L"Sheet1 (3)", true}};  // its own name
  for (const auto& n : names) {
    why.Empty();
    EXPECT_EQ(book.SetName(2, n.name, &why), n.ok) << n.name;
    EXPECT_EQ(why.IsEmpty(), n.ok) << n.name << " " << why;
  }
  EXPECT_EQ(book.Item(2)->Name(), CString(L"Sheet1 (3)"));

  // Deleting a sheet before the active one must keep the same sheet active: number 3 becomes
  // number 2, which is sheets[1] in the zero-based facts.
  book.Activate(3);
  ASSERT_TRUE(book.Delete(1));
  EXPECT_EQ(book.ActiveIndex(), 2);
  const xlsxtest::BookFacts facts = WriteAndRead(book);
  ASSERT_EQ(facts.Names(), (std::vector<std::string>{"Sheet1 (3)", "Sheet1 (2)"}));
  EXPECT_TRUE(facts.sheets[1].active);
  EXPECT_FALSE(facts.sheets[0].active);
}

TEST(XlsxSheets, UnknownValuesAreRefusedWithAReasonAndChangeNothing) {
  Workbook book;
  Worksheet& sheet = *book.Item(1);
  const CellRange range = R(sheet, L"A1", L"B2");
  // Each call passes one value or border that must be refused. A setter has to check before it
  // touches the sheet, since the counts after the loop must show no cell, row height or column
  // width created on the way.
  const std::function<bool(CString*)> calls[] = {
      [&](CString* why) { return sheet.SetHorizontalAlignment(range, 1, why); },
      [&](CString* why) { return sheet.SetHorizontalAlignment(range, -4108, why); },
      [&](CString* why) { return sheet.SetOrientation(range, 91, why); },
      [&](CString* why) { return sheet.SetOrientation(range, -91, why); },
      [&](CString* why) { return sheet.SetBorderLineStyle(range, xlsx::kEdgeLeft, -4115, why); },
      [&](CString* why) { return sheet.SetBorderWeight(range, xlsx::kEdgeLeft, 4, why); },
      [&](CString* why) { return sheet.SetBorderWeight(range, 5, xlsx::kWeightThin, why); },
      [&](CString* why) { return sheet.SetBorderLineStyle(range, 13, xlsx::kLineContinuous, why); },
      [&](CString* why) { return sheet.SetRowHeight(range, 410, why); },
      [&](CString* why) { return sheet.SetRowHeight(range, -1, why); },
      [&](CString* why) { return sheet.SetColumnWidth(range, 256, why); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    CString why;
    EXPECT_FALSE(calls[i](&why)) << i;
    EXPECT_FALSE(why.IsEmpty()) << i;
  }
  EXPECT_EQ(sheet.CellCount(), 0u);
  EXPECT_TRUE(sheet.RowHeights().empty());
  EXPECT_TRUE(sheet.ColumnWidths().empty());

  // Merged areas never overlap.
  ASSERT_TRUE(sheet.Merge(R(sheet, L"B2", L"C3")));
  CString why;
  // C3 belongs to both areas, so the second merge is refused; the reason names the area already
  // there and the list of merges stays as it was.
  EXPECT_FALSE(sheet.Merge(R(sheet, L"C3", L"D4"), &why));
  EXPECT_NE(why.Find(L"B2:C3"), -1) << why;
  EXPECT_EQ(sheet.Merges().size(), 1u);
}

// What the tables ask of a sheet.
void FillSheet(Worksheet& sheet) {
  // The value of a merged range goes into its top-left cell; merging drops
  // the other cells' values.
  sheet.SetValue(R(sheet, L"B1", L"B1"), L"dropped");
  EXPECT_TRUE(sheet.Merge(R(sheet, L"A1", L"C1")));
  sheet.SetValue(R(sheet, L"A1", L"C1"), L"目     录");
  EXPECT_TRUE(sheet.SetHorizontalAlignment(R(sheet, L"A1", L"C1"), xlsx::kAlignCenter));
  EXPECT_TRUE(sheet.Merge(R(sheet, L"D2", L"D5")));
  // These look like a number, a date and a formula, but must be stored as the text they are;
  // CheckSheet asks for type s and the same characters.
  sheet.SetValue(R(sheet, L"A2", L"A2"), L"001");
  sheet.SetValue(R(sheet, L"A3", L"A3"), L"1-2");
  sheet.SetValue(R(sheet, L"A4", L"A4"), L"=1+1");
  EXPECT_TRUE(sheet.SetHorizontalAlignment(R(sheet, L"A2", L"A2"), xlsx::kAlignLeft));
  // A range fills every cell.
  sheet.SetValue(R(sheet, L"E2", L"F3"), L"all");
  EXPECT_TRUE(sheet.SetOrientation(R(sheet, L"E2", L"E2"), 45));
  EXPECT_TRUE(sheet.SetOrientation(R(sheet, L"F2", L"F2"), -30));
  // A box A2:C5: medium edges, thin lines inside on both cells beside them.
  const CellRange box = R(sheet, L"A2", L"C5");
  for (int border : {xlsx::kEdgeLeft, xlsx::kEdgeTop, xlsx::kEdgeRight, xlsx::kEdgeBottom}) {
    EXPECT_TRUE(sheet.SetBorderLineStyle(box, border, xlsx::kLineContinuous));
    EXPECT_TRUE(sheet.SetBorderWeight(box, border, xlsx::kWeightMedium));
  }
  for (int border : {xlsx::kInsideVertical, xlsx::kInsideHorizontal}) {
    EXPECT_TRUE(sheet.SetBorderLineStyle(box, border, xlsx::kLineContinuous));
    EXPECT_TRUE(sheet.SetBorderWeight(box, border, xlsx::kWeightThin));
  }
  EXPECT_TRUE(sheet.SetRowHeight(R(sheet, L"A1", L"A1"), 35.0));
  EXPECT_TRUE(sheet.SetRowHeight(R(sheet, L"A2", L"A3"), 25.0));
  EXPECT_TRUE(sheet.SetColumnWidth(R(sheet, L"B1", L"B1"), 50.0));
  EXPECT_TRUE(sheet.SetColumnWidth(R(sheet, L"XFD1", L"XFD1"), 7.0));

}

// That sheet as openpyxl reads it.
void CheckSheet(const xlsxtest::SheetFacts& s) {
  EXPECT_EQ(s.merges, (std::vector<std::string>{"A1:C1", "D2:D5"}));
  EXPECT_EQ(s.Value("A1"), "目     录");
  EXPECT_EQ(s.At("A1").alignment, "center");
  EXPECT_EQ(s.Value("B1"), "");
  for (const char* cell : {"A2", "A3", "A4"}) EXPECT_EQ(s.At(cell).type, "s") << cell;
  EXPECT_EQ(s.Value("A2"), "001");
  EXPECT_EQ(s.Value("A3"), "1-2");
  EXPECT_EQ(s.Value("A4"), "=1+1");
  EXPECT_EQ(s.At("A2").alignment, "left");
  for (const char* cell : {"E2", "F2", "E3", "F3"}) EXPECT_EQ(s.Value(cell), "all") << cell;
  EXPECT_EQ(s.At("E2").rotation, 45);
  EXPECT_EQ(s.At("F2").rotation, 120);  // the file's form of −30: 90 + 30
  EXPECT_EQ(s.At("E3").rotation, 0);
  // left top right bottom
  const struct {
    const char* cell;
    const char* edges;
  } borders[] = {{"A2", "medium medium thin thin"}, {"B2", "thin medium thin thin"},
                 {"C2", "thin medium medium thin"}, {"A3", "medium thin thin thin"},
                 {"B4", "thin thin thin thin"},     {"C5", "thin thin medium medium"},
                 {"A5", "medium thin thin medium"}, {"D2", "- - - -"}};
  // A2 is the top left cell of the box, so its left and top are medium edges and its other two
  // sides are inner lines; B4 lies inside and is thin all round. D2 is just outside the box and
  // must stay without a border although it touches C2.
  for (const auto& b : borders) EXPECT_EQ(s.At(b.cell).Edges(), b.edges) << b.cell;
  EXPECT_EQ(s.rowHeights, (std::map<int, double>{{1, 35.0}, {2, 25.0}, {3, 25.0}}));
  // The file keeps a width with the cell's padding: 0.71 of a character
  // more than the width in characters the spreadsheet shows.
  EXPECT_NEAR(s.columnWidths.at("B"), 50.71, 0.01);
  EXPECT_NEAR(s.columnWidths.at("XFD"), 7.71, 0.01);
}

TEST(XlsxSheets, CellsAsWrittenReadBackByAnotherReader) {
  // A workbook of a few sheets is streamed row by row (its texts in the
  // cells), one of very many is held whole (its texts in one table): the
  // sheets come out the same.
  for (const int count : {1, 300}) {
    SCOPED_TRACE(count);
    Workbook book;
    FillSheet(*book.Item(1));
    // Each round copies the copy made last, so sheet 300 is 299 copies away from the first.
    // Checking the front and the back sheet thus also covers a long chain of copies.
    for (int index = 1; index < count; ++index) ASSERT_TRUE(book.CopyAfter(index));
    const std::string path = qortest::MakeTempSubdir("book") + "/book.xlsx";
    CString why;
    ASSERT_TRUE(book.WriteFile(path, "", &why)) << why;
    // A zip archive stores entry names uncompressed, so searching the raw bytes shows whether the
    // shared text table was written, and with it that the two counts took different ways of
    // writing.
    EXPECT_EQ(qortest::ReadFile(path).find("xl/sharedStrings.xml") != std::string::npos, count > 1);
    const xlsxtest::BookFacts facts = xlsxtest::ReadWorkbook(path);
    ASSERT_TRUE(facts.read) << facts.error;
    ASSERT_EQ(facts.sheets.size(), static_cast<size_t>(count));
    CheckSheet(facts.sheets.front());
    CheckSheet(facts.sheets.back());
  }
}

// Points the table folder at a temporary one for each test and holds a book with x in A1. The
// tests want the temporary folder empty after a save, whether it worked or failed, so they need
// one that nothing else puts files into.
class XlsxTableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = qortest::MakeTempSubdir("tables");
    ::setenv("QOR_TABLE_DIR", m_folder.c_str(), 1);
    m_book.Item(1)->SetValue(CellRange{}, L"x");
  }
  std::vector<std::string> TempLeftovers() const {
    return qortest::RegularFileNames(afx::FileNameToBytes(afx::GetTempFolder()));
  }
  std::string m_folder;
  Workbook m_book;
};

TEST_F(XlsxTableFile, NamedByTitleAndTimeNeverReplacingAFile) {
  std::tm stamp = qortest::LocalTime(2026, 3, 4, 5, 6, 7);
  const std::time_t when = std::mktime(&stamp);
  // The plain name is taken by a file of other content. The two saves with the same title and time
  // must step on to _2 and _3 and leave that file as it is.
  qortest::WriteFile(m_folder + "/目录_20260304_050607.xlsx", "mine");
  CString first, second, why;
  ASSERT_TRUE(xlsx::SaveTable(m_book, L"目录", when, first, &why)) << why;
  ASSERT_TRUE(xlsx::SaveTable(m_book, L"目录", when, second, &why)) << why;
  EXPECT_EQ(first, CString(afx::FileNameToText(m_folder + "/目录_20260304_050607_2.xlsx")));
  EXPECT_EQ(second, CString(afx::FileNameToText(m_folder + "/目录_20260304_050607_3.xlsx")));
  EXPECT_EQ(qortest::ReadFile(m_folder + "/目录_20260304_050607.xlsx"), "mine");
  const xlsxtest::BookFacts facts = xlsxtest::ReadWorkbook(afx::FileNameToBytes(second));
  ASSERT_TRUE(facts.read) << facts.error;
  EXPECT_EQ(facts.sheets.at(0).Value("A1"), "x");
  EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(XlsxTableFile, AnUnwritableFolderFailsWithItsNameAndLeavesNoFile) {
  qortest::WriteFile(m_folder + "/file", "");
  // One target does not exist and the other is a plain file. Both fail for root as well, which a
  // folder without write permission would not.
  for (const std::string& folder : {m_folder + "/missing", m_folder + "/file"}) {
    ::setenv("QOR_TABLE_DIR", folder.c_str(), 1);
    CString path, why;
    EXPECT_FALSE(xlsx::SaveTable(m_book, L"属性表", path, &why)) << folder;
    EXPECT_NE(why.Find(afx::FileNameToText(folder).c_str()), -1) << why;
  }
  EXPECT_EQ(qortest::RegularFileNames(m_folder), (std::vector<std::string>{"file"}));
  EXPECT_TRUE(TempLeftovers().empty());
}

// The temporary folder is often a RAM disk apart from the documents.
TEST_F(XlsxTableFile, MovesAcrossFileSystems) {
  struct stat temp {}, shm {};
  const std::string tempFolder = afx::FileNameToBytes(afx::GetTempFolder());
  // A rename works only within one file system, so the test means something only if the two
  // folders have different device numbers; otherwise it is skipped.
  if (::stat(tempFolder.c_str(), &temp) != 0 || ::stat("/dev/shm", &shm) != 0 || temp.st_dev == shm.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  char pattern[] = "/dev/shm/qor-tables.XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  ::setenv("QOR_TABLE_DIR", folder.c_str(), 1);
  CString path, why;
  // The result is kept and the folder cleaned first, because a failing ASSERT returns at once and
  // would leave files behind in /dev/shm.
  const bool saved = xlsx::SaveTable(m_book, L"目录", path, &why);
  const std::vector<std::string> names = qortest::RegularFileNames(folder);
  for (const std::string& name : names) ::unlink((folder + "/" + name).c_str());
  ::rmdir(folder.c_str());
  ASSERT_TRUE(saved) << why;
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind("目录_", 0), 0u) << names[0];
  EXPECT_TRUE(TempLeftovers().empty());
}

}  // namespace
