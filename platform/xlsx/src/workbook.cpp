/*
 * Keeps sheets as sparse rows of styled cells and, on request, plays them into libxlsxwriter. The
 * setters check their numbers first and then create or change cells through At, while texts go
 * into one store per sheet that cells refer to by offset. WriteFile walks the sheets in order,
 * with one SheetWriter for each and one FormatCache shared by the whole workbook. SheetWriter goes
 * strictly row by row and left to right, because the streamed mode cannot return to a row it has
 * left. The first library error ends the writing and becomes the reason.
 */
#include "xlsx/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace xlsx {

namespace {

void Say(CString* why, const CString& text) {
  if (why) *why = text;
}

CString RangeText(const CellRange& r) {
  CString text;
  text.Format(L"%s%d:%s%d", ColumnName(r.column1), r.row1, ColumnName(r.column2), r.row2);
  return text;
}

std::string Utf8(const CString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  return std::string(bytes.data(), bytes.length());
}

// Edge slots of Cell::edges.
enum { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

}  // namespace

CString ColumnName(int column) {
  if (column < 1 || column > kMaxColumns) return CString();
  std::wstring letters;
  // There is no letter for zero, so each step works on n - 1. For 28, 27 % 26 = 1 gives B, then n
  // = 27 / 26 = 1 gives A, which makes "AB". For 26 the first step gives Z and n becomes 0.
  for (int n = column; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), static_cast<wchar_t>(L'A' + (n - 1) % 26));
  return CString(letters);
}

bool ParseCellName(const CString& name, int& row, int& column) {
  const int length = name.GetLength();
  int i = 0;
  long col = 0;
  // Four letters are enough to refuse a name that is too long: the smallest, AAAA, is already
  // 18279, beyond kMaxColumns. XFD gives 24 * 676 + 6 * 26 + 4 = 16384 and just passes. Stopping
  // here also keeps col small however long the name is.
  for (; i < length && i < 4; ++i) {
    const wchar_t c = name[i];
    if (c >= L'a' && c <= L'z') {
      col = col * 26 + (c - L'a' + 1);
    } else if (c >= L'A' && c <= L'Z') {
      col = col * 26 + (c - L'A' + 1);
    } else {
      break;
    }
  }
  // Refuses a name without letters, one without a row number, and a column past the last.
  if (i == 0 || i == length || col > kMaxColumns) return false;
  long r = 0;
  // A row has no leading zero, so both "A0" and "A01" are refused.
  if (name[i] == L'0') return false;
  for (; i < length; ++i) {
    const wchar_t c = name[i];
    if (c < L'0' || c > L'9') return false;
    r = r * 10 + (c - L'0');
    // Checked after each digit, so r cannot overflow on a long string of digits.
    if (r > kMaxRows) return false;
  }
  row = static_cast<int>(r);
  column = static_cast<int>(col);
  return true;
}

// ------------------------------------------------------------ Worksheet

bool Worksheet::Range(const CString& cell1, const CString& cell2, CellRange& range, CString* why) const {
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  for (const CString* name : {&cell1, &cell2}) {
    int& r = name == &cell1 ? r1 : r2;
    int& c = name == &cell1 ? c1 : c2;
    if (!ParseCellName(*name, r, c)) {
      Say(why, L"单元格名称无效：\"" + *name + L"\"");
      return false;
    }
  }
  // The corners are put in order here, so "C5" and "A9" give rows 5 to 9 and columns 1 to 3. The
  // loops over a range count upwards and depend on this order. When a name is refused, range is
  // left untouched.
  range = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  return true;
}

// At most one area can hold a cell, since Merge refuses overlaps, so the first hit is the answer.
const CellRange* Worksheet::MergedAreaAt(int row, int column) const {
  for (const CellRange& area : m_merges)
    if (area.Contains(row, column)) return &area;
  return nullptr;
}

Cell* Worksheet::FindCell(int row, int column) {
  if (row < 1 || static_cast<size_t>(row) >= m_rows.size()) return nullptr;
  std::vector<Cell>& cells = m_rows[static_cast<size_t>(row)];
  // Binary search, which depends on At keeping each row in column order. Unlike At it creates
  // nothing, and returns null for a cell that was never set.
  const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const Cell& cell, int c) { return cell.column < c; });
  return it != cells.end() && it->column == column ? &*it : nullptr;
}

const Cell* Worksheet::Find(int row, int column) const { return const_cast<Worksheet*>(this)->FindCell(row, column); }

// Finds the cell or creates it in its place. The caller must pass a row and column inside the
// sheet, as neither is checked here. The reference holds only until the next At, because inserting
// a cell or adding rows can move the storage.
Cell& Worksheet::At(int row, int column) {
  // Index 0 stays an empty row, so the 1-based row is the index itself and RowCount is the size
  // less one.
  if (static_cast<size_t>(row) >= m_rows.size()) m_rows.resize(static_cast<size_t>(row) + 1);
  std::vector<Cell>& cells = m_rows[static_cast<size_t>(row)];
  auto it = cells.end();
  // With columns 1 to 3 present, column 4 skips the search and is appended. Column 2 is searched
  // for, and the search cannot run off the end because the last cell's column is not smaller.
  if (!cells.empty() && cells.back().column >= column) {
    it = std::lower_bound(cells.begin(), cells.end(), column, [](const Cell& cell, int c) { return cell.column < c; });
    if (it->column == column) return *it;
  }
  ++m_cellCount;
  Cell cell;
  cell.column = static_cast<uint16_t>(column);
  return *cells.insert(it, cell);
}

bool Worksheet::Merge(const CellRange& range, CString* why) {
  if (range.IsOneCell()) return true;
  // All areas are checked before anything changes, so a refused merge leaves the sheet as it was.
  // Merging the same range a second time counts as an overlap too.
  for (const CellRange& area : m_merges) {
    if (area.Overlaps(range)) {
      Say(why, L"合并区域" + RangeText(range) + L"与已合并的" + RangeText(area) + L"重叠");
      return false;
    }
  }
  for (int r = range.row1; r <= range.row2; ++r)
    for (int c = range.column1; c <= range.column2; ++c) {
      if (r == range.row1 && c == range.column1) continue;
      // Only the value is dropped. The cell keeps its alignment, turn and edges, which WriteRow
      // still writes inside the merged area. Places without a cell stay without one.
      if (Cell* cell = FindCell(r, c)) cell->valueSize = 0;
    }
  m_merges.push_back(range);
  return true;
}

// The temporary string from Utf8 lives until the call returns, which is long enough for the view,
// as the other overload copies the bytes.
void Worksheet::SetValue(const CellRange& range, const CString& text) { SetValue(range, std::string_view(Utf8(text))); }

void Worksheet::SetValue(const CellRange& range, std::string_view utf8) {
  // The text is stored once, however many cells it fills, with a NUL behind
  // it for the writer.
  const size_t start = m_text.size();
  m_text.append(utf8);
  m_text.push_back('\0');
  const auto size = static_cast<uint32_t>(utf8.size());
  const bool single = range.IsOneCell();
  for (int r = range.row1; r <= range.row2; ++r)
    for (int c = range.column1; c <= range.column2; ++c) {
      if (!single && !m_merges.empty()) {
        const CellRange* area = MergedAreaAt(r, c);
        // Skips the covered places of a merged area. With A1:B2 merged, filling A1:C2 sets A1, C1
        // and C2.
        if (area && (area->row1 != r || area->column1 != c)) continue;
      }
      Cell& cell = At(r, c);
      // An offset, not a pointer: the store may move as it grows, and a copied sheet has a store
      // of its own in which the same offsets hold. Bytes of a value that is replaced later stay in
      // the store unused.
      cell.valueStart = start;
      cell.valueSize = size;
    }
}

bool Worksheet::SetHorizontalAlignment(const CellRange& range, int alignment, CString* why) {
  if (alignment != kAlignLeft && alignment != kAlignCenter) {
    CString text;
    text.Format(L"不支持的水平对齐方式：%d（只有2左对齐、3居中）", alignment);
    Say(why, text);
    return false;
  }
  for (int r = range.row1; r <= range.row2; ++r)
    for (int c = range.column1; c <= range.column2; ++c) At(r, c).alignment = static_cast<int8_t>(alignment);
  return true;
}

bool Worksheet::SetOrientation(const CellRange& range, int degrees, CString* why) {
  if (degrees < -90 || degrees > 90) {
    CString text;
    text.Format(L"不支持的文字方向：%d（只有-90至90度）", degrees);
    Say(why, text);
    return false;
  }
  for (int r = range.row1; r <= range.row2; ++r)
    for (int c = range.column1; c <= range.column2; ++c) {
      Cell& cell = At(r, c);
      // Kept apart from the angle, so a cell turned to 0 degrees still differs from one that was
      // never turned.
      cell.turned = true;
      cell.orientation = static_cast<int8_t>(degrees);
    }
  return true;
}

bool Worksheet::SetBorderLineStyle(const CellRange& range, int border, int lineStyle, CString* why) {
  if (lineStyle != kLineContinuous) {
    CString text;
    text.Format(L"不支持的边框线型：%d（只有1实线）", lineStyle);
    Say(why, text);
    return false;
  }
  // The thin weight is set only on edges that have none. Style and weight can therefore come in
  // either order: medium followed by a continuous line stays medium.
  return SetBorder(range, border, 1, true, why);
}

bool Worksheet::SetBorderWeight(const CellRange& range, int border, int weight, CString* why) {
  if (weight != kWeightThin && weight != kWeightMedium) {
    CString text;
    text.Format(L"不支持的边框粗细：%d（只有2细线、-4138中等）", weight);
    Say(why, text);
    return false;
  }
  return SetBorder(range, border, weight == kWeightThin ? 1 : 2, false, why);
}

// Sets one border on cells of the range itself; neighbours outside it are not touched. With
// onlyWhenNone an edge that already has a weight keeps it, otherwise the new weight replaces it.
bool Worksheet::SetBorder(const CellRange& range, int border, int weight, bool onlyWhenNone, CString* why) {
  const auto set = [&](int r, int c, int edge) {
    uint8_t& e = At(r, c).edges[edge];
    if (!onlyWhenNone || e == 0) e = static_cast<uint8_t>(weight);
  };
  switch (border) {
    case kEdgeLeft:
      for (int r = range.row1; r <= range.row2; ++r) set(r, range.column1, kLeft);
      break;
    case kEdgeRight:
      for (int r = range.row1; r <= range.row2; ++r) set(r, range.column2, kRight);
      break;
    case kEdgeTop:
      for (int c = range.column1; c <= range.column2; ++c) set(range.row1, c, kTop);
      break;
    case kEdgeBottom:
      for (int c = range.column1; c <= range.column2; ++c) set(range.row2, c, kBottom);
      break;
    case kInsideVertical:
      for (int r = range.row1; r <= range.row2; ++r)
        for (int c = range.column1; c < range.column2; ++c) {
          set(r, c, kRight);
          set(r, c + 1, kLeft);
        }
      break;
    case kInsideHorizontal:
      for (int r = range.row1; r < range.row2; ++r)
        for (int c = range.column1; c <= range.column2; ++c) {
          set(r, c, kBottom);
          set(r + 1, c, kTop);
        }
      break;
    default: {
      CString text;
      text.Format(L"不支持的边框：%d（只有7至12）", border);
      Say(why, text);
      return false;
    }
  }
  return true;
}

bool Worksheet::SetRowHeight(const CellRange& range, double points, CString* why) {
  // Written as a negated condition so that NaN, which fails every comparison, is refused as well.
  if (!(points >= 0 && points <= 409)) {
    CString text;
    text.Format(L"行高超出范围：%g（0至409磅）", points);
    Say(why, text);
    return false;
  }
  for (int r = range.row1; r <= range.row2; ++r) m_rowHeights[r] = points;
  return true;
}

bool Worksheet::SetColumnWidth(const CellRange& range, double characters, CString* why) {
  if (!(characters >= 0 && characters <= 255)) {
    CString text;
    text.Format(L"列宽超出范围：%g（0至255字符）", characters);
    Say(why, text);
    return false;
  }
  for (int c = range.column1; c <= range.column2; ++c) m_columnWidths[c] = characters;
  return true;
}

// ------------------------------------------------------------ Workbook

Workbook::Workbook() { m_sheets.push_back(std::make_unique<Worksheet>(L"Sheet1")); }

bool Workbook::CheckIndex(int index, CString* why) const {
  if (index >= 1 && index <= Count()) return true;
  CString text;
  text.Format(L"工作表序号%d超出范围（共%d个）", index, Count());
  Say(why, text);
  return false;
}

// The workbook owns the sheet. The pointer stays good while other sheets are added, copied or
// deleted, since each sheet is allocated by itself, and ends with its own Delete.
Worksheet* Workbook::Item(int index) {
  return index >= 1 && index <= Count() ? m_sheets[static_cast<size_t>(index - 1)].get() : nullptr;
}

const Worksheet* Workbook::Item(int index) const {
  return index >= 1 && index <= Count() ? m_sheets[static_cast<size_t>(index - 1)].get() : nullptr;
}

bool Workbook::Delete(int index, CString* why) {
  if (!CheckIndex(index, why)) return false;
  if (Count() == 1) {
    Say(why, L"工作簿至少要有一个工作表");
    return false;
  }
  m_sheets.erase(m_sheets.begin() + (index - 1));
  // Keeps the same sheet active when one before it goes: active 3, delete 1, gives 2. When the
  // active sheet itself goes, the next one takes over its number, or the new last one if it was at
  // the end.
  if (m_active > index || m_active > Count()) --m_active;
  return true;
}

bool Workbook::CopyAfter(int index, CString* why) {
  if (!CheckIndex(index, why)) return false;
  const Worksheet& source = *m_sheets[static_cast<size_t>(index - 1)];
  // Copies everything the sheet holds: cells, text store, merged areas and sizes.
  auto copy = std::make_unique<Worksheet>(source);
  // The spreadsheet's name for a copy: the name and " (2)", " (3)" …
  for (int n = 2;; ++n) {
    CString suffix;
    suffix.Format(L" (%d)", n);
    // The old name is shortened to leave room for the suffix: of a 31-character name, 27
    // characters remain before " (2)" and 26 before " (10)". Copying "第1页 (2)" gives "第1页 (2)
    // (2)".
    CString name = source.Name().Left(kMaxSheetName - suffix.GetLength()) + suffix;
    bool taken = false;
    for (const auto& sheet : m_sheets) taken = taken || sheet->Name().CompareNoCase(name) == 0;
    if (!taken) {
      copy->m_name = name;
      break;
    }
  }
  m_sheets.insert(m_sheets.begin() + index, std::move(copy));
  // The copy lands at place index + 1, so an active sheet behind the source moves up by one. If
  // the source is active, it stays so rather than its copy.
  if (m_active > index) ++m_active;
  return true;
}

bool Workbook::SetName(int index, const CString& name, CString* why) {
  if (!CheckIndex(index, why)) return false;
  if (name.IsEmpty() || name.GetLength() > kMaxSheetName) {
    CString text;
    text.Format(L"工作表名称\"%s\"长度必须在1至%d个字符之间", name, kMaxSheetName);
    Say(why, text);
    return false;
  }
  // Reading the first and last character relies on the length check above having refused an empty
  // name.
  if (name.FindOneOf(L":\\/?*[]") >= 0 || name[0] == L'\'' || name[name.GetLength() - 1] == L'\'') {
    Say(why, L"工作表名称\"" + name + L"\"含有不允许的字符");
    return false;
  }
  for (int i = 1; i <= Count(); ++i) {
    // The sheet's own name is left out of the comparison, so a change of case alone, or the same
    // name again, is accepted.
    if (i != index && m_sheets[static_cast<size_t>(i - 1)]->Name().CompareNoCase(name) == 0) {
      Say(why, L"工作表名称\"" + name + L"\"已经存在");
      return false;
    }
  }
  m_sheets[static_cast<size_t>(index - 1)]->m_name = name;
  return true;
}

// A place outside the workbook is ignored and the active sheet stays as it was.
void Workbook::Activate(int index) {
  if (index >= 1 && index <= Count()) m_active = index;
}

namespace {

// One style per combination of alignment, turn and edges, made when first
// needed.
class FormatCache {
 public:
  explicit FormatCache(lxw_workbook* workbook) : m_workbook(workbook) {}
  lxw_format* For(const Cell& cell) {
    // Packs the style into one number: alignment in bits 0-1, turned in bit 2, angle + 90 (0 to
    // 180) in bits 3-10, then two bits for each edge. Centred with a thin left edge is 3 + 720 +
    // 2048 = 2771. A new style property needs bits of its own here, or cells that differ in it
    // would share a format.
    const uint32_t key = static_cast<uint32_t>(cell.alignment) | (cell.turned ? 1u << 2 : 0u) |
                         (static_cast<uint32_t>(cell.orientation + 90) << 3) |
                         (static_cast<uint32_t>(cell.edges[0]) << 11) | (static_cast<uint32_t>(cell.edges[1]) << 13) |
                         (static_cast<uint32_t>(cell.edges[2]) << 15) | (static_cast<uint32_t>(cell.edges[3]) << 17);
    // An angle of 0 is stored as 90, so an unstyled cell has the key 720, not 0.
    if (key == (90u << 3)) return nullptr;  // nothing set
    auto [it, added] = m_formats.try_emplace(key, nullptr);
    if (added) {
      // The format belongs to the library's workbook and is freed with it, so no format from this
      // cache may be used after workbook_close.
      lxw_format* format = workbook_add_format(m_workbook);
      if (cell.alignment == kAlignLeft) format_set_align(format, LXW_ALIGN_LEFT);
      if (cell.alignment == kAlignCenter) format_set_align(format, LXW_ALIGN_CENTER);
      if (cell.turned && cell.orientation != 0) format_set_rotation(format, cell.orientation);
      static constexpr uint8_t kStyles[3] = {LXW_BORDER_NONE, LXW_BORDER_THIN, LXW_BORDER_MEDIUM};
      if (cell.edges[0]) format_set_left(format, kStyles[cell.edges[0]]);
      if (cell.edges[1]) format_set_top(format, kStyles[cell.edges[1]]);
      if (cell.edges[2]) format_set_right(format, kStyles[cell.edges[2]]);
      if (cell.edges[3]) format_set_bottom(format, kStyles[cell.edges[3]]);
      it->second = format;
    }
    return it->second;
  }
  // A format with no settings, for blanks that must really be written: the library ignores a blank
  // cell that has no format.
  lxw_format* Plain() {
    if (!m_plain) m_plain = workbook_add_format(m_workbook);
    return m_plain;
  }

 private:
  lxw_workbook* m_workbook;
  std::unordered_map<uint32_t, lxw_format*> m_formats;
  lxw_format* m_plain = nullptr;
};

CString LibraryError(lxw_error error) { return CString(lxw_strerror(error)); }

// The library's constant-memory mode streams each row to a scratch file of
// its sheet as soon as the next one starts, and writes texts into the cells
// instead of a table of all texts kept in memory: several times faster for
// a large table. It keeps a scratch file open per sheet, so a workbook of
// very many sheets (a catalogue of thousands of pages) is written in the
// default mode, which holds every cell until the end.
constexpr int kMostStreamedSheets = 256;

// Writes one sheet's sizes, cells and merged areas.
class SheetWriter {
 public:
  SheetWriter(lxw_worksheet* out, const Worksheet& sheet, FormatCache& formats, bool streamed)
      : m_out(out), m_sheet(sheet), m_formats(formats), m_streamed(streamed) {}

  lxw_error Write() {
    for (const auto& [column, width] : m_sheet.ColumnWidths()) {
      // The library counts rows and columns from 0, the sheet from 1.
      const auto c = static_cast<lxw_col_t>(column - 1);
      if (const lxw_error error = worksheet_set_column(m_out, c, c, width, nullptr)) return error;
    }
    std::vector<CellRange> merges = m_sheet.Merges();
    // Sorted by first row so that one index, nextMerge, can pick up the areas as the rows go by.
    // The vector must not change after this, as open points into it.
    std::sort(merges.begin(), merges.end(), [](const CellRange& a, const CellRange& b) { return a.row1 < b.row1; });
    // In the default mode the library pads a merged area with blank cells of
    // its top-left cell's style, which the cells' own styles then replace.
    if (!m_streamed)
      for (const CellRange& area : merges)
        if (const lxw_error error = Announce(area)) return error;

    int lastRow = m_sheet.RowCount();
    if (!m_sheet.RowHeights().empty()) lastRow = std::max(lastRow, m_sheet.RowHeights().rbegin()->first);
    // An area may reach below the last cell. The loop has to get to its last row, since that is
    // where the streamed mode announces it.
    for (const CellRange& area : merges) lastRow = std::max(lastRow, area.row2);
    auto height = m_sheet.RowHeights().begin();
    size_t nextMerge = 0;
    std::vector<const CellRange*> open;  // the merged areas the row crosses
    for (int row = 1; row <= lastRow; ++row) {
      open.erase(std::remove_if(open.begin(), open.end(), [row](const CellRange* a) { return a->row2 < row; }),
                 open.end());
      for (; nextMerge < merges.size() && merges[nextMerge].row1 == row; ++nextMerge) open.push_back(&merges[nextMerge]);
      // The map runs in row order, as the loop does, so one iterator is enough. The height is set
      // before the row's cells, while a streamed row can still take it.
      if (height != m_sheet.RowHeights().end() && height->first == row) {
        if (const lxw_error error = worksheet_set_row(m_out, static_cast<lxw_row_t>(row - 1), height->second, nullptr))
          return error;
        ++height;
      }
      if (const lxw_error error = WriteRow(row, open)) return error;
    }
    return LXW_NO_ERROR;
  }

 private:
  // One cell to write: one of the sheet's, or a place inside a merged area
  // (not its top-left one), which gets a blank of its own style.
  struct Put {
    int column;
    const Cell* cell;
    bool merged;
  };

  lxw_error Announce(const CellRange& area) {
    // The library writes the text and style given here into the top-left cell. If that cell was
    // never set, it gets an empty text and no format.
    const Cell* top = m_sheet.Find(area.row1, area.column1);
    return worksheet_merge_range(m_out, static_cast<lxw_row_t>(area.row1 - 1), static_cast<lxw_col_t>(area.column1 - 1),
                                 static_cast<lxw_row_t>(area.row2 - 1), static_cast<lxw_col_t>(area.column2 - 1),
                                 top ? Text(*top) : "", top ? m_formats.For(*top) : nullptr);
  }

  // Every value is stored with a NUL behind it.
  const char* Text(const Cell& cell) const { return cell.valueSize ? m_sheet.Value(cell).data() : ""; }

  lxw_error WriteRow(int row, const std::vector<const CellRange*>& open) {
    m_puts.clear();
    if (row <= m_sheet.RowCount())
      for (const Cell& cell : m_sheet.RowCells(row)) m_puts.push_back({cell.column, &cell, false});
    bool areaEnds = false;
    for (const CellRange* area : open) {
      areaEnds = areaEnds || area->row2 == row;
      for (int c = area->column1; c <= area->column2; ++c) {
        // The top-left place is no blank: if it has a cell, that cell is already in the list with
        // its value.
        if (row == area->row1 && c == area->column1) continue;
        // The list starts in column order and each insertion keeps it so, which lets the row be
        // written from left to right.
        const auto at = std::lower_bound(m_puts.begin(), m_puts.end(), c, [](const Put& p, int k) { return p.column < k; });
        if (at != m_puts.end() && at->column == c) {
          at->merged = true;
        } else {
          m_puts.insert(at, {c, nullptr, true});
        }
      }
    }
    // Drops cells with neither value nor style, such as those left by an empty SetValue. Places in
    // a merged area stay even then. A null cell occurs only with merged set, so the test of merged
    // must come first.
    m_puts.erase(std::remove_if(m_puts.begin(), m_puts.end(),
                                [this](const Put& p) {
                                  return !p.merged && p.cell->valueSize == 0 && !m_formats.For(*p.cell);
                                }),
                 m_puts.end());
    // An area's last row cannot leave here unannounced: Merge lets no one-cell range in, so that
    // row has at least one covered place in the list.
    if (m_puts.empty()) return LXW_NO_ERROR;
    // Streamed, a row once left is written: a merged area is announced in
    // its last row, once that row is under way. The library's padding then
    // reaches only this row's cells of the area (the rows before are
    // written and refuse it), and these cells are written again below.
    if (m_streamed && areaEnds) {
      // Writing any cell gets the row under way, and the first will do, as it is written again
      // with the others.
      if (const lxw_error error = WriteCell(row, m_puts.front())) return error;
      for (const CellRange* area : open)
        if (area->row2 == row)
          if (const lxw_error error = Announce(*area)) return error;
    }
    for (const Put& put : m_puts)
      if (const lxw_error error = WriteCell(row, put)) return error;
    return LXW_NO_ERROR;
  }

  lxw_error WriteCell(int row, const Put& put) {
    const auto r = static_cast<lxw_row_t>(row - 1);
    const auto c = static_cast<lxw_col_t>(put.column - 1);
    lxw_format* format = put.cell ? m_formats.For(*put.cell) : nullptr;
    // The library reads the text up to its NUL, which SetValue stored behind the value.
    if (put.cell && put.cell->valueSize > 0) return worksheet_write_string(m_out, r, c, Text(*put.cell), format);
    // Without a style of its own a covered place gets the plain format, so the blank is written
    // and replaces the padding that carries the top-left cell's style.
    return worksheet_write_blank(m_out, r, c, format ? format : m_formats.Plain());
  }

  lxw_worksheet* m_out;
  const Worksheet& m_sheet;
  FormatCache& m_formats;
  bool m_streamed;
  std::vector<Put> m_puts;
};

}  // namespace

bool Workbook::WriteFile(const std::string& path, const std::string& scratchFolder, CString* why) const {
  lxw_workbook_options options{};
  options.constant_memory = Count() <= kMostStreamedSheets ? LXW_TRUE : LXW_FALSE;
  options.tmpdir = scratchFolder.empty() ? nullptr : const_cast<char*>(scratchFolder.c_str());
  // Lets the file, or a sheet's part inside it, grow beyond 4 GB.
  options.use_zip64 = LXW_TRUE;
  lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
  if (!workbook) {
    Say(why, L"无法创建表格文件");
    return false;
  }
  FormatCache formats(workbook);
  lxw_error error = LXW_NO_ERROR;
  for (int index = 1; index <= Count() && error == LXW_NO_ERROR; ++index) {
    const Worksheet& sheet = *Item(index);
    lxw_worksheet* out = workbook_add_worksheet(workbook, Utf8(sheet.Name()).c_str());
    if (!out) {
      Say(why, L"无法添加工作表\"" + sheet.Name() + L"\"");
      // Closing is also what frees the library's workbook, so the failing paths need it too. It
      // may still leave a file at path, which the caller has to remove, as SaveTable does.
      workbook_close(workbook);
      return false;
    }
    if (index == m_active) worksheet_activate(out);
    error = SheetWriter(out, sheet, formats, options.constant_memory).Write();
  }
  if (error != LXW_NO_ERROR) {
    Say(why, L"写入表格失败：" + LibraryError(error));
    workbook_close(workbook);
    return false;
  }
  // The library packs the xlsx file only now, so errors such as a full disk can first show here.
  error = workbook_close(workbook);
  if (error != LXW_NO_ERROR) {
    Say(why, L"写入表格文件失败：" + LibraryError(error));
    return false;
  }
  return true;
}

}  // namespace xlsx
