#include "settings/commandcontrol.h"

#include "afx/crt.h"
#include "settings/productkey.h"

namespace {

#ifdef QOR_MAIN_BUILD
constexpr int kFrameSameDefault = 2;
constexpr int kLayerNotify2Default = 2;
#else
constexpr int kFrameSameDefault = 0;
constexpr int kLayerNotify2Default = 0;
#endif

CString EntryName(const wchar_t* format, int n) {
  CString name;
  name.Format(format, n);
  return name;
}

}  // namespace

CCommandControl::CCommandControl() { m_strKeyPath.Format(L"%s\\ControlParam", kQorProductKey); }

CCommandControl::~CCommandControl() = default;

#define QOR_WIDEN_(text) L##text
#define QOR_WIDEN(text) QOR_WIDEN_(text)
#define QOR_CONTROL_INT(Name, def)                                                         \
  int CCommandControl::Get##Name() const { return GetIValue(QOR_WIDEN(#Name), def); }     \
  BOOL CCommandControl::Set##Name(int value) { return SetIValue(QOR_WIDEN(#Name), value); }
#define QOR_CONTROL_TEXT(Name, def)                                                                          \
  CString CCommandControl::Get##Name() const { return GetSValue(QOR_WIDEN(#Name), CString(def)); }          \
  BOOL CCommandControl::Set##Name(const CString& value) { return SetSValue(QOR_WIDEN(#Name), value); }

#ifdef QOR_PLUGIN_BUILD
QOR_CONTROL_INT(AutoResetLayout, 0)
#endif
QOR_CONTROL_INT(CmdDebug, 0)
QOR_CONTROL_INT(FrameAutoFit, 0)
QOR_CONTROL_INT(FrameFitByHeight, 0)
QOR_CONTROL_TEXT(StandardWidth, L"420")
QOR_CONTROL_TEXT(StandardHeight, L"297")
QOR_CONTROL_INT(FrameCheck, 0)
QOR_CONTROL_TEXT(FrameCheckAbsolutely, L"1")
QOR_CONTROL_TEXT(FrameCheckRelative, L"1")
QOR_CONTROL_INT(FrameSame, kFrameSameDefault)
QOR_CONTROL_TEXT(FrameSameAbsolutely, L"1")
QOR_CONTROL_TEXT(FrameSameRelative, L"0.01")
QOR_CONTROL_INT(FrameSortAuto, 0)
QOR_CONTROL_INT(FrameSortA, 2)
QOR_CONTROL_TEXT(FrameSortAbsolutelyA, L"5.0")
QOR_CONTROL_TEXT(FrameSortRelativeA, L"0.01")
QOR_CONTROL_INT(FrameSortE, 2)
QOR_CONTROL_TEXT(FrameSortAbsolutelyE, L"10.0")
QOR_CONTROL_TEXT(FrameSortRelativeE, L"0.01")
QOR_CONTROL_INT(LayerNotify1, 1)
QOR_CONTROL_INT(LayerNotify2, kLayerNotify2Default)
QOR_CONTROL_INT(LayoutSort, 1)
QOR_CONTROL_INT(PlotLog, 1)
#ifdef QOR_MAIN_BUILD
QOR_CONTROL_INT(PlotVerType, 1)
#endif

#undef QOR_CONTROL_TEXT
#undef QOR_CONTROL_INT
#undef QOR_WIDEN
#undef QOR_WIDEN_

CString CCommandControl::GetLineFile(int n) const {
  return n == 1 ? GetSValue(L"LineFile1", L"acad.lin") : GetSValue(L"LineFile2", L"acadiso.lin");
}

BOOL CCommandControl::SetLineFile(int n, const CString& value) {
  return SetSValue(n == 1 ? L"LineFile1" : L"LineFile2", value);
}

CString CCommandControl::GetPCmdName(int n) const { return GetSValue(EntryName(L"PCmd%dName", n), CString()); }
int CCommandControl::GetPCmdType(int n) const { return GetIValue(EntryName(L"PCmd%dType", n), 0); }
CString CCommandControl::GetLCmdName(int n) const { return GetSValue(EntryName(L"LCmd%dName", n), CString()); }
int CCommandControl::GetLCmdType(int n) const { return GetIValue(EntryName(L"LCmd%dType", n), 0); }

BOOL CCommandControl::SetPCmdName(int n, const CString& value) { return SetSValue(EntryName(L"PCmd%dName", n), value); }
BOOL CCommandControl::SetPCmdType(int n, int value) { return SetIValue(EntryName(L"PCmd%dType", n), value); }
BOOL CCommandControl::SetLCmdName(int n, const CString& value) { return SetSValue(EntryName(L"LCmd%dName", n), value); }
BOOL CCommandControl::SetLCmdType(int n, int value) { return SetIValue(EntryName(L"LCmd%dType", n), value); }

double CCommandControl::GetStandardFitValue() const {
  return GetFrameFitByHeight() ? GetStandardHeightValue() : GetStandardWidthValue();
}

double CCommandControl::GetStandardHeightValue() const { return _wtof(GetStandardHeight()); }

double CCommandControl::GetStandardWidthValue() const { return _wtof(GetStandardWidth()); }
