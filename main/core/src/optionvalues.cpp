#include "maincore/optionvalues.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <cwctype>

#include "afx/crt.h"
#include "afx/syscolor.h"
#include "maincore/systemvariable.h"
#include "settings/commandcontrol.h"

const wchar_t* const CSystemOptionValues::kColorNames[kColorCount] = {
    L"InfoBarBkColor",  L"InfoBarTxColor",  L"ListNormBkColor", L"ListNormTxColor", L"ListOddBkColor",
    L"ListOddTxColor",  L"ListEvenBkColor", L"ListEvenTxColor", L"MenuTipBkColor",  L"MenuTipTxColor"};

COLORREF CSystemOptionValues::DefaultColor(int i) {
  switch (i) {
    case 0: return GetSysColor(COLOR_BTNSHADOW);
    case 1: return 0xFFFFFF;
    case 2: case 4: case 6: return 0xFFFFFF;
    case 8: return GetSysColor(COLOR_INFOBK);
    case 9: return 0xFF0000;
    default: return 0x000000;
  }
}

void CSystemOptionValues::ResetColors() {
  for (int i = 0; i < kColorCount; ++i) m_crColors[i] = DefaultColor(i);
  m_crColors[6] = 0xF7F7F7;  // even rows: a light grey, unlike the first-use default
}

void CSystemOptionValues::Read() {
  const CSystemVariable v;
  m_bEnableStartPlatform = v.GetEnableStartPlatform();
  m_nAutoCADSelUI = m_bEnableStartPlatform != 0 ? v.GetAutoCADSelUI() : 2;
  m_nCADSelTime = v.GetCADSelTime();
  m_bStartupTip = v.GetStartupTip();
  m_nFrameStatus = v.GetFrameStatus();
  m_nCloseAutoCAD = v.GetCloseAutoCAD();
  m_nAskQuit = v.GetAskQuit();
  m_nQuitSave = v.GetQuitSave();
  m_nEmptyRun = v.GetEmptyRun();
  m_nBackUp = v.GetBackUp();
  m_nPlotWait = v.GetPlotWait();
  m_nTryAgain = v.GetTryAgain();
  m_bShowPlotWaitUI = v.GetShowPlotWaitUI();
  m_bShowTryAgainUI = v.GetShowTryAgainUI();
  m_bMenuTip = v.GetMenuTip();
  m_bMenuIcon = v.GetMenuIcon();
  m_bMenuAccel = v.GetMenuAccel();
  m_bMenuEnable = v.GetMenuEnable();
  m_bStatusTime = v.GetStatusTime();
  m_bStatusWork = v.GetStatusWork();
  m_bListFull = v.GetListFull();
  m_bListGrid = v.GetListGrid();
  m_bListStagger = v.GetListStagger();
  m_bListTip = v.GetListTip();
  m_nStatusTimeTotal = v.GetStatusTimeTotal();
  for (int i = 0; i < kColorCount; ++i) m_crColors[i] = v.GetColorValue(kColorNames[i], DefaultColor(i));
  m_nUseFirstPath = v.GetUseFirstPath();
  m_nAbsolutePath = v.GetAbsolutePath();
  m_nAddChildPath = v.GetAddChildPath();
  m_bEnableDropFile = v.GetEnableDropFile();
  m_bEnablePastFile = v.GetEnablePastFile();
  m_bDirWnd = v.GetDirWnd();
  m_bInfoWnd = v.GetInfoWnd();
  m_bOutputWnd = v.GetOutputWnd();
  m_bWorkWnd = v.GetWorkWnd();
  m_bSaveColumnWidth = v.GetSaveColumnWidth();
  m_bOpenWorkspace = v.GetOpenWorkspace();
  m_bClearOutput = v.GetClearOutput();
  m_nOpenListOperator = v.GetOpenListOperator();
  m_bCompatOfAcad = v.GetCompatOfAcad();
  m_nMergeFileTime = v.GetMergeFileTime();
  m_bAutoTech = v.GetAutoTech();
}

void CSystemOptionValues::Write() const {
  CSystemVariable v;
  const struct {
    const wchar_t* name;
    int value;
  } ints[] = {
      {L"AutoCADSelUI", m_nAutoCADSelUI}, {L"CADSelTime", m_nCADSelTime},   {L"StartupTip", m_bStartupTip},
      {L"FrameStatus", m_nFrameStatus},   {L"CloseAutoCAD", m_nCloseAutoCAD}, {L"AskQuit", m_nAskQuit},
      {L"QuitSave", m_nQuitSave},         {L"EmptyRun", m_nEmptyRun},       {L"BackUp", m_nBackUp},
      {L"PlotWait", m_nPlotWait},         {L"TryAgain", m_nTryAgain},       {L"ShowPlotWaitUI", m_bShowPlotWaitUI},
      {L"ShowTryAgainUI", m_bShowTryAgainUI}, {L"MenuTip", m_bMenuTip},     {L"MenuIcon", m_bMenuIcon},
      {L"MenuAccel", m_bMenuAccel},       {L"MenuEnable", m_bMenuEnable},   {L"StatusTime", m_bStatusTime},
      {L"StatusWork", m_bStatusWork},     {L"ListFull", m_bListFull},       {L"ListGrid", m_bListGrid},
      {L"ListStagger", m_bListStagger},   {L"ListTip", m_bListTip},         {L"StatusTimeTotal", m_nStatusTimeTotal},
  };
  for (const auto& i : ints) v.SetIValue(i.name, i.value);
  for (int i = 0; i < kColorCount; ++i) v.SetColorValue(kColorNames[i], m_crColors[i]);
  const struct {
    const wchar_t* name;
    int value;
  } rest[] = {
      {L"UseFirstPath", m_nUseFirstPath},   {L"AbsolutePath", m_nAbsolutePath},   {L"AddChildPath", m_nAddChildPath},
      {L"EnableDropFile", m_bEnableDropFile}, {L"EnablePastFile", m_bEnablePastFile}, {L"DirWnd", m_bDirWnd},
      {L"InfoWnd", m_bInfoWnd},             {L"OutputWnd", m_bOutputWnd},         {L"WorkWnd", m_bWorkWnd},
      {L"SaveColumnWidth", m_bSaveColumnWidth}, {L"OpenWorkspace", m_bOpenWorkspace}, {L"ClearOutput", m_bClearOutput},
      {L"OpenListOperator", m_nOpenListOperator}, {L"CompatOfAcad", m_bCompatOfAcad},
      {L"MergeFileTime", m_nMergeFileTime}, {L"AutoTech", m_bAutoTech},
  };
  for (const auto& i : rest) v.SetIValue(i.name, i.value);
}

void CControlParamValues::Read() {
  const CCommandControl c;
  const CSystemVariable v;
  m_nFrameCheck = c.GetFrameCheck();
  m_strFrameCheckAbsolutely = c.GetFrameCheckAbsolutely();
  m_strFrameCheckRelative = c.GetFrameCheckRelative();
  m_bFrameAutoFit = c.GetFrameAutoFit();
  m_nFrameFitByHeight = c.GetFrameFitByHeight();
  m_strStandardWidth = c.GetStandardWidth();
  m_strStandardHeight = c.GetStandardHeight();
  m_strLineFile1 = c.GetLineFile(1);
  m_strLineFile2 = c.GetLineFile(2);
  m_nLayerNotify1 = c.GetLayerNotify1();
  m_nLayerNotify2 = c.GetLayerNotify2();
  m_nLayoutSort = c.GetLayoutSort();
  m_nFrameSame = c.GetFrameSame();
  m_strFrameSameAbsolutely = c.GetFrameSameAbsolutely();
  m_strFrameSameRelative = c.GetFrameSameRelative();
  m_nFrameSortAuto = c.GetFrameSortAuto();
  m_nFrameSortE = c.GetFrameSortE();
  m_strFrameSortAbsolutelyE = c.GetFrameSortAbsolutelyE();
  m_strFrameSortRelativeE = c.GetFrameSortRelativeE();
  m_nFrameSortA = c.GetFrameSortA();
  m_strFrameSortAbsolutelyA = c.GetFrameSortAbsolutelyA();
  m_strFrameSortRelativeA = c.GetFrameSortRelativeA();
  m_nPlotVerType = c.GetPlotVerType();
  m_bCmdDebug = c.GetCmdDebug();
  m_bPlotLog = c.GetPlotLog();
  m_bEnableStartPlatform = v.GetEnableStartPlatform();
}

void CControlParamValues::Write() const {
  CCommandControl c;
  c.SetIValue(L"FrameCheck", m_nFrameCheck);
  c.SetSValue(L"FrameCheckAbsolutely", m_strFrameCheckAbsolutely);
  c.SetSValue(L"FrameCheckRelative", m_strFrameCheckRelative);
  c.SetIValue(L"FrameAutoFit", m_bFrameAutoFit);
  c.SetIValue(L"FrameFitByHeight", m_nFrameFitByHeight);
  c.SetSValue(L"StandardWidth", m_strStandardWidth);
  c.SetSValue(L"StandardHeight", m_strStandardHeight);
  c.SetSValue(L"LineFile1", m_strLineFile1);
  c.SetSValue(L"LineFile2", m_strLineFile2);
  c.SetIValue(L"LayerNotify1", m_nLayerNotify1);
  c.SetIValue(L"LayerNotify2", m_nLayerNotify2);
  c.SetIValue(L"LayoutSort", m_nLayoutSort);
  c.SetIValue(L"FrameSame", m_nFrameSame);
  c.SetSValue(L"FrameSameAbsolutely", m_strFrameSameAbsolutely);
  c.SetSValue(L"FrameSameRelative", m_strFrameSameRelative);
  c.SetIValue(L"FrameSortAuto", m_nFrameSortAuto);
  c.SetIValue(L"FrameSortE", m_nFrameSortE);
  c.SetSValue(L"FrameSortAbsolutelyE", m_strFrameSortAbsolutelyE);
  c.SetSValue(L"FrameSortRelativeE", m_strFrameSortRelativeE);
  c.SetIValue(L"FrameSortA", m_nFrameSortA);
  c.SetSValue(L"FrameSortAbsolutelyA", m_strFrameSortAbsolutelyA);
  c.SetSValue(L"FrameSortRelativeA", m_strFrameSortRelativeA);
  c.SetIValue(L"PlotVerType", m_nPlotVerType);
  c.SetIValue(L"CmdDebug", m_bCmdDebug);
  c.SetIValue(L"PlotLog", m_bPlotLog);
  CSystemVariable v;
  v.SetIValue(L"EnableStartPlatform", m_bEnableStartPlatform);
}

void CPrePostCommandValues::Read() {
  const CCommandControl c;
  for (int n = 1; n <= kEntries; ++n) {
    m_nPreType[n - 1] = c.GetPCmdType(n);
    m_strPreName[n - 1] = c.GetPCmdName(n);
    m_nPostType[n - 1] = c.GetLCmdType(n);
    m_strPostName[n - 1] = c.GetLCmdName(n);
  }
}

void CPrePostCommandValues::Write() const {
  CCommandControl c;
  for (int n = 1; n <= kEntries; ++n) {
    c.SetPCmdType(n, m_nPreType[n - 1]);
    c.SetPCmdName(n, m_strPreName[n - 1]);
  }
  for (int n = 1; n <= kEntries; ++n) {
    c.SetLCmdType(n, m_nPostType[n - 1]);
    c.SetLCmdName(n, m_strPostName[n - 1]);
  }
}

CString CheckIntegerText(const CString& text, bool ranged, int min, int max, int& value) {
  const std::wstring s = text.ToStdWstring();
  size_t i = 0;
  while (i < s.size() && std::iswspace(static_cast<wint_t>(s[i]))) ++i;
  const size_t start = i;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) ++i;
  const size_t digits = i;
  while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') ++i;
  const size_t end = i;
  while (i < s.size() && std::iswspace(static_cast<wint_t>(s[i]))) ++i;
  bool ok = end > digits && i == s.size();
  long long v = 0;
  if (ok) {
    errno = 0;
    v = std::wcstoll(s.c_str() + start, nullptr, 10);
    ok = errno == 0 && v >= INT_MIN && v <= INT_MAX;
  }
  CString message;
  if (!ok) {
    message = L"请输入一个整数！";
  } else if (ranged && (v < min || v > max)) {
    message.Format(L"请输入%d到%d之间的整数！", min, max);
  } else {
    value = static_cast<int>(v);
  }
  return message;
}

BOOL CheckStandardFrameSize(const CString& width, const CString& height) {
  return _wtof(width) > 1.0 && _wtof(height) > 1.0;
}

qorui::CDisplaySettings ReadDisplaySettings() {
  const CSystemVariable v;
  qorui::CDisplaySettings s;
  s.m_bStatusTimeTotal = v.GetStatusTimeTotal();
  s.m_bListStagger = v.GetListStagger();
  s.m_bListTip = v.GetListTip();
  s.m_crListNormBk = v.GetColorValue(L"ListNormBkColor", 0xFFFFFF);
  s.m_crListNormTx = v.GetColorValue(L"ListNormTxColor", 0x000000);
  s.m_crListOddBk = v.GetColorValue(L"ListOddBkColor", 0xFFFFFF);
  s.m_crListOddTx = v.GetColorValue(L"ListOddTxColor", 0x000000);
  s.m_crListEvenBk = v.GetColorValue(L"ListEvenBkColor", 0xFFFFFF);
  s.m_crListEvenTx = v.GetColorValue(L"ListEvenTxColor", 0x000000);
  return s;
}

void ApplyDisplaySettingsAfterOptions() {
  qorui::IDisplaySettingsUi* ui = qorui::GetDisplaySettingsUi();
  if (!ui) return;
  ui->RefreshDisplaySettings(ReadDisplaySettings());
  ui->ApplyDisplaySettings(TRUE);
}
