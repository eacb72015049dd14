#include "mainplot/batplotpages.h"

#include "afx/crt.h"
#include "maincore/settingsfile.h"
#include "mainplot/frameconfig.h"
#include "mainplot/newplotpages.h"
#include "mainplot/plotscales.h"
#include "mainui/uiseams.h"

namespace {

BOOL Refuse(const CString& text, const CString& caption) {
  qorui::MessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

double Number(const CString& text) { return _wtof(text.wc_str()); }

// The range page's fields in the order of its settings block.
template <typename Archive, typename Params>
void RangeFields(Archive& io, Params& p) {
  io(p.m_nHasMode, p.m_nHasPaper, p.m_nPaperPart, p.m_nPlotArea, p.m_nFrameType, p.m_nFrameSize, p.m_nFrameLC,
     p.m_nFrameProp, p.m_strTKWidth, p.m_strTKHeigh, p.m_strLayer, p.m_strBlock, p.m_strFile, p.m_strLeft,
     p.m_strRight, p.m_strTop, p.m_strBottom, p.m_nFrameColor, p.m_nLayoutNameEuqal, p.m_strLayoutName,
     p.m_nLayoutType, p.m_nLayoutNameAlpha, p.m_nFrameSortType);
}
template <typename Archive, typename Params>
void PageSetupFields(Archive& io, Params& p) {
  io(p.m_nPageType, p.m_strFileName, p.m_strPageName, p.m_strDevice, p.m_strStyleTable, p.m_strPageSize, p.m_strMM,
     p.m_strPicUnit, p.m_strOX, p.m_strOY, p.m_nPCenter, p.m_nDirect);
}
template <typename Archive, typename Params>
void FileFields(Archive& io, Params& p) {
  io(p.m_strFileTitle, p.m_strFilePath, p.m_nToFile, p.m_nIndexType);
}
struct CStore {
  CArchive& ar;
  template <typename... T>
  void operator()(const T&... fields) {
    ((ar << fields), ...);
  }
};
struct CLoad {
  CArchive& ar;
  void One(int& v) { ar >> v; }
  void One(CString& v) { v = ar.ReadCString(); }
  template <typename... T>
  void operator()(T&... fields) {
    (One(fields), ...);
  }
};

template <typename Fields>
BOOL LoadBlock(CArchive& ar, int id, CBatPlotParams& p, Fields fields) {
  if (id != kBatPlotParamSet) return FALSE;
  ReadPageVersion(ar, kBatPageVersion);
  CBatPlotParams read = p;
  CLoad load{ar};
  fields(load, read);
  p = read;
  return TRUE;
}

}  // namespace

// ------------------------------------------------------ range page (1)

CBatRangeEnables BatRangeEnables(const CBatPlotParams& p) {
  CBatRangeEnables e;
  e.paperPart = p.m_nHasPaper != 0;
  e.filterButton = p.m_nHasPaper && p.m_nPaperPart;
  e.limits = p.m_nHasMode && !p.m_nHasPaper;
  e.layoutArea = p.m_nHasPaper && !p.m_nHasMode;
  e.otherAreas = p.m_nHasMode || p.m_nHasPaper;
  e.window = p.m_nPlotArea == kBatPlotAreaWindow;
  e.size = e.window && p.m_nFrameSize;
  e.layerColor = e.window && p.m_nFrameLC;
  e.frameProp = e.window && (p.m_nFrameType == 0 || p.m_nFrameType == 1);
  e.block = e.frameProp && p.m_nFrameProp;
  e.file = e.window && p.m_nFrameType == 1 && p.m_nFrameProp;
  e.offsets = e.window && (p.m_nFrameType == 2 || p.m_nFrameType == 3);
  return e;
}

void ApplyBatRangeRules(CBatPlotParams& p) {
  if (!p.m_nHasPaper) p.m_nPaperPart = 0;
  p.m_nPlotArea = NormalizePlotArea(p.m_nHasMode, p.m_nHasPaper, p.m_nPlotArea);
}

BOOL CheckBatRangePage(const CBatPlotParams& p) {
  if (!p.m_nHasMode && !p.m_nHasPaper) return Refuse(L"没有选择打印布局，模型空间和图纸空间至少需要选择一个", L"没有布局");
  if (p.m_nPlotArea < 0 || p.m_nPlotArea > kBatPlotAreaWindow)
    return Refuse(L"没有选择打印区域，请在打印区域选项中选择一项", L"没有打印区域");
  if (p.m_nPlotArea != kBatPlotAreaWindow) return TRUE;
  if (p.m_nFrameType < 0 || p.m_nFrameType > 3) return Refuse(L"没有选择图框类型，请在图框类型中选择一项", L"没有图框类型");
  if (p.m_nFrameSize) {
    if (Number(p.m_strTKWidth) <= 0) return Refuse(L"图框宽度错误，图框宽度必须大于0", L"图框宽度错误");
    if (Number(p.m_strTKHeigh) <= 0) return Refuse(L"图框高度错误，图框高度必须大于0", L"图框高度错误");
  } else if (p.m_nFrameType >= 2) {
    return Refuse(L"当图框为多线图框或单线图框时，为保证正常出图，必须设置图框大小", L"没有设置图框大小");
  } else if (qorui::MessageBox(L"当图框为图框图框或外部引用时，为保证正常出图，建议设置图框大小，是否需要继续？", L"建议设置图框大小",
                               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    return FALSE;
  }
  return TRUE;
}

BOOL PasteBatFrameParams(const CString& clipText, CBatPlotParams& p) {
  return PasteFrameParams(clipText, kFrameClipPrefix, TRUE, L"cxtk", p, nullptr, L"点击“拾取样板”按钮");
}

// ------------------------------------------------- page-setup page (2)

const std::vector<CString>& BatScaleEntries() {
  static const std::vector<CString> entries = ScaleListAround({L"自定义", L"按图纸空间缩放"}, {});
  return entries;
}

int SelectBatScaleEntry(const CString& mm, const CString& picUnit) {
  if (Number(mm) == 0 || Number(picUnit) == 0) return kBatScaleFit;
  const int standard = FindStandardPlotScale(mm, picUnit);
  return standard >= 0 ? kBatScaleFit + 1 + standard : kBatScaleCustom;
}

void BatScaleEntryTexts(int entry, CString& mm, CString& picUnit) {
  if (entry == kBatScaleFit) {
    mm = L"0";
    picUnit = L"0";
  } else if (entry > kBatScaleFit && entry < static_cast<int>(BatScaleEntries().size())) {
    StandardPlotScaleTexts(entry - kBatScaleFit - 1, mm, picUnit);
  }
}

CBatPageSetupEnables BatPageSetupEnables(const CBatPlotParams& p, int scaleEntry) {
  CBatPageSetupEnables e;
  e.pageSetupFile = p.m_nPageType == kPageFromFile;
  e.local = p.m_nPageType == kPageLocal;
  e.scaleEdits = e.local && scaleEntry == kBatScaleCustom;
  e.offsetEdits = e.local && !p.m_nPCenter;
  return e;
}

int SelectListEntry(const CStringArray& entries, const CString& value) {
  for (int i = 0; i < entries.GetSize(); ++i)
    if (entries[i] == value) return i;
  return entries.GetSize() > 0 ? 0 : -1;
}

BOOL CheckBatPageSetupPage(CBatPlotParams& p, const CBatPageSetupLists& lists) {
  if (p.m_nPageType < 0 || p.m_nPageType > kPageLocal)
    return Refuse(L"请选择页面设置方式，推荐使用读入页面设置", L"没有选择页面设置");
  if (p.m_nPageType == kPageFromFile && p.m_strFileName.IsEmpty())
    return Refuse(L"请选择读入页面设置的文件及页面设置名称，通过读入按钮操作", L"没有选择页面设置文件");
  const bool local = p.m_nPageType == kPageLocal;
  if (lists.device < 0 || lists.device >= lists.devices.GetSize()) return FALSE;
  if (local && lists.device == 0)
    return Refuse(L"采用本地页面设置情况下必须选择打印机，请在打印设备列表中选择打印机", L"没有选择打印设备");
  const bool hasStyle = lists.style >= 0 && lists.style < lists.styles.GetSize();
  if (local && !hasStyle)
    return Refuse(L"采用本地页面设置情况下必须选择打印样式，请在打印样式列表中选择打印样式", L"没有选择打印样式");
  const bool hasPaper = lists.paper >= 0 && lists.paper < lists.papers.GetSize();
  if (local && (!hasPaper || lists.papers[lists.paper].IsEmpty()))
    return Refuse(L"采用本地页面设置情况下必须选择纸张大小，请在纸张大小列表中选择型号", L"没有选择纸张大小");
  p.m_strDevice = lists.devices[lists.device];
  if (hasStyle) p.m_strStyleTable = lists.styles[lists.style];
  if (hasPaper) p.m_strPageSize = lists.papers[lists.paper];
  return TRUE;
}

CStringArray PageSetupChoices(const CStringArray& names) {
  CStringArray choices;
  choices.Add(kDefaultPageSetup);
  for (int i = 0; i < names.GetSize(); ++i) choices.Add(names[i]);
  return choices;
}

// ------------------------------------------------------- file page (3)

CBatFileEnables BatFileEnables(const CBatPlotParams& p) {
  CBatFileEnables e;
  e.naming = p.m_nToFile != 0;
  e.folder = e.naming && p.m_nIndexType == 0;
  return e;
}

BOOL CheckBatFilePage(const CBatPlotParams& p) {
  if (!p.m_nToFile) return TRUE;
  if (p.m_nIndexType != 0 && p.m_nIndexType != 1)
    return Refuse(L"请选择打印文件命名方式，推荐文件名称＋序号方式", L"没有选择打印文件");
  if (p.m_nIndexType != 0) return TRUE;
  if (p.m_strFileTitle.Find(L'*') < 0)
    return Refuse(L"打印文件命名错误，文件名称中找不到代表序号的符号*", L"文件命名错误");
  if (p.m_strFilePath.IsEmpty()) return Refuse(L"打印文件路径错误，请重新输入打印文件路径", L"文件路径错误");
  return TRUE;
}

// ---------------------------------------------------- settings file

void SaveBatRangeBlock(CArchive& ar, const CBatPlotParams& p) {
  ar << kBatPageVersion;
  CStore store{ar};
  RangeFields(store, p);
}

BOOL LoadBatRangeBlock(CArchive& ar, int id, CBatPlotParams& p) {
  return LoadBlock(ar, id, p, [](CLoad& load, CBatPlotParams& r) { RangeFields(load, r); });
}

void SaveBatPageSetupBlock(CArchive& ar, const CBatPlotParams& p) {
  ar << kBatPageVersion;
  CStore store{ar};
  PageSetupFields(store, p);
}

BOOL LoadBatPageSetupBlock(CArchive& ar, int id, CBatPlotParams& p) {
  return LoadBlock(ar, id, p, [](CLoad& load, CBatPlotParams& r) { PageSetupFields(load, r); });
}

void SaveBatFileBlock(CArchive& ar, const CBatPlotParams& p) {
  ar << kBatPageVersion;
  CStore store{ar};
  FileFields(store, p);
}

BOOL LoadBatFileBlock(CArchive& ar, int id, CBatPlotParams& p) {
  return LoadBlock(ar, id, p, [](CLoad& load, CBatPlotParams& r) { FileFields(load, r); });
}
