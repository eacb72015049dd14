// The control options both programs read at the moment they need them:
// frame search tolerances, the standard frame, duplicate removal and
// sorting, layout order, linetype files, the layer-notification guard, the
// debug and plot logs, and the pre- and post-commands. They live under
// HKEY_CURRENT_USER "<product key>\ControlParam". Build one on the stack and
// read at once: every getter reads the registry when it is called, so a
// change the main program makes reaches the plug-in's next command.
//
// Integer options that are missing or negative read as their defaults; text
// options (numbers among them, converted by the caller) read as their
// defaults when missing. Two defaults differ between the builds: FrameSame
// and LayerNotify2 are 0 in the plug-in and 2 in the main program.
// AutoResetLayout exists in the plug-in's build only, PlotVerType in the
// main program's only.
#pragma once

#include "afx/cstring.h"
#include "settings/regeditbase.h"

#if !defined(QOR_MAIN_BUILD) && !defined(QOR_PLUGIN_BUILD)
#error "link qor_core_main or qor_core_plugin: the control options differ between the builds"
#endif

class CCommandControl : public CQORRegeditBaseExtend {
 public:
  CCommandControl();
  ~CCommandControl() override;

#ifdef QOR_PLUGIN_BUILD
  int GetAutoResetLayout() const;
#endif
  int GetCmdDebug() const;
  int GetFrameAutoFit() const;
  int GetFrameFitByHeight() const;
  CString GetStandardWidth() const;
  CString GetStandardHeight() const;
  int GetFrameCheck() const;
  CString GetFrameCheckAbsolutely() const;
  CString GetFrameCheckRelative() const;
  int GetFrameSame() const;
  CString GetFrameSameAbsolutely() const;
  CString GetFrameSameRelative() const;
  int GetFrameSortAuto() const;
  int GetFrameSortA() const;
  CString GetFrameSortAbsolutelyA() const;
  CString GetFrameSortRelativeA() const;
  int GetFrameSortE() const;
  CString GetFrameSortAbsolutelyE() const;
  CString GetFrameSortRelativeE() const;
  int GetLayerNotify1() const;
  int GetLayerNotify2() const;
  int GetLayoutSort() const;
  // 1: LineFile1; any other number: LineFile2.
  CString GetLineFile(int n) const;
  // Pre-commands (PCmd) and post-commands (LCmd), entries 1 to 5; a type of
  // 0 marks an empty entry, 1 a command, 2 a script.
  CString GetPCmdName(int n) const;
  int GetPCmdType(int n) const;
  CString GetLCmdName(int n) const;
  int GetLCmdType(int n) const;
  int GetPlotLog() const;
#ifdef QOR_MAIN_BUILD
  // 0: drawings of release 2005 and later are plotted with the older plot
  // command; 1: with the new one.
  int GetPlotVerType() const;
#endif

  // StandardHeight as a number when FrameFitByHeight is set, else
  // StandardWidth.
  double GetStandardFitValue() const;
  double GetStandardHeightValue() const;
  double GetStandardWidthValue() const;

#ifdef QOR_PLUGIN_BUILD
  BOOL SetAutoResetLayout(int value);
#endif
  BOOL SetCmdDebug(int value);
  BOOL SetFrameAutoFit(int value);
  BOOL SetFrameFitByHeight(int value);
  BOOL SetStandardWidth(const CString& value);
  BOOL SetStandardHeight(const CString& value);
  BOOL SetFrameCheck(int value);
  BOOL SetFrameCheckAbsolutely(const CString& value);
  BOOL SetFrameCheckRelative(const CString& value);
  BOOL SetFrameSame(int value);
  BOOL SetFrameSameAbsolutely(const CString& value);
  BOOL SetFrameSameRelative(const CString& value);
  BOOL SetFrameSortAuto(int value);
  BOOL SetFrameSortA(int value);
  BOOL SetFrameSortAbsolutelyA(const CString& value);
  BOOL SetFrameSortRelativeA(const CString& value);
  BOOL SetFrameSortE(int value);
  BOOL SetFrameSortAbsolutelyE(const CString& value);
  BOOL SetFrameSortRelativeE(const CString& value);
  BOOL SetLayerNotify1(int value);
  BOOL SetLayerNotify2(int value);
  BOOL SetLayoutSort(int value);
  BOOL SetLineFile(int n, const CString& value);
  BOOL SetPCmdName(int n, const CString& value);
  BOOL SetPCmdType(int n, int value);
  BOOL SetLCmdName(int n, const CString& value);
  BOOL SetLCmdType(int n, int value);
  BOOL SetPlotLog(int value);
#ifdef QOR_MAIN_BUILD
  BOOL SetPlotVerType(int value);
#endif
};
