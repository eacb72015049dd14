/*
 * Fills the tabs of the information sheets: one holds a tree of installed products, the others a
 * list whose columns and rows depend on a page type number. Controls come into being in
 * OnInitDialog, where the base class goes first, MakeInGroup then puts the tree or list into the
 * page's sizer, and the content follows. On list pages the columns must exist before the rows, and
 * the pictures that AddRow gathers reach the control last. Product, system and platform data are
 * read at that moment, so a newly opened sheet shows the current state.
 */
#include "qorpanel/infopages.h"

#include <wx/datetime.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/treectrl.h>

#include "panelres/panelicons.h"
#include "qorpanel/panelwindows.h"
#include "qorpanel/platformscan.h"
#include "qorpanel/sysinfo.h"

namespace {

constexpr const wchar_t* kNotGiven = L"（未提供）";

// The list or tree (made by make in the group box) filling the page's
// group; a long list scrolls instead of widening the sheet.
template <class Make>
auto MakeInGroup(wxWindow* page, const wxString& caption, Make make) {
  // The page must already have a sizer, because the finished group is added to it. The control is
  // created as a child of the static box, not of the page, and its own type is returned so that
  // callers need no cast.
  auto* group = new wxStaticBoxSizer(wxVERTICAL, page, caption);
  auto* control = make(group->GetStaticBox());
  control->SetMinSize(page->FromDIP(wxSize(400, 300)));
  group->Add(control, 1, wxEXPAND | wxALL, page->FromDIP(4));
  page->GetSizer()->Add(group, 1, wxEXPAND | wxALL, page->FromDIP(6));
  return control;
}

}  // namespace

CSoftInfoPage::CSoftInfoPage() : CQORPropertyPage(131, L"软件") {}

BOOL CSoftInfoPage::OnInitDialog() {
  CQORPropertyPage::OnInitDialog();
  wxWindow* page = GetSafeWindow();
  m_pTree = MakeInGroup(page, L"软件：", [](wxWindow* box) {
    return new wxTreeCtrl(box, kTreeId, wxDefaultPosition, wxDefaultSize,
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
  });
  InitTreeImages();
  FillProductTree();
  return TRUE;
}

// The images take indexes 0 to 5 in the order of the ids 134 to 139, and FillProductTree uses
// those indexes. Image 5 is therefore id 139 and image 2 is id 136; a changed range or order
// shifts the pictures.
void CSoftInfoPage::InitTreeImages() {
  wxVector<wxBitmapBundle> images;
  for (int id = 134; id <= 139; ++id) images.push_back(PanelBitmap("panel", id));
  m_pTree->SetImages(images);
}

// Each product hangs below a root that the tree style hides, with its version, location and time
// rows as children. With no products the tree stays empty.
void CSoftInfoPage::FillProductTree() {
  const wxTreeItemId root = m_pTree->AddRoot(wxString());
  bool first = true;
  for (const CInstalledProduct& product : ReadInstalledProducts()) {
    const wxTreeItemId item = m_pTree->AppendItem(root, product.name, 5);
    m_pTree->SetItemBold(item);
    // The rows refer to the product's strings without copying them, which holds because both live
    // for the same pass of the loop.
    const struct {
      const CString& text;
      int image;
    } rows[] = {{product.versionRow, 0}, {product.locationRow, 2}, {product.timeRow, 3}};
    for (const auto& row : rows) m_pTree->SetItemBold(m_pTree->AppendItem(item, row.text, row.image));
    // Expanding comes after the children are appended, since an item without children has nothing
    // to open.
    m_pTree->Expand(item);
    if (first) m_pTree->SelectItem(item);
    first = false;
  }
}

CSystemInfoPage::CSystemInfoPage(int type, const wxString& title) : CQORPropertyPage(130, title), m_nPageType(type) {}

BOOL CSystemInfoPage::OnInitDialog() {
  CQORPropertyPage::OnInitDialog();
  wxWindow* page = GetSafeWindow();
  m_pList = MakeInGroup(page, L"常规：", [](wxWindow* box) {
    return new wxListCtrl(box, kListId, wxDefaultPosition, wxDefaultSize,
                          wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
  });
  InsertColumns();
  // The type numbers here must match those in InsertColumns. Types 5 to 19 would get the platform
  // columns but no rows.
  switch (m_nPageType) {
    case 0: FillCopyrightRows(); break;
    case 1: FillSystemRows(); break;
    case 2: FillCommunityRows(); break;
    case 3: FillUserRows(); break;
    case 4: FillDeveloperRows(); break;
    default:
      if (m_nPageType >= 20) FillPlatformRows();
      break;
  }
  // Set only now because the fill methods add to m_images row by row; the rows already carry their
  // indexes into this list.
  wxVector<wxBitmapBundle> images(m_images.begin(), m_images.end());
  m_pList->SetSmallImages(images);
  return TRUE;
}

// The number of columns has to cover the cells that the matching fill method passes to AddRow.
// Widths are in device-independent pixels and are scaled when the column is inserted.
void CSystemInfoPage::InsertColumns() {
  struct Column {
    const wchar_t* title;
    int width;
  };
  std::vector<Column> columns;
  switch (m_nPageType) {
    case 0:
    case 1: columns = {{L"属性", 100}, {L"值", 280}}; break;
    case 2: columns = {{L"属性", 150}, {L"值", 230}}; break;
    case 3: columns = {{L"姓名", 90}, {L"单位", 220}, {L"城市", 60}, {L"序号", 50}}; break;
    case 4: columns = {{L"姓名", 150}, {L"摘要", 210}}; break;
    default:
      columns = {{L"名称", 200}, {L"位数", 40}, {L"版本", 80}, {L"语言", 120}, {L"目录", 300}, {L"键值", 200}};
      break;
  }
  for (size_t i = 0; i < columns.size(); ++i)
    m_pList->InsertColumn(static_cast<long>(i), columns[i].title, wxLIST_FORMAT_LEFT, m_pList->FromDIP(columns[i].width));
}

void CSystemInfoPage::AddRow(const std::vector<CString>& cells, const wxBitmapBundle& icon) {
  int image = -1;
  if (icon.IsOk()) {
    image = static_cast<int>(m_images.size());
    m_images.push_back(icon);
  }
  const long row = m_pList->InsertItem(m_pList->GetItemCount(), cells.front(), image);
  for (size_t c = 1; c < cells.size(); ++c) m_pList->SetItem(row, static_cast<long>(c), cells[c]);
}

void CSystemInfoPage::FillCopyrightRows() {
  const CString site = GetWebsiteUrl();
  AddRow({L"公司名称", L"QOR工作室"}, PanelBitmap("panel", 131));
  AddRow({L"版权信息", kNotGiven});
  AddRow({L"产品名称", L"QOR软件"});
  AddRow({L"语言版本", L"简体中文"});
  AddRow({L"控制面板", L"2.0.0.1"});
  AddRow({L"公司主页", site.IsEmpty() ? CString(kNotGiven) : site}, PanelBitmap("panel", 132));
  for (const wchar_t* row : {L"注册邮箱", L"建议邮箱", L"备用邮箱", L"即时通讯"}) AddRow({row, kNotGiven});
}

void CSystemInfoPage::FillSystemRows() {
  CString version;
  // Fills version as well as returning the name, so it has to run before the rows are added.
  const CString name = GetWindowsVersionName(version);
  const CString login = GetLoginNameText();
  BOOL admin = FALSE;
  IsUserAdministrator(login, admin);
  AddRow({L"操作系统", name}, PanelBitmap("panel", 143));
  AddRow({L"软件版本", version});
  AddRow({L"系统位数", IsWow64() ? L"64位" : L"32位"});
  AddRow({L"区域语言", LanguageText(GetDefaultLanguageId())});
  AddRow({L"计算机名", GetComputerNameText()});
  AddRow({L"登陆账号", login});
  AddRow({L"账号权限", admin ? L"管理员" : L"非管理员"});
  AddRow({L"当前时间", CString(wxDateTime::Now().Format(L"%Y年%m月%d日"))});
}

// The maker's user groups and acknowledged users are the packager's to
// fill; none are shipped.
void CSystemInfoPage::FillCommunityRows() {}
void CSystemInfoPage::FillUserRows() {}

void CSystemInfoPage::FillDeveloperRows() {
  static const struct {
    const wchar_t* name;
    const wchar_t* role;
  } developers[] = {
      {L"wxWidgets", L"开源代码"}, {L"SQLite", L"开源代码"},       {L"libcurl", L"开源代码"},
      {L"OpenSSL", L"开源代码"},   {L"GNU C 库（iconv）", L"开源代码"}, {L"CMake 与 Debian 软件包", L"安装制作"},
  };
  // Only the first row carries the picture; the others pass an empty bundle and get -1.
  bool first = true;
  for (const auto& d : developers) {
    AddRow({CString(L"  ") + d.name, d.role}, first ? PanelBitmap("panel", 144) : wxBitmapBundle());
    first = false;
  }
}

void CSystemInfoPage::FillPlatformRows() {
  // Each platform adds a picture of its own to m_images, even where several rows fall back to the
  // same one.
  for (const CPlatformRow& row : ScanCadPlatforms(IsWow64())) {
    const CString iconFile = PlatformIconFile(row.executable);
    wxBitmapBundle icon;
    if (!iconFile.IsEmpty()) {
      wxImage image(iconFile, wxBITMAP_TYPE_PNG);
      if (image.IsOk())
        icon = wxBitmapBundle::FromBitmaps(wxBitmap(image.Scale(16, 16, wxIMAGE_QUALITY_HIGH)),
                                           wxBitmap(image.Scale(32, 32, wxIMAGE_QUALITY_HIGH)));
    }
    // One test covers both a platform without an icon file and a file that could not be read as
    // PNG, because icon stays empty in either case.
    if (!icon.IsOk()) icon = PanelBitmap("panel", 133);
    AddRow({row.name, row.bits, row.version, row.language, row.folder, row.key}, icon);
  }
}
