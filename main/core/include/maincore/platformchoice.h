// The logic of the platform-choice dialogs without windows: the list of
// releases, the countdown that confirms the dialog by itself, the show-all
// switch, the checks of OK, and what the no-platform dialog writes. The
// windows (main/core/gui) show it and feed the user's actions in.
#pragma once

#include <functional>
#include <vector>

#include "afx/carray.h"
#include "afx/cstring.h"

class CGetAutoCADVerInfo;

// The page about other CAD platforms that the link of the choice dialog opens.
inline constexpr const wchar_t* kOtherPlatformsUrl = L"https://www.qorsoft.cn/cadplatform.html";

class CAutoCADSelLogic {
 public:
  // m_nCountdown starts at the option CADSelTime.
  CAutoCADSelLogic();

  // The dialog's fields, as the callers preset and read them.
  int m_nSelVersion = 0;         // release index to start; -1 when none chosen
  BOOL m_bAutoCountdown = TRUE;  // check 1005
  BOOL m_bShowAtStart = TRUE;    // check 1004
  int m_nWay = 0;                // 0 start the listed release, 1 use the running one, 2 no platform
  BOOL m_bFindRunning = FALSE;   // look for a running editor at initialisation
  int m_nRunningIndex = 0;       // the running release, valid when found
  int m_nCountdown = 60;
  BOOL m_bShowAll = FALSE;       // check 1120
  CArray<int, int> m_arrListIndex;  // release index of each list line

  // Whether a release index is installed; the scan by default.
  using InstalledTest = std::function<bool(int index)>;
  static InstalledTest ScanInstalled(const CGetAutoCADVerInfo& scan);

  // The list lines: installed releases, or all 23 with "      - （未安装）"
  // after those not installed. Fills m_arrListIndex; answers the line of
  // m_nSelVersion, -1 when it is not listed.
  std::vector<CString> FillList(const InstalledTest& installed, int& selectedLine);

  // The remaining seconds as item 1006 shows them.
  CString CountdownText() const;
  // "选择图形平台（%d）    --    QOR批量处理系统V%.2f（AutoCAD版）".
  CString Caption() const;

  enum Tick { kTickIgnored, kTickShown, kTickConfirm };
  // One second of timer 1: ignored while the countdown is off; otherwise
  // the current count is shown, and the dialog is confirmed (without the
  // checks of OK) when it has reached 0, else the count goes down by one.
  Tick OnTimer(CString& countdownText, CString& caption);

  // Runs the information dialog with the countdown paused.
  void RunPaused(const std::function<void()>& run);

  // The show-all switch: the selected line's release becomes the preset
  // (-1 when none is selected), and the list is filled again.
  std::vector<CString> OnShowAllChanged(BOOL showAll, int selectedLine, const InstalledTest& installed,
                                        int& newSelectedLine);

  // OK with the way and the selected line: TRUE closes the dialog (with
  // way 0 the selected line's release becomes m_nSelVersion); FALSE keeps
  // it open after showing the message (caption "选择平台").
  BOOL OnOK(int selectedLine, const CString& selectedText);
};

// The no-platform dialog's OK: with the choice to quit and the check to
// allow a start ticked, the program may start the drawing editor next time
// (EnableStartPlatform 1, AutoCADSelUI 0).
void ApplyNoPlatformChoice(int choice, BOOL allowStart);
