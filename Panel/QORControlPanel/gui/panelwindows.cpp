/*
 * Builds the control panel's main dialog, its about box and the two information sheets, and runs
 * the commands shown in the dialog. Built-in commands and those of the plug-in libraries pass
 * through AddCommand into one vector of records, and each list item stores the index of its
 * record. A click looks up the record's description that way, and a double-click calls its
 * executor with the index its supplier knows it by. OnInitDialog has to run before the dialog is
 * shown, as the constructor creates no controls. Plug-in libraries stay loaded until the
 * destructor has dropped what came from them.
 */
#include "qorpanel/panelwindows.h"

#include <dlfcn.h>
#include <wx/button.h>
#include <wx/icon.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "afx/filename.h"
#include "maingui/dialogbase.h"
#include "maingui/propertysheet.h"
#include "mainui/uiseams.h"
#include "panelres/panelicons.h"
#include "qorpanel/infopages.h"

namespace {

constexpr int kIconSize = 32;

// A row's position is the command's index: ExecuteBuiltinCommand switches on the same numbers and
// AddBuiltinCommands counts through them, so a new or moved row needs a change in both.
const struct {
  const wchar_t* name;
  int icon;
  const wchar_t* description;
} kBuiltins[] = {
    {L"系统信息", 143,
     L"显示当前计算机的操作系统环境设置，QOR软件版权信息及软件安装状态，同时列出QOR软件所需基础平台软件安装状态"},
    {L"致谢名单", 142,
     L"显示给QOR工作室提供帮助的主要人员名单，他们为QOR软件开发提供了许多帮助，包括需求提出、系统测试、软件推广等，对他们表以衷心致谢"},
    {L"官方网站", 132,
     L"访问QOR工作室官方网站，获取QOR软件的最新版本和使用说明，并与大家交流Windows、AutoCAD和Office的使用技巧"},
};

// The built-in commands' icons, kept for the life of the program as a
// plug-in keeps its own.
const wxIcon* BuiltinIcon(int index) {
  // Each icon is made on first use and then kept, so the pointer handed out stays valid after the
  // call. The index is not tested here; GetBuiltinCommandName does that first.
  static wxIcon icons[std::size(kBuiltins)];
  wxIcon& icon = icons[index];
  if (!icon.IsOk()) icon.CopyFromBitmap(PanelBitmapAt("panel", kBuiltins[index].icon, kIconSize));
  return &icon;
}

// An icon the list keeps apart from the library that lent it: its pixels
// copied, at the list's sizes.
wxBitmapBundle CopiedIcon(const wxIcon* icon) {
  // A missing or unusable icon is replaced by picture 133, so a plug-in command is listed even
  // without a picture of its own.
  if (!icon || !icon->IsOk()) return PanelBitmap("panel", 133);
  wxBitmap bitmap;
  bitmap.CopyFromIcon(*icon);
  const wxImage image = bitmap.ConvertToImage();
  if (!image.IsOk()) return PanelBitmap("panel", 133);
  // Two sizes, 32 and 64 pixels, let the bundle serve both normal and doubled display scales.
  return wxBitmapBundle::FromBitmaps(wxBitmap(image.Scale(kIconSize, kIconSize, wxIMAGE_QUALITY_HIGH)),
                                     wxBitmap(image.Scale(2 * kIconSize, 2 * kIconSize, wxIMAGE_QUALITY_HIGH)));
}

}  // namespace

CString GetWebsiteUrl() {
#ifdef QOR_WEBSITE_URL
  return CString(QOR_WEBSITE_URL);
#else
  return CString();
#endif
}

BOOL GetBuiltinCommandName(int index, CString* name, CString* description, const wxIcon** icon) {
  // On FALSE the three output parameters are left untouched. The sign is tested before the index
  // is used on the table.
  if (index < 0 || index >= static_cast<int>(std::size(kBuiltins))) return FALSE;
  *name = kBuiltins[index].name;
  *description = kBuiltins[index].description;
  *icon = BuiltinIcon(index);
  return TRUE;
}

// Answers 1 when the command was carried out and 0 when it was not, which includes an unknown
// index, an unset web site and a browser that did not start.
int ExecuteBuiltinCommand(int index, wxWindow* parent) {
  switch (index) {
    case 0: return ShowSystemInfoSheet(parent);
    case 1: return ShowCreditsSheet(parent);
    case 2: {
      const CString site = GetWebsiteUrl();
      if (site.IsEmpty()) {
        qorui::MessageBox(L"本软件没有设置官方网站地址。", L"官方网站", MB_OK | MB_ICONINFORMATION);
        return 0;
      }
      return wxLaunchDefaultBrowser(site) ? 1 : 0;
    }
    default: return 0;
  }
}

// Only stores the folder; m_pList stays null until OnInitDialog, which is why the destructor tests
// it.
CQORControlPanelDlg::CQORControlPanelDlg(const CString& pluginFolder, wxWindow* parent)
    : wxDialog(parent, 102, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX),
      m_strPluginFolder(pluginFolder) {}

CQORControlPanelDlg::~CQORControlPanelDlg() {
  // Everything a library lent goes before the library: the list's items,
  // the records with their strings, then the libraries, last loaded first.
  if (m_pList) m_pList->DeleteAllItems();
  m_records.clear();
  m_images.clear();
  // The child windows go here explicitly, because the base class would otherwise destroy them only
  // after the libraries were closed.
  DestroyChildren();
  for (auto it = m_libraries.rbegin(); it != m_libraries.rend(); ++it) dlclose(*it);
  m_libraries.clear();
}

BOOL CQORControlPanelDlg::OnInitDialog() {
  SetIcons(PanelIcons("panel", 128));
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* head = new wxBoxSizer(wxHORIZONTAL);
  head->Add(new wxStaticBitmap(this, wxID_ANY, PanelBitmap("panel", 128, 32)), 0, wxALL | wxALIGN_TOP, FromDIP(8));
  head->Add(new wxStaticText(this, wxID_ANY,
                             WrapText(this,
                                      L"本配置程序由QOR工作室开发，可对QOR工作室发布的各软件进行参数配置，包括版本控制、系统设置和在线升级等，"
                                      L"也可以通过本配置程序访问QOR工作室网站，向QOR工作室反馈软件改进建议。",
                                      FromDIP(400))),
            1, wxALL, FromDIP(8));
  top->Add(head, 0, wxEXPAND);
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, L"软件配置：");
  // Large icons in rows, in reading order (wxWidgets' own list lays icons
  // out in rows with wxLC_ALIGN_LEFT, in columns without it).
  m_pList = new wxListCtrl(group->GetStaticBox(), kListId, wxDefaultPosition, FromDIP(wxSize(440, 200)),
                           wxLC_ICON | wxLC_ALIGN_LEFT | wxLC_AUTOARRANGE | wxLC_SINGLE_SEL);
  group->Add(m_pList, 1, wxEXPAND | wxALL, FromDIP(4));
  // The fixed height of about three lines and wxST_NO_AUTORESIZE keep the layout still while
  // descriptions of different length are shown.
  m_pDescription = new wxStaticText(group->GetStaticBox(), kDescriptionId, wxString(), wxDefaultPosition,
                                    wxSize(-1, GetCharHeight() * 3 + FromDIP(4)), wxST_NO_AUTORESIZE);
  group->Add(m_pDescription, 0, wxEXPAND | wxALL, FromDIP(4));
  top->Add(group, 1, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(8));
  auto* close = new wxButton(this, wxID_OK, L"关闭");
  top->Add(close, 0, wxALIGN_RIGHT | wxALL, FromDIP(8));
  close->SetDefault();
  SetSizerAndFit(top);

  AddBuiltinCommands();
  LoadPanelPlugins();
  // The pictures are handed over once all commands are in, since AddCommand only collects them and
  // gives the items their indexes. A command added after this point would refer to a picture the
  // list does not have.
  m_pList->SetNormalImages(wxVector<wxBitmapBundle>(m_images.begin(), m_images.end()));
  CString caption;
  // Gives "QOR软件配置中心（V2.00）".
  caption.Format(L"QOR软件配置中心（V%.2f）", 2.0);
  SetTitle(caption);

  // The handlers are bound after the list is filled, so they do not run while records are still
  // being added.
  m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnClickCommandList(); });
  m_pList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { OnClickCommandList(); });
  m_pList->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    // Skip lets the list handle the click itself, and CallAfter delays the lookup until that is
    // done, so the description follows the new selection, also after a click on empty space.
    e.Skip();
    CallAfter([this] { OnClickCommandList(); });
  });
  m_pList->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnDblclkCommandList(); });
  // GTK has no system menu: the about item sits in the dialog's context menu.
  Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { OnContextMenu(); });
  m_pList->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent&) { OnContextMenu(); });
  CentreOnScreen();
  return TRUE;
}

// New items go in at position 0, so the list runs opposite to m_records and an item's position
// says nothing about its record. After the three built-in commands, the next one becomes item 0
// but gets picture 3 and item data 3. Records are therefore found through the item data, and
// entries must not be removed or reordered while the list is in use.
void CQORControlPanelDlg::AddCommand(void* library, QCPL_ExecuteCommandProc executor, int index, const CString& name,
                                     const CString& description, const wxBitmapBundle& icon) {
  const int image = static_cast<int>(m_images.size());
  m_images.push_back(icon);
  m_records.push_back({library, executor, index, name, description});
  const long item = m_pList->InsertItem(0, name, image);
  m_pList->SetItemData(item, static_cast<long>(m_records.size() - 1));
}

void CQORControlPanelDlg::AddBuiltinCommands() {
  // The icon returned here goes unused; the list takes a bitmap bundle of the same picture
  // instead. The null library marks the command as built in.
  for (int i = 0; i < 3; ++i) {
    CString name, description;
    const wxIcon* icon = nullptr;
    // The built-in icons in every size the program has, sharp at any scale.
    if (GetBuiltinCommandName(i, &name, &description, &icon))
      AddCommand(nullptr, ExecuteBuiltinCommand, i, name, description, PanelBitmap("panel", kBuiltins[i].icon, kIconSize));
  }
}

void CQORControlPanelDlg::LoadPanelPlugins() {
  LoadPanelPlugin(L"QORToolPanel.so");
  LoadPanelPlugin(L"QORSelectPanel.so");
}

BOOL CQORControlPanelDlg::LoadPanelPlugin(const CString& fileName) {
  // Only the panel's own folder, by full path: the library search order
  // would let a library planted elsewhere run with the panel's rights.
  CString path = m_strPluginFolder;
  // The slash is added even to an empty folder, so the name contains one in every case and dlopen
  // does not turn to its search path.
  if (!path.EndsWith(L"/")) path += L"/";
  path += fileName;
  // RTLD_NOW makes a library with unresolved symbols fail here and not in the middle of a command.
  // RTLD_LOCAL keeps the plug-ins' equally named functions apart; each is looked up through its
  // own handle.
  void* library = dlopen(afx::FileNameToBytes(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return FALSE;
  const char* names[] = {"QCPL_GetExportVersion", "QCPL_GetCommandCount", "QCPL_GetCommandName", "QCPL_ExecuteCommand"};
  void* procs[4] = {};
  for (int i = 0; i < 4; ++i) {
    // All four functions must be present. Nothing has been listed at this point, so a library
    // lacking one can be closed at once without leaving a record behind.
    procs[i] = dlsym(library, names[i]);
    if (!procs[i]) {
      dlclose(library);
      return FALSE;
    }
  }
  const auto count = reinterpret_cast<QCPL_GetCommandCountProc>(procs[1]);
  const auto getName = reinterpret_cast<QCPL_GetCommandNameProc>(procs[2]);
  const auto execute = reinterpret_cast<QCPL_ExecuteCommandProc>(procs[3]);
  const int n = count();
  for (int i = 0; i < n; ++i) {
    CString name, description;
    const wxIcon* icon = nullptr;
    // A command the plug-in declines to name is left out, but the others keep the plug-in's own
    // numbers: if 1 of 0 to 2 is declined, the records hold 0 and 2.
    if (!getName(i, &name, &description, &icon)) continue;
    AddCommand(library, execute, i, name, description, CopiedIcon(icon));
  }
  // From here the destructor closes the library. It stays loaded even if it listed no command, and
  // the answer is still TRUE.
  m_libraries.push_back(library);
  return TRUE;
}

// Reads the label as displayed, after WrapText, so it can differ from the record's description.
CString CQORControlPanelDlg::GetDescription() const { return m_pDescription ? CString(m_pDescription->GetLabel()) : CString(); }

// Without a selection the text stays empty, which clears the description.
void CQORControlPanelDlg::OnClickCommandList() {
  const long item = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  CString text;
  if (item >= 0) {
    const auto data = static_cast<size_t>(m_pList->GetItemData(item));
    if (data < m_records.size()) text = m_records[data].description;
  }
  if (m_pDescription->GetLabel() != text)
    m_pDescription->SetLabel(WrapText(m_pDescription, text, m_pDescription->GetClientSize().x));
}

void CQORControlPanelDlg::OnDblclkCommandList() {
  const long item = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (item < 0) return;
  const auto data = static_cast<size_t>(m_pList->GetItemData(item));
  if (data >= m_records.size()) return;
  // Works on a copy, so the call does not depend on the vector's entry while a command keeps its
  // own window open.
  const CPanelExecute record = m_records[data];
  record.executor(record.index, this);
}

void CQORControlPanelDlg::OnContextMenu() {
  wxMenu menu;
  menu.Append(kAboutId, L"关于 QORControlPanel(&A)...");
  // Closing the menu without a choice gives wxID_NONE, and nothing happens.
  const int id = GetPopupMenuSelectionFromUser(menu);
  if (id != wxID_NONE) OnSysCommand(id);
}

void CQORControlPanelDlg::OnSysCommand(int id) {
  if (id != kAboutId) return;
  CAboutDlg about(this);
  about.ShowModal();
}

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, 100, L"关于 QORControlPanel") {
  SetIcons(PanelIcons("panel", 128));
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticBitmap(this, wxID_ANY, PanelBitmap("panel", 128, 32)), 0, wxALL, FromDIP(10));
  row->Add(new wxStaticText(this, wxID_ANY, L"QORControlPanel，1.0 版"), 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(10));
  top->Add(row);
  auto* ok = new wxButton(this, wxID_OK, L"确定");
  ok->SetDefault();
  top->Add(ok, 0, wxALIGN_RIGHT | wxALL, FromDIP(8));
  SetSizerAndFit(top);
  CentreOnParent();
}

namespace {

// The caption must hold exactly one floating-point placeholder: "系统信息（V%.2f）" becomes
// "系统信息（V2.00）". The pages belong to the caller and must outlive this call; the sheet is local and
// is gone before they are. The answer is 1 however the sheet was closed.
int RunSheet(wxWindow* parent, const wchar_t* caption, int icon, std::vector<CQORPropertyPage*> pages) {
  CString title;
  title.Format(caption, 2.0);
  CUIPropertySheet sheet(title, parent);
  sheet.SetSheetIcons(PanelIcons("panel", icon));
  for (CQORPropertyPage* page : pages) sheet.AddPage(page);
  sheet.DoModal();
  return 1;
}

}  // namespace

int ShowSystemInfoSheet(wxWindow* parent) {
  CSystemInfoPage copyright(0, L"版权"), system(1, L"系统"), platforms(20, L"平台"), community(2, L"社区");
  CSoftInfoPage soft;
  // The tabs follow the order of this list, not that of the declarations above.
  return RunSheet(parent, L"系统信息（V%.2f）", 143, {&copyright, &system, &soft, &platforms, &community});
}

int ShowCreditsSheet(wxWindow* parent) {
  CSystemInfoPage developers(4, L"开发"), users(3, L"用户");
  return RunSheet(parent, L"致谢名单（V%.2f）", 142, {&developers, &users});
}
