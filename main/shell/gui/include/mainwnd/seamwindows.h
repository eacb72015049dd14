// The windows behind the seams of the main program's core: the progress
// window of the batch runs, the waiting window of the open-drawing watchdog,
// the retry window of the busy-call filter, the pump that keeps the program
// painted while an automation call waits, and the file and folder choosers.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include "maincore/messagefilter.h"
#include "maincore/watchdog.h"
#include "mainshell/progress.h"
#include "maingui/dialogbase.h"
#include "maingui/ownerlock.h"

class wxGauge;
class wxStaticText;
class wxCheckBox;

// The progress window: modeless over the main window, which it disables
// while it exists.
class CProgressWindow : public IProgressWindow {
 public:
  BOOL Create(CProgressDlg& logic) override;
  void Destroy() override;
  void SetCaption(const CString& caption) override;
  void SetBarRange(int lower, int upper) override;
  void SetBarPos(int pos) override;
  void SetPercentText(const CString& text) override;
  void SetFileLines(const CString& nameLine, const CString& folderLine) override;
  void PumpMessages() override;
  BOOL IsEscapeDown() override;

  wxDialog* Window() const { return m_dialog; }
  // The progress window that exists now (tests look at it), or null.
  static CProgressWindow* Current();

 private:
  CQORIconDialog* m_dialog = nullptr;
  maingui::COwnerLock m_ownerLock;
  wxGauge* m_bar = nullptr;
  wxStaticText* m_percent = nullptr;
  wxStaticText* m_name = nullptr;
  wxStaticText* m_folder = nullptr;
};

// The waiting window ("等待文件打开" / "等待命令完成"), modal, with its
// two timers; it closes itself when the drawing exists.
class CWaitingWindowUi : public IWaitingDialogUi {
 public:
  int DoModal(CWaitingDlg& dlg) override;
};

// The retry window ("服务器忙"), modal, with its countdown.
class CAutoRetryWindowUi : public IRetryDialogUi {
 public:
  int DoModal(CAutoRetryDlg& dlg) override;
};

// Installs the windows of the seams above, the message pump of the busy
// filter (it repaints and runs timers while a call waits; user input waits)
// and the file and folder choosers.
void InstallMainWindowSeams();

// Item ids of the two modal windows.
namespace seamid {
inline constexpr int kWaitSlow = 1124, kWaitName = 1122, kWaitElapsed = 1121, kWaitHint = 1123;
inline constexpr int kRetryHint = 1096, kRetryAuto = 1164;
inline constexpr int kProgressBar = 1003, kProgressPercent = 1004, kProgressName = 1005, kProgressFolder = 1006;
}  // namespace seamid
