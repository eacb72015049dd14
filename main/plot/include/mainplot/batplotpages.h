// The rules of the older plot's sheet "批量打印文件" (pages "打印范围",
// "页面设置", "文件打印") as plain functions over its parameter set, which
// the windows call and the tests run without windows: which controls are
// enabled, the checks with their messages (through the message-box seam),
// the frame parameters pasted from the clipboard, the frame configuration
// file (.kwc), the scale list, and each page's block of a command settings
// file.
#pragma once

#include <vector>

#include "afx/archive.h"
#include "afx/cstring.h"
#include "mainplot/frameconfig.h"
#include "profile/batplotparams.h"

// ------------------------------------------------------ range page (1)

struct CBatRangeEnables {
  bool paperPart = false;     // "起用过滤规则"
  bool filterButton = false;  // "过滤规则"
  bool limits = false;        // "图形界限"
  bool layoutArea = false;    // "布局区域"
  bool otherAreas = false;    // "图形范围", "显示区域", "窗口打印"
  bool window = false;        // "粘贴参数", "图框排序", the frame types and filters' groups
  bool size = false;          // width and height
  bool layerColor = false;    // layer and colour
  bool frameProp = false;     // "图块特性（外部引用特性）"
  bool block = false;         // block name
  bool file = false;          // reference file
  bool offsets = false;       // "图框偏移：" and the four margins
};
CBatRangeEnables BatRangeEnables(const CBatPlotParams& p);

// The step after a click: no paper space clears PaperPart, and the plot
// area follows the spaces.
void ApplyBatRangeRules(CBatPlotParams& p);

// OnApply's checks in their order (the question about the frame size
// included); FALSE keeps the sheet on the page.
BOOL CheckBatRangePage(const CBatPlotParams& p);

// "粘贴参数": the clipboard's "QORBatch1:" frame description. FALSE, with
// its message shown and nothing changed, when the text is none or a field
// is missing.
BOOL PasteBatFrameParams(const CString& clipText, CBatPlotParams& p);

// "图框配置": the frame configuration file of kind 10 (mainplot/frameconfig.h).

// ------------------------------------------------- page-setup page (2)

// "自定义", "按图纸空间缩放", then the ratios from "1:1" to "100:1".
const std::vector<CString>& BatScaleEntries();
inline constexpr int kBatScaleCustom = 0;
inline constexpr int kBatScaleFit = 1;
// The entry that shows MM and PicUnit.
int SelectBatScaleEntry(const CString& mm, const CString& picUnit);
// What choosing an entry does to the two texts ("自定义" keeps them).
void BatScaleEntryTexts(int entry, CString& mm, CString& picUnit);

struct CBatPageSetupEnables {
  bool pageSetupFile = false;  // "文件名称：", "页面设置：", "读入"
  bool local = false;          // style, paper, scale list and labels, "打印偏移：", "居中打印"
  bool scaleEdits = false;     // the two scale edits
  bool offsetEdits = false;    // the two offset edits and their labels
};
CBatPageSetupEnables BatPageSetupEnables(const CBatPlotParams& p, int scaleEntry);

// The entry of a list that shows value: the equal one, else the first (-1
// for an empty list).
int SelectListEntry(const CStringArray& entries, const CString& value);

// The page's lists as its checks see them: the selected positions (-1 for
// none) and the entries.
struct CBatPageSetupLists {
  CStringArray devices, styles, papers;
  int device = -1, style = -1, paper = -1;
};
// OnApply's checks; on success the chosen device, style and paper are
// taken into the parameters.
BOOL CheckBatPageSetupPage(CBatPlotParams& p, const CBatPageSetupLists& lists);

// What CSelectPageSetDlg lists: "缺省" first, then the drawing's setups.
CStringArray PageSetupChoices(const CStringArray& names);

// ------------------------------------------------------- file page (3)

struct CBatFileEnables {
  bool naming = false;  // the two radios
  bool folder = false;  // name and path with their labels, the hint, "路径"
};
CBatFileEnables BatFileEnables(const CBatPlotParams& p);
BOOL CheckBatFilePage(const CBatPlotParams& p);

// ---------------------------------------------------- settings file

inline constexpr int kBatPlotParamSet = 1001;
inline constexpr int kBatPageVersion = 1;
// Each page's block; Load answers FALSE, reading nothing, for another
// command's file, and reads into a copy (a block cut short or of another
// version raises CArchiveException and changes nothing).
void SaveBatRangeBlock(CArchive& ar, const CBatPlotParams& p);
BOOL LoadBatRangeBlock(CArchive& ar, int id, CBatPlotParams& p);
void SaveBatPageSetupBlock(CArchive& ar, const CBatPlotParams& p);
BOOL LoadBatPageSetupBlock(CArchive& ar, int id, CBatPlotParams& p);
void SaveBatFileBlock(CArchive& ar, const CBatPlotParams& p);
BOOL LoadBatFileBlock(CArchive& ar, int id, CBatPlotParams& p);
