// The catalogue and attribute tables as files, read back by openpyxl.
#include "mainframes/excelgrid.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "afx/filename.h"
#include "mainui/shellopen.h"
#include "mainui/uiseams.h"
#include "testsupport/testenv.h"
#include "xlsx/testing/xlsxdump.h"

namespace {

using xlsxtest::BookFacts;
using xlsxtest::SheetFacts;

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = qortest::MakeTempSubdir("tables");
    ::setenv("QOR_TABLE_DIR", m_folder.c_str(), 1);
  }
  // The one table the folder holds, read back.
  BookFacts OnlyTable() const {
    const std::vector<std::string> names = qortest::RegularFileNames(m_folder);
    EXPECT_EQ(names.size(), 1u);
    if (names.size() != 1) return {};
    BookFacts book = xlsxtest::ReadWorkbook(m_folder + "/" + names[0]);
    EXPECT_TRUE(book.read) << book.error;
    return book;
  }
  std::string m_folder;
};

// ------------------------------------------------------------ catalogue

struct CatalogueCase {
  int n;
  bool info;
};

void Fill(CDrawCatalogGrid& grid, int n, bool info) {
  for (int k = 0; k < n; ++k) {
    CString no, name, extra, page;
    no.Format(L"%03d", k + 1);
    name.Format(L"图名%d", k + 1);
    extra.Format(L"信息%d", k + 1);
    page.Format(L"%d", k + 1);
    grid.m_arrDrawNo.Add(no);
    grid.m_arrDrawName.Add(name);
    grid.m_arrPageNo.Add(page);
    if (info) grid.m_arrInfo.Add(extra);
  }
}

class CatalogueTable : public TableTest, public ::testing::WithParamInterface<CatalogueCase> {};

TEST_P(CatalogueTable, SheetsFramesAndLinesReadBack) {
  const auto [n, info] = GetParam();
  qorui::CRecordedShellOpen shell;
  qorui::CScopedShellOpenUi scopedShell(&shell);
  qorui::CRecordedOutputReport report;
  qorui::CScopedOutputReportSink scopedReport(&report);
  CDrawCatalogGrid grid;
  Fill(grid, n, info);
  ASSERT_TRUE(grid.DrawToExcel()) << grid.GetLastErrorText();
  EXPECT_TRUE(grid.GetLastErrorText().IsEmpty());
  ASSERT_EQ(shell.Requests().size(), 1u);
  EXPECT_EQ(shell.Requests()[0].target, grid.GetTablePath());
  EXPECT_NE(report.PaneText().Find(L"表格文件：" + grid.GetTablePath()), -1) << report.PaneText();
  EXPECT_EQ(grid.GetTablePath().AfterLast(L'/').Left(3), CString(L"目录_"));

  const BookFacts book = OnlyTable();
  const int pages = (n + 47) / 48;
  if (n == 0) {
    ASSERT_EQ(book.Names(), std::vector<std::string>{"Sheet1"});
    EXPECT_TRUE(book.sheets[0].cells.empty());
    EXPECT_TRUE(book.sheets[0].merges.empty());
    return;
  }
  std::vector<std::string> names;
  for (int p = 1; p <= pages; ++p) names.push_back("第" + std::to_string(p) + "页");
  ASSERT_EQ(book.Names(), names);
  EXPECT_TRUE(book.sheets.back().active);

  const int i = info ? 1 : 0;
  const std::string last = i ? "I" : "G", gap = i ? "E" : "D";
  const std::string g1[4] = {"A", "B", "C", "D"}, g2[4] = {i ? "F" : "E", i ? "G" : "F", i ? "H" : "G", "I"};
  const std::vector<std::pair<std::string, double>> widths =
      i ? std::vector<std::pair<std::string, double>>{{"A", 20}, {"B", 50}, {"C", 20}, {"D", 10}, {"E", 7},
                                                       {"F", 20}, {"G", 50}, {"H", 20}, {"I", 10}}
        : std::vector<std::pair<std::string, double>>{{"A", 20}, {"B", 50}, {"C", 10}, {"D", 7},
                                                       {"E", 20}, {"F", 50}, {"G", 10}};
  for (const SheetFacts& s : book.sheets) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.merges, (std::vector<std::string>{"A1:" + last + "1", gap + "2:" + gap + "26"}));
    EXPECT_EQ(s.Value("A1"), "目     录");
    EXPECT_EQ(s.At("A1").alignment, "center");
    for (const std::string* g : {g1, g2}) {
      EXPECT_EQ(s.Value(g[0] + "2"), "图号");
      EXPECT_EQ(s.Value(g[1] + "2"), "图名");
      if (i) {
        EXPECT_EQ(s.Value(g[2] + "2"), "信息");
      }
      EXPECT_EQ(s.Value(g[2 + i] + "2"), "页次");
      EXPECT_EQ(s.At(g[1] + "2").alignment, "center");
      // Medium edges round A2:C26 (E2:G26 …), thin lines inside.
      const std::string& right = g[2 + i];
      EXPECT_EQ(s.At(g[0] + "2").Edges(), "medium medium thin thin");
      EXPECT_EQ(s.At(g[1] + "14").Edges(), "thin thin thin thin");
      EXPECT_EQ(s.At(right + "2").Edges(), "thin medium medium thin");
      EXPECT_EQ(s.At(g[0] + "26").Edges(), "medium thin thin medium");
      EXPECT_EQ(s.At(right + "26").Edges(), "thin thin medium medium");
    }
    EXPECT_EQ(s.At(gap + "10").Edges(), "- - - -");
    EXPECT_EQ(s.rowHeights.at(1), 35.0);
    for (int row = 2; row <= 26; ++row) EXPECT_EQ(s.rowHeights.at(row), 25.0) << row;
    EXPECT_EQ(s.rowHeights.count(27), 0u);
    // The file keeps each width 0.71 of a character wider (the padding).
    ASSERT_EQ(s.columnWidths.size(), widths.size());
    for (const auto& [column, width] : widths) EXPECT_NEAR(s.columnWidths.at(column), width + 0.71, 0.01) << column;
  }

  // Line k (from 1) in its sheet, group and row, "001" kept as text.
  const auto where = [&](int k, std::string& sheet, std::string group[4], int& row) {
    const int onPage = (k - 1) % 48;
    sheet = "第" + std::to_string((k - 1) / 48 + 1) + "页";
    for (int c = 0; c < 4; ++c) group[c] = onPage < 24 ? g1[c] : g2[c];
    row = 3 + onPage % 24;
  };
  for (int k : {1, 24, 25, 48, 49}) {
    if (k > n) continue;
    std::string sheetName, group[4];
    int row = 0;
    where(k, sheetName, group, row);
    SCOPED_TRACE("line " + std::to_string(k));
    const SheetFacts* s = nullptr;
    for (const SheetFacts& sheet : book.sheets)
      if (sheet.name == sheetName) s = &sheet;
    ASSERT_NE(s, nullptr);
    char no[8];
    std::snprintf(no, sizeof no, "%03d", k);
    const std::string r = std::to_string(row);
    EXPECT_EQ(s->Value(group[0] + r), no);
    EXPECT_EQ(s->At(group[0] + r).type, "s");
    EXPECT_EQ(s->At(group[0] + r).alignment, "center");
    EXPECT_EQ(s->Value(group[1] + r), "图名" + std::to_string(k));
    EXPECT_EQ(s->At(group[1] + r).alignment, "left");
    if (i) {
      EXPECT_EQ(s->Value(group[2] + r), "信息" + std::to_string(k));
      EXPECT_EQ(s->At(group[2] + r).alignment, "left");
    }
    EXPECT_EQ(s->Value(group[2 + i] + r), std::to_string(k));
    EXPECT_EQ(s->At(group[2 + i] + r).alignment, "center");
  }
  // Nothing after the last line.
  const SheetFacts& lastSheet = book.sheets.back();
  const int after = (n - 1) % 48 + 2;  // the place of line n + 1 on the last sheet
  if (after <= 48) {
    const std::string& column = after <= 24 ? g1[0] : g2[0];
    EXPECT_EQ(lastSheet.Value(column + std::to_string(3 + (after - 1) % 24)), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, CatalogueTable,
                         ::testing::Values(CatalogueCase{0, false}, CatalogueCase{1, false}, CatalogueCase{25, false},
                                           CatalogueCase{48, false}, CatalogueCase{49, false}, CatalogueCase{0, true},
                                           CatalogueCase{1, true}, CatalogueCase{25, true}, CatalogueCase{48, true},
                                           CatalogueCase{49, true}),
                         [](const auto& info) {
                           return std::to_string(info.param.n) + (info.param.info ? "WithInfo" : "WithoutInfo");
                         });

TEST_F(TableTest, CatalogueWithShortListsIsRefusedBeforeAnythingIsWritten) {
  const struct {
    int names, pages, infos;
    const wchar_t* list;
  } cases[] = {{2, 3, 0, L"图名"}, {3, 2, 0, L"页次"}, {3, 3, 2, L"信息"}};
  for (const auto& c : cases) {
    CDrawCatalogGrid grid;
    Fill(grid, 3, true);
    grid.m_arrDrawName.SetSize(c.names);
    grid.m_arrPageNo.SetSize(c.pages);
    grid.m_arrInfo.SetSize(c.infos);
    EXPECT_FALSE(grid.DrawToExcel()) << c.list;
    EXPECT_NE(grid.GetLastErrorText().Find(c.list), -1) << grid.GetLastErrorText();
  }
  EXPECT_TRUE(qortest::RegularFileNames(m_folder).empty());
}

TEST_F(TableTest, AnUnwritableFolderGivesFalseAndNoFile) {
  const std::string missing = m_folder + "/missing";
  ::setenv("QOR_TABLE_DIR", missing.c_str(), 1);
  qorui::CRecordedShellOpen shell;
  qorui::CScopedShellOpenUi scopedShell(&shell);
  CDrawCatalogGrid grid;
  Fill(grid, 5, false);
  EXPECT_FALSE(grid.DrawToExcel());
  EXPECT_NE(grid.GetLastErrorText().Find(afx::FileNameToText(missing).c_str()), -1) << grid.GetLastErrorText();
  EXPECT_TRUE(grid.GetTablePath().IsEmpty());
  EXPECT_TRUE(shell.Requests().empty());
  EXPECT_TRUE(qortest::FolderNames(m_folder).empty());
}

// ------------------------------------------------------------ base

TEST(ExcelGridBase, ColumnNamesAndTextAngles) {
  const struct {
    int column;
    const wchar_t* name;
  } columns[] = {{1, L"A"}, {26, L"Z"}, {27, L"AA"}, {52, L"AZ"}, {53, L"BA"}, {256, L"IV"},
                 {257, L"IW"}, {16384, L"XFD"}, {16385, L""}, {0, L""}, {-3, L""}};
  for (const auto& c : columns) EXPECT_EQ(CKWExGridBase::GetColumnName(c.column), CString(c.name)) << c.column;
  const struct {
    double angle;
    int orientation;
  } angles[] = {{45.7, 45}, {-30, -30}, {90, 90}, {180, 0}, {200, 20}, {269.9, 89},
                {270, -90}, {300, -60}, {360, 0}, {-45.9, -45}};
  for (const auto& a : angles) EXPECT_EQ(CKWExGridBase::TextOrientation(a.angle), a.orientation) << a.angle;
}

TEST_F(TableTest, TextAnglesTurnTheCellAndAnAngleOutOfReachIsRefused) {
  CKWExGridBase grid;
  std::unique_ptr<xlsx::Workbook> book;
  int attach = 1;
  ASSERT_TRUE(grid.OpenWorkbook(book, &attach));  // nothing to attach to: a new workbook
  ASSERT_EQ(book->Count(), 1);
  ASSERT_TRUE(grid.CreatePages(*book, 3));
  ASSERT_EQ(book->Count(), 3);
  EXPECT_EQ(book->Item(3)->Name(), CString(L"第3页"));
  xlsx::Worksheet& sheet = *book->Item(1);
  double a45 = 45.7, a200 = 200, a0 = 0, a400 = 400;
  EXPECT_TRUE(grid.SetCellText(sheet, 27, 9, 27, 9, L"I27", &a45));
  EXPECT_TRUE(grid.SetCellText(sheet, 1, 1, 1, 1, L"x", &a200));
  EXPECT_TRUE(grid.SetCellText(sheet, 2, 1, 2, 1, L"y", &a0));
  EXPECT_FALSE(grid.SetCellText(sheet, 3, 1, 3, 1, L"z", &a400));
  EXPECT_FALSE(grid.GetLastErrorText().IsEmpty());
  EXPECT_FALSE(grid.SetCellText(sheet, 1, 16385, 1, 16385, L"w", nullptr));
  EXPECT_NE(grid.GetLastErrorText().Find(L"16385"), -1) << grid.GetLastErrorText();
  ASSERT_NE(sheet.Find(27, 9), nullptr);
  EXPECT_EQ(sheet.Find(27, 9)->orientation, 45);
  EXPECT_EQ(sheet.Find(1, 1)->orientation, 20);
  EXPECT_FALSE(sheet.Find(2, 1)->turned);
}

// ------------------------------------------------------------ attribute table

// Lines as the plug-in writes them (text mode: CR LF), bytes as given: GBK.
std::string GbkLines(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

const std::string kS = "***##***", kR = "***###***";
const std::string kTuKuang = "\xCD\xBC\xBF\xF2";  // 图框 in GBK

class AttributeTable : public TableTest {
 protected:
  BOOL Draw(const std::string& header, const std::string& list, int hasFile) {
    const std::string dir = qortest::MakeTempSubdir("attr");
    m_grid.m_strHeaderFile = CString(afx::FileNameToText(qortest::WriteFile(dir + "/KVTAttriHeader.txt", header)));
    m_grid.m_strListFile = CString(afx::FileNameToText(qortest::WriteFile(dir + "/KVTAttriList.txt", list)));
    m_grid.m_nHasFile = hasFile;
    m_grid.m_bVisible = 0;
    return m_grid.DrawToExcel();
  }
  CDrawAttributeGrid m_grid;
};

TEST_F(AttributeTable, GroupsTagsRowsAndValuesByTag) {
  for (int hasFile : {0, 1}) {
    SCOPED_TRACE(hasFile);
    ::setenv("QOR_TABLE_DIR", qortest::MakeTempSubdir("t").c_str(), 1);
    m_folder = std::getenv("QOR_TABLE_DIR");
    // TB twice (A B, then B C) merges to A B C; X before Y.
    const std::string header = GbkLines({kS, "X", "P", "Q", kS, kS, kTuKuang, "A", "B", kS, kS, kTuKuang, "B", "C",
                                         kS, kS, "Y", "U", "V", "W", kS});
    const std::string list = GbkLines({kS, "d1.dwg", kTuKuang, kR, "C", "c1", "A", "a1", kR, kR, kR, kS,  // C before A; a record without pairs
                                       kS, "d1.dwg", "X", kR, "P", "p1", "Q", "q1", kR, kS,
                                       kS, "d2.dwg", "Y", kR, "W", "w1", kR, kR, "U", "u2", kR, kS});
    ASSERT_TRUE(Draw(header, list, hasFile)) << m_grid.GetLastErrorText();
    const BookFacts book = OnlyTable();
    ASSERT_EQ(book.Names(), std::vector<std::string>{"第1页"});
    const SheetFacts& s = book.sheets[0];
    // X P Q at F, F+1; 图框 A B C at F+2 …; Y U V W at F+5 …
    const std::string F[9] = {hasFile ? "D" : "C", hasFile ? "E" : "D", hasFile ? "F" : "E",
                              hasFile ? "G" : "F", hasFile ? "H" : "G", hasFile ? "I" : "H",
                              hasFile ? "J" : "I", hasFile ? "K" : "J", hasFile ? "L" : "K"};
    std::vector<std::string> merges = {"B2:B3", F[0] + "2:" + F[1] + "2", F[2] + "2:" + F[4] + "2",
                                       F[5] + "2:" + F[7] + "2"};
    if (hasFile) merges.push_back("C2:C3");
    std::sort(merges.begin(), merges.end());
    EXPECT_EQ(s.merges, merges);
    EXPECT_EQ(s.Value("B2"), "序号");
    EXPECT_EQ(s.At("B2").alignment, "center");
    EXPECT_EQ(s.Value("C2"), hasFile ? "文件" : "X");
    EXPECT_EQ(s.Value(F[2] + "2"), "图框");
    EXPECT_EQ(s.Value(F[5] + "2"), "Y");
    const char* tags[8] = {"P", "Q", "A", "B", "C", "U", "V", "W"};
    for (int t = 0; t < 8; ++t) {
      EXPECT_EQ(s.Value(F[t] + "3"), tags[t]);
      EXPECT_EQ(s.At(F[t] + "3").alignment, "center");
    }
    EXPECT_EQ(s.Value(F[8] + "3"), "");
    // Rows 4 … 8: numbers run on across sections and drawings.
    for (int row = 4; row <= 8; ++row) {
      EXPECT_EQ(s.Value("B" + std::to_string(row)), std::to_string(row - 3));
      EXPECT_EQ(s.At("B" + std::to_string(row)).type, "s");
    }
    EXPECT_EQ(s.Value("B9"), "");
    EXPECT_EQ(s.Value(F[2] + "4"), "a1");
    EXPECT_EQ(s.Value(F[4] + "4"), "c1");
    EXPECT_EQ(s.Value(F[3] + "4"), "");
    EXPECT_EQ(s.Value(F[2] + "5"), "");  // the record without pairs
    EXPECT_EQ(s.Value(F[0] + "6"), "p1");
    EXPECT_EQ(s.Value(F[1] + "6"), "q1");
    EXPECT_EQ(s.Value(F[7] + "7"), "w1");
    EXPECT_EQ(s.Value(F[5] + "8"), "u2");
    EXPECT_EQ(s.At(F[5] + "8").alignment, "center");
    if (hasFile) {
      EXPECT_EQ(s.Value("C4"), "d1.dwg");
      EXPECT_EQ(s.Value("C8"), "d2.dwg");
    }
    EXPECT_TRUE(s.rowHeights.empty());
    EXPECT_TRUE(s.columnWidths.empty());
    EXPECT_EQ(s.At(F[0] + "6").Edges(), "- - - -");
  }
}

// A later reference carries a tag the header lacks, and a block has no
// header section: both get columns, nothing lands one column left.
// 文件名称不含路径: the file column keeps only the names, whichever
// separator the folders have; without it the text stands whole.
TEST_F(AttributeTable, TheFileColumnDropsFoldersOnRequest) {
  for (int noPath : {0, 1}) {
    SCOPED_TRACE(noPath);
    ::setenv("QOR_TABLE_DIR", qortest::MakeTempSubdir("t").c_str(), 1);
    m_folder = std::getenv("QOR_TABLE_DIR");
    const std::string header = GbkLines({kS, "X", "P", kS});
    const std::string list = GbkLines({kS, "/drawings/a/d1.dwg", "X", kR, "P", "p1", kR, kS,
                                       kS, "C:\\work\\d2.dwg", "X", kR, "P", "p2", kR, kS,
                                       kS, "d3.dwg", "X", kR, "P", "p3", kR, kS});
    m_grid.m_nNoPath = noPath;
    ASSERT_TRUE(Draw(header, list, 1)) << m_grid.GetLastErrorText();
    const BookFacts book = OnlyTable();
    const SheetFacts& s = book.sheets[0];
    EXPECT_EQ(s.Value("C4"), noPath ? "d1.dwg" : "/drawings/a/d1.dwg");
    EXPECT_EQ(s.Value("C5"), noPath ? "d2.dwg" : "C:\\work\\d2.dwg");
    EXPECT_EQ(s.Value("C6"), "d3.dwg");
    EXPECT_EQ(s.Value("D6"), "p3");
  }
}

TEST_F(AttributeTable, TagsAndBlocksTheHeaderLacksGetColumns) {
  const std::string header = GbkLines({kS, "TB", "A", "B", kS, kS, "Z", "K", kS});
  const std::string list = GbkLines({kS, "d.dwg", "TB", kR, "A", "a1", "B", "b1", kR, kR, "EXTRA", "e2", "A", "a2",
                                     kR, kS, kS, "d.dwg", "NEW", kR, "N", "n3", kR, kS, kS, "d.dwg", "Z", kR, "K",
                                     "k4", kR, kS});
  ASSERT_TRUE(Draw(header, list, 0)) << m_grid.GetLastErrorText();
  const BookFacts book = OnlyTable();
  ASSERT_EQ(book.sheets.size(), 1u);
  const SheetFacts& s = book.sheets[0];
  // TB: A B EXTRA at C D E; Z: K at F; NEW: N at G.
  const std::pair<const char*, const char*> cells[] = {
      {"C3", "A"},  {"D3", "B"}, {"E3", "EXTRA"}, {"F3", "K"},  {"G3", "N"},  {"C2", "TB"}, {"F2", "Z"},
      {"G2", "NEW"}, {"C4", "a1"}, {"D4", "b1"},   {"C5", "a2"}, {"E5", "e2"}, {"B5", "2"},  {"G6", "n3"},
      {"F7", "k4"}, {"B7", "4"}};
  for (const auto& [cell, value] : cells) EXPECT_EQ(s.Value(cell), value) << cell;
  EXPECT_EQ(s.Value("B5"), "2");
  EXPECT_EQ(s.merges, (std::vector<std::string>{"B2:B3", "C2:E2"}));
}

TEST_F(AttributeTable, ThreeHundredTagsRunPastIv) {
  std::string header = GbkLines({kS, "WIDE"});
  std::string record = GbkLines({kS, "d.dwg", "WIDE", kR});
  for (int t = 1; t <= 300; ++t) {
    header += GbkLines({"T" + std::to_string(t)});
    record += GbkLines({"T" + std::to_string(t), "v" + std::to_string(t)});
  }
  header += GbkLines({kS});
  record += GbkLines({kR, kS});
  ASSERT_TRUE(Draw(header, record, 1)) << m_grid.GetLastErrorText();
  const BookFacts book = OnlyTable();
  ASSERT_EQ(book.sheets.size(), 1u);
  const SheetFacts& s = book.sheets[0];
  // Tag t at column 3 + t: T253 in IV (256), T254 in IW, T300 in KQ (303).
  const std::pair<const char*, const char*> cells[] = {{"IV3", "T253"}, {"IW3", "T254"}, {"KQ3", "T300"},
                                                       {"IV4", "v253"}, {"KQ4", "v300"}, {"D2", "WIDE"}};
  for (const auto& [cell, value] : cells) EXPECT_EQ(s.Value(cell), value) << cell;
  EXPECT_EQ(s.merges, (std::vector<std::string>{"B2:B3", "C2:C3", "D2:KQ2"}));
}

TEST_F(AttributeTable, FailuresGiveFalseWithAReasonAndNoFile) {
  std::string wide = GbkLines({kS, "WIDE"});
  for (int t = 1; t <= 16383; ++t) wide += "T" + std::to_string(t) + "\r\n";
  wide += GbkLines({kS});
  const std::string header = GbkLines({kS, "TB", "A", kS});
  const struct {
    const char* name;
    std::string header, list;
    bool dropHeader, dropList;
    const wchar_t* reason;
  } cases[] = {
      {"header file missing", header, "", true, false, L"KVTAttriHeader.txt"},
      {"list file missing", header, "", false, true, L"KVTAttriList.txt"},
      {"16386 columns", wide, "", false, false, L"16386"},
      {"section cut before its block", header, GbkLines({kS, "d.dwg"}), false, false, L"第1行"},
      {"undecodable line", header, GbkLines({kS, "d.dwg", "TB", kR, "A", "\xFF\xFF", kR, kS}), false, false, L"6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDrawAttributeGrid grid;
    const std::string dir = qortest::MakeTempSubdir("attr");
    const std::string headerPath = dir + "/KVTAttriHeader.txt", listPath = dir + "/KVTAttriList.txt";
    if (!c.dropHeader) qortest::WriteFile(headerPath, c.header);
    if (!c.dropList) qortest::WriteFile(listPath, c.list);
    grid.m_strHeaderFile = CString(afx::FileNameToText(headerPath));
    grid.m_strListFile = CString(afx::FileNameToText(listPath));
    grid.m_nHasFile = 1;
    EXPECT_FALSE(grid.DrawToExcel());
    EXPECT_NE(grid.GetLastErrorText().Find(c.reason), -1) << grid.GetLastErrorText();
  }
  EXPECT_TRUE(qortest::FolderNames(m_folder).empty());
}

TEST_F(AttributeTable, AnEmptyListGivesTheHeaderAlone) {
  ASSERT_TRUE(Draw(GbkLines({kS, "TB", "A", "B", kS}), "", 0)) << m_grid.GetLastErrorText();
  const BookFacts book = OnlyTable();
  ASSERT_EQ(book.sheets.size(), 1u);
  const SheetFacts& s = book.sheets[0];
  EXPECT_EQ(s.Value("C3"), "A");
  EXPECT_EQ(s.Value("D3"), "B");
  EXPECT_EQ(s.Value("B4"), "");
}

}  // namespace
