// The windows of the new plot as its run sees them: the settings sheet
// "批量打印文件", the one-time notice, the application tip, the pause and
// continue dialogs and the progress window. The GUI installs its windows
// (main/plot/gui); without them every run still works headless: the sheet
// answers OK with the parameters as they were read (and Cancel when a
// check refused them, since nobody can change them), notices and tips are
// not shown, the pause dialog goes on, the continue dialog counts down to
// its end at once, and the progress window shows nothing. Tests install a
// scripted version (CScriptedNewPlotUi) that answers and records.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "afx/cstring.h"
#include "mainplot/plotdialogs.h"
#include "mainplot/progressex.h"

class CNewPlotSheet;

class INewPlotUi {
 public:
  virtual ~INewPlotUi() = default;
  // The three pages over the sheet's parameters; IDOK when confirmed (the
  // parameters then hold what the pages show), IDCANCEL otherwise.
  virtual int EditSheet(CNewPlotSheet& sheet) = 0;
  // The notice, modal; leaves the state of "下次不再提示" in dlg.m_nCheck.
  virtual void ShowInfo(CShowInfoDlg& dlg) = 0;
  virtual void ShowTech(CTechDlg& dlg) = 0;
  // "暂停批量打印": IDOK 继续打印, IDCANCEL 取消打印.
  virtual int ShowPause() = 0;
  // "继续批量打印" with its countdown: IDOK goes on.
  virtual int ShowContinue(CContinuePlotDlg& dlg) = 0;
  virtual std::unique_ptr<IProgressExWindow> CreateProgressWindow() = 0;
};

// Answers and windows of a run without a display.
class CHeadlessNewPlotUi : public INewPlotUi {
 public:
  int EditSheet(CNewPlotSheet& sheet) override;
  void ShowInfo(CShowInfoDlg& dlg) override;
  void ShowTech(CTechDlg& dlg) override;
  int ShowPause() override;
  // Ticks the countdown's timer until the dialog ends: no real time passes.
  int ShowContinue(CContinuePlotDlg& dlg) override;
  std::unique_ptr<IProgressExWindow> CreateProgressWindow() override;
};

// Scripted answers, and a record of what was shown. Each hook, when set,
// answers in place of the headless default.
class CScriptedNewPlotUi : public CHeadlessNewPlotUi {
 public:
  int EditSheet(CNewPlotSheet& sheet) override;
  void ShowInfo(CShowInfoDlg& dlg) override;
  void ShowTech(CTechDlg& dlg) override;
  int ShowPause() override;
  int ShowContinue(CContinuePlotDlg& dlg) override;
  std::unique_ptr<IProgressExWindow> CreateProgressWindow() override;

  // Sheets: each call takes the next queued edit (which changes the
  // parameters and answers), else answers as the headless sheet does (OK
  // unchanged, Cancel after a refused check).
  std::deque<std::function<int(CNewPlotSheet&)>> m_sheetEdits;
  int m_nSheets = 0;
  // Notices: the state of "下次不再提示" the user leaves (0 by default).
  int m_nInfoCheck = 0;
  std::vector<CString> m_infos;  // texts shown
  std::vector<CString> m_techs;  // tips shown (number, then the text)
  BOOL m_bVisitTip = FALSE;      // press "访问网址" in every tip shown
  // Pause dialogs: the next queued answer, else IDOK.
  std::deque<int> m_pauseAnswers;
  int m_nPauses = 0;
  // Continue dialogs: the script gets the dialog and its timer (one tick
  // per call); the default ticks to the end. Each shown dialog is counted.
  std::function<int(CContinuePlotDlg&, const std::function<BOOL()>& tick)> m_continueScript;
  int m_nContinues = 0;
  // The pump hook of every progress window made: tests look at the window
  // and press its buttons (or hold Esc) from there.
  std::function<void(CHeadlessProgressExWindow&)> m_onPump;
};

// Installs the plot UI (null: the headless one); answers the one before.
INewPlotUi* SetNewPlotUi(INewPlotUi* ui);
INewPlotUi& GetNewPlotUi();

class CScopedNewPlotUi {
 public:
  explicit CScopedNewPlotUi(INewPlotUi* ui) : m_previous(SetNewPlotUi(ui)) {}
  ~CScopedNewPlotUi() { SetNewPlotUi(m_previous); }
  CScopedNewPlotUi(const CScopedNewPlotUi&) = delete;
  CScopedNewPlotUi& operator=(const CScopedNewPlotUi&) = delete;

 private:
  INewPlotUi* m_previous;
};
