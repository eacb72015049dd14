// Command settings files (".cfg"): the parameter-set ids of the batch
// commands, which pages read which ids, the page convention for the two
// archive operations, the operator-code conversion of condition pages, and
// the import and export that the "输入"/"输出" buttons of a command's sheet
// run. Pure code: the file dialog and the messages go through the UI seams.
//
// File layout (MFC archive, little-endian): the parameter-set id (32 bits),
// the settings version (32 bits, 1 or 2), then one block per page in page
// order, each as that page's SaveParams writes it: its own 32-bit page
// version, then its fields (32-bit integers, doubles, length-prefixed
// UTF-16 texts). A page without settings writes nothing.
#pragma once

#include <initializer_list>
#include <vector>

#include "afx/archive.h"
#include "afx/cstring.h"

// Parameter-set ids, one per batch command with a parameter sheet.
enum ParamSetId : int {
  kParamSetNone = 0,  // option sheets: no import or export
  kParamSetPlot = 1001,
  kParamSetTotal = 1002,
  kParamSetSplit = 1003,
  kParamSetExport = 1004,
  kParamSetFrame = 1005,
  kParamSetExtendFrame = 1006,
  kParamSetMark = 1007,
  kParamSetCatalog = 1008,
  kParamSetPurge = 1009,
  kParamSetXrefMan = 1010,
  kParamSetBlockReplace = 1011,
  kParamSetReplace = 1012,
  kParamSetStyle = 1013,
  kParamSetText = 1014,
  kParamSetMultFrame = 1015,
  kParamSetAttrFrame = 1017,
  kParamSetAttrCatalog = 1018,
  kParamSetAttribTab = 1019,
  kParamSetLayer = 1020,
  // The entity command has an id of its own, so that its files read back
  // into its pages and the text command refuses them.
  kParamSetEntity = 1021,
  kParamSetNewPlot = 1022,
  kParamSetEnviron = 1023,
  kParamSetAttribModify = 1024,
};

struct CParamSet {
  int id;
  int version;              // the settings version its sheet writes and accepts up to
  const wchar_t* command;   // the plug-in command
  const wchar_t* sheetClass;  // the main program's command class
};

// The command of an id; null for an id of no command (0, 1016, unknown).
const CParamSet* FindParamSet(int id);

// Whether the page class reads a file of this id and settings version: the
// id is one its command sheets carry, and a page added to a sheet with
// settings version 2 reads nothing from a file of version 1 (it has no
// block there). An unknown page class reads nothing.
BOOL PageAcceptsParamSet(const wchar_t* pageClass, int id, int fileVersion);

// Reads a page's own version at the start of its block: 1 up to current.
// Any other version (a newer program's page, or no page at all) raises
// CArchiveException badSchema, so the import is undone instead of reading
// the fields of another layout.
int ReadPageVersion(CArchive& ar, int current);

// Operator list position <-> condition code (the codes of the matching
// library). kind: FALSE numbers (15 entries), TRUE texts (14 entries).
// direction: FALSE position to code (a position outside the list is taken
// as 0), TRUE code to position (an unknown code gives position 0).
void ConvertMatchOperator(int& value, BOOL kind, BOOL direction);

// One page of a command's sheet as the settings file sees it.
class IParamsPage {
 public:
  virtual ~IParamsPage() = default;
  // Reads the page's block; FALSE, reading nothing, when the page does not
  // take this id or version. Raises CArchiveException on a short or broken
  // block.
  virtual BOOL LoadParams(CArchive& ar, int id, int version) = 0;
  // Writes the page's block (its controls taken into its members first).
  virtual BOOL SaveParams(CArchive& ar, int id, int version) = 0;
};

// Open-file dialog options (as OPENFILENAME flags).
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;

// The import and export of one sheet.
class CSettingsFileTransfer {
 public:
  CSettingsFileTransfer(std::vector<IParamsPage*> pages, int id, int version, const CString& caption)
      : m_pages(std::move(pages)), m_nId(id), m_nVersion(version), m_strCaption(caption) {}

  enum Result {
    kCancelled,     // the user closed the file dialog
    kDone,
    kCannotOpen,    // "所选设置文件无法打开！"
    kWrongCommand,  // "所选设置文件不是本命令（%s）对应设置文件！"
    kTooNew,        // "所选设置文件版本超过本系统所支持本版…"
    kCorrupted,     // "所选设置文件已损坏或不完整，没有输入任何设置！"
    kCannotSave,    // "保存设置文件失败，请检查文件是否被保护！"
    kPageRefused,   // a page's SaveParams refused (its own message said why)
  };

  // "输入": asks for a file (the file-dialog seam), then ImportFile.
  Result Import();
  // "输出": asks for a file, then ExportFile.
  Result Export();

  // All or nothing: every page is saved into memory first; when reading the
  // file fails anywhere (early end, a broken text, an unknown page version)
  // every page is put back as it was and the corrupted-file message shows.
  // Each refusal shows its message; no exception leaves.
  Result ImportFile(const CString& path);
  // Written beside the target and renamed over it when complete; a failure
  // anywhere leaves the old file and shows the save message. A page whose
  // SaveParams answers FALSE (its check refused) ends the export: nothing
  // is written, the old file stays, and RefusedPage() names the page for
  // the sheet to show.
  Result ExportFile(const CString& path);
  int RefusedPage() const { return m_nRefusedPage; }

  static constexpr const wchar_t* kFilter = L"命令设置文件(*.cfg)|*.cfg||";

 private:
  void Show(Result result) const;

  std::vector<IParamsPage*> m_pages;
  int m_nId;
  int m_nVersion;
  CString m_strCaption;
  int m_nRefusedPage = -1;
};
