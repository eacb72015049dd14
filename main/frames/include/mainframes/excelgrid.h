// The two spreadsheet tables of the frame commands: the drawing catalogue
// (CDrawCatalogGrid) and the block attribute table (CDrawAttributeGrid), on
// the base CKWExGridBase. They write into a workbook held in memory (the
// spreadsheet program's new, unsaved window) and, only when every cell went
// in as asked, save it as one file in the table folder, report its name in
// the output pane and open it with the desktop's program. Any failure
// leaves no file and answers FALSE with the reason in GetLastErrorText.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "afx/carray.h"
#include "afx/cstring.h"
#include "xlsx/workbook.h"

class CKWExGridBase {
 public:
  CKWExGridBase();
  virtual ~CKWExGridBase();
  CKWExGridBase(const CKWExGridBase&) = delete;
  CKWExGridBase& operator=(const CKWExGridBase&) = delete;

  // No spreadsheet program runs beside this one to be attached to: FALSE,
  // and every table opens a workbook of its own.
  BOOL AttachRunningExcel();
  // A new workbook reduced to one sheet.
  BOOL OpenWorkbook(std::unique_ptr<xlsx::Workbook>& workbook, int* pAttach);
  // Sheets 第1页 … 第N页, each a copy of the one before; N ≤ 0 changes nothing.
  BOOL CreatePages(xlsx::Workbook& workbook, int pageCount);

  // Column letters: 1 A … 256 IV … 16384 XFD; "" outside.
  static CString GetColumnName(int column);
  // The spreadsheet's text orientation for an angle in degrees.
  static int TextOrientation(double angle);

  BOOL MergeCells(xlsx::Worksheet& sheet, int row1, int column1, int row2, int column2);
  BOOL MergeRange(xlsx::Worksheet& sheet, const CString& cell1, const CString& cell2);
  // The angle (degrees, may be null) turns the text when it is not 0.
  BOOL SetCellText(xlsx::Worksheet& sheet, int row1, int column1, int row2, int column2, const CString& text,
                   double* angle);
  // The same with the text in UTF-8, as the tables read it from their files.
  BOOL SetCellText(xlsx::Worksheet& sheet, int row1, int column1, int row2, int column2, std::string_view utf8,
                   double* angle);
  BOOL SetRangeText(xlsx::Worksheet& sheet, const CString& cell1, const CString& cell2, const CString& text,
                    double* angle);
  // 2 left, 3 centred.
  BOOL SetCellAlign(xlsx::Worksheet& sheet, int row1, int column1, int row2, int column2, int alignment);
  BOOL SetRangeAlign(xlsx::Worksheet& sheet, const CString& cell1, const CString& cell2, int alignment);

  // Why the last table could not be made ("" after one that was).
  const CString& GetLastErrorText() const { return m_strLastError; }
  // The saved table's full path ("" until one is saved).
  const CString& GetTablePath() const { return m_strTablePath; }

  // The saved table is opened for the user.
  int m_bVisible = 1;

 protected:
  // Keeps the reason; FALSE.
  BOOL Refuse(const CString& why);
  BOOL CellName(int row, int column, CString& name);
  BOOL GetRange(xlsx::Worksheet& sheet, const CString& cell1, const CString& cell2, xlsx::CellRange& range);
  BOOL CellRange(int row1, int column1, int row2, int column2, xlsx::CellRange& range);
  BOOL TurnText(xlsx::Worksheet& sheet, const xlsx::CellRange& range, double* angle);
  BOOL SetAlign(xlsx::Worksheet& sheet, const xlsx::CellRange& range, int alignment);
  // Saves the finished workbook as "<title>_YYYYMMDD_HHMMSS.xlsx", reports
  // and opens it.
  BOOL SaveWorkbook(const xlsx::Workbook& workbook, const CString& title);

  CString m_strLastError;
  CString m_strTablePath;
};

// The drawing catalogue: 48 lines a sheet in two groups of 24, a sheet per
// page. The lists are parallel; m_arrInfo empty means no 信息 column.
class CDrawCatalogGrid : public CKWExGridBase {
 public:
  CDrawCatalogGrid();
  ~CDrawCatalogGrid() override;
  // FALSE, before anything is written, when a list is shorter than
  // m_arrDrawNo, and when the table cannot be made or saved.
  BOOL DrawToExcel();

  CStringArray m_arrDrawNo;
  CStringArray m_arrDrawName;
  CStringArray m_arrPageNo;
  CStringArray m_arrInfo;

 private:
  BOOL DrawPage(xlsx::Worksheet& sheet, int& line, int withInfo);
  BOOL SetBorders(xlsx::Worksheet& sheet, int row1, int column1, int row2, int column2);
};

// One column group of the attribute table: a block name and its tags.
struct CHeaderAtr {
  CString m_strName;
  CStringArray m_arrTags;
  int m_nStart = 0;  // the group's first column after the fixed ones
  // Searched from the last tag back; −1 when missing.
  int FindTag(const CString& tag) const;
};
using CHeaderAtrArray = CArray<CHeaderAtr, const CHeaderAtr&>;

// The block attribute table from the plug-in's header and list files
// (GBK): a row per block reference, a column group per block name.
class CDrawAttributeGrid : public CKWExGridBase {
 public:
  CDrawAttributeGrid();
  ~CDrawAttributeGrid() override;
  BOOL DrawToExcel();

  CString m_strHeaderFile;
  CHeaderAtrArray m_arrHeaders;
  CString m_strListFile;
  int m_nHasFile = 0;
  // The file column shows the drawings' names without their folders.
  int m_nNoPath = 0;

  // The steps of DrawToExcel, for its tests.
  BOOL ReadHeader();
  // Gives tags the header lacks and blocks without a header section their
  // columns, from the list file, before anything is written.
  BOOL ReadListColumns();
  BOOL OpenSheet(std::unique_ptr<xlsx::Workbook>& workbook);
  BOOL WriteHeader(xlsx::Worksheet& sheet);
  BOOL WriteRows(xlsx::Worksheet& sheet);

 private:
  // The files' names and tags are matched in their UTF-8 bytes: the list
  // file of a large batch holds hundreds of thousands of lines.
  using Lines = std::vector<std::string_view>;
  BOOL ReadLines(const CString& path, const wchar_t* what, std::string& text, Lines& lines);
  // The group of a block name, or −1; AddGroup appends one.
  int FindGroup(std::string_view name) const;
  int AddGroup(std::string_view name);
  // The column of a tag within its group, or −1; AddTag appends one.
  int FindTag(int group, std::string_view tag) const;
  void AddTag(int group, std::string_view tag);

  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  using NameIndex = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;

  std::string m_listText;  // the list file in UTF-8
  Lines m_list;  // its lines, trimmed
  NameIndex m_groupOf;
  std::vector<NameIndex> m_tagOf;  // per group
};
