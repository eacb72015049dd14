#include "mainplot/plotdialogs.h"

#include "maincore/comcmdbase.h"
#include "maincore/systemvariable.h"
#include "mainplot/newplotui.h"
#include "mainui/shellopen.h"

// ---------------------------------------------------------------- CShowInfoDlg

CShowInfoDlg::~CShowInfoDlg() {
  if (m_nCheck != -1) CSystemVariable().SetCmdShow(m_strCommandKey, m_nCheck);
}

int CShowInfoDlg::GetShowState() const {
  const int state = CSystemVariable().GetCmdShow(m_strCommandKey);
  return state < 0 ? 0 : state;
}

void CShowInfoDlg::DoModal() {
  m_nCheck = GetShowState();
  GetNewPlotUi().ShowInfo(*this);
}

// -------------------------------------------------------------------- CTechDlg

CString CTechDlg::GetTechSite() { return CSystemVariable().GetSValue(L"TechSite", CString()); }

void CTechDlg::OnInitDialog() {
  m_strCaption = CString(L"应用技巧") + CKWTComCmdBase::GetVersionText();
  m_strDetail = m_strTip;
  CString site = GetTechSite();
  site.Trim();
  site.TrimRight(L'/');
  m_strAddress.Empty();
  if (!site.IsEmpty()) m_strAddress.Format(L"%s/softwarejump/skill/P/%s", site, m_strNumber);
}

void CTechDlg::OnVisit() {
  if (HasAddress()) qorui::ShellOpenUrl(m_strAddress);
}

void CTechDlg::DoModal() {
  OnInitDialog();
  GetNewPlotUi().ShowTech(*this);
}

// ------------------------------------------------------------ CContinuePlotDlg

CContinuePlotDlg::CContinuePlotDlg() : m_nSecondsLeft(CSystemVariable().GetPlotWait()) {}

BOOL CContinuePlotDlg::OnTimer(int id) {
  if (id != kTimerId || !m_nAutoCountdown) return FALSE;
  --m_nSecondsLeft;
  if (m_nSecondsLeft <= 0) return TRUE;
  m_strCountdown.Format(L"%d", m_nSecondsLeft);
  m_strCaption.Format(L"继续批量打印（%d）", m_nSecondsLeft);
  return FALSE;
}

int CContinuePlotDlg::DoModal() { return GetNewPlotUi().ShowContinue(*this); }
