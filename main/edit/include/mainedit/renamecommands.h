// The two list commands that rename the listed files on disk without the
// drawing editor: the file numbering (CAutoCADNrmName with its dialog
// CEditFileNameDlg) and the bridge drawings' sorting and renaming
// (CAutoCADBridgeFileName with CBridgeFileNameEdit). Both plan every
// rename first and run it through CFileRenamer.
#pragma once

#include <vector>

#include "afx/cstring.h"
#include "maincore/autocadcombase.h"
#include "mainedit/editwindows.h"
#include "mainedit/filerenamer.h"

// The runs' common part: the checks of the listed file every rename needs,
// and the loop over the list with the progress window and the rows.
class CFileRenameCommand : public CAutoCADComBase {
 public:
  // The list view's handler attaches no drawing editor.
  static constexpr bool kWorksWithoutEditor = true;
  // The rename of the paths; tests put a failing one in.
  CFileRenamer::RenameFunction m_rename;

 protected:
  // "找不到文件" or "文件正在使用" for the entry's file, or empty.
  static CString CheckListedFile(const CString& path);
  // The planned renames, entry by entry in list order under the progress
  // window; the list entries take the names their files now have.
  void RunRenames(const CString& caption, CFileRenamer& renamer);
};

// ---------------------------------------------------------------------------
// File numbering.

struct CFileNumberParams {
  int m_nType = 0;         // 0 in front of the name, 1 in its place, 2 behind it
  CString m_strTemp = L"*";  // every "*" becomes the number
  int m_nLen = 0;          // digits minus one
  CString m_strStart = L"0";
  int m_nPDType = 0;       // pre-processing of the name, 0 to 8
  CString m_strNVal;       // its parameter n
};

// The dialog "增加文件序号": what its window edits and its rules.
class CEditFileNameDlg : public CEditWindowRecord {
 public:
  static constexpr int IDD = 149;
  CEditFileNameDlg() : CEditWindowRecord(IDD) {}

  CFileNumberParams m_params;
  CString m_strFirstName;  // the first listed file's name, for the preview

  int DoModal() { return EditWindow(*this); }
  static CString GetCaption();
  // The first listed file's new name with the number the start text gives.
  CString GetPreview() const;
  // The pre-processing controls take part unless the name is replaced.
  BOOL IsPreprocessingEnabled() const { return m_params.m_nType != 1; }
  // The template holds none of the characters a file name cannot.
  BOOL CheckOk() override;

  // The new file name (with extension) of an old one; lengths and positions
  // in UTF-16 units.
  static CString BuildFileName(const CString& nval, int digits, const CString& oldName, const CString& temp,
                               int number, int type, int pdType);

  static const std::vector<CString>& StartItems();
  static const std::vector<CString>& TemplateItems();
  static const std::vector<CString>& TypeItems();
  static const std::vector<CString>& PreprocessingItems();
  static constexpr const wchar_t* kIllegalCharacters = L"\\/:?\"<>|";
};

class CAutoCADNrmName : public CFileRenameCommand {
 public:
  CAutoCADNrmName();
  BOOL EditParams();
  BOOL RunBatch();

  CFileNumberParams m_params;
};

// ---------------------------------------------------------------------------
// Bridge drawings.

// The numeral of 1 to 300 as the span texts write it ("十二", "一百零五");
// empty outside.
CString ChineseNumeral(int number);
// The span number a span text names: all ASCII digits by their value, else
// the numeral of 1 to 300 it equals; 0 when it names none.
int ParseSpanNumber(const CString& text);
// The drawing class 0 to 6 of a file name, -1 when it has none.
int ClassifyBridgeDrawing(const CString& name);

struct CFileNameSortExtendInfo {
  CString m_strFileName;
  CString m_strFolder;
  CString m_strNewName;
  int m_nSide = -1;
  int m_nSpan = 0;
  int m_nClass = -1;
  CDwgFileInfo m_entry;  // the whole list entry, moved with the record
  int m_nListIndex = 0;  // where the entry stood before the sort

  CFileNameSortExtendInfo(const CDwgFileInfo& entry, int listIndex)
      : m_strFileName(entry.m_strName), m_strFolder(entry.m_strFolder), m_strNewName(entry.m_strName), m_entry(entry),
        m_nListIndex(listIndex) {}
  // The span step: FALSE when the name names no span.
  BOOL RecogniseSpan(BOOL autoNum);
  // The side step (never fails).
  void RecogniseSide(BOOL autoTrim);
};

// The recognition's four passes over all records. -1 when every record
// passed; otherwise the failing record's index, and its pass's line in
// reason.
int RecogniseBridgeFiles(std::vector<CFileNameSortExtendInfo>& records, BOOL autoNum, BOOL autoTrim, CString& reason);
// The exchange sort by span, side and class.
void SortBridgeFiles(std::vector<CFileNameSortExtendInfo>& records);

// The dialog "桥梁专业文件排序".
class CBridgeFileNameEdit : public CEditWindowRecord {
 public:
  static constexpr int IDD = 213;
  CBridgeFileNameEdit() : CEditWindowRecord(IDD) {}
  int DoModal() { return EditWindow(*this); }
  int m_nAutoNum = 0;
  int m_nAutoTrim = 0;
};

class CAutoCADBridgeFileName : public CFileRenameCommand {
 public:
  CAutoCADBridgeFileName();
  BOOL EditParams();
  BOOL RunBatch();

  int m_nAutoNum = 0;
  int m_nAutoTrim = 0;
};
