// The values the option sheets edit, read when a sheet is built and written
// back on OK (every value of the sheet, whichever pages were shown), and
// the checks of their edits. Pure code; the sheets are windows on top.
#pragma once

#include "afx/cstring.h"
#include "mainui/uiseams.h"

// The system options sheet: 40 integers and 10 colours under SystemParam.
struct CSystemOptionValues {
  // 启动
  int m_nAutoCADSelUI = 0;  // 2 when EnableStartPlatform is 0
  int m_nCADSelTime = 60;
  int m_bStartupTip = 1;
  int m_nFrameStatus = 0;
  // 退出
  int m_nCloseAutoCAD = 0;
  int m_nAskQuit = 0;
  int m_nQuitSave = 2;
  // 确认
  int m_nEmptyRun = 2;
  int m_nBackUp = 1;
  int m_nPlotWait = 180;
  int m_nTryAgain = 5;
  int m_bShowPlotWaitUI = 1;
  int m_bShowTryAgainUI = 1;
  // 界面
  int m_bMenuTip = 1;
  int m_bMenuIcon = 1;
  int m_bMenuAccel = 0;
  int m_bMenuEnable = 0;
  int m_bStatusTime = 1;
  int m_bStatusWork = 1;
  int m_bListFull = 1;
  int m_bListGrid = 0;
  int m_bListStagger = 1;
  int m_bListTip = 1;
  int m_nStatusTimeTotal = 1;
  // 颜色, in the order of kColorNames
  static constexpr int kColorCount = 10;
  COLORREF m_crColors[kColorCount] = {};
  // 系统
  int m_nUseFirstPath = 1;
  int m_nAbsolutePath = 1;
  int m_nAddChildPath = 2;
  int m_bEnableDropFile = 1;
  int m_bEnablePastFile = 1;
  // 状态
  int m_bDirWnd = 1;
  int m_bInfoWnd = 1;
  int m_bOutputWnd = 1;
  int m_bWorkWnd = 1;
  int m_bSaveColumnWidth = 1;
  int m_bOpenWorkspace = 1;
  int m_bClearOutput = 1;
  int m_nOpenListOperator = 2;
  // 高级
  int m_bCompatOfAcad = 0;
  int m_nMergeFileTime = 60;
  int m_bAutoTech = 1;

  // Read with the sheet, not written: whether the program may start a
  // drawing editor itself (only then can the way of start-up be chosen).
  int m_bEnableStartPlatform = 0;

  // InfoBarBkColor, InfoBarTxColor, ListNormBkColor, ListNormTxColor,
  // ListOddBkColor, ListOddTxColor, ListEvenBkColor, ListEvenTxColor,
  // MenuTipBkColor, MenuTipTxColor.
  static const wchar_t* const kColorNames[kColorCount];
  // Their defaults on a fresh profile (system colours taken now).
  static COLORREF DefaultColor(int i);
  // What the colour page's "restore" sets (even rows a light grey).
  void ResetColors();

  void Read();
  // Every value, integers with type code 0 and colours with code 4.
  void Write() const;
};

// The control-parameter sheet: 25 control options under ControlParam and
// EnableStartPlatform under SystemParam.
struct CControlParamValues {
  int m_nFrameCheck = 0;
  CString m_strFrameCheckAbsolutely;
  CString m_strFrameCheckRelative;
  int m_bFrameAutoFit = 0;
  int m_nFrameFitByHeight = 0;
  CString m_strStandardWidth;
  CString m_strStandardHeight;
  CString m_strLineFile1;
  CString m_strLineFile2;
  int m_nLayerNotify1 = 1;
  int m_nLayerNotify2 = 2;
  int m_nLayoutSort = 1;
  int m_nFrameSame = 2;
  CString m_strFrameSameAbsolutely;
  CString m_strFrameSameRelative;
  int m_nFrameSortAuto = 0;
  int m_nFrameSortE = 2;
  CString m_strFrameSortAbsolutelyE;
  CString m_strFrameSortRelativeE;
  int m_nFrameSortA = 2;
  CString m_strFrameSortAbsolutelyA;
  CString m_strFrameSortRelativeA;
  int m_nPlotVerType = 1;
  int m_bCmdDebug = 0;
  int m_bPlotLog = 1;
  int m_bEnableStartPlatform = 0;

  void Read();
  void Write() const;
};

// The pre/post-command sheet: five pre-commands and five post-commands.
struct CPrePostCommandValues {
  static constexpr int kEntries = 5;
  int m_nPreType[kEntries] = {};
  CString m_strPreName[kEntries];
  int m_nPostType[kEntries] = {};
  CString m_strPostName[kEntries];

  void Read();
  void Write() const;
};

// The text of an integer edit checked the way the sheets check it: an
// integer (blanks around it allowed) within min..max when ranged. Empty
// when it passes (value then holds it); otherwise the message to show with
// the caption kRangeCheckCaption: "请输入一个整数！" or
// "请输入%d到%d之间的整数！".
CString CheckIntegerText(const CString& text, bool ranged, int min, int max, int& value);
inline constexpr const wchar_t* kRangeCheckCaption = L"QOR批量处理系统";

// Both sizes of the standard frame must be greater than 1.0 (a text that is
// no number counts as 0).
BOOL CheckStandardFrameSize(const CString& width, const CString& height);

// The display settings as the registry holds them now.
qorui::CDisplaySettings ReadDisplaySettings();
// After the options sheet's OK: the running window refreshes its cached
// display settings and applies them (nothing when no window is installed).
void ApplyDisplaySettingsAfterOptions();
