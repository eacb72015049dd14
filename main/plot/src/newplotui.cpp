#include "mainplot/newplotui.h"

#include "mainplot/newplot.h"
#include "mainui/uiseams.h"

namespace {

INewPlotUi*& Installed() {
  static INewPlotUi* ui = nullptr;
  return ui;
}

// Ticks the dialog's timer until it ends: OK when the countdown runs out,
// Cancel when it stands still (nobody is there to press a button).
int CountDown(CContinuePlotDlg& dlg) {
  while (dlg.m_nAutoCountdown) {
    if (dlg.OnTimer(CContinuePlotDlg::kTimerId)) return IDOK;
  }
  return IDCANCEL;
}

}  // namespace

INewPlotUi* SetNewPlotUi(INewPlotUi* ui) {
  INewPlotUi* previous = Installed();
  Installed() = ui;
  return previous;
}

INewPlotUi& GetNewPlotUi() {
  static CHeadlessNewPlotUi headless;
  return Installed() ? *Installed() : headless;
}

// ------------------------------------------------------------------ headless

// Nobody can change a sheet that a check refused: it is cancelled then.
int CHeadlessNewPlotUi::EditSheet(CNewPlotSheet& sheet) { return sheet.m_strFailedCheck.IsEmpty() ? IDOK : IDCANCEL; }
void CHeadlessNewPlotUi::ShowInfo(CShowInfoDlg&) {}
void CHeadlessNewPlotUi::ShowTech(CTechDlg&) {}
int CHeadlessNewPlotUi::ShowPause() { return IDOK; }
int CHeadlessNewPlotUi::ShowContinue(CContinuePlotDlg& dlg) { return CountDown(dlg); }
std::unique_ptr<IProgressExWindow> CHeadlessNewPlotUi::CreateProgressWindow() {
  return std::make_unique<CHeadlessProgressExWindow>();
}

// ------------------------------------------------------------------ scripted

int CScriptedNewPlotUi::EditSheet(CNewPlotSheet& sheet) {
  ++m_nSheets;
  if (m_sheetEdits.empty()) return CHeadlessNewPlotUi::EditSheet(sheet);
  auto edit = std::move(m_sheetEdits.front());
  m_sheetEdits.pop_front();
  return edit(sheet);
}

void CScriptedNewPlotUi::ShowInfo(CShowInfoDlg& dlg) {
  m_infos.push_back(dlg.m_strText);
  dlg.m_nCheck = m_nInfoCheck;
}

void CScriptedNewPlotUi::ShowTech(CTechDlg& dlg) {
  m_techs.push_back(dlg.m_strNumber);
  m_techs.push_back(dlg.m_strDetail);
  if (m_bVisitTip) dlg.OnVisit();
}

int CScriptedNewPlotUi::ShowPause() {
  ++m_nPauses;
  if (m_pauseAnswers.empty()) return IDOK;
  const int answer = m_pauseAnswers.front();
  m_pauseAnswers.pop_front();
  return answer;
}

int CScriptedNewPlotUi::ShowContinue(CContinuePlotDlg& dlg) {
  ++m_nContinues;
  if (!m_continueScript) return CountDown(dlg);
  return m_continueScript(dlg, [&dlg] { return dlg.OnTimer(CContinuePlotDlg::kTimerId); });
}

std::unique_ptr<IProgressExWindow> CScriptedNewPlotUi::CreateProgressWindow() {
  auto window = std::make_unique<CHeadlessProgressExWindow>();
  window->m_onPump = m_onPump;
  return window;
}
