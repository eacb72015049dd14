// The rows of the list view without the window: the file list, and per row
// the result text of the last run and the state image, always in the same
// order, with the operations of the list commands on them (insert, remove,
// move a block, sort, select by conditions). The view shows these rows in a
// virtual list; the batch runs get the file list itself.
#pragma once

#include <functional>
#include <vector>

#include "afx/cstring.h"
#include "mainshell/dwgfileinfo.h"

// The state dot of a row (its image).
enum StateImage : int {
  kImageDone = 0,     // green
  kImageFailed = 1,   // red
  kImageWorking = 2,  // magenta
  kImageNew = 3,      // blue: not processed yet
};

// The image of a row state of WM_FILE_STATE (1 working, 2 failed, 3 done);
// any other code leaves the row as it is (-1).
int StateImageOfFileState(int state);

// Sort keys of the sort dialog and the heading clicks.
enum SortKey : int {
  kSortFolderName = 0,  // folder, then name
  kSortNameFolder = 1,  // name, then folder
  kSortResultText = 2,  // result text
  kSortResultNumber = 3,  // result text as a number (digits only)
  kSortState = 4,       // state image
};
inline constexpr int kSortKeyCount = 5;

// The column that shows the sort arrow for a key (-1 none), and the key a
// heading click sorts by.
int SortColumnOfKey(int key);
int SortKeyOfColumn(int column);

// The digits of a result text as the numeric sort reads them: every
// character that is not 0-9 is dropped ("共12张" → "12", "3.5" → "35").
CString ResultDigits(const CString& text);
// Compares two digit strings as numbers of any length (no overflow).
int CompareDigits(const CString& a, const CString& b);

// Match types of the find conditions: 0 contains, 1 ends with, 2 starts
// with, 3 equals; any other type passes. Both texts are compared upper-cased.
BOOL MatchFindCondition(const CString& text, const CString& condition, int type);

// The conditions of the find dialog.
struct CFindConditions {
  BOOL m_bHasName = TRUE;
  CString m_strName;
  int m_nNameType = 0;
  BOOL m_bHasPath = FALSE;
  CString m_strPath;
  int m_nPathType = 0;
  BOOL m_bHasInfo = FALSE;
  CString m_strInfo;
  int m_nInfoType = 0;
};

class CFileRows {
 public:
  CDwgFileArray m_files;              // the file list, in processing order
  std::vector<CString> m_results;     // column 2 of each row
  std::vector<int> m_images;          // state image of each row

  int GetCount() const { return m_files.GetSize(); }
  void RemoveAll();
  // Inserts the entries at pos, pos + 1, … as new rows (image kImageNew,
  // empty result).
  void Insert(int pos, const std::vector<CDwgFileInfo>& entries);
  // Removes the rows (any order, no repeats).
  void Remove(std::vector<int> rows);
  // The block first..last (consecutive rows) changes place with the row
  // above or below it; FALSE when the block is at the edge (nothing moves).
  BOOL MoveBlockUp(int first, int last);
  BOOL MoveBlockDown(int first, int last);
  // Sorts stably by the key: rows with equal keys keep their order, in both
  // directions. Results and images travel with their entries; every entry
  // becomes a main drawing.
  void Sort(int key, BOOL descending);
  // Whether the row passes every enabled condition.
  BOOL Matches(int row, const CFindConditions& conditions) const;
  // The rows whose file name equals (in any letter case) the name of one
  // of the given rows, and the rows whose state image equals one of theirs.
  std::vector<int> RowsWithSameName(const std::vector<int>& rows) const;
  std::vector<int> RowsWithSameState(const std::vector<int>& rows) const;
  // TRUE when every row has a result text (also for no rows).
  BOOL AllRowsHaveResult() const;
  // The full paths of all rows.
  std::vector<CString> FullPaths() const;
};

// Where AddFiles puts new rows, given the number of rows and the selected
// rows: 0 in an empty list; before the one selected row; after the last row
// when nothing or several rows are selected. With only the last row
// selected, askAppend decides: IDYES after it, IDNO before it, IDCANCEL
// gives -1 (cancelled).
int AddFilesPosition(int rowCount, const std::vector<int>& selected, const std::function<int()>& askAppend);

// The drawings (.dwg and .dxf, any case) of a folder, and of its sub-folders
// when asked, in name order folder by folder. Names keep the bytes the file
// system gives, so a folder or drawing named on Windows (GBK) is listed and
// opens again; each real folder is visited once, so links cannot loop.
void CollectDrawingFiles(const CString& folder, BOOL withSubFolders, std::vector<CString>& paths);

// Whether the selected rows (ascending) are consecutive.
BOOL IsConsecutive(const std::vector<int>& rows);

// The widths FitColumns starts from; a wider cell text widens its column.
inline constexpr int kFitStartWidths[3] = {80, 80, 150};
// FitColumns' last step: the fitted widths, stretched to the client width
// in their proportions when toScreen (the last column takes the rest).
void FitColumnWidths(const int fitted[3], int clientWidth, BOOL toScreen, int widths[3]);

// The row tooltip: "文件大小：…  修改时间：…  文档只读：…  " of a file, or
// "没有找到文件"; at most 79 characters.
CString FormatFileTip(const CString& path);
// The size part of the tooltip: "%ldK" below 1 MiB, else "%ldM".
CString FormatFileSize(long long bytes);

// The caption bar's hint for the list: the first or second step for an
// empty summary, the third step with the summary otherwise.
CString StepHintText(int rowCount, const CString& summary);
