// A workbook held in memory, driven by the calls a table writer would make
// on a spreadsheet program: sheets counted, fetched, deleted, copied, named
// and activated; ranges by cell names, merged, filled with text, aligned,
// turned, bordered and sized. Each call checks its values and refuses an
// unknown one with a reason, so a table either comes out as asked or not at
// all. Nothing reaches a file before WriteFile, which writes it in one go.
//
// Rows and columns are 1-based. Values are always text: "001" stays "001"
// and "1-2" is no date.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "afx/cstring.h"

namespace xlsx {

// The spreadsheet's own numbers for what the tables use.
enum BorderIndex : int {
  kEdgeLeft = 7,
  kEdgeTop = 8,
  kEdgeBottom = 9,
  kEdgeRight = 10,
  kInsideVertical = 11,
  kInsideHorizontal = 12,
};
inline constexpr int kLineContinuous = 1;
inline constexpr int kWeightThin = 2;
inline constexpr int kWeightMedium = -4138;
inline constexpr int kAlignLeft = 2;
inline constexpr int kAlignCenter = 3;

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;  // XFD
inline constexpr int kMaxSheetName = 31;

// Column letters: 1 A … 26 Z, 27 AA … 16384 XFD; "" outside that.
CString ColumnName(int column);
// "I27" (letters in either case) to row 27, column 9; false for anything
// that names no cell of a sheet.
bool ParseCellName(const CString& name, int& row, int& column);

// A rectangle of cells, corners included, the first corner the smaller.
struct CellRange {
  int row1 = 1, column1 = 1, row2 = 1, column2 = 1;
  bool Contains(int row, int column) const {
    return row >= row1 && row <= row2 && column >= column1 && column <= column2;
  }
  bool Overlaps(const CellRange& o) const {
    return row1 <= o.row2 && o.row1 <= row2 && column1 <= o.column2 && o.column1 <= column2;
  }
  bool IsOneCell() const { return row1 == row2 && column1 == column2; }
};

// What a cell holds. Edge weights: 0 none, 1 thin, 2 medium. Its value
// lives in its sheet's text store (Worksheet::Value).
struct Cell {
  uint16_t column = 0;
  int8_t alignment = 0;  // 0 general, else kAlignLeft / kAlignCenter
  bool turned = false;
  int8_t orientation = 0;  // degrees, −90 … 90, with turned
  uint8_t edges[4] = {0, 0, 0, 0};  // left, top, right, bottom
  uint32_t valueSize = 0;  // UTF-8 bytes; 0: no value
  size_t valueStart = 0;
};

class Worksheet {
 public:
  explicit Worksheet(const CString& name) : m_name(name) {}

  const CString& Name() const { return m_name; }

  // The range between two cell names (either corner first).
  bool Range(const CString& cell1, const CString& cell2, CellRange& range, CString* why = nullptr) const;

  // Merges the range into one cell; the top-left value stays, the others
  // go. A one-cell range is left as it is; a range that overlaps a merged
  // area is refused.
  bool Merge(const CellRange& range, CString* why = nullptr);
  // Every cell of the range gets the text, a merged area only in its
  // top-left cell. An empty text empties the cells.
  void SetValue(const CellRange& range, const CString& text);
  // The same with the text in UTF-8, for writers that have it so.
  void SetValue(const CellRange& range, std::string_view utf8);
  bool SetHorizontalAlignment(const CellRange& range, int alignment, CString* why = nullptr);
  bool SetOrientation(const CellRange& range, int degrees, CString* why = nullptr);
  // One border of the range (BorderIndex). An inside line is set on both
  // cells beside it. A line style without a weight is thin.
  bool SetBorderLineStyle(const CellRange& range, int border, int lineStyle, CString* why = nullptr);
  bool SetBorderWeight(const CellRange& range, int border, int weight, CString* why = nullptr);
  // Every row (column) of the range: height in points, width in characters.
  bool SetRowHeight(const CellRange& range, double points, CString* why = nullptr);
  bool SetColumnWidth(const CellRange& range, double characters, CString* why = nullptr);

  // For the writer and for tests.
  const Cell* Find(int row, int column) const;
  std::string_view Value(const Cell& cell) const { return std::string_view(m_text).substr(cell.valueStart, cell.valueSize); }
  // Cells that were set (a value, an alignment, a turn or an edge).
  size_t CellCount() const { return m_cellCount; }
  // The cells of a row, by column; rows run 1 … RowCount().
  int RowCount() const { return m_rows.empty() ? 0 : static_cast<int>(m_rows.size()) - 1; }
  const std::vector<Cell>& RowCells(int row) const { return m_rows[static_cast<size_t>(row)]; }
  const std::vector<CellRange>& Merges() const { return m_merges; }
  const std::map<int, double>& RowHeights() const { return m_rowHeights; }
  const std::map<int, double>& ColumnWidths() const { return m_columnWidths; }

 private:
  friend class Workbook;
  Cell& At(int row, int column);
  Cell* FindCell(int row, int column);
  const CellRange* MergedAreaAt(int row, int column) const;
  bool SetBorder(const CellRange& range, int border, int weight, bool onlyWhenNone, CString* why);

  CString m_name;
  // Rows of cells kept in column order (tables write them left to right,
  // so a cell is most often appended), every value once in one store: a
  // table of a quarter of a million cells is a few allocations, not one or
  // two a cell.
  std::vector<std::vector<Cell>> m_rows;
  std::string m_text;
  size_t m_cellCount = 0;
  std::vector<CellRange> m_merges;
  std::map<int, double> m_rowHeights;
  std::map<int, double> m_columnWidths;
};

class Workbook {
 public:
  // A new workbook: one sheet "Sheet1", shown on opening.
  Workbook();

  int Count() const { return static_cast<int>(m_sheets.size()); }
  // Sheets by their 1-based place; null outside 1..Count.
  Worksheet* Item(int index);
  const Worksheet* Item(int index) const;
  // The last sheet cannot go.
  bool Delete(int index, CString* why = nullptr);
  // A copy of the sheet, named as a copy ("第1页 (2)"), right behind it.
  bool CopyAfter(int index, CString* why = nullptr);
  // At most 31 characters, none of : \ / ? * [ ], not beginning or ending
  // with an apostrophe, no other sheet's name in any case.
  bool SetName(int index, const CString& name, CString* why = nullptr);
  // The sheet shown on opening.
  void Activate(int index);
  int ActiveIndex() const { return m_active; }

  // Writes the whole workbook to path (bytes as the system takes them),
  // libxlsxwriter's scratch files in scratchFolder ("" for its default).
  bool WriteFile(const std::string& path, const std::string& scratchFolder, CString* why = nullptr) const;

 private:
  bool CheckIndex(int index, CString* why) const;
  std::vector<std::unique_ptr<Worksheet>> m_sheets;
  int m_active = 1;
};

}  // namespace xlsx
