// CBatPlot: the editor's half of the older batch plot (KVT_DYTXWJ). For the
// open drawing it selects the layouts to plot, gives each its plot settings
// (its own, the previous plot's, a named page setup read from another
// drawing, or the command's own values) and lists every page to plot, with
// its plot window and its plot file, in the older form of KVTPlot.tmp. It
// plots nothing: the main program reads the list and plots each page with
// "-plot" lines.
//
// Each layout record carries the layout's tab order, which is what the main
// program matches against the drawing's layouts, whatever order the layout
// list is in. The list file is written whole at the end of the run (an
// earlier one is replaced only then), and CommandWorking goes to 0 on every
// way out.
#pragma once

#include "afx/cstring.h"
#include "arx/db/db.h"
#include "batframebase.h"
#include "profile/batplotparams.h"
#include "profile/plotexchange.h"

class CBatPlot : public BatFrameBase {
 public:
  // Reads the profile KVT_DYTXWJ and derives the plot type.
  CBatPlot();
  // Writes PageIndex back and the MultThread PageCount as 0.
  ~CBatPlot() override;

  // The whole command; TRUE when the list file was written.
  BOOL Execute();
  // Plot settings and pages of the layout at a position of the layout list.
  void WriteLayout(int index);
  // The plot file of the next page (PageIndex as it stands).
  CString MakePlotFileName() const;

  // The plot-settings steps on a layout open for writing; FALSE when the
  // page-setup drawing or the page setup cannot be had (the layout then
  // stays as it was).
  BOOL ApplyPageSetupFile(AcDbLayout* layout);
  BOOL ApplyLocalPlotSettings(AcDbLayout* layout);
  BOOL ApplyLayoutPlotSettings(AcDbLayout* layout);
  // The page setup of a drawing: "缺省" is its model layout, any other name
  // an entry of its page-setup dictionary. Open for read; null when none.
  static AcDbPlotSettings* FindPageSetup(AcDbDatabase* database, const CString& name);
  // The plot type of a PlotArea value.
  static AcDbPlotSettings::PlotType PlotTypeOf(int plotArea);

  CBatPlotParams m_params;
  CString m_strDevice;  // empty for no device
  AcDbPlotSettings::PlotType m_nPlotType;
  LayoutInfoArray m_aLayouts;  // what the list file receives
};
