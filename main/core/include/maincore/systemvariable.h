// The main program's options: named values under HKEY_CURRENT_USER
// "SOFTWARE\QOR工作室\QOR批量处理系统\SystemParam", each with its default.
// Every getter reads the registry at the moment of the call; an integer that
// is missing, unreadable or negative reads as its default. The value names
// are stored exactly as written here ("WindowHeigh", "GetWindowPosy").
#pragma once

#include "afx/cstring.h"
#include "settings/regeditbase.h"

struct CRect {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

class CSystemVariable : public CQORRegeditBaseExtend {
 public:
  CSystemVariable();
  ~CSystemVariable() override;

#define QOR_WIDE(text) L##text
#define QOR_SYSTEM_INT(name, def) \
  int Get##name() const { return GetIValue(QOR_WIDE(#name), def); }
  QOR_SYSTEM_INT(AutoCADSelUI, 0)
  QOR_SYSTEM_INT(CADSelTime, 60)
  QOR_SYSTEM_INT(StartupTip, 1)
  QOR_SYSTEM_INT(TipIndex, 1)
  QOR_SYSTEM_INT(FrameStatus, 0)
  QOR_SYSTEM_INT(WindowStatus, 8)
  QOR_SYSTEM_INT(CloseAutoCAD, 0)
  QOR_SYSTEM_INT(AskQuit, 0)
  QOR_SYSTEM_INT(QuitSave, 2)
  QOR_SYSTEM_INT(EmptyRun, 2)
  QOR_SYSTEM_INT(BackUp, 1)
  QOR_SYSTEM_INT(ShowPlotWaitUI, 1)
  QOR_SYSTEM_INT(PlotWait, 180)
  QOR_SYSTEM_INT(ShowTryAgainUI, 1)
  QOR_SYSTEM_INT(MenuTip, 1)
  QOR_SYSTEM_INT(MenuIcon, 1)
  QOR_SYSTEM_INT(MenuAccel, 0)
  QOR_SYSTEM_INT(MenuEnable, 0)
  QOR_SYSTEM_INT(StatusTime, 1)
  QOR_SYSTEM_INT(StatusTimeTotal, 1)
  QOR_SYSTEM_INT(StatusWork, 1)
  QOR_SYSTEM_INT(ListFull, 1)
  QOR_SYSTEM_INT(ListGrid, 0)
  QOR_SYSTEM_INT(ListStagger, 1)
  QOR_SYSTEM_INT(ListTip, 1)
  QOR_SYSTEM_INT(AddChildPath, 2)
  QOR_SYSTEM_INT(EnableDropFile, 1)
  QOR_SYSTEM_INT(EnablePastFile, 1)
  QOR_SYSTEM_INT(UseFirstPath, 1)
  QOR_SYSTEM_INT(AbsolutePath, 1)
  QOR_SYSTEM_INT(Relative, 0)
  QOR_SYSTEM_INT(DirWnd, 1)
  QOR_SYSTEM_INT(WorkWnd, 1)
  QOR_SYSTEM_INT(OutputWnd, 1)
  QOR_SYSTEM_INT(InfoWnd, 1)
  QOR_SYSTEM_INT(SaveColumnWidth, 1)
  QOR_SYSTEM_INT(OpenWorkspace, 1)
  QOR_SYSTEM_INT(ClearOutput, 1)
  QOR_SYSTEM_INT(OpenListOperator, 2)
  QOR_SYSTEM_INT(OutputWndSingleSelect, 0)
  QOR_SYSTEM_INT(CADVersion, 0)
  QOR_SYSTEM_INT(ShowAllCAD, 0)
  QOR_SYSTEM_INT(DecrTime, 1)
  QOR_SYSTEM_INT(UseAutoCAD, 0)
  QOR_SYSTEM_INT(EnableStartPlatform, 0)
  QOR_SYSTEM_INT(CompatOfAcad, 0)
  QOR_SYSTEM_INT(MergeFileTime, 60)
  QOR_SYSTEM_INT(AutoTech, 1)
  QOR_SYSTEM_INT(PlotPasteFitValue, 1)
#undef QOR_SYSTEM_INT

  // Seconds of the retry countdown and of the waiting window's polling
  // step: 1 to 60, a stored value outside is taken as the nearest bound.
  int GetTryAgain() const;

  // The row colours (the application caches them; the options sheet reads
  // the rest of the colours directly).
#define QOR_SYSTEM_COLOR(name, def) \
  COLORREF Get##name() const { return GetColorValue(QOR_WIDE(#name), def); }
  QOR_SYSTEM_COLOR(ListNormBkColor, 0xFFFFFF)
  QOR_SYSTEM_COLOR(ListOddBkColor, 0xFFFFFF)
  QOR_SYSTEM_COLOR(ListEvenBkColor, 0xFFFFFF)
#undef QOR_SYSTEM_COLOR
#undef QOR_WIDE

  CString GetFiltrateRegulation() const { return GetSValue(L"FiltrateRegulation", CString()); }

  // Left WindowPosx, top GetWindowPosy, width WindowWidth, height WindowHeigh.
  CRect GetWindowRect() const;
  // "ColumnWidth%d" of column 0, 1 or 2 (150, 500, 100).
  int GetColumnWidth(int column) const;
  // "CmdShow-" followed by a command name: 1 when the command's one-time
  // notice is not to be shown again; missing reads as 0.
  int GetCmdShow(const CString& command) const;
  void SetCmdShow(const CString& command, int value);
  // WorkFile lies under the product key itself.
  CString GetWorkFile() const;
  void SetWorkFile(const CString& file);

  void SetAutoCADSelUI(int value) { SetIValue(L"AutoCADSelUI", value); }
  void SetCADVersion(int value) { SetIValue(L"CADVersion", value); }
  void SetShowAllCAD(int value) { SetIValue(L"ShowAllCAD", value); }
  void SetDecrTime(int value) { SetIValue(L"DecrTime", value); }
  void SetUseAutoCAD(int value) { SetIValue(L"UseAutoCAD", value); }
  void SetWindowStatus(int value) { SetIValue(L"WindowStatus", value); }
  void SetWindowRect(LONG left, LONG top, LONG right, LONG bottom);
};
