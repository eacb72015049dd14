// The open-drawing watchdog: the main program marks the start of every open
// by writing "FileOpened" = 0 under RunStatus; the plug-in's document reactor
// writes 1 once the drawing exists. While the editor is busy during an open
// (or while commands run on the open drawing) the busy-call filter runs the
// waiting window, which closes by itself when it reads the flag as 1.
//
// CWaitingDlg is the window's logic (texts, timers); the window itself is
// behind IWaitingDialogUi, which the GUI implements. Without one, a headless
// window runs the same timers in real time and is never closed by a user.
#pragma once

#include <chrono>
#include <functional>

#include "afx/cstring.h"
#include "mainui/uiseams.h"
#include "settings/productkey.h"

// What the batch framework is doing: 0 idle, 2 a drawing is being opened,
// 3 pre-commands, command and post-commands run on the open drawing.
extern int g_nRunStage;
// The drawing whose open was started last, and when (seconds since 1970).
extern CString g_strOpeningFile;
extern LONGLONG g_tOpenStart;

inline constexpr const wchar_t* kRunStatusKey = QOR_PRODUCT_KEY L"\\RunStatus";

// Run stage 2, the path and the time remembered, "FileOpened" := 0 (the key
// is created when missing; a failed write is ignored).
void MarkFileOpening(const CString& path);
// TRUE when "FileOpened" is 1, or cannot be read.
BOOL IsFileOpened();
// Runs the waiting window for the drawing being opened; TRUE when it closed
// by itself (the flag read 1), FALSE when the user closed it (Esc).
BOOL ShowWaitingDlg();

class CWaitingDlg {
 public:
  // Reads the polling step (option TryAgain).
  CWaitingDlg();
  virtual ~CWaitingDlg() = default;

  // Caption, hint, file name line and the elapsed time of the opened window;
  // now is the current time in seconds since 1970.
  void OnInitDialog(LONGLONG now);
  // Timer 1 (every second): TRUE when the window is to close with IDOK.
  BOOL OnCheckTimer();
  // Timer 2 (every 250 ms): the growing dots of the slow-open line.
  void OnSpinTimer();

  int m_nStage = 0;
  CString m_strFile;
  LONGLONG m_tStart = 0;
  int m_nCheckEvery = 5;
  int m_nTicks = 0;
  int m_nBaseSeconds = -1;
  int m_nSpin = 0;
  CString m_strCaption;   // window caption
  CString m_strNameText;  // item 1122
  CString m_strHint;      // item 1123
  CString m_strSlow;      // item 1124
  CString m_strElapsed;   // item 1121

 private:
  void UpdateElapsed();
};

// Runs one waiting window modally: IDOK when it closed by itself, IDCANCEL
// when the user closed it.
class IWaitingDialogUi {
 public:
  virtual ~IWaitingDialogUi() = default;
  virtual int DoModal(CWaitingDlg& dlg) = 0;
};

// The headless window: the two timers in real time (or on the clock the
// test gives), no user. Where a user would press Esc it gives up after
// m_giveUpAfter (0: never): an editor that is busy before it has accepted the
// open never sets the flag, and only a retry of the call gets it going.
class CHeadlessWaitingDialogUi : public IWaitingDialogUi {
 public:
  int DoModal(CWaitingDlg& dlg) override;
  std::chrono::milliseconds m_spinPeriod{250};
  std::chrono::milliseconds m_giveUpAfter{5000};
  std::function<void(std::chrono::milliseconds)> m_sleep;  // default: sleep on the thread
  int m_nShown = 0;
};

// Installs the waiting window (null: the headless one); answers the one
// installed before.
IWaitingDialogUi* SetWaitingDialogUi(IWaitingDialogUi* ui);
