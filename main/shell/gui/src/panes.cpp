/*
 * Implements the two docked panes beside the list view: a box of report lines that can be copied
 * or traced to their folder, and a tree of the list files in a workspace. The tree merely pictures
 * m_model: commands change the model and Rebuild draws it again, so that child i stands for item
 * i. The workspace pane asks the frame by message to open or save lists, and the frame calls
 * OnWorkspaceList with the path of a list. The workspace file's path is read from the options at
 * construction and written back at destruction.
 */
#include "mainwnd/panes.h"

#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/aui/auibar.h>
#include <wx/utils.h>

#include "formula/clipboarddata.h"
#include "maincore/autocadcombase.h"
#include "maincore/comcmdbase.h"
#include "maincore/settingsfile.h"
#include "maincore/systemvariable.h"
#include "mainshell/dwgfileinfo.h"
#include "mainshell/framelogic.h"
#include "mainui/shellopen.h"
#include "mainwnd/commandids.h"
#include "mainwnd/commandmenu.h"
#include "mainwnd/mainframe.h"
#include "mainwnd/plenarapp.h"
#include "mainwnd/ribbon.h"

// ------------------------------------------------------------------ output

COutputList::COutputList(wxWindow* parent, BOOL multiple)
    : wxListBox(parent, 2, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                (multiple ? wxLB_EXTENDED : wxLB_SINGLE) | wxLB_HSCROLL | wxLB_ALWAYS_SB | wxBORDER_NONE),
      m_bMultiple(multiple) {
  SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
    // A menu called up by keyboard has no position and opens 10 DIP inside the list's corner; a
    // mouse position comes in screen coordinates and is converted.
    const wxPoint p = e.GetPosition();
    ShowContextMenu(p == wxDefaultPosition ? wxPoint(FromDIP(10), FromDIP(10)) : ScreenToClient(p));
  });
}

// The clear code empties the list and adds nothing. Other codes give one entry, without line
// breaks at its end, and the list scrolls to it so that the newest report is in view.
void COutputList::AddReport(int code, const CString& text) {
  if (code == qorui::kReportClear) {
    Clear();
    return;
  }
  CString line = qorui::FormatOutputReportLine(code, text);
  while (line.EndsWith(L"\n")) line.RemoveLast();
  Append(line);
  EnsureVisible(static_cast<int>(GetCount()) - 1);
}

// Succeeds only for one selected line from which ExtractReportPath gets a path. The two modes need
// different calls, as GetSelection is not meant for a box with multiple selection; in single mode
// it gives -1 when nothing is selected.
BOOL COutputList::GetSelectedPath(CString& path) const {
  int line = -1;
  if (m_bMultiple) {
    wxArrayInt selections;
    if (GetSelections(selections) != 1) return FALSE;
    line = selections[0];
  } else {
    line = GetSelection();
  }
  if (line < 0) return FALSE;
  return ExtractReportPath(CString(GetString(static_cast<unsigned>(line))), path);
}

// Copies the selected lines in multiple mode and the whole list in single mode, as the menu labels
// say. Lines a and b become a, a line break and b, with no break at the end; an empty selection
// gives an empty text.
CString COutputList::CopyText() const {
  std::vector<int> lines;
  if (m_bMultiple) {
    wxArrayInt selections;
    GetSelections(selections);
    lines.assign(selections.begin(), selections.end());
  } else {
    for (unsigned i = 0; i < GetCount(); ++i) lines.push_back(static_cast<int>(i));
  }
  CString text;
  for (size_t i = 0; i < lines.size(); ++i) {
    CString line = GetString(static_cast<unsigned>(lines[i]));
    line.TrimRight();
    if (i) text += L"\n";
    text += line;
  }
  return text;
}

void COutputList::ShowContextMenu(const wxPoint& point) {
  // The ids are shared with commands of the ribbon: the menu's commands
  // stay with the list.
  CCommandMenu menu([this](int command) { OnListCommand(command); });
  if (m_bMultiple) {
    menu.Append(cmd::ID_OUTPUT_SELECTALL, L"全选(&A)");
    menu.Append(cmd::ID_OUTPUT_INVERT, L"反向选择(&M)");
    menu.Append(cmd::ID_OUTPUT_DESELECT, L"弃选(&N)");
    menu.Append(cmd::ID_OUTPUT_SELECTMODE, L"单选模式(&S)");
    menu.AppendSeparator();
    menu.Append(cmd::ID_OUTPUT_COPY, L"复制(&C)");
    menu.Append(cmd::ID_OUTPUT_OPENFOLDER, L"打开文件夹(&P)");
    menu.AppendSeparator();
    menu.Append(cmd::ID_OUTPUT_CLEAR, L"清除列表(&C)");
  } else {
    menu.Append(cmd::ID_OUTPUT_COPY, L"复制全部(&C)");
    menu.Append(cmd::ID_OUTPUT_OPENFOLDER, L"打开文件夹(&P)");
    menu.Append(cmd::ID_OUTPUT_SELECTMODE, L"多选模式(&S)");
    menu.AppendSeparator();
    menu.Append(cmd::ID_OUTPUT_CLEAR, L"清除列表(&C)");
  }
  CString path;
  // Uses the same test as the command itself, so the entry is enabled just when there is a folder
  // to go to.
  menu.Enable(cmd::ID_OUTPUT_OPENFOLDER, GetSelectedPath(path) != FALSE);
  // PopupMenu returns when the menu is closed, which is why the menu can be a local object.
  PopupMenu(&menu.Menu(), point);
  SetFocus();
}

BOOL COutputList::OnListCommand(int id) {
  switch (id) {
    case cmd::ID_OUTPUT_SELECTALL:
      for (unsigned i = 0; i < GetCount(); ++i) SetSelection(static_cast<int>(i), true);
      return TRUE;
    case cmd::ID_OUTPUT_INVERT:
      for (unsigned i = 0; i < GetCount(); ++i) SetSelection(static_cast<int>(i), !IsSelected(static_cast<int>(i)));
      return TRUE;
    case cmd::ID_OUTPUT_DESELECT:
      DeselectAll();
      return TRUE;
    case cmd::ID_OUTPUT_SELECTMODE: {
      // The selection style is fixed when the box is created, so the new mode is stored for the
      // next start. From multiple mode this stores 1; COutputWnd then compares 1 with 0, gets
      // FALSE and builds a single selection box.
      const int single = m_bMultiple ? 1 : 0;
      qorui::MessageBox(single ? L"设置单选模式在重启QOR批量处理系统后生效！" : L"设置多选模式在重启QOR批量处理系统后生效！",
                        L"重启生效", MB_OK | MB_ICONINFORMATION);
      CSystemVariable().SetIValue(L"OutputWndSingleSelect", single);
      return TRUE;
    }
    case cmd::ID_OUTPUT_COPY:
      CQORClipboardData::SetClipText(CopyText());
      return TRUE;
    case cmd::ID_OUTPUT_OPENFOLDER: {
      CString path;
      if (GetSelectedPath(path)) qorui::ShellOpenFile(GetPathFolder(path));
      return TRUE;
    }
    case cmd::ID_OUTPUT_CLEAR:
      Clear();
      return TRUE;
    default:
      return FALSE;
  }
}

COutputWnd::COutputWnd(wxWindow* parent) : wxPanel(parent, cmd::ID_PANE_OUTPUT) {
  auto* tabs = new wxNotebook(this, 1, wxDefaultPosition, wxDefaultSize, wxNB_BOTTOM);
  m_wndOutputList = new COutputList(tabs, CSystemVariable().GetOutputWndSingleSelect() == 0);
  tabs->AddPage(m_wndOutputList, L"输出");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(tabs, 1, wxEXPAND);
  SetSizer(sizer);

  // The welcome text, with the release that was started or attached.
  int alive = -1;
  if (HasPlenarApp()) {
    const CPlenar2010App& app = GetPlenarApp();
    if (app.m_pAutoCADApp && IsDispatchAlive(*app.m_pAutoCADApp)) alive = app.m_choice.m_nAutoCADIndex;
  }
  for (const CString& line : WelcomeLines(alive, CSystemVariable().GetCompatOfAcad() != 0))
    m_wndOutputList->AddReport(qorui::kReportText, line);
  // Divides the welcome text from the reports that follow.
  m_wndOutputList->AddReport(qorui::kReportSeparator, CString());
}

// ------------------------------------------------------------------ workspace

namespace {

// Positions in the image list of MakeTreeImages, counted from 0: 1 is the OpenList icon, 3
// OpenFile and 5 Number. The numbers and the icon array have to change together.
enum TreeImage { kImageRoot = 1, kImageOpenList = 3, kImageList = 5 };

// The caller takes over the list; the constructor hands it to the tree with AssignImageList, which
// makes the tree delete it.
wxImageList* MakeTreeImages(double scale) {
  auto* images = new wxImageList(16, 16, true, 6);
  const RibbonIcon icons[6] = {RibbonIcon::ReadList, RibbonIcon::OpenList, RibbonIcon::ReadList,
                               RibbonIcon::OpenFile, RibbonIcon::ReadList, RibbonIcon::Number};
  for (int i = 0; i < 6; ++i) images->Add(DrawRibbonIcon(icons[i], 16, scale));
  return images;
}

}  // namespace

// Builds toolbar and tree, then may reopen the last workspace. That sends WM_OPEN_LIST to the
// frame from inside the constructor, so the frame must have its view by then.
CWorkSpaceView::CWorkSpaceView(wxWindow* parent, CMainFrame* frame)
    : wxPanel(parent, cmd::ID_PANE_WORKSPACE), m_pFrame(frame) {
  const double scale = GetContentScaleFactor();
  m_toolbar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_HORIZONTAL | wxAUI_TB_PLAIN_BACKGROUND);
  struct Tool {
    int id;
    RibbonIcon icon;
    const wchar_t* tip;
  };
  const Tool tools[] = {{cmd::ID_WORKSPACE_NEW, RibbonIcon::NewList, L"新建工作区"},
                        {cmd::ID_WORKSPACE_OPEN, RibbonIcon::OpenList, L"打开工作区"},
                        {cmd::ID_WORKSPACE_SAVE, RibbonIcon::SaveList, L"保存工作区"},
                        {cmd::ID_WORKSPACE_ADDLIST, RibbonIcon::ReadList, L"添加列表"},
                        {cmd::ID_WORKSPACE_CLEAR, RibbonIcon::Purge, L"清空列表"},
                        {cmd::ID_WORKSPACE_OPENLIST, RibbonIcon::OpenFile, L"打开列表"},
                        {cmd::ID_WORKSPACE_REMOVELIST, RibbonIcon::Remove, L"删除列表"}};
  for (const Tool& t : tools) {
    // Tools take ids of their own (the command ids are beyond the range
    // the toolbar's overflow menu accepts).
    const int toolId = wxWindow::NewControlId();
    // Leads from the tool back to its command, for the click handler and for EnableListTools.
    m_toolCommands[toolId] = t.id;
    m_toolbar->AddTool(toolId, t.tip, DrawRibbonIcon(t.icon, 16, scale), t.tip);
    // Groups: the workspace, its lists, the selected list.
    if (t.id == cmd::ID_WORKSPACE_SAVE || t.id == cmd::ID_WORKSPACE_CLEAR) m_toolbar->AddSeparator();
  }
  m_toolbar->Realize();
  m_tree = new wxTreeCtrl(this, 4, wxDefaultPosition, wxDefaultSize,
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_DEFAULT_STYLE | wxTR_SINGLE | wxBORDER_THEME);
  m_tree->AssignImageList(MakeTreeImages(scale));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_toolbar, 0, wxEXPAND);
  sizer->Add(m_tree, 1, wxEXPAND | wxALL, 1);
  SetSizer(sizer);

  m_toolbar->Bind(wxEVT_TOOL, [this](wxCommandEvent& e) {
    const auto it = m_toolCommands.find(e.GetId());
    if (it != m_toolCommands.end()) OnPaneCommand(it->second);
  });
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) { OnPaneCommand(cmd::ID_WORKSPACE_OPENLIST); });
  m_tree->Bind(wxEVT_TREE_KEY_DOWN, [this](wxTreeEvent& e) {
    if (e.GetKeyCode() == WXK_DELETE) OnPaneCommand(cmd::ID_WORKSPACE_REMOVELIST);
    else e.Skip();
  });
  m_tree->Bind(wxEVT_TREE_ITEM_MENU, [this](wxTreeEvent& e) {
    // ShowMenu picks its entries by the selection, so the item under the mouse has to be selected
    // first.
    m_tree->SelectItem(e.GetItem());
    ShowMenu(e.GetPoint());
  });
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& e) {
    e.Skip();
    EnableListTools();
  });
  // The tree is still empty here, so the tools for opening and removing a list start disabled.
  EnableListTools();

  // The workspace of the last run, when the options say so.
  CSystemVariable options;
  const CString workFile = options.GetWorkFile();
  bool opened = false;
  // A path of five characters or fewer counts as no file; the save command applies the same limit.
  if (options.GetOpenWorkspace() != 0 && workFile.GetLength() > 5) {
    CString error;
    if (m_model.Open(workFile, &error)) {
      // A workspace that was read but has no lists gets the placeholder below, like one that was
      // not opened.
      opened = !m_model.m_items.empty();
    } else {
      m_strUnreadWorkFile = workFile;
      qorui::MessageBox(L"上次使用的工作区文件无法读取，没有打开：\n" + workFile + L"\n" + error, L"打开工作区",
                        MB_OK | MB_ICONINFORMATION);
    }
  }
  if (!opened) m_model.AddPlaceholder();
  Rebuild();
  if (opened) {
    wxTreeItemIdValue cookie;
    // Selected first because OpenSelectedList works from the tree's selection.
    m_tree->SelectItem(m_tree->GetFirstChild(m_tree->GetRootItem(), cookie));
    OpenSelectedList();
  }
}

CWorkSpaceView::~CWorkSpaceView() {
  // A workspace file that could not be read at the start is kept for the
  // next start unless another workspace took its place.
  CSystemVariable().SetWorkFile(m_model.m_strWorkFile.IsEmpty() && !m_strUnreadWorkFile.IsEmpty() ? m_strUnreadWorkFile
                                                                                                 : m_model.m_strWorkFile);
}

// Items are appended in the order of the model, which SelectedIndex depends on. The selection is
// not carried over, so the list tools are set again at the end.
void CWorkSpaceView::Rebuild() {
  m_tree->DeleteAllItems();
  const wxTreeItemId root = m_tree->AddRoot(m_model.m_strRootTitle, kImageRoot);
  m_tree->SetItemBold(root);
  for (const CWorkspaceItem& item : m_model.m_items)
    m_tree->AppendItem(root, item.m_strTitle, item.m_bOpen ? kImageOpenList : kImageList);
  m_tree->Expand(root);
  if (m_toolbar) EnableListTools();
}

// Counts the root's children up to the selected one, which gives the index into m_items: the third
// child gives 2. The root or no selection gives -1. This holds as long as each change of the items
// is followed by Rebuild.
int CWorkSpaceView::SelectedIndex() const {
  const wxTreeItemId selected = m_tree->GetSelection();
  if (!selected.IsOk() || selected == m_tree->GetRootItem()) return -1;
  wxTreeItemIdValue cookie;
  int index = 0;
  for (wxTreeItemId child = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie); child.IsOk();
       child = m_tree->GetNextChild(m_tree->GetRootItem(), cookie), ++index) {
    if (child == selected) return index;
  }
  return -1;
}

BOOL CWorkSpaceView::IsListSelected() const { return SelectedIndex() >= 0; }

void CWorkSpaceView::EnableListTools() {
  for (const auto& [toolId, command] : m_toolCommands) {
    if (command == cmd::ID_WORKSPACE_OPENLIST || command == cmd::ID_WORKSPACE_REMOVELIST)
      m_toolbar->EnableTool(toolId, IsListSelected() != FALSE);
  }
  // Enabling a tool changes its state without repainting it.
  m_toolbar->Refresh();
}

void CWorkSpaceView::OpenSelectedList() {
  const int index = SelectedIndex();
  if (index < 0) return;
  // A copy, not a reference: while the message runs, the frame may call OnWorkspaceList, which can
  // erase or replace the items.
  const CString path = m_model.m_items[static_cast<size_t>(index)].m_strPath;
  // A placeholder entry has no path and cannot be opened.
  if (path.IsEmpty()) return;
  int result = 0;
  m_pFrame->SendMessage(WM_OPEN_LIST, reinterpret_cast<WPARAM>(&path), reinterpret_cast<LPARAM>(&result));
  // 0 means that the view did not open the list, so the marks in the tree stay as they were.
  if (result == 0) return;
  m_model.MarkOpen(path);
  Rebuild();
}

BOOL CWorkSpaceView::OpenWorkspaceFile(const CString& path) {
  CString error;
  if (!m_model.Open(path, &error)) {
    qorui::MessageBox(L"无法打开工作区文件，当前工作区没有改变：\n" + path + L"\n" + error, L"打开工作区",
                      MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  // Another workspace has taken its place, so the destructor is to store the model's own file and
  // no longer the unread one.
  m_strUnreadWorkFile.Empty();
  Rebuild();
  return TRUE;
}

// FALSE covers both a cancelled file dialog and a failed save; in either case the tree is not
// rebuilt.
BOOL CWorkSpaceView::SaveWorkspaceAs() {
  CString path;
  if (!qorui::ChooseFile(FALSE, L"kww", CString(), OFN_OVERWRITEPROMPT, L"工作区文件(*.kww)|*.kww||", L"保存工作区", path)) {
    return FALSE;
  }
  CString error;
  if (!m_model.SaveAs(path, &error)) {
    qorui::MessageBox(L"工作区文件保存失败：\n" + path + L"\n" + error, L"保存工作区", MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  m_strUnreadWorkFile.Empty();
  Rebuild();
  return TRUE;
}

// TRUE lets the caller go on, at once if nothing was modified. Cancel is offered to callers that
// can still turn back; OnWorkspaceList passes FALSE because its list counts as open already.
BOOL CWorkSpaceView::AskSaveWorkspace(BOOL withCancel) {
  if (!m_model.m_bModified) return TRUE;
  switch (qorui::MessageBox(L"当前工作区已经被修改，是否需要保存？", L"确认保存",
                            (withCancel ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION)) {
    case IDCANCEL: return FALSE;
    case IDYES: OnPaneCommand(cmd::ID_WORKSPACE_SAVE); return TRUE;
    default: return TRUE;
  }
}

BOOL CWorkSpaceView::AskSaveList() {
  // Starts as a refusal: if the frame has no view, it leaves the 0 in place and the caller stops.
  int answer = 0;
  m_pFrame->SendMessage(WM_ASK_SAVE_LIST, reinterpret_cast<WPARAM>(&answer), 0);
  return answer != 0;
}

// Brings the tree in line with the list now in use. A path already in the workspace is just
// marked, an empty path without an entry gets a placeholder, and an unknown path is added here or
// begins a new workspace, depending on an option.
void CWorkSpaceView::OnWorkspaceList(const CString& path) {
  for (CWorkspaceItem& item : m_model.m_items) item.m_bOpen = FALSE;
  if (!path.IsEmpty()) {
    // Once there is a real list, the placeholder goes. The loop has to stop after erase, which
    // invalidates the iterator.
    for (auto it = m_model.m_items.begin(); it != m_model.m_items.end(); ++it) {
      if (it->m_strPath.IsEmpty()) {
        m_model.m_items.erase(it);
        break;
      }
    }
  }
  if (m_model.MarkOpen(path)) {
    Rebuild();
    return;
  }
  if (path.IsEmpty()) {
    m_model.AddPlaceholder();
    Rebuild();
    return;
  }
  // 0 adds the list to this workspace, 2 asks, and other values start a new workspace. The answer
  // is turned into the same codes, Yes into 0 and No into 1.
  int op = CSystemVariable().GetOpenListOperator();
  if (op == 2) {
    CString text;
    text.Format(L"所打开列表文件不在当前工作区，是否需要加入当前工作区？\n是：加入当前工作区\n否：新建工作区\n\n列表文件：%s", path);
    op = qorui::MessageBox(text, L"确认添加", MB_YESNO | MB_ICONQUESTION) == IDYES ? 0 : 1;
  }
  if (op == 0) {
    m_model.AddList(CString(), path, TRUE);
    m_model.m_bModified = TRUE;
  } else {
    // Has to come before Reset, which would discard the workspace the question is about.
    AskSaveWorkspace(FALSE);
    m_model.Reset();
    m_strUnreadWorkFile.Empty();
    m_model.AddList(CString(), path, TRUE);
    m_model.m_bModified = TRUE;
  }
  Rebuild();
}

// Both questions come before Reset, so cancelling either one keeps the current workspace. The list
// is asked about first, then the workspace.
void CWorkSpaceView::NewWorkspace() {
  if (!AskSaveList()) return;
  if (!AskSaveWorkspace(TRUE)) return;
  m_model.Reset();
  m_strUnreadWorkFile.Empty();
  m_model.AddPlaceholder();
  Rebuild();
  // The view starts a new list to match the placeholder.
  m_pFrame->SendMessage(WM_LIST_TITLE, 0, 0);
}

void CWorkSpaceView::OpenWorkspace() {
  if (!AskSaveList()) return;
  if (!AskSaveWorkspace(TRUE)) return;
  CString path;
  if (!qorui::ChooseFile(TRUE, L"kww", CString(), OFN_FILEMUSTEXIST, L"工作区文件(*.kww)|*.kww||", L"打开工作区", path)) {
    return;
  }
  // After a failed read neither the tree nor the list in the view is touched.
  if (!OpenWorkspaceFile(path)) return;
  if (!m_model.m_items.empty()) {
    wxTreeItemIdValue cookie;
    m_tree->SelectItem(m_tree->GetFirstChild(m_tree->GetRootItem(), cookie));
    OpenSelectedList();
  } else {
    // A workspace without lists is shown as a new one: a placeholder in the tree and a new list in
    // the view.
    m_model.AddPlaceholder();
    Rebuild();
    m_pFrame->SendMessage(WM_LIST_TITLE, 0, 0);
  }
}

void CWorkSpaceView::AddLists() {
  std::vector<CString> paths;
  if (!qorui::ChooseFiles(L"kwp", OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, L"文件名称列表(*.kwp)|*.kwp||",
                          L"添加文件名称列表" + CKWTComCmdBase::GetVersionText(), paths)) {
    return;
  }
  for (const CString& path : paths) {
    // A refused list is reported by name, and the loop goes on with the remaining files.
    if (!m_model.AddList(CString(), path, FALSE)) {
      CString text;
      text.Format(L"列表%s因重名不能添加！", path);
      qorui::MessageBox(text, L"无法添加", MB_OK | MB_ICONINFORMATION);
    }
  }
  m_model.m_bModified = TRUE;
  Rebuild();
}

// Takes the entries out of the model; the list files and the list open in the view are not
// touched. The second button, No, is the default, so a hasty Enter removes nothing.
void CWorkSpaceView::ClearLists() {
  if (qorui::MessageBox(L"清除的列表无法从工作区恢复，确定需要清除列表吗？", L"确认清除",
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    return;
  }
  m_model.m_items.clear();
  m_model.m_bModified = TRUE;
  Rebuild();
}

void CWorkSpaceView::RemoveSelectedList() {
  const int index = SelectedIndex();
  if (index < 0) return;
  CString text;
  text.Format(L"移除的列表无法从工作区恢复，确定需要移除以下列表吗？\n\n%s", m_model.m_items[static_cast<size_t>(index)].m_strPath);
  if (qorui::MessageBox(text, L"确认移除", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  // The index is still valid because the tree and the model have not changed since it was taken;
  // Rebuild then brings the positions into line again.
  m_model.m_items.erase(m_model.m_items.begin() + index);
  m_model.m_bModified = TRUE;
  Rebuild();
}

// Common entry for the toolbar, the tree's events, the context menu and AskSaveWorkspace. TRUE
// says that the id belongs to this pane, not that the command succeeded.
BOOL CWorkSpaceView::OnPaneCommand(int id) {
  switch (id) {
    case cmd::ID_WORKSPACE_NEW: NewWorkspace(); return TRUE;
    case cmd::ID_WORKSPACE_OPEN: OpenWorkspace(); return TRUE;
    case cmd::ID_WORKSPACE_SAVE:
      // A path of fewer than six characters counts as no file yet, so the user is asked for a
      // name; otherwise the known file is written again without asking.
      if (m_model.m_strWorkFile.GetLength() < 6) {
        SaveWorkspaceAs();
      } else {
        CString error;
        if (!m_model.SaveAs(m_model.m_strWorkFile, &error)) {
          // The workspace stays modified: nothing of it was saved.
          qorui::MessageBox(L"工作区文件保存失败：\n" + m_model.m_strWorkFile + L"\n" + error, L"保存工作区",
                            MB_OK | MB_ICONINFORMATION);
        }
      }
      return TRUE;
    case cmd::ID_WORKSPACE_SAVE_AS: SaveWorkspaceAs(); return TRUE;
    case cmd::ID_WORKSPACE_ADDLIST: AddLists(); return TRUE;
    case cmd::ID_WORKSPACE_CLEAR: ClearLists(); return TRUE;
    case cmd::ID_WORKSPACE_OPENLIST: OpenSelectedList(); return TRUE;
    case cmd::ID_WORKSPACE_SAVELIST:
      if (IsListSelected()) m_pFrame->SendMessage(WM_SAVE_LIST, 0, 0);
      return TRUE;
    case cmd::ID_WORKSPACE_REMOVELIST: RemoveSelectedList(); return TRUE;
    default: return FALSE;
  }
}

void CWorkSpaceView::ShowMenu(const wxPoint& point) {
  CCommandMenu menu([this](int command) { OnPaneCommand(command); });
  // A selected list gets the commands for that list; the root or an empty selection gets those for
  // the workspace.
  if (IsListSelected()) {
    menu.Append(cmd::ID_WORKSPACE_OPENLIST, L"打开列表(&O)");
    menu.Append(cmd::ID_WORKSPACE_SAVELIST, L"保存列表(&S)");
    menu.Append(cmd::ID_WORKSPACE_REMOVELIST, L"删除列表(&D)");
  } else {
    menu.Append(cmd::ID_WORKSPACE_NEW, L"新建工作区(&N)");
    menu.Append(cmd::ID_WORKSPACE_OPEN, L"打开工作区(&O)");
    menu.Append(cmd::ID_WORKSPACE_SAVE, L"保存工作区(&S)");
    menu.Append(cmd::ID_WORKSPACE_SAVE_AS, L"另存工作区(&A)");
    menu.AppendSeparator();
    menu.Append(cmd::ID_WORKSPACE_ADDLIST, L"添加列表(&A)");
    menu.Append(cmd::ID_WORKSPACE_CLEAR, L"清空列表(&C)");
  }
  // The event gives the point relative to the tree, so the menu is opened on the tree; on the
  // panel it would be off by the height of the toolbar.
  m_tree->PopupMenu(&menu.Menu(), point);
}
