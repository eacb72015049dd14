/*
 * Builds and runs the program's main window: ribbon and caption bar span the top, an AUI manager
 * arranges the list view, workspace tree and output list below them, and a one-second timer feeds
 * the status bar. Commands from the ribbon, the menus and the caption bar buttons meet in
 * OnCommand, which offers them to the frame, then the application, then the view. The workspace
 * pane reaches the view through SendMessage, a direct call whose parameters carry pointers to
 * strings and results. The pane layout is stored when the window closes, the recent lists when the
 * frame is destroyed.
 */
#include "mainwnd/mainframe.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <ctime>

#include "afx/filename.h"
#include "maincore/comcmdbase.h"
#include "maincore/optionvalues.h"
#include "maincore/systemvariable.h"
#include "maingui/dialogbase.h"
#include "maingui/optionsheets.h"
#include "mainshell/producttexts.h"
#include "mainui/shellopen.h"
#include "mainwnd/commandids.h"
#include "mainwnd/commandmenu.h"
#include "mainwnd/dialogs.h"
#include "mainwnd/listview.h"
#include "mainwnd/panes.h"
#include "mainwnd/plenarapp.h"
#include "mainwnd/ribbon.h"
#include "registry/winreg.h"
#include "settings/productkey.h"

namespace {

// Shared by the timer's constructor and the binding in Create; with differing ids the ticks would
// not arrive at OnTimer.
constexpr int kClockTimer = 1;
const CString kOpenFileListKey = CString(QOR_PRODUCT_KEY) + L"\\OpenFileList";

// Files dropped on the frame outside the list: a list file is opened.
class CFrameDropTarget : public wxFileDropTarget {
 public:
  explicit CFrameDropTarget(CMainFrame* frame) : m_frame(frame) {}
  // The drop counts as accepted even when the frame finds no list file among the names and does
  // nothing.
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
    m_frame->OnDropFiles(std::vector<CString>(names.begin(), names.end()));
    return true;
  }

 private:
  CMainFrame* m_frame;
};

// Starts from an empty string and ignores the outcome of the read; Create takes an empty result to
// mean that no layout is stored.
CString ProfileString(const wchar_t* name) {
  CString value;
  qreg::ReadString(HKEY_CURRENT_USER, kFrameworkProfileKey, name, value);
  return value;
}

}  // namespace

// The timer is tied to the frame here but starts at the end of Create, when the status bar it
// writes to exists. The relative path flag is worked out from two options and goes back to them in
// SaveRecentLists.
CMainFrame::CMainFrame() : m_clock(this, kClockTimer) {
  CSystemVariable options;
  m_bRelativePath = RelativePathsByOptions(options.GetAbsolutePath(), options.GetRelative());
}

// The timer stops and both sinks are withdrawn first, so that no tick or report reaches a frame
// being taken apart. UnInit detaches the AUI manager from m_client and has to run while that
// window still exists, before the base class destroys the children.
CMainFrame::~CMainFrame() {
  m_clock.Stop();
  qorui::SetOutputReportSink(nullptr);
  qorui::SetDisplaySettingsUi(nullptr);
  SaveRecentLists();
  m_mgr.UnInit();
  // Cleared only while it still names this frame, so that another window registered in the
  // meantime is kept.
  if (HasPlenarApp() && GetPlenarApp().m_pMainWnd == this) GetPlenarApp().m_pMainWnd = nullptr;
}

// Builds the parts in the order of their dependencies and returns FALSE when the frame or the view
// cannot be made. In the second case both sinks are already set, and it takes the destructor to
// withdraw them.
BOOL CMainFrame::Create(BOOL showSplash) {
  CPlenar2010App& app = GetPlenarApp();
  if (!wxFrame::Create(nullptr, wxID_ANY, FrameTitle(CString()), wxDefaultPosition, wxSize(1180, 760))) return FALSE;
  // The scale is known once the window exists, so the size is set again through FromDIP. Where the
  // platform counts physical pixels, a 150 % display turns 1180 by 760 into 1770 by 1140.
  SetSize(FromDIP(wxSize(1180, 760)));
  SetIcons(GetProgramIcons());
  // Reports that come before the output pane exists wait for it.
  qorui::SetOutputReportSink(this);
  qorui::SetDisplaySettingsUi(this);

  // The ribbon and the caption bar span the top; below them the panes and
  // the list share the rest of the window.
  m_client = new wxPanel(this, wxID_ANY);
  // The view first: its construction starts or attaches the editor.
  auto* view = new CPlenar2010View(app.m_choice);
  if (!view->Create(m_client, this)) return FALSE;
  // Sets m_pViewWindow, not m_pView. UpdateStatusPanes and OnDropFiles fall back to it while
  // m_pView is null, whereas OnCommand and SendMessage then leave the view alone.
  m_pViewWindow = view;
  // Points into the view's connection, so it is valid no longer than that is. It must be set
  // before COutputWnd is built, whose welcome text asks whether this application is alive.
  app.m_pAutoCADApp = &view->Connection().m_AutoCADApp;

  // The manager works on the client panel, not on the frame, which keeps the ribbon and the
  // caption bar out of the docking area. This precedes OnApplicationLook because that already
  // calls Update on the manager.
  m_mgr.SetManagedWindow(m_client);
  CreateRibbon();
  OnApplicationLook(app.m_nAppLook);
  CreateStatusBar6();
  CreateCaptionBar();
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_wndRibbonBar, 0, wxEXPAND);
  sizer->Add(m_wndCaptionBar, 0, wxEXPAND);
  sizer->Add(m_client, 1, wxEXPAND);
  SetSizer(sizer);
  if (showSplash) CSplashWnd::ShowSplashScreen(this);

  // The constructor may reopen the last list through SendMessage, so the view has to exist by now.
  // Until it returns, m_wndWorkSpace is unset and a WM_WORKSPACE_LIST is dropped; reports are
  // buffered because the output pane is still missing.
  m_wndWorkSpace = new CWorkSpaceView(m_client, this);
  m_wndOutput = new COutputWnd(m_client);
  // The output pane wrote its welcome text in its constructor, so the early reports follow below
  // it in their order of arrival.
  for (const auto& [code, text] : m_pendingReports) m_wndOutput->AddReport(code, text);
  m_pendingReports.clear();
  // The names view, workspace and output are the keys by which a stored layout finds its panes
  // again; a renamed pane would lose its saved place.
  m_mgr.AddPane(view, wxAuiPaneInfo().Name("view").CenterPane().PaneBorder(false));
  m_mgr.AddPane(m_wndWorkSpace, wxAuiPaneInfo().Name("workspace").Caption(L"工作区").Left().Layer(1)
                                    .BestSize(FromDIP(wxSize(250, 200))).MinSize(FromDIP(wxSize(120, 80)))
                                    .CloseButton(true).MaximizeButton(false));
  m_mgr.AddPane(m_wndOutput, wxAuiPaneInfo().Name("output").Caption(L"输出").Bottom().Layer(0)
                                 .BestSize(FromDIP(wxSize(200, 170))).MinSize(FromDIP(wxSize(100, 60)))
                                 .CloseButton(true).MaximizeButton(false));
  // Loaded after the panes are added, since a layout can be applied only to panes the manager
  // knows. The false leaves the Update to the call after Layout.
  const CString layout = ProfileString(L"PaneLayout");
  if (!layout.IsEmpty()) m_mgr.LoadPerspective(layout, false);
  // A stored layout also holds the captions and brings back those it was saved with, so they are
  // set again.
  m_mgr.GetPane("workspace").Caption(L"工作区");
  m_mgr.GetPane("output").Caption(L"输出");
  // The panes take their sizes from the space they share, known once the
  // frame has laid out its parts.
  Layout();
  m_mgr.Update();

  // Drops on the frame's own parts open a list file; the list takes its
  // drops itself.
  for (wxWindow* w : {static_cast<wxWindow*>(m_wndRibbonBar), static_cast<wxWindow*>(m_wndCaptionBar),
                      static_cast<wxWindow*>(m_wndOutput->List()), static_cast<wxWindow*>(m_wndWorkSpace->Tree())}) {
    // A window owns and deletes its drop target, so the four windows cannot share one object.
    w->SetDropTarget(new CFrameDropTarget(this));
  }

  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  Bind(wxEVT_TIMER, &CMainFrame::OnTimer, this, kClockTimer);
  // Skip lets the default handling go on. The list got its font once, in its constructor, and
  // would not follow a change of the system settings by itself.
  Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& e) {
    e.Skip();
    if (m_wndOutput) m_wndOutput->List()->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  });
  // OnClockTick counts each tick as one second, so the interval must stay at 1000 ms for the
  // running time to be right.
  m_clock.Start(1000);
  // FALSE because CreateStatusBar6 has already applied the status pane options. The caption bar
  // and both panes exist now, so their visibility options take effect here, over the loaded
  // layout.
  ApplyDisplaySettings(FALSE);
  UpdateStatusPanes();
  return TRUE;
}

// Turns the table of RibbonLayout into pages, panels and buttons. Each button uses its command id
// as its ribbon id, which lets one handler pass every click on to OnCommand.
void CMainFrame::CreateRibbon() {
  m_wndRibbonBar = new wxRibbonBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxRIBBON_BAR_FLOW_HORIZONTAL | wxRIBBON_BAR_SHOW_PAGE_LABELS |
                                       wxRIBBON_BAR_SHOW_TOGGLE_BUTTON | wxRIBBON_BAR_SHOW_HELP_BUTTON);
  const double scale = GetContentScaleFactor();
  // The application menu and the styles menu sit in the tab row as tabs of
  // their own that open their menus.
  new wxRibbonPage(m_wndRibbonBar, wxID_ANY, L"文件");
  // Holds because the application menu's tab is the first page added; pages put before it would
  // shift the number.
  m_nApplicationPage = 0;
  for (const CRibbonCategory& category : RibbonLayout()) {
    auto* page = new wxRibbonPage(m_wndRibbonBar, wxID_ANY, category.m_pszLabel);
    for (const CRibbonPanel& panelInfo : category.m_panels) {
      auto* panel = new wxRibbonPanel(page, wxID_ANY, panelInfo.m_pszLabel, wxNullBitmap, wxDefaultPosition,
                                      wxDefaultSize, wxRIBBON_PANEL_NO_AUTO_MINIMISE);
      auto* buttons = new wxRibbonButtonBar(panel);
      for (const CRibbonButton& b : panelInfo.m_buttons) {
        buttons->AddButton(b.m_nId, b.m_pszLabel, DrawRibbonIcon(b.m_icon, 32, scale), DrawRibbonIcon(b.m_icon, 16, scale),
                           wxNullBitmap, wxNullBitmap, wxRIBBON_BUTTON_NORMAL, b.m_pszLabel);
        // Stops the button from shrinking to a smaller form when the bar gets narrow.
        if (b.m_bAlwaysLarge) buttons->SetButtonMinSizeClass(b.m_nId, wxRIBBON_BUTTONBAR_BUTTON_LARGE);
      }
    }
  }
  new wxRibbonPage(m_wndRibbonBar, wxID_ANY, L"样式");
  // The tab was added last, so it has the highest number: with five categories there are seven
  // pages and this is page 6.
  m_nStylesPage = static_cast<int>(m_wndRibbonBar->GetPageCount()) - 1;
  m_wndRibbonBar->Realize();
  // Page 1 is the first category; page 0 merely stands for a menu and has no panels to show.
  m_wndRibbonBar->SetActivePage(1);
  m_wndRibbonBar->Bind(wxEVT_RIBBONBAR_PAGE_CHANGING, [this](wxRibbonBarEvent& e) {
    const int page = m_wndRibbonBar->GetPageNumber(e.GetPage());
    if (page == m_nApplicationPage || page == m_nStylesPage) {
      // The veto keeps the current category open, so the tab behaves like a menu button.
      e.Veto();
      // The menu opens after the click is done with.
      CallAfter([this, page] { page == m_nApplicationPage ? ShowApplicationMenu() : ShowStylesMenu(); });
    }
  });
  m_wndRibbonBar->Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, [this](wxRibbonButtonBarEvent& e) { OnCommand(e.GetId()); });
  m_wndRibbonBar->Bind(wxEVT_RIBBONBAR_HELP_CLICK, [this](wxRibbonBarEvent&) { OnCommand(cmd::ID_APP_ABOUT); });
}

// The menu is built anew at each opening, which keeps the recent lists current. They are inserted
// just before the exit command, wherever the table has it.
void CMainFrame::ShowApplicationMenu() {
  const double scale = GetContentScaleFactor();
  CCommandMenu menu([this](int command) { OnCommand(command); });
  for (const CRibbonButton& b : ApplicationMenu()) {
    if (b.m_nId == cmd::ID_APP_EXIT) {
      menu.AppendSeparator();
      const std::vector<CString> recent = m_arrRecentList.Newest(m_nRecentShow);
      menu.Menu().Append(wxID_ANY, L"最近使用的文档")->Enable(false);
      if (recent.empty()) menu.Menu().Append(wxID_ANY, L"    (无)")->Enable(false);
      for (size_t p = 0; p < recent.size(); ++p) {
        CString text;
        // Without a slash ReverseFind gives -1, so Mid starts at 0 and keeps the whole text;
        // /work/a.kwp is shown as a.kwp.
        const CString shown = m_bRecentFullPath ? recent[p] : recent[p].Mid(recent[p].ReverseFind(L'/') + 1);
        text.Format(L"&%d %s", static_cast<int>(p) + 1, shown);
        // Ids count down while the shown numbers count up: with three lists, positions 0, 1 and 2
        // get base + 3, base + 2 and base + 1. OnFrameCommand reverses this and must ask Newest
        // for the same count.
        menu.Append(cmd::ID_RECENT_LIST_BASE + static_cast<int>(recent.size()) - static_cast<int>(p), text);
      }
      menu.AppendSeparator();
    }
    menu.Append(b.m_nId, b.m_pszLabel, DrawRibbonIcon(b.m_icon, 16, scale));
  }
  // The point lies 24 DIP below the ribbon's top edge and goes through screen coordinates, because
  // PopupMenu expects it relative to the frame.
  PopupMenu(&menu.Menu(), ScreenToClient(m_wndRibbonBar->ClientToScreen(wxPoint(0, FromDIP(24)))));
}

void CMainFrame::ShowStylesMenu() {
  CCommandMenu menu([this](int command) { OnCommand(command); });
  for (const CApplicationLook& look : ApplicationLooks()) {
    // Looks without a label are not offered in the menu.
    if (look.m_pszLabel) menu.AppendRadio(look.m_nId, look.m_pszLabel, look.m_nId == GetPlenarApp().m_nAppLook);
  }
  // The menu takes its column from the mouse, as the place of the styles tab depends on the
  // categories before it; its height is that of the application menu.
  const wxPoint mouse = ScreenToClient(wxGetMousePosition());
  PopupMenu(&menu.Menu(), wxPoint(mouse.x, ScreenToClient(m_wndRibbonBar->ClientToScreen(wxPoint(0, FromDIP(24)))).y));
}

void CMainFrame::CreateStatusBar6() {
  m_wndStatusBar = CreateStatusBar(kPaneCount, wxSTB_DEFAULT_STYLE);
  const wchar_t* initial[kPaneCount] = {L"窗格 1", L"文件个数：0000", L"当前选择：0000", L"当前时间：00:00:00",
                                        L"AutoCAD版本：A2000", product::kOwnerNotice};
  // Texts follow the order of the pane constants. ApplyDisplaySettings then replaces the file
  // count, selection and release at once, while the clock text stays until the first tick unless
  // the clock is switched off.
  for (int i = 0; i < kPaneCount; ++i) m_wndStatusBar->SetStatusText(initial[i], i);
  ApplyDisplaySettings(TRUE);
}

void CMainFrame::CreateCaptionBar() {
  m_wndCaptionBar = new wxPanel(this, wxID_ANY);
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  auto* picture = new wxStaticBitmap(m_wndCaptionBar, wxID_ANY, DrawRibbonIcon(RibbonIcon::Tips, 16, GetContentScaleFactor()));
  picture->SetToolTip(L"操作提示：按照提示的步骤进行批量处理");
  m_captionText = new wxStaticText(m_wndCaptionBar, wxID_ANY, L"第一步：请先添加图形文件，或打开以前保存的文件名称列表");
  auto* options = new wxButton(m_wndCaptionBar, cmd::ID_TOOLS_OPTIONS, L"选项...", wxDefaultPosition, wxDefaultSize,
                               wxBU_EXACTFIT);
  options->SetToolTip(L"打开系统选项，设置QOR批量处理系统的工作方式");
  auto* hide = new wxButton(m_wndCaptionBar, cmd::ID_VIEW_CAPTION_BAR, L"×", wxDefaultPosition, wxDefaultSize,
                            wxBU_EXACTFIT | wxBORDER_NONE);
  hide->SetToolTip(L"隐藏提示栏");
  const int gap = FromDIP(6);
  sizer->Add(picture, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, gap);
  sizer->Add(m_captionText, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
  sizer->Add(options, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, FromDIP(3));
  sizer->Add(hide, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
  m_wndCaptionBar->SetSizer(sizer);
  // Button events travel up to the parent panel, so one handler serves both buttons; their window
  // ids are the command ids.
  m_wndCaptionBar->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnCommand(e.GetId()); });
}

CSplashWnd* CMainFrame::GetSplash() const { return CSplashWnd::Current(); }

// Runs the handler within the call and then returns 0; results go back through the pointers. Those
// point to the caller's own variables, so these messages must not be queued for later.
LRESULT CMainFrame::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CAPTION_TEXT:
      SetCaptionText(*reinterpret_cast<const CString*>(wParam));
      break;
    case WM_OPEN_LIST:
      // Without a view the result keeps the value the caller gave it, so callers have to set it
      // beforehand.
      if (m_pView) *reinterpret_cast<int*>(lParam) = m_pView->OpenList(*reinterpret_cast<const CString*>(wParam));
      break;
    case WM_SAVE_LIST:
      if (m_pView) m_pView->OnCommand(cmd::ID_FILE_SAVE);
      break;
    case WM_WORKSPACE_LIST:
      if (m_wndWorkSpace) m_wndWorkSpace->OnWorkspaceList(*reinterpret_cast<const CString*>(wParam));
      break;
    case qorui::WM_OUTPUT_REPORT:
      OnOutputReport(static_cast<int>(wParam), *reinterpret_cast<const CString*>(lParam));
      break;
    case WM_PLATFORM_MESSAGE:
      if (m_wndOutput) m_wndOutput->AddReport(qorui::kReportText, L"平台消息");
      break;
    case WM_ASK_SAVE_LIST: {
      int* answer = reinterpret_cast<int*>(wParam);
      if (!m_pView) break;
      if (!m_pView->m_bModified) {
        *answer = 1;
        break;
      }
      // 1 lets the caller go on and 0 stops it. Yes goes on only when SaveList succeeds; No goes
      // on without saving.
      switch (qorui::MessageBox(L"当前列表已经改变，是否需要保存？", L"确认保存", MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDCANCEL: *answer = 0; break;
        case IDYES: *answer = m_pView->SaveList() ? 1 : 0; break;
        default: *answer = 1; break;
      }
      break;
    }
    // In spite of its name, this makes the view start a new list. The workspace pane sends it
    // after putting in a placeholder entry.
    case WM_LIST_TITLE:
      if (m_pView) m_pView->NewList();
      break;
    default:
      break;
  }
  return 0;
}

void CMainFrame::OnOutputReport(int code, const CString& text) {
  if (m_wndOutput) {
    m_wndOutput->AddReport(code, text);
  } else {
    m_pendingReports.push_back({code, text});
  }
}

// The first taker ends the search, so an id known to the frame or the application does not get to
// the view.
void CMainFrame::OnCommand(int id) {
  if (OnFrameCommand(id)) return;
  if (HasPlenarApp() && GetPlenarApp().OnCommand(id)) return;
  if (m_pView) m_pView->OnCommand(id);
}

BOOL CMainFrame::OnFrameCommand(int id) {
  if (id >= cmd::ID_VIEW_APPLOOK_FIRST && id <= cmd::ID_VIEW_APPLOOK_LAST) {
    OnApplicationLook(id);
    return TRUE;
  }
  // The base id itself is not a list; valid ids run from base + 1 to base + m_nRecentShow.
  if (id > cmd::ID_RECENT_LIST_BASE && id <= cmd::ID_RECENT_LIST_BASE + m_nRecentShow) {
    const std::vector<CString> recent = m_arrRecentList.Newest(m_nRecentShow);
    // Undoes the numbering of the menu: with three lists, base + 3 gives 0 and base + 1 gives 2.
    // An id beyond the lists, such as base + 3 with two, wraps to a huge unsigned number and fails
    // the test below.
    const size_t p = recent.size() - static_cast<size_t>(id - cmd::ID_RECENT_LIST_BASE);
    if (p < recent.size() && m_pView) m_pView->OpenList(recent[p]);
    return TRUE;
  }
  switch (id) {
    case cmd::ID_TOOLS_OPTIONS:
      EditSystemOptions(this);
      return TRUE;
    case cmd::ID_VIEW_CAPTION_BAR:
      // The switch is not stored here, so the next ApplyDisplaySettings puts the bar back to what
      // the option says.
      ShowPane(m_wndCaptionBar, !IsCaptionBarShown());
      return TRUE;
    case cmd::ID_HELP_TOPICS: {
      CString folder;
      CKWTComCmdBase::FindInstallLocation(folder);
      const CString help = SetPathBackslash(folder, TRUE) + product::kHelpFile;
      if (!afx::IsFile(help) || !qorui::ShellOpenFile(help)) {
        qorui::MessageBox(L"无法打开帮助文件：\n" + help, L"帮助主题", MB_OK | MB_ICONINFORMATION);
      }
      return TRUE;
    }
    case cmd::ID_WEB_SITE:
      qorui::ShellOpenUrl(product::kWebSite);
      return TRUE;
    case cmd::ID_SEND_MAIL:
      qorui::ShellOpenUrl(CString(L"mailto:") + product::kSupportMail + L"?cc=" + product::kSalesMail);
      return TRUE;
    case cmd::ID_INSTALL_FOLDER: {
      COpenPathDlg dialog(this);
      dialog.DoModal();
      return TRUE;
    }
    case cmd::ID_APP_EXIT:
      // Raises the close event, so leaving by command passes the same questions in OnClose as
      // closing the window.
      Close();
      return TRUE;
    default:
      return FALSE;
  }
}

void CMainFrame::OnApplicationLook(int id) {
  wxBusyCursor wait;
  CPlenar2010App& app = GetPlenarApp();
  const CApplicationLook* look = FindApplicationLook(id);
  // Any other id keeps the Office 2007 look in use (blue at first).
  if (!look) {
    const CApplicationLook* current = FindApplicationLook(app.m_nAppLook);
    // Relies on the order of the ids: those from the blue Office 2007 look upwards count as Office
    // 2007 looks. The table must contain the blue one, as the result is used directly.
    look = current && current->m_nId >= cmd::ID_VIEW_APPLOOK_OFF_2007_BLUE ? current
                                                                          : FindApplicationLook(cmd::ID_VIEW_APPLOOK_OFF_2007_BLUE);
  }
  // Stores the id as given, not that of the look drawn in its place. After an id without a table
  // entry, a second such id finds no current look and gets blue.
  app.m_nAppLook = id;
  if (m_wndRibbonBar) ApplyApplicationLook(m_wndRibbonBar, *look);
  m_mgr.Update();
  Refresh();
  qreg::WriteDword(HKEY_CURRENT_USER, kFrameworkProfileKey, L"ApplicationLook", static_cast<DWORD>(id));
}

void CMainFrame::AddRecentList(const CString& path, BOOL force) {
  if (!m_bHasReadFile && !force) return;
  m_arrRecentList.Add(path);
}

CString CMainFrame::GetFirstListName() const { return m_wndWorkSpace ? m_wndWorkSpace->GetFirstList() : CString(); }

void CMainFrame::SetCaptionText(const CString& text) {
  if (!m_captionText) return;
  m_captionText->SetLabel(text);
  // A new text changes the size the label needs, so the bar is laid out again.
  m_wndCaptionBar->Layout();
}

CString CMainFrame::GetCaptionText() const { return m_captionText ? CString(m_captionText->GetLabel()) : CString(); }

BOOL CMainFrame::IsCaptionBarShown() const { return m_wndCaptionBar && m_wndCaptionBar->IsShown(); }

// The caption bar belongs to the frame's sizer and needs Layout to take or give up its room, while
// the other panes belong to the AUI manager and need its Update. A window the manager does not
// know is ignored.
void CMainFrame::ShowPane(wxWindow* pane, BOOL show) {
  if (pane == m_wndCaptionBar) {
    m_wndCaptionBar->Show(show != FALSE);
    Layout();
    return;
  }
  wxAuiPaneInfo& info = m_mgr.GetPane(pane);
  if (!info.IsOk()) return;
  info.Show(show != FALSE);
  m_mgr.Update();
}

// Fetches the texts from the view at each tick, so changes in the view appear within about a
// second even if nothing announces them.
void CMainFrame::UpdateStatusPanes() {
  if (!m_wndStatusBar) return;
  CPlenar2010View* view = m_pView ? m_pView : m_pViewWindow;
  if (view) {
    m_wndStatusBar->SetStatusText(view->FileCountText(), kPaneFileCount);
    m_wndStatusBar->SetStatusText(view->SelectedText(), kPaneSelected);
    m_wndStatusBar->SetStatusText(m_bStatusWork ? view->ReleaseText() : CString(), kPaneRelease);
  }
}

CString CMainFrame::GetStatusText(int pane) const { return m_wndStatusBar ? CString(m_wndStatusBar->GetStatusText(pane)) : CString(); }

void CMainFrame::OnTimer(wxTimerEvent&) { OnClockTick(); }

void CMainFrame::OnClockTick() {
  // Counted even while the clock pane is off, so the running time is right if it is switched on
  // later.
  ++m_nSeconds;
  if (m_wndStatusBar && m_bStatusTime) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    m_wndStatusBar->SetStatusText(FormatClockText(m_nSeconds, GetPlenarApp().m_display.m_bStatusTimeTotal, local),
                                  kPaneClock);
  }
  UpdateStatusPanes();
}

// Just stores the settings; ApplyDisplaySettings does the work on the windows.
void CMainFrame::RefreshDisplaySettings(const qorui::CDisplaySettings& settings) {
  GetPlenarApp().m_display = settings;
}

// Applies the options to those parts that exist. CreateStatusBar6 calls it before the caption bar
// and the panes are made, hence the separate tests.
void CMainFrame::ApplyDisplaySettings(BOOL bStatusPanes) {
  CSystemVariable options;
  if (bStatusPanes && m_wndStatusBar) {
    m_bStatusTime = options.GetStatusTime() != 0;
    m_bStatusWork = options.GetStatusWork() != 0;
    // A pane that is switched off takes no room.
    auto width = [this](const wxString& text) { return m_wndStatusBar->GetTextExtent(text).x + FromDIP(28); };
    // The -1 gives the first pane the room left over. The others are as wide as a sample text plus
    // 28 DIP, so a sample of 100 pixels gives 128 at normal scale.
    const int widths[kPaneCount] = {-1, width(L"文件个数：00000"), width(L"当前选择：00000"),
                                    m_bStatusTime ? width(L"启动时间：000:00:00") : 0,
                                    m_bStatusWork ? width(L"AutoCAD版本：2025") : 0, width(product::kOwnerNotice)};
    m_wndStatusBar->SetStatusWidths(kPaneCount, widths);
    // OnClockTick no longer writes to a pane that is off, so the last time would otherwise remain
    // as its text.
    if (!m_bStatusTime) m_wndStatusBar->SetStatusText(CString(), kPaneClock);
    UpdateStatusPanes();
  }
  if (m_pViewWindow) m_pViewWindow->ApplyListStyle();
  if (m_wndCaptionBar) {
    // The caption bar in the information bar's colours of the options.
    auto colour = [](COLORREF c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    const wxColour back = colour(options.GetColorValue(L"InfoBarBkColor", CSystemOptionValues::DefaultColor(0)));
    const wxColour text = colour(options.GetColorValue(L"InfoBarTxColor", CSystemOptionValues::DefaultColor(1)));
    m_wndCaptionBar->SetBackgroundColour(back);
    m_captionText->SetForegroundColour(text);
    // The hide button has no border and should merge with the bar, so it takes the bar's colours;
    // the options button keeps its own.
    if (wxWindow* hide = m_wndCaptionBar->FindWindow(cmd::ID_VIEW_CAPTION_BAR)) {
      hide->SetBackgroundColour(back);
      hide->SetForegroundColour(text);
    }
    m_wndCaptionBar->Refresh();
  }
  if (m_wndCaptionBar && m_wndWorkSpace && m_wndOutput) {
    m_wndCaptionBar->Show(options.GetInfoWnd() != 0);
    Layout();
    m_mgr.GetPane(m_wndWorkSpace).Show(options.GetWorkWnd() != 0);
    m_mgr.GetPane(m_wndOutput).Show(options.GetOutputWnd() != 0);
    m_mgr.Update();
  }
}

// Asks the quit question first and the view's own question second; a refusal of either returns
// FALSE before the placement is stored. Without a view there are no rows and everything counts as
// done.
BOOL CMainFrame::QueryClose() {
  CPlenar2010View* view = m_pView;
  const int rows = view ? view->m_rows.GetCount() : 0;
  const BOOL allDone = view ? view->AllRowsHaveResult() : TRUE;
  if (NeedsQuitQuestion(CSystemVariable().GetAskQuit(), rows, allDone) &&
      qorui::MessageBox(L"确实需要退出QOR批量处理系统吗？", L"确认退出", MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return FALSE;
  }
  if (view) {
    if (!view->QueryQuit()) return FALSE;
    // The placement: a minimised window is remembered as shown.
    const int show = IsIconized() ? 8 : (IsMaximized() ? 3 : 1);
    CSystemVariable options;
    options.SetWindowStatus(show);
    const wxRect r = (IsIconized() || IsMaximized()) ? wxRect(GetPosition(), GetSize()) : GetRect();
    // GetRight and GetBottom name the last pixel inside, while the stored rectangle ends one
    // further: left 100 and width 1180 give 1279, stored as 1280.
    options.SetWindowRect(r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1);
  }
  return TRUE;
}

void CMainFrame::OnClose(wxCloseEvent& event) {
  // A close that cannot be vetoed skips QueryClose, and with it both the questions and the storing
  // of the placement.
  if (event.CanVeto() && !QueryClose()) {
    event.Veto();
    return;
  }
  m_bClosing = TRUE;
  // Saved here because the destructor detaches the manager. Destroy merely queues the frame for
  // deletion, so the recent lists are written later.
  qreg::WriteString(HKEY_CURRENT_USER, kFrameworkProfileKey, L"PaneLayout", m_mgr.SavePerspective());
  Destroy();
}

void CMainFrame::SaveRecentLists() {
  const std::vector<CString>& entries = m_arrRecentList.Entries();
  // Writes the values 00 to 15 every time. Slots beyond the entries get an empty string, so paths
  // from an earlier, longer list do not stay behind.
  for (int i = 0; i < 16; ++i) {
    CString name;
    name.Format(L"%02d", i);
    qreg::WriteString(HKEY_CURRENT_USER, kOpenFileListKey, name,
                      i < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(i)] : CString());
  }
  qreg::WriteDword(HKEY_CURRENT_USER, kOpenFileListKey, L"FileCount", static_cast<DWORD>(m_nRecentShow));
  qreg::WriteDword(HKEY_CURRENT_USER, kOpenFileListKey, L"FullPath", static_cast<DWORD>(m_bRecentFullPath));
  qreg::WriteDword(HKEY_CURRENT_USER, kOpenFileListKey, L"HasReadFile", static_cast<DWORD>(m_bHasReadFile));
  qreg::WriteDword(HKEY_CURRENT_USER, kOpenFileListKey, L"FileExp", static_cast<DWORD>(m_bRecentExt));
  qreg::WriteDword(HKEY_CURRENT_USER, kOpenFileListKey, L"FileChn", static_cast<DWORD>(m_bRecentChn));
  CSystemVariable().SetIValue(L"Relative", m_bRelativePath);
}

// Other files in the drop are passed over silently, but with two or more list files none is
// opened, because the program holds one list at a time.
void CMainFrame::OnDropFiles(const std::vector<CString>& names) {
  const std::vector<CString> lists = DroppedListFiles(names);
  if (lists.empty()) return;
  if (lists.size() > 1) {
    qorui::MessageBox(L"QOR批量处理系统为单文档处理程序，一次只能打开一个列表文件！", L"文件太多", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (!m_pView) m_pView = m_pViewWindow;
  m_pView->OpenList(lists.front());
}
