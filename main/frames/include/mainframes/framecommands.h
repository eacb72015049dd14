// The main program's side of five frame commands: 符号模式 (CAutoCADComFrame),
// 公式模式 (CAutoCADComExtendFrame), 输出图片 (CAutoCADComExport), 拆分图幅
// (CAutoCADComSplit) and 图幅统计 (CAutoCADComTotal). Each keeps its
// parameters in its own profile section, edits a copy of them on its sheet
// (through the seam below), runs RunBatchFiles, hands the plug-in its values
// before each drawing and reads its results back.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "afx/carray.h"
#include "afx/cstring.h"
#include "maincore/autocadcombase.h"
#include "profile/frameinfoitems.h"
#include "profile/framesearchparams.h"
#include "profile/markparams.h"

// ------------------------------------------------------------ parameters

// The symbol and formula modes: the frame search and the one information
// area with its text. The formula mode keeps no number style and no
// cycling (NumLen, NumShow, NextType are not in its section).
struct CFrameInfoParams : CFrameSearchParams {
  CFrameTextParams m_text;
  int m_nFrameSort = 0;
  int m_nNextType = 0;
  bool m_bFormula = false;

  void Read(const CQORCommandProfile& profile);
  void Write(const CQORCommandProfile& profile) const;
};

// Export and split: the frame search and the naming of the files.
struct CFrameFileParams : CFrameSearchParams {
  CFrameFileParams();
  int m_nIndexType = 0;
  CString m_strFileTitle = L"QOR_*";
  CString m_strFilePath;
  int m_nFileType = 0;       // export only: 0 wmf … 7 dwg
  bool m_bExport = true;

  void Read(const CQORCommandProfile& profile);
  void Write(const CQORCommandProfile& profile) const;
};

// The combination and attribute modes: the frame search and the item list.
template <typename Item>
struct CFrameItemListParams : CFrameSearchParams {
  CArray<Item, Item> m_aItems;

  void Read(const CQORCommandProfile& profile) {
    ReadFrameSearch(profile);
    ReadFrameInfoList(profile, m_aItems);
  }
  void Write(const CQORCommandProfile& profile) const {
    WriteFrameSearch(profile);
    WriteFrameInfoList(profile, m_aItems);
  }
  // The items a run processes in every frame.
  int CheckedCount() const {
    int n = 0;
    for (int i = 0; i < m_aItems.GetSize(); ++i) n += m_aItems[i].m_nInfoCheck != 0 ? 1 : 0;
    return n;
  }
};
using CFrameMultParams = CFrameItemListParams<CSTFrameInfo>;
using CFrameAttrParams = CFrameItemListParams<CSTFrameInfo2>;

// The two catalogues: the frame search and where the fields are found,
// how the catalogue is sorted, merged, numbered and put out.
struct CCatalogParams : CFrameSearchParams {
  explicit CCatalogParams(bool attribute = false);

  bool m_bAttribute = false;
  // Text catalogue: the corners of the number, name and extra areas
  // (texts as typed). Attribute catalogue: m_strSX holds the three tags.
  CString m_strSX[3], m_strSY[3], m_strEX[3], m_strEY[3];
  int m_nPosition = 0;
  // Attribute catalogue: where each field comes from (0 attribute, 1 box,
  // 2 attribute first) and the boxes, four positions of start X, end X,
  // start Y, end Y; the fourth is kept for the settings file only.
  int m_nNumType = 0, m_nNameType = 0, m_nAddType = 0;
  double m_dBox[4][4] = {};
  int m_nAddInfo = 0;
  int m_nSort = 0;
  int m_nMerge = 0;
  int m_nInfoType = 0;  // 0 text file, else the table
  CString m_strCode;
  CString m_strIndex = L"1";

  void Read(const CQORCommandProfile& profile);
  void Write(const CQORCommandProfile& profile) const;
};

// The signatures: the frame search and the signature values.
struct CMarkParams : CFrameSearchParams, CMarkValues {
  CMarkParams();
  template <typename P, typename Io>
  static void VisitMark(P& s, const Io& io) {
    CFrameSearchParams::Visit(s, io);
    VisitValues(s, io);
  }

  void Read(const CQORCommandProfile& profile);
  void Write(const CQORCommandProfile& profile) const;
};

// Sheet counting: the frame search and the three information formats.
struct CFrameTotalParams : CFrameSearchParams {
  CString m_strF1 = L"共[N]页,累计[TE]页";
  CString m_strF2 = L"共[N]页,累计[TE]页";
  CString m_strF3 = L"共[N]页,累计[TE]页";

  void Read(const CQORCommandProfile& profile);
  void Write(const CQORCommandProfile& profile) const;
};

// ------------------------------------------------------------ page rules

// The frame selection page's OK (checks 1 to 7); FALSE keeps the sheet open.
BOOL CheckFrameSelectionPage(const CFrameSearchParams& p);
// The signature layer page's check (OK and before its settings block):
// the layer name trimmed, refused when empty, whether or not it is used.
BOOL CheckMarkLayer(CMarkParams& p);
// The naming page of the export (export) or split: FALSE with the message.
BOOL CheckNamingPage(const CFrameFileParams& p);
// The text parameter page's OK: the position question, then the checks;
// style, font and layer are kept trimmed.
BOOL CheckTextPage(CFrameTextParams& p);
// The text-position question before a run (symbol and formula modes):
// FALSE when it was asked and not answered Yes.
BOOL ConfirmTextPosition(const CFrameTextParams& p);

// The sheet-counting format for count n with the running totals before it.
CString FormatSheetCount(const CFrameTotalParams& p, int n, int totalBefore);

// The output names the plug-in gives (for the checks of tests and the
// messages): n the page number, ext the extension ("" for the split).
CString FramePatternName(const CFrameFileParams& p, int n, const CString& ext);

// ------------------------------------------------------------ preview

// One information area in the position preview.
struct CFrameInfoItem {
  CString m_strLabel;
  double m_dStartX = -35.0;
  double m_dStartY = -20.0;
  double m_dEndX = -10.0;
  double m_dEndY = -10.0;
  int m_nCorner = 3;
  double m_dRotation = 0.0;  // radians, the unit the plug-in gives the text
};
using CFrameInfoItemArray = CArray<CFrameInfoItem, CFrameInfoItem>;

// What the preview dialog shows: the frame size and the items.
struct CFrameInfoPreview {
  double m_dFrameWidth = 420.0;
  double m_dFrameHeight = 297.0;
  CFrameInfoItemArray m_aItems;
  CString m_strCaption;
};

// The region the frame (0,0)-(W,H) and all items cover.
void CalcExtents(double frameWidth, double frameHeight, const CFrameInfoItemArray& items, double& width,
                 double& height);

// Where the preview draws, in pixels of a client area cw × ch (y down).
struct CPreviewGeometry {
  double scale = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the frame outline
  int xs = 0, ys = 0, xe = 0, ye = 0;  // the item's area
  double labelX = 0, labelY = 0;       // the label's centre
  double labelDegrees = 0;             // counter-clockwise
};
CPreviewGeometry PreviewGeometry(int cw, int ch, const CFrameInfoPreview& preview, const CFrameInfoItem& item);

// ------------------------------------------------------------ the seam

// What a command's sheet edits: a copy of its parameters (one of the three
// records), the caption and the settings-file id and version.
struct CFrameSheet {
  CString m_strCaption;
  int m_nParamSetId = 0;
  int m_nParamSetVersion = 1;
  CFrameInfoParams* m_pInfo = nullptr;
  CFrameFileParams* m_pFile = nullptr;
  CFrameTotalParams* m_pTotal = nullptr;
  CFrameMultParams* m_pMult = nullptr;
  CFrameAttrParams* m_pAttr = nullptr;
  CCatalogParams* m_pCatalog = nullptr;
  CMarkParams* m_pMark = nullptr;
  // The frame selection page offers block frames only.
  int m_nBlockOnly = 0;
  // The checks of OK over every page, the pages never opened included.
  std::function<BOOL()> m_checkOnOk;
  CFrameSearchParams& Search() const;
};

class IFrameCmdUi {
 public:
  virtual ~IFrameCmdUi() = default;
  // IDOK when confirmed (the copy then holds what the pages show).
  virtual int EditSheet(CFrameSheet& sheet) = 0;
  // IDOK starts the run, anything else returns to the sheet.
  virtual int ShowPreview(CFrameInfoPreview& preview) = 0;
};

// Without a display: the sheet answers OK unchanged, Cancel when a check
// of OK refuses (nobody can change the values); the preview answers OK.
class CHeadlessFrameCmdUi : public IFrameCmdUi {
 public:
  int EditSheet(CFrameSheet& sheet) override;
  int ShowPreview(CFrameInfoPreview& preview) override;
};

// Scripted: each sheet takes the next queued edit (which changes the copy
// and answers), else answers as the headless one; previews the next queued
// answer, else IDOK. Both are counted and kept.
class CScriptedFrameCmdUi : public CHeadlessFrameCmdUi {
 public:
  int EditSheet(CFrameSheet& sheet) override;
  int ShowPreview(CFrameInfoPreview& preview) override;
  std::vector<std::function<int(CFrameSheet&)>> m_sheetEdits;
  std::vector<int> m_previewAnswers;
  std::vector<CString> m_sheetCaptions;
  std::vector<CFrameInfoPreview> m_previews;
  size_t m_nSheets = 0;
};

IFrameCmdUi* SetFrameCmdUi(IFrameCmdUi* ui);
IFrameCmdUi& GetFrameCmdUi();

// ------------------------------------------------------------ commands

class CAutoCADComFrame : public CAutoCADComBase {
 public:
  CAutoCADComFrame();
  BOOL EditParams();
  BOOL RunBatch();
  CFrameInfoParams m_params;

 protected:
  explicit CAutoCADComFrame(bool formula);
};

class CAutoCADComExtendFrame : public CAutoCADComFrame {
 public:
  CAutoCADComExtendFrame();
};

class CAutoCADComExport : public CAutoCADComBase {
 public:
  CAutoCADComExport();
  BOOL EditParams();
  BOOL RunBatch();
  CFrameFileParams m_params;

 protected:
  explicit CAutoCADComExport(bool exportFiles);
};

class CAutoCADComSplit : public CAutoCADComExport {
 public:
  CAutoCADComSplit();
};

class CAutoCADComMultFrame : public CAutoCADComBase {
 public:
  CAutoCADComMultFrame();
  BOOL EditParams();
  BOOL RunBatch();
  CFrameMultParams m_params;
};

class CAutoCADComAttrFrame : public CAutoCADComBase {
 public:
  CAutoCADComAttrFrame();
  BOOL EditParams();
  BOOL RunBatch();
  CFrameAttrParams m_params;
};

class CAutoCADComMark : public CAutoCADComBase {
 public:
  CAutoCADComMark();
  BOOL EditParams();
  BOOL RunBatch();
  CMarkParams m_params;
};

class CAutoCADComTotal : public CAutoCADComBase {
 public:
  CAutoCADComTotal();
  BOOL EditParams();
  BOOL RunBatch();
  CFrameTotalParams m_params;
};

// The result of a command whose plug-in command did not run.
inline constexpr const wchar_t* kCommandNotRun = L"插件命令没有执行";
// One value the plug-in's command leaves in the command's section.
struct CPlugInResult {
  const wchar_t* name;
  int* value;
};
// Sends the command line with every result value set to -1 before it and
// reads them back; a value still -1 after it means that the command did
// not run: the row fails with kCommandNotRun, the drawing is closed
// unsaved, the values are 0 and the answer is FALSE.
BOOL SendCommandForResults(CAutoCADComBase& cmd, CBatchDrawing& d, const CString& line,
                           std::initializer_list<CPlugInResult> results);

// The signature's result when a signature drawing cannot be read.
inline constexpr const wchar_t* kMarkFileError = L"某个或全部签名文件无法打开";
// The list modes refuse a run in which no item is ticked.
inline constexpr const wchar_t* kNoCheckedItem = L"没有勾选需要处理的信息项，命令没有执行！";
