#include "profile/newplotparams.h"

#include "profile/paramvisitor.h"

namespace {

#if defined(QOR_MAIN_BUILD)
constexpr const wchar_t* kTrueSizeDefault = L"A3";
constexpr const wchar_t* kPlotFileDefault = L"{F} - {T} - {yi}";
constexpr bool kKeepsMainValues = true;
#else
constexpr const wchar_t* kTrueSizeDefault = L"";
constexpr const wchar_t* kPlotFileDefault = L"{F}{ri}";
constexpr bool kKeepsMainValues = false;
#endif

// Reads every value of the set with its default.
struct CReader : CProfileParamReader {
  void Texts(const wchar_t* countName, const wchar_t* name, CStringArray& list) const {
    list.RemoveAll();
    int count = 0;
    p.ReadIValue(countName, count, 0);
    for (int i = 0; i < count; ++i) {
      CString entry;
      p.ReadIndexSValue(name, i, entry, CString());
      list.Add(entry);
    }
  }
  void Ints(const wchar_t* countName, const wchar_t* name, CArray<int, int>& list) const {
    list.RemoveAll();
    int count = 0;
    p.ReadIValue(countName, count, 0);
    for (int i = 0; i < count; ++i) {
      int entry = 0;
      p.ReadIndexIValue(name, i, entry, 0);
      list.Add(entry);
    }
  }
  void Rules(CPageSizeRuleArray& rules) const { ReadPageSizeRules(p, rules); }
};

// Writes every value of the set.
struct CWriter : CProfileParamWriter {
  void Texts(const wchar_t* countName, const wchar_t* name, const CStringArray& list) const {
    p.SaveIValue(countName, list.GetSize());
    for (int i = 0; i < list.GetSize(); ++i) p.SaveIndexSValue(name, i, list[i]);
  }
  void Ints(const wchar_t* countName, const wchar_t* name, const CArray<int, int>& list) const {
    p.SaveIValue(countName, list.GetSize());
    for (int i = 0; i < list.GetSize(); ++i) p.SaveIndexIValue(name, i, list[i]);
  }
  void Rules(const CPageSizeRuleArray& rules) const { SavePageSizeRules(p, rules); }
};

// The set in its storage order, for both directions.
template <typename Params, typename Io>
void VisitParams(Params& s, const Io& io) {
  io.Int(L"HasMode", s.m_nHasMode, 1);
  io.Int(L"HasPaper", s.m_nHasPaper, 0);
  io.Int(L"PaperPart", s.m_nPaperPart, 0);
  io.Int(L"PlotArea", s.m_nPlotArea, 3);
  io.Int(L"HasBlock", s.m_nHasBlock, 1);
  io.Int(L"HasXref", s.m_nHasXref, 1);
  io.Int(L"HasPoly", s.m_nHasPoly, 1);
  io.Int(L"HasLine", s.m_nHasLine, 0);
  io.Int(L"FrameLC", s.m_nFrameLC, 0);
  io.Int(L"FrameProp", s.m_nFrameProp, 0);
  io.Double(L"MinH", s.m_dMinH, 270.0);
  io.Double(L"MaxH", s.m_dMaxH, 2700.0);
  io.Double(L"MinF", s.m_dMinF, 1.0);
  io.Double(L"MaxF", s.m_dMaxF, 5.7);
  io.Text(L"Block", s.m_strBlock, L"*");
  io.Text(L"File", s.m_strFile, L"*");
  io.Int(L"NotHide", s.m_nNotHide, 1);
  io.Int(L"NotZero", s.m_nNotZero, 1);
  io.Int(L"SameColor", s.m_nSameColor, 1);
  io.Int(L"HasColor", s.m_nHasColor, 0);
  io.Int(L"HasLayer", s.m_nHasLayer, 0);
  io.Texts(L"AllLayerCount", L"AllLayer", s.m_aAllLayers);
  io.Texts(L"LayerCount", L"Layer", s.m_aLayers);
  io.Ints(L"ColorCount", L"Color", s.m_aColors);
  io.Int(L"LayoutType", s.m_nLayoutType, 1);
  io.Text(L"LayoutName", s.m_strLayoutName, L"");
  io.Int(L"LayoutNameEuqal", s.m_nLayoutNameEuqal, 0);
  io.Int(L"LayoutNameAlpha", s.m_nLayoutNameAlpha, 1);
  io.Int(L"FrameSortType", s.m_nFrameSortType, 0);
  io.Int(L"ExtendArea", s.m_nExtendArea, 0);
  io.Int(L"OffsetRelative", s.m_nOffsetRelative, 0);
  io.Double(L"LOffset", s.m_dLOffset, 0.0);
  io.Double(L"ROffset", s.m_dROffset, 0.0);
  io.Double(L"TOffset", s.m_dTOffset, 0.0);
  io.Double(L"BOffset", s.m_dBOffset, 0.0);
  io.Text(L"Device", s.m_strDevice, L"无");
  io.Int(L"MergePdf", s.m_nMergePdf, 0);
  io.Int(L"HasPdfMark1", s.m_nHasPdfMark1, 0);
  if (kKeepsMainValues) io.Int(L"HasPdfMark2", s.m_nHasPdfMark2, 0);
  io.Text(L"Table", s.m_strTable, L"acad.ctb");
  io.Text(L"Size", s.m_strSize, L"A3");
  io.Text(L"TrueSize", s.m_strTrueSize, kTrueSizeDefault);
  io.Int(L"Direct", s.m_nDirect, 2);
  io.Text(L"PlotMm", s.m_strPlotMm, L"1");
  io.Text(L"PlotPu", s.m_strPlotPu, L"1");
  io.Double(L"LitterSize", s.m_dLitterSize, 277.0);
  io.Int(L"Center", s.m_nCenter, 1);
  io.Double(L"OffsetX", s.m_dOffsetX, 0.0);
  io.Double(L"OffsetY", s.m_dOffsetY, 0.0);
  io.Int(L"Mirro", s.m_nMirro, 0);
  io.Int(L"Scale", s.m_nScale, 0);
  io.Int(L"Mult", s.m_nMult, 0);
  io.Int(L"MatchType", s.m_nMatchType, 1);
  io.Rules(s.m_aRules);
  io.Int(L"ToFile", s.m_nToFile, 0);
  io.Int(L"SameType", s.m_nSameType, 2);
  io.Int(L"FolderType", s.m_nFolderType, 0);
  io.Text(L"PlotPath", s.m_strPlotPath, L"");
  io.Text(L"PlotFile", s.m_strPlotFile, kPlotFileDefault);
  io.Int(L"IndexStart", s.m_nIndexStart, 1);
  io.Int(L"IndexLen", s.m_nIndexLen, 2);
  io.Int(L"IndexClass", s.m_nIndexClass, 0);
  io.Int(L"NameType", s.m_nNameType, 1);
  io.Text(L"AtrName", s.m_strAtrName, L"");
  io.Int(L"OrginType", s.m_nOrginType, 3);
  io.Double(L"NameSX", s.m_dNameSX, 0.0);
  io.Double(L"NameSY", s.m_dNameSY, 0.0);
  io.Double(L"NameEX", s.m_dNameEX, 0.0);
  io.Double(L"NameEY", s.m_dNameEY, 0.0);
  if (kKeepsMainValues) io.Int(L"TimeSep", s.m_nTimeSep, 100);
}

// The defaults: what reading an empty profile gives.
struct CDefaults : CParamDefaults {
  void Texts(const wchar_t*, const wchar_t*, CStringArray& list) const { list.RemoveAll(); }
  void Ints(const wchar_t*, const wchar_t*, CArray<int, int>& list) const { list.RemoveAll(); }
  void Rules(CPageSizeRuleArray& rules) const { rules.RemoveAll(); }
};

}  // namespace

CNewPlotParams::CNewPlotParams() : m_nHasPdfMark2(0), m_nTimeSep(100) { VisitParams(*this, CDefaults{}); }

void CNewPlotParams::Read(const CQORCommandProfile& profile) {
  VisitParams(*this, CReader{profile});
  m_nExtendArea = m_nExtendArea != 0 ? 1 : 0;
  m_nOffsetRelative = m_nOffsetRelative != 0 ? 1 : 0;
}

void CNewPlotParams::Write(const CQORCommandProfile& profile) const { VisitParams(*this, CWriter{profile}); }
