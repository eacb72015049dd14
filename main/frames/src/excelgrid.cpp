#include "mainframes/excelgrid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "afx/textfile.h"
#include "mainui/shellopen.h"
#include "mainui/uiseams.h"
#include "xlsx/tablefile.h"

// ------------------------------------------------------------ base

CKWExGridBase::CKWExGridBase() = default;
CKWExGridBase::~CKWExGridBase() = default;

BOOL CKWExGridBase::Refuse(const CString& why) {
  m_strLastError = why;
  return FALSE;
}

BOOL CKWExGridBase::AttachRunningExcel() { return FALSE; }

BOOL CKWExGridBase::OpenWorkbook(std::unique_ptr<xlsx::Workbook>& workbook, int* pAttach) {
  if (pAttach && *pAttach) AttachRunningExcel();
  m_strLastError.Empty();
  m_strTablePath.Empty();
  workbook = std::make_unique<xlsx::Workbook>();
  // A new workbook may come with several sheets; the tables start from one.
  for (int count = workbook->Count(); count > 1; --count) {
    CString why;
    if (!workbook->Delete(count, &why)) return Refuse(why);
  }
  return TRUE;
}

BOOL CKWExGridBase::CreatePages(xlsx::Workbook& workbook, int pageCount) {
  for (int page = 1; page <= pageCount; ++page) {
    CString why, name;
    if (page > 1 && !workbook.CopyAfter(page - 1, &why)) return Refuse(why);
    name.Format(L"第%d页", page);
    if (!workbook.SetName(page, name, &why)) return Refuse(why);
    workbook.Activate(page);
  }
  return TRUE;
}

CString CKWExGridBase::GetColumnName(int column) { return xlsx::ColumnName(column); }

int CKWExGridBase::TextOrientation(double angle) {
  int a = static_cast<short>(std::trunc(angle));
  if (a > 90 && a < 270) {
    a -= 180;
  } else if (a >= 270 && a <= 360) {
    a -= 360;
  }
  return a;
}

BOOL CKWExGridBase::CellName(int row, int column, CString& name) {
  const CString letters = GetColumnName(column);
  if (letters.IsEmpty()) {
    CString why;
    why.Format(L"表格需要第%d列，超出了表格最多%d列（XFD）的范围", column, xlsx::kMaxColumns);
    return Refuse(why);
  }
  name.Format(L"%s%d", letters, row);
  return TRUE;
}

BOOL CKWExGridBase::GetRange(xlsx::Worksheet& sheet, const CString& cell1, const CString& cell2,
                             xlsx::CellRange& range) {
  CString why;
  return sheet.Range(cell1, cell2, range, &why) ? TRUE : Refuse(why);
}

BOOL CKWExGridBase::MergeCells(xlsx::Worksheet& sheet, int row1, int column1, int row2, int column2) {
  CString cell1, cell2;
  return CellName(row1, column1, cell1) && CellName(row2, column2, cell2) && MergeRange(sheet, cell1, cell2);
}

BOOL CKWExGridBase::MergeRange(xlsx::Worksheet& sheet, const CString& cell1, const CString& cell2) {
  xlsx::CellRange range;
  CString why;
  if (!GetRange(sheet, cell1, cell2, range)) return FALSE;
  return sheet.Merge(range, &why) ? TRUE : Refuse(why);
}

BOOL CKWExGridBase::CellRange(int row1, int column1, int row2, int column2, xlsx::CellRange& range) {
  // The same checks as the cell names would get, without making and reading
  // them: the tables address hundreds of thousands of cells.
  CString name;
  for (const auto& [row, column] : {std::pair(row1, column1), std::pair(row2, column2)}) {
    if (column < 1 || column > xlsx::kMaxColumns) return CellName(row, column, name);
    if (row < 1 || row > xlsx::kMaxRows) {
      name.Format(L"%s%d", GetColumnName(column), row);
      return Refuse(L"单元格名称无效：\"" + name + L"\"");
    }
  }
  range = {std::min(row1, row2), std::min(column1, column2), std::max(row1, row2), std::max(column1, column2)};
  return TRUE;
}

BOOL CKWExGridBase::SetCellText(xlsx::Worksheet& sheet, int row1, int column1, int row2, int column2,
                                const CString& text, double* angle) {
  xlsx::CellRange range;
  if (!CellRange(row1, column1, row2, column2, range)) return FALSE;
  sheet.SetValue(range, text);
  return TurnText(sheet, range, angle);
}

BOOL CKWExGridBase::SetCellText(xlsx::Worksheet& sheet, int row1, int column1, int row2, int column2,
                                std::string_view utf8, double* angle) {
  xlsx::CellRange range;
  if (!CellRange(row1, column1, row2, column2, range)) return FALSE;
  sheet.SetValue(range, utf8);
  return TurnText(sheet, range, angle);
}

BOOL CKWExGridBase::SetRangeText(xlsx::Worksheet& sheet, const CString& cell1, const CString& cell2,
                                 const CString& text, double* angle) {
  xlsx::CellRange range;
  if (!GetRange(sheet, cell1, cell2, range)) return FALSE;
  sheet.SetValue(range, text);
  return TurnText(sheet, range, angle);
}

BOOL CKWExGridBase::TurnText(xlsx::Worksheet& sheet, const xlsx::CellRange& range, double* angle) {
  CString why;
  if (angle && *angle != 0 && !sheet.SetOrientation(range, TextOrientation(*angle), &why)) return Refuse(why);
  return TRUE;
}

BOOL CKWExGridBase::SetCellAlign(xlsx::Worksheet& sheet, int row1, int column1, int row2, int column2,
                                 int alignment) {
  xlsx::CellRange range;
  return CellRange(row1, column1, row2, column2, range) && SetAlign(sheet, range, alignment);
}

BOOL CKWExGridBase::SetRangeAlign(xlsx::Worksheet& sheet, const CString& cell1, const CString& cell2,
                                  int alignment) {
  xlsx::CellRange range;
  return GetRange(sheet, cell1, cell2, range) && SetAlign(sheet, range, alignment);
}

BOOL CKWExGridBase::SetAlign(xlsx::Worksheet& sheet, const xlsx::CellRange& range, int alignment) {
  CString why;
  return sheet.SetHorizontalAlignment(range, alignment, &why) ? TRUE : Refuse(why);
}

BOOL CKWExGridBase::SaveWorkbook(const xlsx::Workbook& workbook, const CString& title) {
  CString path, why;
  if (!xlsx::SaveTable(workbook, title, path, &why)) return Refuse(why);
  m_strTablePath = path;
  qorui::SendOutputReport(qorui::kReportText, L"表格文件：" + path);
  if (m_bVisible) qorui::ShellOpenFile(path);
  return TRUE;
}

// ------------------------------------------------------------ catalogue

namespace {

constexpr int kLinesPerPage = 48;
constexpr int kRowsPerGroup = 24;
constexpr int kFirstDataRow = 3;
constexpr int kLastRow = kFirstDataRow + kRowsPerGroup - 1;  // 26

}  // namespace

CDrawCatalogGrid::CDrawCatalogGrid() = default;

CDrawCatalogGrid::~CDrawCatalogGrid() {
  m_arrDrawNo.RemoveAll();
  m_arrDrawName.RemoveAll();
  m_arrPageNo.RemoveAll();
  m_arrInfo.RemoveAll();
}

BOOL CDrawCatalogGrid::SetBorders(xlsx::Worksheet& sheet, int row1, int column1, int row2, int column2) {
  CString cell1, cell2;
  xlsx::CellRange range;
  if (!CellName(row1, column1, cell1) || !CellName(row2, column2, cell2) || !GetRange(sheet, cell1, cell2, range))
    return FALSE;
  const std::pair<int, int> borders[] = {
      {xlsx::kEdgeLeft, xlsx::kWeightMedium},        {xlsx::kEdgeTop, xlsx::kWeightMedium},
      {xlsx::kEdgeRight, xlsx::kWeightMedium},       {xlsx::kEdgeBottom, xlsx::kWeightMedium},
      {xlsx::kInsideVertical, xlsx::kWeightThin},    {xlsx::kInsideHorizontal, xlsx::kWeightThin}};
  for (const auto& [border, weight] : borders) {
    CString why;
    if (!sheet.SetBorderLineStyle(range, border, xlsx::kLineContinuous, &why) ||
        !sheet.SetBorderWeight(range, border, weight, &why))
      return Refuse(why);
  }
  return TRUE;
}

BOOL CDrawCatalogGrid::DrawPage(xlsx::Worksheet& sheet, int& line, int i) {
  const int n = m_arrDrawNo.GetSize();
  const int width = 7 + 2 * i;
  const int firstColumns[2] = {1, 5 + i};
  const int gap = 4 + i;
  if (!MergeCells(sheet, 1, 1, 1, width) || !SetCellText(sheet, 1, 1, 1, width, L"目     录", nullptr) ||
      !SetCellAlign(sheet, 1, 1, 1, width, xlsx::kAlignCenter))
    return FALSE;
  for (const int c : firstColumns) {
    std::vector<std::pair<int, const wchar_t*>> titles = {{c, L"图号"}, {c + 1, L"图名"}, {c + 2 + i, L"页次"}};
    if (i) titles.push_back({c + 2, L"信息"});
    for (const auto& [column, title] : titles)
      if (!SetCellText(sheet, 2, column, 2, column, title, nullptr) ||
          !SetCellAlign(sheet, 2, column, 2, column, xlsx::kAlignCenter))
        return FALSE;
  }
  if (!MergeCells(sheet, 2, gap, kLastRow, gap)) return FALSE;
  for (const int c : firstColumns)
    if (!SetBorders(sheet, 2, c, kLastRow, c + 2 + i)) return FALSE;

  const auto put = [&](int row, int column, const CString& text, int alignment) {
    return SetCellText(sheet, row, column, row, column, text, nullptr) &&
           SetCellAlign(sheet, row, column, row, column, alignment);
  };
  for (const int c : firstColumns) {
    for (int row = kFirstDataRow; row <= kLastRow && line < n; ++row, ++line) {
      if (!put(row, c, m_arrDrawNo[line], xlsx::kAlignCenter) ||
          !put(row, c + 1, m_arrDrawName[line], xlsx::kAlignLeft) ||
          (i && !put(row, c + 2, m_arrInfo[line], xlsx::kAlignLeft)) ||
          !put(row, c + 2 + i, m_arrPageNo[line], xlsx::kAlignCenter))
        return FALSE;
    }
  }

  // 图号 20, 图名 50, 信息 20, 页次 10 in each group, the gap column 7.
  std::vector<double> widths = {20.0, 50.0};
  if (i) widths.push_back(20.0);
  widths.push_back(10.0);
  widths.push_back(7.0);
  widths.insert(widths.end(), widths.begin(), widths.end() - 1);
  CString why;
  for (int row = 1; row <= kLastRow; ++row) {
    const xlsx::CellRange cell{row, 1, row, 1};
    if (!sheet.SetRowHeight(cell, row == 1 ? 35.0 : 25.0, &why)) return Refuse(why);
  }
  for (int column = 1; column <= width; ++column) {
    const xlsx::CellRange cell{1, column, 1, column};
    if (!sheet.SetColumnWidth(cell, widths[static_cast<size_t>(column - 1)], &why)) return Refuse(why);
  }
  return TRUE;
}

BOOL CDrawCatalogGrid::DrawToExcel() {
  const int n = m_arrDrawNo.GetSize();
  const int i = m_arrInfo.IsEmpty() ? 0 : 1;
  const std::pair<const CStringArray*, const wchar_t*> lists[] = {
      {&m_arrDrawName, L"图名"}, {&m_arrPageNo, L"页次"}, {i ? &m_arrInfo : nullptr, L"信息"}};
  for (const auto& [list, name] : lists) {
    if (list && list->GetSize() < n) {
      CString why;
      why.Format(L"目录数据不完整：%s只有%d项，图号有%d项", name, list->GetSize(), n);
      m_strTablePath.Empty();
      return Refuse(why);
    }
  }
  const int pages = n / kLinesPerPage + (n % kLinesPerPage ? 1 : 0);
  std::unique_ptr<xlsx::Workbook> workbook;
  int attach = 0;
  if (!OpenWorkbook(workbook, &attach) || !CreatePages(*workbook, pages)) return FALSE;
  int line = 0;
  for (int page = 1; page <= pages; ++page) {
    workbook->Activate(page);
    if (!DrawPage(*workbook->Item(page), line, i)) return FALSE;
  }
  return SaveWorkbook(*workbook, L"目录");
}

// ------------------------------------------------------------ attribute table

namespace {

constexpr std::string_view kSectionMark = "***##***";
constexpr std::string_view kRecordMark = "***###***";
constexpr int kNumberColumn = 2;
constexpr int kHeaderRow = 2;
constexpr int kTagRow = 3;
constexpr int kFirstRecordRow = 4;

struct CAttributePair {
  std::string_view tag;
  std::string_view value;
};

CString Text(std::string_view utf8) { return CString(wxString::FromUTF8(utf8.data(), utf8.size())); }

// Walks the list file: for every reference record, its section's file text
// and block name and its pairs. False with the reason for a section cut off
// before its block name.
template <typename Record>
bool ForEachRecord(const std::vector<std::string_view>& lines, CString& why, Record record) {
  const size_t n = lines.size();
  size_t i = 0;
  std::vector<CAttributePair> pairs;
  while (i < n && lines[i] == kSectionMark) {
    if (i + 2 >= n) {
      why.Format(L"属性列表文件第%d行的块段不完整（缺少块名称）", static_cast<int>(i) + 1);
      return false;
    }
    const std::string_view file = lines[i + 1];
    const std::string_view block = lines[i + 2];
    i += 3;
    while (i < n && lines[i] == kRecordMark) {
      pairs.clear();
      for (++i; i < n && lines[i] != kRecordMark; i += 2)
        pairs.push_back({lines[i], i + 1 < n ? lines[i + 1] : std::string_view()});
      if (!record(file, block, pairs)) return false;
      ++i;  // the record's closing mark
    }
    ++i;  // the section's closing mark; the next section's opening one follows
  }
  return true;
}

}  // namespace

int CHeaderAtr::FindTag(const CString& tag) const {
  for (int t = m_arrTags.GetSize() - 1; t >= 0; --t)
    if (m_arrTags[t] == tag) return t;
  return -1;
}

CDrawAttributeGrid::CDrawAttributeGrid() = default;

CDrawAttributeGrid::~CDrawAttributeGrid() { m_arrHeaders.RemoveAll(); }

int CDrawAttributeGrid::FindGroup(std::string_view name) const {
  const auto it = m_groupOf.find(name);
  return it == m_groupOf.end() ? -1 : it->second;
}

int CDrawAttributeGrid::AddGroup(std::string_view name) {
  CHeaderAtr group;
  group.m_strName = Text(name);
  const int g = m_arrHeaders.Add(group);
  m_groupOf[std::string(name)] = g;
  m_tagOf.emplace_back();
  return g;
}

int CDrawAttributeGrid::FindTag(int group, std::string_view tag) const {
  const NameIndex& tags = m_tagOf[static_cast<size_t>(group)];
  const auto it = tags.find(tag);
  return it == tags.end() ? -1 : it->second;
}

void CDrawAttributeGrid::AddTag(int group, std::string_view tag) {
  // A tag listed twice keeps its last column, as a search from the last tag
  // back finds it.
  m_tagOf[static_cast<size_t>(group)][std::string(tag)] = m_arrHeaders[group].m_arrTags.Add(Text(tag));
}

BOOL CDrawAttributeGrid::ReadLines(const CString& path, const wchar_t* what, std::string& text, Lines& lines) {
  CString error;
  lines.clear();
  if (!afx::ReadTextFileUtf8(path, text, &error)) return Refuse(CString(what) + L"无法读取：" + path + L"（" + error + L"）");
  // Blanks, TABs and line ends are single bytes in UTF-8 and never part of
  // another character: trimming the bytes trims the text.
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const std::string_view all(text);
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(start, end - start);
    const size_t first = line.find_first_not_of(kBlanks);
    line = first == std::string_view::npos ? std::string_view() : line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
    lines.push_back(line);
    start = end + 1;
  }
  return TRUE;
}

BOOL CDrawAttributeGrid::ReadHeader() {
  m_arrHeaders.RemoveAll();
  m_groupOf.clear();
  m_tagOf.clear();
  std::string text;
  Lines lines;
  if (!ReadLines(m_strHeaderFile, L"属性表头文件", text, lines)) return FALSE;
  const size_t n = lines.size();
  for (size_t i = 0; i < n && lines[i] == kSectionMark;) {
    const std::string_view name = i + 1 < n ? lines[i + 1] : std::string_view();
    int g = FindGroup(name);
    const bool merged = g >= 0;
    if (!merged) g = AddGroup(name);
    for (i += 2; i < n && lines[i] != kSectionMark; ++i)
      if (!merged || FindTag(g, lines[i]) < 0) AddTag(g, lines[i]);
    ++i;  // the closing mark
  }
  return TRUE;
}

BOOL CDrawAttributeGrid::ReadListColumns() {
  if (!ReadLines(m_strListFile, L"属性列表文件", m_listText, m_list)) return FALSE;
  CString why;
  // A reference may carry a tag its block's first reference lacks, and a
  // block may have no header section: both get columns of their own, so
  // that every value lands under its tag.
  const bool read = ForEachRecord(m_list, why, [&](std::string_view, std::string_view block,
                                                   const std::vector<CAttributePair>& pairs) {
    int g = FindGroup(block);
    if (g < 0) g = AddGroup(block);
    for (const CAttributePair& pair : pairs)
      if (FindTag(g, pair.tag) < 0) AddTag(g, pair.tag);
    return true;
  });
  if (!read) return Refuse(why);
  int start = 0;
  for (int g = 0; g < m_arrHeaders.GetSize(); ++g) {
    m_arrHeaders[g].m_nStart = start;
    start += m_arrHeaders[g].m_arrTags.GetSize();
  }
  const int lastColumn = 3 + m_nHasFile + start - 1;
  if (lastColumn > xlsx::kMaxColumns) {
    why.Format(L"属性表需要%d列，超出了表格最多%d列（XFD）的范围", lastColumn, xlsx::kMaxColumns);
    return Refuse(why);
  }
  return TRUE;
}

BOOL CDrawAttributeGrid::OpenSheet(std::unique_ptr<xlsx::Workbook>& workbook) {
  int attach = 0;
  return OpenWorkbook(workbook, &attach) && CreatePages(*workbook, 1);
}

BOOL CDrawAttributeGrid::WriteHeader(xlsx::Worksheet& sheet) {
  const auto title = [&](int row1, int column1, int row2, int column2, const CString& text) {
    return MergeCells(sheet, row1, column1, row2, column2) && SetCellText(sheet, row1, column1, row2, column2, text, nullptr) &&
           SetCellAlign(sheet, row1, column1, row2, column2, xlsx::kAlignCenter);
  };
  if (!title(kHeaderRow, kNumberColumn, kTagRow, kNumberColumn, L"序号")) return FALSE;
  if (m_nHasFile && !title(kHeaderRow, kNumberColumn + 1, kTagRow, kNumberColumn + 1, L"文件")) return FALSE;
  const int first = 3 + m_nHasFile;
  for (int g = 0; g < m_arrHeaders.GetSize(); ++g) {
    const CHeaderAtr& group = m_arrHeaders[g];
    const int n = group.m_arrTags.GetSize();
    if (n == 0) continue;
    const int column = first + group.m_nStart;
    if (!title(kHeaderRow, column, kHeaderRow, column + n - 1, group.m_strName)) return FALSE;
    for (int t = 0; t < n; ++t)
      if (!SetCellText(sheet, kTagRow, column + t, kTagRow, column + t, group.m_arrTags[t], nullptr) ||
          !SetCellAlign(sheet, kTagRow, column + t, kTagRow, column + t, xlsx::kAlignCenter))
        return FALSE;
  }
  return TRUE;
}

BOOL CDrawAttributeGrid::WriteRows(xlsx::Worksheet& sheet) {
  const int first = 3 + m_nHasFile;
  int row = kFirstRecordRow;
  const auto put = [&](int column, std::string_view text) {
    return SetCellText(sheet, row, column, row, column, text, nullptr) &&
           SetCellAlign(sheet, row, column, row, column, xlsx::kAlignCenter);
  };
  CString why;
  const bool written = ForEachRecord(m_list, why, [&](std::string_view file, std::string_view block,
                                                      const std::vector<CAttributePair>& pairs) {
    char number[16];
    const char* end = std::to_chars(number, number + sizeof number, row - 3).ptr;
    if (!put(kNumberColumn, std::string_view(number, static_cast<size_t>(end - number))) ||
        (m_nHasFile && !put(kNumberColumn + 1, m_nNoPath ? file.substr(file.find_last_of("/\\") + 1) : file)))
      return false;
    const int g = FindGroup(block);
    const int groupStart = first + m_arrHeaders[g].m_nStart;
    for (const CAttributePair& pair : pairs)
      if (!put(groupStart + FindTag(g, pair.tag), pair.value)) return false;
    ++row;
    return true;
  });
  if (!written && !why.IsEmpty()) Refuse(why);
  return written ? TRUE : FALSE;
}

BOOL CDrawAttributeGrid::DrawToExcel() {
  m_strLastError.Empty();
  std::unique_ptr<xlsx::Workbook> workbook;
  if (!ReadHeader() || !ReadListColumns() || !OpenSheet(workbook)) return FALSE;
  xlsx::Worksheet& sheet = *workbook->Item(1);
  if (!WriteHeader(sheet) || !WriteRows(sheet)) return FALSE;
  return SaveWorkbook(*workbook, L"属性表");
}
