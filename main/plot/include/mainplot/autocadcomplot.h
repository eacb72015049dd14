// CAutoCADComPlot: the main program's side of the older batch plot, which
// the ribbon's 批量打印 runs when ControlParam PlotVerType is 0. The run asks
// for the settings (the sheet "批量打印文件" with its three pages), then for
// each listed drawing: opens it, sends "kvt_dytxwj " (the plug-in lists the
// pages of the drawing in the older KVTPlot.tmp), and plots every page
// itself: the page's layout made current, its window and scale set through
// the layout's automation members, and one "-plot" command line, to the
// page's plot file or to the device. The drawing is closed without saving.
//
// A page counts when its "-plot" line was sent and, plotting to files, its
// plot file was written by it. The list file is removed before the plug-in
// is asked, and a drawing whose list is missing, cut short or not finished
// in time fails with the cause. FILEDIA goes back to the value it had
// before the run on every way out.
#pragma once

#include <functional>
#include <sys/types.h>

#include "maincore/autocadcombase.h"
#include "mainplot/newplot.h"
#include "mainplot/progressex.h"
#include "profile/batplotparams.h"
#include "profile/plotexchange.h"

// The lists of the sheet's page-setup page: the plot devices, plot-style
// tables and papers, and the named page setups of a drawing.
class IBatPlotLists : public IPlotDeviceLists {
 public:
  virtual BOOL GetPageSetupNames(const CString& path, CStringArray& names) = 0;
};

// What the sheet "批量打印文件" edits: a copy of the parameters and where
// page 2 takes its lists (the command object, which asks the drawing
// editor).
struct CBatPlotSheet {
  CBatPlotParams m_params;
  IBatPlotLists* m_pLists = nullptr;
  CString m_strCaption;  // "批量打印文件（V5.50）"
  int m_nParamSetId = 1001;
  int m_nParamSetVersion = 1;
};

// The seam of the sheet: the GUI installs its window; without one the
// sheet answers IDOK with the parameters as they were read (a run without a
// display); tests install a script.
using BatPlotSheetEditor = std::function<int(CBatPlotSheet&)>;
BatPlotSheetEditor SetBatPlotSheetEditor(BatPlotSheetEditor editor);
int EditBatPlotSheet(CBatPlotSheet& sheet);

class CAutoCADComPlot : public CAutoCADComBase, public IBatPlotLists {
 public:
  // Reads every parameter of the profile KVT_DYTXWJ.
  CAutoCADComPlot();
  ~CAutoCADComPlot() override;

  // The whole command: FALSE when the settings were cancelled or the run
  // could not be prepared (nothing reported then); TRUE after a run, also
  // a stopped one.
  BOOL RunBatch();
  // The notice, the device test and the sheet; TRUE with the confirmed
  // parameters written (PageIndex 0).
  BOOL EditParams();
  // The older KVTPlot.tmp; FALSE (layouts emptied, reason given) when the
  // file cannot be read whole.
  static BOOL ReadPlotLayouts(LayoutInfoArray& layouts, const CString& path, CString* reason = nullptr);

  // The sheet's lists, asked of the drawing editor.
  BOOL GetPlotDeviceNames(CStringArray& names) override { return CAutoCADComBase::GetPlotDeviceNames(names); }
  BOOL GetPlotStyleTableNames(CStringArray& names) override {
    return CAutoCADComBase::GetPlotStyleTableNames(names);
  }
  BOOL GetMediaNames(const CString& device, CStringArray* canonical, CStringArray& shown) override {
    return CAutoCADComBase::GetMediaNames(device, canonical, shown);
  }
  BOOL GetPageSetupNames(const CString& path, CStringArray& names) override {
    return CAutoCADComBase::GetPageSetupNames(path, names);
  }

  CBatPlotParams m_params;

  // Seam of the tests: the wait between two looks at CommandWorking
  // (milliseconds; a real sleep by default).
  std::function<void(int)> m_sleep;
  // The longest wait for the plug-in: checks one second apart.
  static constexpr int kWaitChecks = 600;

 private:
  enum class End { kNext, kStop, kEditorLost };
  struct CRun;

  // The page-setup drawing and name of PageType 2, checked before a run.
  BOOL CheckPageSetupFile();
  End PlotDrawing(CRun& run, int index, const CString& path);
  // Sends kvt_dytxwj and waits; kNext with the layouts read, or the reason
  // in result; kStop when stopped while waiting.
  End ListPages(CRun& run, COleDispatchDriver& document, LayoutInfoArray& layouts, CString& result);
  End PlotLayouts(CRun& run, COleDispatchDriver& document, const LayoutInfoArray& layouts, int& pages, int& failed);
  // One "-plot" line for a page; TRUE when the page counts.
  BOOL PlotPage(COleDispatchDriver& document, const PageInfo& page);
  // The continue question after the first page of the run; FALSE stops.
  BOOL AfterPage(CRun& run, int& drawingPages);
  void SetFileDia(CRun& run, COleDispatchDriver& document, BOOL plotting);
  BOOL StopRequested(CRun& run);
  void Sleep(int ms) const;
};
