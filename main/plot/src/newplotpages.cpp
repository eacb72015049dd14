#include "mainplot/newplotpages.h"

#include <cmath>

#include "afx/crt.h"
#include "maincore/settingsfile.h"
#include "mainplot/plotscales.h"
#include "mainui/uiseams.h"
#include "profile/framesearchparams.h"

namespace {

CString Number(double v) { return CQORCommandProfile::GetNumberString(v); }

bool Contains(const CString& text, const wchar_t* part) { return text.Find(part) >= 0; }

CString Upper(CString text) {
  text.MakeUpper();
  return text;
}

int Ask(const CString& text, const CString& caption, UINT defaultButton = MB_DEFBUTTON1) {
  return qorui::MessageBox(text, caption, MB_YESNO | MB_ICONQUESTION | defaultButton);
}

void Inform(const CString& text, const CString& caption) {
  qorui::MessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
}

// trunc(value × factor × 100) / 100, each product rounded to a double in
// turn: the template's sizes become ranges of 0.95 to 1.05 of themselves.
double FitValue(double value, double factor) {
  const double scaled = value * factor;
  const double hundredths = scaled * 100;
  return std::trunc(hundredths) / 100;
}

template <typename T, typename Arg>
bool Holds(const CArray<T, Arg>& list, const T& value) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i] == value) return true;
  return false;
}

// A count of the settings file, refused when the bytes left cannot hold
// that many records of at least minBytes each.
int ReadListCount(CArchive& ar, ULONGLONG minBytes) {
  int count = 0;
  ar >> count;
  if (count < 0 || static_cast<ULONGLONG>(count) * minBytes > ar.GetFile()->Remaining()) {
    throw CArchiveException(CArchiveException::badIndex, "list count " + std::to_string(count) + " past the data");
  }
  return count;
}

void SaveTexts(CArchive& ar, const CStringArray& list) {
  ar << list.GetSize();
  for (int i = 0; i < list.GetSize(); ++i) ar << list[i];
}

void LoadTexts(CArchive& ar, CStringArray& list) {
  list.RemoveAll();
  const int count = ReadListCount(ar, 1);
  for (int i = 0; i < count; ++i) list.Add(ar.ReadCString());
}

}  // namespace

// --------------------------------------------------------- range page (1)

int NormalizePlotArea(int hasMode, int hasPaper, int plotArea) {
  if (plotArea == -1) plotArea = kAreaLimits;
  if (hasMode && hasPaper) return plotArea < kAreaExtents ? kAreaExtents : plotArea;
  if (hasMode) return plotArea == kAreaLayout ? kAreaLimits : plotArea;
  if (hasPaper) return plotArea == kAreaLimits ? kAreaLayout : plotArea;
  return -1;
}

CRangeEnables RangeEnables(const CNewPlotParams& p) {
  CRangeEnables e;
  e.paperPart = p.m_nHasPaper != 0;
  e.filterButton = p.m_nHasPaper && p.m_nPaperPart;
  e.limits = p.m_nHasMode && !p.m_nHasPaper;
  e.layoutArea = !p.m_nHasMode && p.m_nHasPaper;
  e.otherAreas = p.m_nHasMode || p.m_nHasPaper;
  e.window = p.m_nPlotArea == kAreaWindow;
  const bool blocks = p.m_nHasBlock || p.m_nHasXref;
  e.frameProp = e.window && blocks;
  e.blockName = e.frameProp && p.m_nFrameProp;
  e.fileName = e.window && p.m_nHasXref && p.m_nFrameProp;
  e.colorLayer = e.window && p.m_nFrameLC;
  return e;
}

void ApplyRangeRules(CNewPlotParams& p) {
  if (!p.m_nHasPaper) p.m_nPaperPart = 0;
  p.m_nPlotArea = NormalizePlotArea(p.m_nHasMode, p.m_nHasPaper, p.m_nPlotArea);
}

CPlotCheck CheckRangeParams(const CNewPlotParams& p) {
  if (!p.m_nHasMode && !p.m_nHasPaper) return {L"至少需要选择一个模型空间和图纸空间（布局），请重新选择", L"缺乏布局"};
  if (p.m_nPlotArea != kAreaWindow) return {};
  if (!p.m_nHasBlock && !p.m_nHasXref && !p.m_nHasPoly && !p.m_nHasLine) {
    return {L"窗口打印时至少需要选择一种图框类型，请重新选择图框类型", L"缺乏图框类型"};
  }
  if (!(p.m_dMinF >= 1.0 && p.m_dMaxF <= 10.0 && p.m_dMaxF >= p.m_dMinF)) {
    CString text;
    text.Format(L"图框的“长宽比”最小值（%s）应大于1.0，最大值（%s）应小于10.0，且最大值不得小于最小值",
                Number(p.m_dMinF), Number(p.m_dMaxF));
    return {text, L"长宽比错误"};
  }
  if (!(p.m_dMinH >= 0.1 && p.m_dMaxH >= p.m_dMinH)) {
    return {L"图框最小高度和最大高度均应大于0，且最大值大于最小值", L"高度错误"};
  }
  return {};
}

PasteResult PasteFrameTemplate(const CString& clipText, int fitValue, CNewPlotParams& p, CPlotCheck& message) {
  CFrameClipDescription d;
  CString missing;
  switch (ParseFrameClipText(clipText, kFrameClipPrefix, d, missing)) {
    case FrameClipParse::kNoPrefix: return PasteResult::kNotATemplate;
    case FrameClipParse::kMissingField: message = {missing, L"信息错误"}; return PasteResult::kBroken;
    case FrameClipParse::kOk: break;
  }
  const int frameKind = d.m_nFrameType;
  const CString& block = d.m_strBlock;
  const CString& file = d.m_strFile;
  const CString& width = d.m_strWidth;
  const CString& height = d.m_strHeight;
  const CString& layer = d.m_strLayer;
  p.m_nHasBlock = p.m_nHasXref = p.m_nHasPoly = p.m_nHasLine = 0;
  switch (frameKind) {
    case 0:
      p.m_nHasBlock = 1;
      p.m_strBlock = block;
      break;
    case 1:
      p.m_nHasXref = 1;
      p.m_strBlock = block;
      p.m_strFile = file;
      break;
    case 2: p.m_nHasPoly = 1; break;
    case 3: p.m_nHasLine = 1; break;
    default: break;
  }
  const double w = _wtof(width), h0 = _wtof(height);
  const double h = std::min(w, h0), l = std::max(w, h0);
  if (h > 0) {
    const double r = l / h;
    if (fitValue) {
      p.m_dMinH = FitValue(h, 0.95);
      p.m_dMaxH = FitValue(h, 1.05);
      p.m_dMinF = FitValue(r, 0.95);
      p.m_dMaxF = FitValue(r, 1.05);
    } else {
      p.m_dMinH = std::min(p.m_dMinH, h);
      p.m_dMaxH = std::max(p.m_dMaxH, h);
      p.m_dMinF = std::min(p.m_dMinF, r);
      p.m_dMaxF = std::max(p.m_dMaxF, r);
    }
  }
  if (!Holds(p.m_aAllLayers, layer)) p.m_aAllLayers.Add(layer);
  if (!Holds(p.m_aLayers, layer)) p.m_aLayers.Add(layer);
  const int colorNumber = d.m_nColor;
  const int position = colorNumber == 256 ? 0 : colorNumber + 1;
  if (!Holds(p.m_aColors, position)) p.m_aColors.Add(position);
  return PasteResult::kPasted;
}

// --------------------------------------------------------- page setup (2)

const std::vector<CString>& ScaleEntries() {
  static const std::vector<CString> entries = ScaleListAround({L"自定义", L"布满图纸"}, {L"按短边尺寸缩放"});
  return entries;
}

// The entries before the standard scales.
constexpr int kScalesFrom = 2;

int SelectScaleEntry(const CString& mm, const CString& pu, bool* custom) {
  const int last = static_cast<int>(ScaleEntries().size()) - 1;
  if (custom) *custom = false;
  if (mm == L"*" || pu == L"*") return 1;
  if (mm == L"[*]" || pu == L"[*]") return last;
  const int standard = FindStandardPlotScale(mm, pu);
  if (standard >= 0) return kScalesFrom + standard;
  if (custom) *custom = true;
  return 0;
}

void ScaleEntryTexts(int entry, CString& mm, CString& pu) {
  const int last = static_cast<int>(ScaleEntries().size()) - 1;
  if (entry <= 0) {
    mm = pu = L"1";
  } else if (entry == 1) {
    mm = pu = L"*";
  } else if (entry >= last) {
    mm = pu = L"[*]";
  } else {
    StandardPlotScaleTexts(entry - kScalesFrom, mm, pu);
  }
}

void FormatOffsetTexts(int center, double x, double y, CString& textX, CString& textY) {
  if (center == 1) {
    textX = textY = L"*";
  } else {
    textX = Number(x);
    textY = Number(y);
  }
}

int PresetPdfMode(const CString& device, int toFile, int mergePdf) {
  const CString d = Upper(device);
  if (Contains(d, L"DWG TO PDF")) {
    if (!toFile) return 0;
    switch (mergePdf) {
      case 0: return 1;
      case 1: return 2;
      case 2: return 4;
      default: return 0;
    }
  }
  return Contains(d, L"PDFFACTORY") ? 3 : 0;
}

CPdfModeEffect PdfModeEffect(int mode) {
  CPdfModeEffect e;
  switch (mode) {
    case 1: e = {1, 0, L"DWG TO PDF"}; break;
    case 2: e = {1, 1, L"DWG TO PDF"}; break;
    case 3: e = {0, -1, L"PDFFACTORY"}; break;
    case 4: e = {-1, 2, L"DWG TO PDF"}; break;
    default: break;
  }
  return e;
}

int FindDeviceContaining(const CStringArray& devices, const CString& key) {
  if (key.IsEmpty()) return -1;
  for (int i = 0; i < devices.GetSize(); ++i)
    if (Contains(Upper(devices[i]), key)) return i;
  return -1;
}

// ----------------------------------------------------------- file page (3)

BOOL CheckFileNaming(const CString& plotFile, int folderType, int mergePdf) {
  CString bare = plotFile;
  bare.Replace(L"{*}", L"");
  if (bare.FindOneOf(L"*?:\\/|<>\"") >= 0) {
    Inform(L"文件名称中不得含有以下符号：\n\n*?:\\/|<>\"", L"文件命名错误");
    return FALSE;
  }
  if (Contains(plotFile, L"{ri}") || Contains(plotFile, L"{*}")) return TRUE;
  if (folderType == 1 && !Contains(plotFile, L"{fi}") &&
      Ask(L"打印文件保存在同一文件夹下，且文件名称不带序号标记，可能会导致文件重名，是否需要继续？", L"重名风险") !=
          IDYES) {
    return FALSE;
  }
  if (Contains(plotFile, L"{ii}")) return TRUE;
  if (mergePdf == 0) {
    if (!Contains(plotFile, L"{T}") && !Contains(plotFile, L"{ti}") &&
        Ask(L"文件名称没有布局名、布局序号或文件内图幅序号，可能会导致文件重名，是否需要继续？", L"重名风险") !=
            IDYES) {
      return FALSE;
    }
    if (!Contains(plotFile, L"{yi}") &&
        Ask(L"文件名称没有布局内图幅序号，可能会导致文件重名，是否需要继续？", L"重名风险") != IDYES) {
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CheckFileParams(int toFile, int folderType, const CString& plotPath, const CString& plotFile, int mergePdf) {
  if (!toFile) return TRUE;
  if (folderType == 1 && plotPath.IsEmpty()) {
    Inform(L"打印文件路径错误，请重新输入打印文件路径", L"文件路径错误");
    return FALSE;
  }
  return CheckFileNaming(plotFile, folderType, mergePdf);
}

BOOL ConfirmPrintWithoutFile(const CString& device) {
  CString d = Upper(device);
  d.Trim();
  const bool virtualLooking = d.EndsWith(L".PC3") && (Contains(d, L"JPG") || Contains(d, L"PNG") ||
                                                        Contains(d, L"PDF") || Contains(d, L"DWF"));
  if (!virtualLooking) return TRUE;
  CString text;
  text.Format(L"设备“%s”可能是虚拟打印机，确定不打印到文件吗？", device);
  return Ask(text, L"确认打印", MB_DEFBUTTON2) == IDYES;
}

// ---------------------------------------------------- the sheet, after OK

CPlotCheck CheckNewPlotSheet(const CNewPlotParams& p) {
  if (p.m_nPlotArea == kAreaDisplay && p.m_nDirect == 2) {
    return {L"“打印范围→打印区域”设置为“显示”时，“页面设置→纸张大小”里的打印方向不能设置为“自动”，请在页面设置中修改打印方向！",
            L"方向错误"};
  }
  if (p.m_nPlotArea == kAreaDisplay && p.m_strPlotMm == L"[*]") {
    return {L"“打印范围→打印区域”设置为“显示”时，“页面设置→打印比例”里的打印比例不能设置为“随短边缩放”，请在页面设置中修改打印比例！",
            L"比例错误"};
  }
  if (p.m_nPlotArea == kAreaDisplay && p.m_nMult) {
    return {L"“打印范围→打印区域”设置为“显示”时，“页面设置→打印选项”里不能设置多规格打印，请在页面设置中修改！",
            L"选项错误"};
  }
  const bool picture = p.m_nToFile && Contains(p.m_strPlotFile, L"{P}");
  if (picture && p.m_nPlotArea != kAreaWindow) {
    return {L"“只有“打印范围→打印区域”设置为“窗口”时，才能使用“图名”选项“{P}”！", L"选项错误"};
  }
  if (picture && p.m_nNameType == 0 && (p.m_nHasXref || p.m_nHasPoly || p.m_nHasLine)) {
    return {L"只有图块图框才可以使用属性作为图名，请取消其他图框选项或修改图名方式！", L"选项错误"};
  }
  return {};
}

// --------------------------------------------------------- settings file

void SaveRangeBlock(CArchive& ar, const CNewPlotParams& p) {
  ar << kRangeBlockVersion;
  ar << p.m_nHasMode << p.m_nHasPaper << p.m_nPaperPart << p.m_nPlotArea << p.m_nHasBlock << p.m_nHasXref
     << p.m_nHasPoly << p.m_nHasLine << p.m_nFrameProp << p.m_nFrameLC;
  ar << p.m_dMinH << p.m_dMaxH << p.m_dMinF << p.m_dMaxF;
  ar << p.m_strBlock << p.m_strFile;
  ar << p.m_nNotHide << p.m_nNotZero << p.m_nSameColor << p.m_nHasColor << p.m_nHasLayer;
  ar << p.m_aColors.GetSize();
  for (int i = 0; i < p.m_aColors.GetSize(); ++i) ar << p.m_aColors[i];
  SaveTexts(ar, p.m_aAllLayers);
  SaveTexts(ar, p.m_aLayers);
}

BOOL LoadRangeBlock(CArchive& ar, int id, CNewPlotParams& p) {
  if (id != kNewPlotParamSet) return FALSE;
  ReadPageVersion(ar, kRangeBlockVersion);
  CNewPlotParams r = p;
  ar >> r.m_nHasMode >> r.m_nHasPaper >> r.m_nPaperPart >> r.m_nPlotArea >> r.m_nHasBlock >> r.m_nHasXref >>
      r.m_nHasPoly >> r.m_nHasLine >> r.m_nFrameProp >> r.m_nFrameLC;
  ar >> r.m_dMinH >> r.m_dMaxH >> r.m_dMinF >> r.m_dMaxF;
  r.m_strBlock = ar.ReadCString();
  r.m_strFile = ar.ReadCString();
  ar >> r.m_nNotHide >> r.m_nNotZero >> r.m_nSameColor >> r.m_nHasColor >> r.m_nHasLayer;
  r.m_aColors.RemoveAll();
  const int colors = ReadListCount(ar, 4);
  for (int i = 0; i < colors; ++i) {
    int color = 0;
    ar >> color;
    r.m_aColors.Add(color);
  }
  LoadTexts(ar, r.m_aAllLayers);
  LoadTexts(ar, r.m_aLayers);
  p = r;
  return TRUE;
}

void SaveRuleArchive(CArchive& ar, const CPageSizeRuleArray& rules) {
  ar << rules.GetSize();
  for (int i = 0; i < rules.GetSize(); ++i) {
    const CPageSizeRuleItem& r = rules[i];
    ar << r.m_nCheck << r.m_strName << r.m_nAnonymous << r.m_dSize1Min << r.m_dSize1Max << r.m_dSize2Min
       << r.m_dSize2Max << r.m_nPtPageSize << r.m_strPageSize << r.m_strTrueSize << r.m_nDirect << r.m_nPtPlotScale
       << r.m_strMM << r.m_strPU << r.m_dHighParam << r.m_nPtPlotOffset << r.m_nCenter << r.m_dOffsetX
       << r.m_dOffsetY;
  }
}

void LoadRuleArchive(CArchive& ar, int version, CPageSizeRuleArray& rules) {
  rules.RemoveAll();
  // The least a record takes: eight integers, seven doubles, four (or
  // five) empty strings.
  const int count = ReadListCount(ar, 8 * 4 + 7 * 8 + 4 * 4);
  CPageSizeRuleItem r;
  for (int i = 0; i < count; ++i) {
    ar >> r.m_nCheck;
    r.m_strName = ar.ReadCString();
    ar >> r.m_nAnonymous >> r.m_dSize1Min >> r.m_dSize1Max >> r.m_dSize2Min >> r.m_dSize2Max >> r.m_nPtPageSize;
    r.m_strPageSize = ar.ReadCString();
    if (version >= 2) r.m_strTrueSize = ar.ReadCString();
    ar >> r.m_nDirect >> r.m_nPtPlotScale;
    r.m_strMM = ar.ReadCString();
    r.m_strPU = ar.ReadCString();
    ar >> r.m_dHighParam >> r.m_nPtPlotOffset >> r.m_nCenter >> r.m_dOffsetX >> r.m_dOffsetY;
    rules.Add(r);
  }
}

void SavePageSetupBlock(CArchive& ar, const CNewPlotParams& p) {
  ar << kPageSetupBlockVersion;
  ar << p.m_strDevice << p.m_nMergePdf << p.m_nHasPdfMark1 << p.m_nHasPdfMark2 << p.m_strTable << p.m_strSize
     << p.m_nDirect << p.m_strPlotMm << p.m_strPlotPu << p.m_dLitterSize << p.m_nCenter << p.m_dOffsetX
     << p.m_dOffsetY << p.m_nMirro << p.m_nScale << p.m_nMult << p.m_nMatchType;
  SaveRuleArchive(ar, p.m_aRules);
}

BOOL LoadPageSetupBlock(CArchive& ar, int id, CNewPlotParams& p) {
  if (id != kNewPlotParamSet) return FALSE;
  const int version = ReadPageVersion(ar, kPageSetupBlockVersion);
  CNewPlotParams r = p;
  r.m_strDevice = ar.ReadCString();
  if (version >= 3) {
    ar >> r.m_nMergePdf >> r.m_nHasPdfMark1 >> r.m_nHasPdfMark2;
  } else {
    r.m_nMergePdf = r.m_nHasPdfMark1 = r.m_nHasPdfMark2 = 0;
  }
  r.m_strTable = ar.ReadCString();
  r.m_strSize = ar.ReadCString();
  ar >> r.m_nDirect;
  r.m_strPlotMm = ar.ReadCString();
  r.m_strPlotPu = ar.ReadCString();
  ar >> r.m_dLitterSize >> r.m_nCenter >> r.m_dOffsetX >> r.m_dOffsetY >> r.m_nMirro >> r.m_nScale >> r.m_nMult >>
      r.m_nMatchType;
  LoadRuleArchive(ar, version, r.m_aRules);
  p = r;
  return TRUE;
}

void SaveFileBlock(CArchive& ar, const CNewPlotParams& p) {
  ar << kFileBlockVersion;
  ar << p.m_nToFile << p.m_nSameType << p.m_nFolderType << p.m_strPlotPath << p.m_strPlotFile << p.m_nIndexStart
     << p.m_nIndexLen;
}

BOOL LoadFileBlock(CArchive& ar, int id, CNewPlotParams& p) {
  if (id != kNewPlotParamSet) return FALSE;
  ReadPageVersion(ar, kFileBlockVersion);
  CNewPlotParams r = p;
  ar >> r.m_nToFile >> r.m_nSameType >> r.m_nFolderType;
  r.m_strPlotPath = ar.ReadCString();
  r.m_strPlotFile = ar.ReadCString();
  ar >> r.m_nIndexStart >> r.m_nIndexLen;
  p = r;
  return TRUE;
}
