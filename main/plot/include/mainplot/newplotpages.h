// The rules of the three pages of the sheet "批量打印文件" as plain
// functions over the parameter set, which the windows call and the tests
// run without windows: the enabling rules, the checks with their messages,
// the frame template pasted from the clipboard, the scale and offset lists,
// the PDF options, and each page's block of a command settings file. Also
// the checks across the pages that the sheet's owner makes after OK.
#pragma once

#include <vector>

#include "afx/archive.h"
#include "afx/cstring.h"
#include "profile/newplotparams.h"

// A failed check: the text and caption of its information message box.
struct CPlotCheck {
  CString text;
  CString caption;
  bool Failed() const { return !text.IsEmpty(); }
};

// --------------------------------------------------------- range page (1)

// The plot area that the spaces allow: -1 (none selected) counts as 0;
// both spaces take at least the extents, model space alone has no layout
// area, paper space alone no limits, neither space leaves none (-1).
int NormalizePlotArea(int hasMode, int hasPaper, int plotArea);

// Which controls of the range page are enabled.
struct CRangeEnables {
  bool paperPart = false;     // "起用过滤规则"
  bool filterButton = false;  // "过滤规则"
  bool limits = false;        // "图形界限"
  bool layoutArea = false;    // "布局区域"
  bool otherAreas = false;    // "图形范围", "显示区域", "窗口打印"
  bool window = false;        // every frame control: kinds, sizes, template, order, advanced
  bool frameProp = false;     // "图块特性（外部引用特性）"
  bool blockName = false;
  bool fileName = false;
  bool colorLayer = false;    // "颜色图层"
};
CRangeEnables RangeEnables(const CNewPlotParams& p);

// The range page's step after a change of the layout checks: clears
// PaperPart without paper space and normalises the plot area.
void ApplyRangeRules(CNewPlotParams& p);

// OnApply's check: the spaces, and for window plots the frame kinds, the
// ratio and the height ranges.
CPlotCheck CheckRangeParams(const CNewPlotParams& p);

// The frame template of the clipboard ("QORBatch1:" and the fields, each
// followed by "[*|*]"). kNotATemplate: the text is no template (the page
// shows how to make one); kBroken: the message names the missing field and
// nothing changed; kPasted: kinds, names, size ranges, layer and colour
// lists taken (fitValue is the option PlotPasteFitValue).
enum class PasteResult { kPasted, kNotATemplate, kBroken };
PasteResult PasteFrameTemplate(const CString& clipText, int fitValue, CNewPlotParams& p, CPlotCheck& message);

// --------------------------------------------------------- page setup (2)

// The scale list: "自定义", "布满图纸", the ratios, "按短边尺寸缩放".
const std::vector<CString>& ScaleEntries();
// The entry that shows two scale texts; custom is set when no listed ratio
// matches (entry 0: the texts are kept as they are).
int SelectScaleEntry(const CString& mm, const CString& pu, bool* custom = nullptr);
// The texts an entry sets: "1"/"1", "*"/"*", "[*]"/"[*]" or the ratio's two
// sides.
void ScaleEntryTexts(int entry, CString& mm, CString& pu);

// The two offset texts: "*" while centred, else the numbers.
void FormatOffsetTexts(int center, double x, double y, CString& textX, CString& textY);

// The PDF dialog's mode for the page's values: 1, 2 or 4 (MergePdf 0, 1,
// 2) for a "DWG TO PDF" device plotting to files, 0 for one that does not,
// 3 for a "PDFFACTORY" device, else 0.
int PresetPdfMode(const CString& device, int toFile, int mergePdf);
// What the chosen mode changes: ToFile (-1 unchanged), MergePdf (-1
// unchanged) and the text a device to select must contain (empty: none).
struct CPdfModeEffect {
  int toFile = -1;
  int mergePdf = -1;
  CString deviceKey;
};
CPdfModeEffect PdfModeEffect(int mode);
// The first device whose name in capitals contains key; -1 when none.
int FindDeviceContaining(const CStringArray& devices, const CString& key);

// ----------------------------------------------------------- file page (3)

// The naming checks of a page that plots to files; the questions go to the
// message-box seam. FALSE keeps the page.
BOOL CheckFileNaming(const CString& plotFile, int folderType, int mergePdf);
// The target folder, then the naming; TRUE when not plotting to files.
BOOL CheckFileParams(int toFile, int folderType, const CString& plotPath, const CString& plotFile, int mergePdf);
// Not plotting to files with a device that looks virtual (".PC3" with
// JPG, PNG, PDF or DWF): asks whether that is meant; FALSE keeps the page.
BOOL ConfirmPrintWithoutFile(const CString& device);

// ---------------------------------------------------- the sheet, after OK

// The checks across the pages, in order; the first failure.
CPlotCheck CheckNewPlotSheet(const CNewPlotParams& p);

// --------------------------------------------------------- settings file

inline constexpr int kNewPlotParamSet = 1022;
inline constexpr int kRangeBlockVersion = 1;
inline constexpr int kPageSetupBlockVersion = 3;
inline constexpr int kFileBlockVersion = 1;

// Each page's block. Load answers FALSE, reading nothing, for another
// command's file; it reads into a copy, so a block that is cut short or of
// an unknown version (CArchiveException) changes nothing.
void SaveRangeBlock(CArchive& ar, const CNewPlotParams& p);
BOOL LoadRangeBlock(CArchive& ar, int id, CNewPlotParams& p);
void SavePageSetupBlock(CArchive& ar, const CNewPlotParams& p);
BOOL LoadPageSetupBlock(CArchive& ar, int id, CNewPlotParams& p);
void SaveFileBlock(CArchive& ar, const CNewPlotParams& p);
BOOL LoadFileBlock(CArchive& ar, int id, CNewPlotParams& p);

// A rule list in its archive form (version 1 without the rules' TrueSize).
void SaveRuleArchive(CArchive& ar, const CPageSizeRuleArray& rules);
void LoadRuleArchive(CArchive& ar, int version, CPageSizeRuleArray& rules);
