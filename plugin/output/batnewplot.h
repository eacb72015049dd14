// CBatNewPlot: the drawing editor's side of the new batch plot. The main
// program drives it drawing by drawing with three commands of the plug-in,
// each with its own short-lived command object:
//
//   KVT_PLDYEX   (mode 0) checks the plot device, collects the layouts,
//                finds the frame areas (or takes whole layouts) and writes
//                KVTPlot.tmp;
//   KVT_PLDYEXL  (mode 1) reads one layout's areas from KVTPlot-Lyt.tmp,
//                makes that layout current, puts them in plot order and
//                writes KVTPlot-Lyts.tmp;
//   KVT_PLDYEXA  (mode 2) plots one page of the current layout from the
//                per-page profile values and leaves its results there.
//
// All three read the profile "KVT_PLDYEX" (the new plot's parameter set,
// with the plug-in's own defaults). Whatever way a command ends, its object
// writes CommandWorking = 0 as it goes.
#pragma once

#include "afx/cstring.h"
#include "arx/db/db.h"
#include "framearea.h"
#include "module/kwtcmdbase.h"
#include "profile/newplotparams.h"
#include "profile/plotexchange.h"

class CBatNewPlot : public CKWTCmdBase {
 public:
  CBatNewPlot();
  // CommandWorking = 0 first, then the debug log closed and shown.
  ~CBatNewPlot() override;

  // 0 analysis, 1 layout order, 2 one page; any other mode does nothing.
  int Execute(int mode);

  BOOL AnalyseFrames();
  BOOL SortLayoutFrames();
  BOOL PlotPage();

  // The profile with the plug-in's defaults; an empty block or file filter
  // is "*", the file filter upper-cased without a trailing ".DWG".
  void ReadParams();
  // The page window (PlotTmp1 to PlotTmp4) and its name (PlotTmpPN) from
  // the profile.
  static void ReadPlotWindow(const CQORCommandProfile& profile, CFrameArea& window);
  void LogSettings();
  // The layouts the filter takes (paper layouts only; model space follows
  // HasMode).
  void CollectLayouts();
  void AnalyseFrameAreas();
  // Whole layouts, one all-zero area each.
  void WriteLayoutPages();
  // Whether KVTPlot.tmp carries the frames' names (their attribute AtrName).
  BOOL NeedsFrameNames() const;
  // Removes the records of layouts whose names cannot be read, last first.
  static void DropUnnamedLayouts(CLayoutFrameAreaArray& records);
  // The layout order of ControlParam LayoutSort.
  static void SortLayouts(CLayoutFrameAreaArray& records);

  // KVTPlot.tmp from the records (none: no layout).
  BOOL WritePlotFile(const CLayoutFrameAreaArray* records);
  // KVTPlot-Lyt.tmp into the record; the layout of its name made current.
  BOOL ReadLayoutFramesFile(CLayoutFrameArea& record);
  BOOL WriteLayoutFramesFile(const CLayoutFrameArea& record);

  // Conversions between the analysis's areas and the exchanged ones.
  static CPlotArea ToPlotArea(const CFrameArea& area);
  static CFrameArea FromPlotArea(const CPlotArea& area);

  CNewPlotParams m_params;
  int m_nDeviceCheck = 0;
  CString m_strExtension;
  AcDbObjectIdArray m_aLayoutIds;
};
