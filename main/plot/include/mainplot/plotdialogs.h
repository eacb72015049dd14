// The small windows of the plot runs as logic: the one-time notice
// (CShowInfoDlg), the application tip (CTechDlg) and the question after the
// first page that continues by itself after a countdown (CContinuePlotDlg).
// Each is shown through the plot UI (newplotui.h); the windows call these
// classes, and headless runs and tests drive them directly.
#pragma once

#include "afx/cstring.h"

// An important notice with a box "下次不再提示" whose state is remembered
// per command: SystemParam "CmdShow-" followed by the command key.
class CShowInfoDlg {
 public:
  CShowInfoDlg() = default;
  // Stores the box's state when the notice was shown.
  ~CShowInfoDlg();
  CShowInfoDlg(const CShowInfoDlg&) = delete;
  CShowInfoDlg& operator=(const CShowInfoDlg&) = delete;

  // The remembered choice: 1 when the user asked not to see it again; 0
  // when missing or negative.
  int GetShowState() const;
  // Shows the notice modally (the plot UI); the box starts from the
  // remembered choice and the window leaves its state in m_nCheck.
  void DoModal();

  int m_nCheck = -1;  // -1 while not shown
  CString m_strText;
  CString m_strCaption;  // replaces the window's caption when not empty
  CString m_strCommandKey;
};

// An application tip: its text and the page of the tips site that tells
// more ("访问网址"). The tips site is the SystemParam text TechSite; while
// it is empty the tip has no page and the button stays disabled.
class CTechDlg {
 public:
  // Caption "应用技巧" with the version text; the detail text and the
  // address from the tip.
  void OnInitDialog();
  BOOL HasAddress() const { return !m_strAddress.IsEmpty(); }
  // "访问网址": the address in the browser (shell-open seam).
  void OnVisit();
  void DoModal();

  CString m_strTip;     // set by the caller
  CString m_strNumber;  // "015"
  CString m_strCaption;
  CString m_strDetail;
  CString m_strAddress;

  static CString GetTechSite();
};

// "继续批量打印": after the first page of a run. Timer 1 ticks once a second;
// while the countdown is on, each tick counts one second off, and at 0 the
// dialog ends as OK (plotting goes on); unticked it stands still.
class CContinuePlotDlg {
 public:
  // The seconds from SystemParam PlotWait (default 180).
  CContinuePlotDlg();
  explicit CContinuePlotDlg(int seconds) : m_nSecondsLeft(seconds) {}

  // One tick of a timer; TRUE when the dialog ends with OK now.
  BOOL OnTimer(int id);
  // The box "自动倒计时".
  void SetAutoCountdown(int on) { m_nAutoCountdown = on ? 1 : 0; }
  // Shows the dialog modally (the plot UI); IDOK goes on, anything else
  // stops the run.
  int DoModal();

  static constexpr int kTimerId = 1;
  static constexpr int kTimerMs = 1000;
  int m_nAutoCountdown = 1;
  CString m_strCountdown;  // the seconds shown
  CString m_strCaption = L"继续批量打印";
  int m_nSecondsLeft = 180;
};
