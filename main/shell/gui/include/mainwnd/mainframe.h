// The main window: the ribbon with every command, the caption bar with the
// next step, the list view in the middle, the workspace and output panes,
// the status bar with the list counters, the clock and the release of the
// drawing editor. It asks before the program closes, keeps the recent
// lists, opens a dropped list file, and receives the user messages through
// which the view, the workspace pane and every batch run talk to it.
#pragma once

#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <utility>
#include <vector>

#include "afx/cstring.h"
#include "mainshell/framelogic.h"
#include "mainui/uiseams.h"

class wxRibbonBar;
class wxStaticText;
class wxButton;
class wxPanel;
class CPlenar2010View;
class COutputWnd;
class CWorkSpaceView;
class CSplashWnd;

// The user messages of the main frame (sent, never posted).
inline constexpr UINT WM_CAPTION_TEXT = 0x0400 + 201;
inline constexpr UINT WM_OPEN_LIST = 0x0400 + 202;
inline constexpr UINT WM_SAVE_LIST = 0x0400 + 203;
inline constexpr UINT WM_WORKSPACE_LIST = 0x0400 + 204;
inline constexpr UINT WM_PLATFORM_MESSAGE = 0x0400 + 206;
inline constexpr UINT WM_ASK_SAVE_LIST = 0x0400 + 207;
inline constexpr UINT WM_LIST_TITLE = 0x0400 + 208;

// Status bar panes, in order.
enum StatusPane : int { kPaneMain = 0, kPaneFileCount, kPaneSelected, kPaneClock, kPaneRelease, kPaneOwner, kPaneCount };

class CMainFrame : public wxFrame, public qorui::IOutputReportSink, public qorui::IDisplaySettingsUi {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // The window and everything in it, in the order of the original: the
  // view (which starts or attaches the editor), the style, the ribbon, the
  // status bar, the caption bar, the splash, the panes, the clock.
  BOOL Create(BOOL showSplash);

  // The messages 0x4C9-0x4D0: pointers live for the call only.
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Commands: the frame's own, then the application's, then the view's.
  void OnCommand(int id);
  BOOL OnFrameCommand(int id);

  // Adds a list file to the recent lists (forced, or when lists that were
  // read count).
  void AddRecentList(const CString& path, BOOL force);
  CString GetFirstListName() const;
  // The caption bar's text.
  void SetCaptionText(const CString& text);
  CString GetCaptionText() const;
  BOOL IsCaptionBarShown() const;

  // The status bar: counters, release and clock as the view and the clock
  // give them.
  void UpdateStatusPanes();
  CString GetStatusText(int pane) const;

  // The close of the program: question, the view's part, placement.
  // FALSE when the program keeps running.
  BOOL QueryClose();
  // The drop of files on the frame: one list file opens.
  void OnDropFiles(const std::vector<CString>& names);

  void OnApplicationLook(int id);

  // IOutputReportSink: a line of the output pane.
  void OnOutputReport(int code, const CString& text) override;
  // IDisplaySettingsUi
  void RefreshDisplaySettings(const qorui::CDisplaySettings& settings) override;
  void ApplyDisplaySettings(BOOL bStatusPanes) override;

  // The clock: one second more (timer 1).
  void OnClockTick();

  wxRibbonBar* GetRibbon() const { return m_wndRibbonBar; }
  wxAuiManager& GetAuiManager() { return m_mgr; }
  CSplashWnd* GetSplash() const;

  BOOL m_bHasReadFile = FALSE;
  CRecentLists m_arrRecentList;
  int m_nRecentShow = 4;
  BOOL m_bRecentFullPath = TRUE;
  BOOL m_bRelativePath = FALSE;
  BOOL m_bRecentExt = TRUE;
  BOOL m_bRecentChn = FALSE;
  long long m_nSeconds = 0;
  CPlenar2010View* m_pView = nullptr;
  COutputWnd* m_wndOutput = nullptr;
  CWorkSpaceView* m_wndWorkSpace = nullptr;
  CPlenar2010View* m_pViewWindow = nullptr;  // the view's window, before the first update registers it

 private:
  void CreateRibbon();
  void CreateStatusBar6();
  void CreateCaptionBar();
  void ShowApplicationMenu();
  void ShowStylesMenu();
  void OnClose(wxCloseEvent& event);
  void OnTimer(wxTimerEvent& event);
  void SaveRecentLists();
  void ShowPane(wxWindow* pane, BOOL show);

  wxAuiManager m_mgr;
  wxPanel* m_client = nullptr;  // the panes and the list, under the ribbon
  wxRibbonBar* m_wndRibbonBar = nullptr;
  wxPanel* m_wndCaptionBar = nullptr;
  wxStaticText* m_captionText = nullptr;
  wxStatusBar* m_wndStatusBar = nullptr;
  wxTimer m_clock;
  BOOL m_bStatusTime = TRUE;
  BOOL m_bStatusWork = TRUE;
  int m_nApplicationPage = -1;  // the ribbon tab of the application menu
  int m_nStylesPage = -1;       // the ribbon tab of the styles menu
  BOOL m_bClosing = FALSE;
  std::vector<std::pair<int, CString>> m_pendingReports;  // reports before the output pane exists
};
