/*
 * Tracks a drawing being opened and runs the window that waits for it. MarkFileOpening records
 * stage, path and start time in globals and clears the FileOpened flag in the registry;
 * ShowWaitingDlg copies the globals into a CWaitingDlg and hands it to the installed UI, or to a
 * headless one. The UI drives the dialog's timers until OnCheckTimer finds the flag at 1.
 */
#include "maincore/watchdog.h"

#include <thread>

#include "maincore/systemvariable.h"
#include "mainui/uiseams.h"
#include "registry/winreg.h"
#include "settings/regeditbase.h"

int g_nRunStage = 0;
CString g_strOpeningFile;
LONGLONG g_tOpenStart = 0;

namespace {

IWaitingDialogUi* g_waitingUi = nullptr;

LONGLONG Now() { return static_cast<LONGLONG>(std::time(nullptr)); }

}  // namespace

void MarkFileOpening(const CString& path) {
  g_nRunStage = 2;
  g_strOpeningFile = path;
  g_tOpenStart = Now();
  int opened = 0;
  CQORRegeditBase::WriteKeyVal(HKEY_CURRENT_USER, kRunStatusKey, L"FileOpened", RegValueType::Integer, &opened, 1);
}

BOOL IsFileOpened() {
  // An unreadable flag counts as opened, so a missing value cannot keep the caller waiting.
  int opened = 1;
  if (!CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, kRunStatusKey, L"FileOpened", RegValueType::Integer, &opened)) {
    return TRUE;
  }
  return opened == 1;
}

BOOL ShowWaitingDlg() {
  CWaitingDlg dlg;
  dlg.m_nStage = g_nRunStage;
  dlg.m_strFile = g_strOpeningFile;
  dlg.m_tStart = g_tOpenStart;
  CHeadlessWaitingDialogUi headless;
  IWaitingDialogUi& ui = g_waitingUi ? *g_waitingUi : headless;
  return ui.DoModal(dlg) == IDOK;
}

IWaitingDialogUi* SetWaitingDialogUi(IWaitingDialogUi* ui) {
  // The pointer is borrowed, so the caller must put the previous one back before its object dies.
  IWaitingDialogUi* previous = g_waitingUi;
  g_waitingUi = ui;
  return previous;
}

CWaitingDlg::CWaitingDlg()
    : m_nCheckEvery(CSystemVariable().GetTryAgain()),
      m_strCaption(L"等待文件打开"),
      m_strHint(L"提示说明：\n\n（1）长时间无法打开图形文件，请切换到CAD检查；\n\n（2）如果CAD已经退出，请按ESC键退出当前批量工作。"),
      m_strSlow(L"当前文件打开比较慢，请稍候……") {}

void CWaitingDlg::OnInitDialog(LONGLONG now) {
  if (m_nStage == 3) {
    m_strCaption = L"等待命令完成";
    m_strHint = L"提示说明：\n\n（1）长时间无法完成命令操作，请切换到CAD检查；\n\n（2）如果CAD已经退出，请按ESC键退出当前批量工作。";
  }
  const int slash = m_strFile.ReverseFind(L'/');
  // Without a slash, or with one only in front, the name text stays as it was.
  if (slash > 0) m_strNameText = CString(L"文件名称：") + m_strFile.Mid(slash + 1);
  const LONGLONG elapsed = now - m_tStart;
  // Whole minutes before the window are dropped: 75 seconds start at 15.
  m_nBaseSeconds = static_cast<int>(elapsed - 60 * (elapsed / 60));
  UpdateElapsed();
}

BOOL CWaitingDlg::OnCheckTimer() {
  // The polling step is at least one second, whatever is stored.
  if (m_nTicks % std::max(1, m_nCheckEvery) == 0 && IsFileOpened()) return TRUE;
  ++m_nTicks;
  UpdateElapsed();
  return FALSE;
}

void CWaitingDlg::OnSpinTimer() {
  // The dots run from 1 to 8, then start again.
  m_strSlow.Format(L"当前文件打开比较慢，请稍候%s", CString(L'·', m_nSpin % 8 + 1));
  ++m_nSpin;
}

void CWaitingDlg::UpdateElapsed() {
  const int t = m_nBaseSeconds + m_nTicks;
  if (t >= 60) m_strElapsed.Format(L"共计耗时：%d分%d秒", t / 60, t % 60);
  else m_strElapsed.Format(L"共计耗时：%d秒", t);
}

int CHeadlessWaitingDialogUi::DoModal(CWaitingDlg& dlg) {
  ++m_nShown;
  auto sleep = m_sleep ? m_sleep : [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
  dlg.OnInitDialog(Now());
  // At least 1, because a spin period above one second would give 0 and break the modulo below.
  const int spinsPerCheck = std::max<int>(1, static_cast<int>(std::chrono::milliseconds(1000) / m_spinPeriod));
  std::chrono::milliseconds waited{0};
  for (int spin = 1;; ++spin) {
    sleep(m_spinPeriod);
    waited += m_spinPeriod;
    dlg.OnSpinTimer();
    // The flag is tested before the time limit, so an opening seen on the last step still wins.
    if (spin % spinsPerCheck == 0 && dlg.OnCheckTimer()) return IDOK;
    if (m_giveUpAfter.count() > 0 && waited >= m_giveUpAfter) return IDCANCEL;
  }
}
