#include "gallery.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <map>
#include <sstream>

#include "maincore/comcmdbase.h"
#include "maincore/settingsfile.h"
#include "maincore/systemvariable.h"
#include "maingui/acicontrols.h"
#include "maingui/colorpicker.h"
#include "maingui/controls.h"
#include "maingui/dialogbase.h"
#include "maingui/optionsheets.h"
#include "maingui/platformdlgs.h"
#include "maingui/propertysheet.h"
#include "mainshell/autocadconnection.h"

namespace qorgallery {
namespace {

std::function<void()> g_capture;
std::function<void()> g_whenShown;
std::vector<wxWeakRef<wxWindow>> g_extra;
std::ostringstream g_out;

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }
std::string Result(int result) { return result == IDOK ? "IDOK" : "IDCANCEL"; }
std::string Hex(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", c);
  return text;
}

// A small dialog of the program that holds a control demo.
class CDemoDialog : public CQORIconDialog {
 public:
  CDemoDialog(const wxString& caption, std::function<void(CDemoDialog&, CLayoutBuilder&)> build)
      : CQORIconDialog(0), m_build(std::move(build)) {
    SetCaption(caption);
  }

 protected:
  BOOL OnInitDialog() override {
    CQORIconDialog::OnInitDialog();
    auto* top = new wxBoxSizer(wxVERTICAL);
    CLayoutBuilder b(this, top, DialogUnits(this, 220, 0).x);
    m_build(*this, b);
    top->Add(CreateOkCancel(this), 0, wxEXPAND | wxALL, FromDIP(6));
    SetSizer(top);
    return TRUE;
  }

 private:
  std::function<void(CDemoDialog&, CLayoutBuilder&)> m_build;
};

// The running window's display side, as the main frame will have it: an
// information bar, a striped list and a clock.
class CDisplayPreview : public wxFrame, public qorui::IDisplaySettingsUi {
 public:
  CDisplayPreview() : wxFrame(nullptr, wxID_ANY, L"显示预览") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_info = new wxStaticText(this, wxID_ANY, L"  信息栏：请添加需要处理的文件，然后选择批量处理命令。");
    sizer->Add(m_info, 0, wxEXPAND);
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(420, 200)), wxLC_REPORT);
    m_list->AppendColumn(L"文件名称", wxLIST_FORMAT_LEFT, FromDIP(150));
    m_list->AppendColumn(L"文件路径", wxLIST_FORMAT_LEFT, FromDIP(200));
    for (int i = 0; i < 8; ++i) {
      m_list->InsertItem(i, wxString::Format(L"图纸%02d.dwg", i + 1));
      m_list->SetItem(i, 1, L"/home/user/项目/图纸");
    }
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    CreateStatusBar(2);
    m_clock.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowClock(); });
    m_clock.Start(1000);
    m_start = wxDateTime::Now();
    RefreshDisplaySettings(ReadDisplaySettings());
    ApplyDisplaySettings(TRUE);
  }
  void RefreshDisplaySettings(const qorui::CDisplaySettings& s) override {
    m_settings = s;
    g_out << "display settings refreshed: stagger " << s.m_bListStagger << ", tips " << s.m_bListTip
          << ", time since start " << s.m_bStatusTimeTotal << ", odd rows " << Hex(s.m_crListOddBk) << "/"
          << Hex(s.m_crListOddTx) << ", even rows " << Hex(s.m_crListEvenBk) << "/" << Hex(s.m_crListEvenTx) << "\n";
  }
  void ApplyDisplaySettings(BOOL statusPanes) override {
    const CSystemVariable v;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
      const bool odd = row % 2 == 0;  // rows count from one
      COLORREF bk = m_settings.m_crListNormBk, tx = m_settings.m_crListNormTx;
      if (m_settings.m_bListStagger) {
        bk = odd ? m_settings.m_crListOddBk : m_settings.m_crListEvenBk;
        tx = odd ? m_settings.m_crListOddTx : m_settings.m_crListEvenTx;
      }
      m_list->SetItemBackgroundColour(row, ToWxColour(bk));
      m_list->SetItemTextColour(row, ToWxColour(tx));
    }
    m_info->SetBackgroundColour(ToWxColour(v.GetColorValue(L"InfoBarBkColor", CSystemOptionValues::DefaultColor(0))));
    m_info->SetForegroundColour(ToWxColour(v.GetColorValue(L"InfoBarTxColor", CSystemOptionValues::DefaultColor(1))));
    m_info->Show(v.GetInfoWnd() != 0);
    if (statusPanes) GetStatusBar()->Show(v.GetStatusTime() != 0);
    Layout();
    Refresh();
    ShowClock();
    g_out << "display settings applied (status panes " << statusPanes << ")\n";
  }

 private:
  void ShowClock() {
    const wxDateTime now = wxDateTime::Now();
    const wxString text = m_settings.m_bStatusTimeTotal ? L"启动时间：" + (now - m_start).Format("%H:%M:%S")
                                                        : L"当前时间：" + now.Format("%H:%M:%S");
    SetStatusText(text, 1);
  }
  wxStaticText* m_info;
  wxListCtrl* m_list;
  wxTimer m_clock;
  wxDateTime m_start;
  qorui::CDisplaySettings m_settings;
};

// A page with settings of its own, as the batch commands' pages have, for
// the import and export of a settings file.
class CDemoParamsPage : public CQORPropertyPage {
 public:
  CDemoParamsPage() : CQORPropertyPage(0, L"图层") {}
  BOOL LoadParams(CArchive& ar, int id, int version) override {
    if (!PageAcceptsParamSet(L"CBatEditLayerPage1", id, version)) return FALSE;
    ReadPageVersion(ar, 1);
    ar >> m_strLayer >> m_nOperator;
    ConvertMatchOperator(m_nOperator, TRUE, TRUE);
    UpdateData(FALSE);
    return TRUE;
  }
  BOOL SaveParams(CArchive& ar, int, int) override {
    UpdateData(TRUE);
    int code = m_nOperator;
    ConvertMatchOperator(code, TRUE, FALSE);
    ar << 1 << m_strLayer << code;
    return TRUE;
  }
  CString m_strLayer = L"图框";
  int m_nOperator = 6;

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b(GetSafeWindow(), GetSafeWindow()->GetSizer(), WrapWidth());
    b.BeginGroup(L"图层条件：", L"只修改名称符合以下条件的图层，条件可以保存到设置文件，以后再输入：");
    b.BeginRow();
    b.Label(wxID_ANY, L"图层名称：");
    wxArrayString operators;
    for (const wchar_t* o : {L"等于", L"不等于", L"大于", L"大于等于", L"小于", L"小于等于", L"包含", L"不包含", L"开始于",
                             L"不开始于", L"结束于", L"不结束于", L"匹配", L"不匹配"})
      operators.Add(o);
    b.Choice(1001, operators);
    b.Edit(1002, 12);
    b.EndRow();
    b.EndGroup();
    AddControlTip(m_tooltip, 1002, L"$1图层名称$2条件中使用的图层名称，可以使用通配符");
    UpdateData(FALSE);
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    DDX_CBIndex(dx, 1001, m_nOperator);
    DDX_Text(dx, 1002, m_strLayer);
  }
};

struct Entry {
  std::string name;
  std::string what;
  std::function<void()> run;
};

void ShowTipOf(CQORIconDialog& dialog, int id) {
  wxWindow* control = dialog.FindWindow(id);
  if (!control) return;
  const wxRect r = control->GetScreenRect();
  dialog.m_tooltip.ShowHelpTooltip(wxPoint(r.x + r.width / 2, r.GetBottom() + 4), dialog.m_tooltip.GetToolText(control));
  g_extra.push_back(dialog.m_tooltip.GetTipWindow());
}

std::vector<Entry> MakeEntries() {
  std::vector<Entry> e;
  e.push_back({"options", "系统选项: the system options sheet, with a preview of the display settings", [] {
                 auto* preview = new CDisplayPreview;
                 qorui::SetDisplaySettingsUi(preview);
                 if (!IsCapturing()) preview->Show();
                 g_out << "EditSystemOptions: " << (EditSystemOptions() ? "TRUE" : "FALSE") << "\n";
                 qorui::SetDisplaySettingsUi(nullptr);
                 preview->Destroy();
               }});
  e.push_back({"options-advanced", "高级 alone, as the PDF options show it",
               [] { g_out << "EditCompatAndMergeOptions: " << (EditCompatAndMergeOptions() ? "TRUE" : "FALSE") << "\n"; }});
  e.push_back({"control", "控制参数: the control-parameter sheet, four pages",
               [] { g_out << "EditControlParams(-1): " << (EditControlParams(-1) ? "TRUE" : "FALSE") << "\n"; }});
  e.push_back({"control-frame", "控制参数 with the frame-search page alone",
               [] { g_out << "EditControlParams(0): " << (EditControlParams(0) ? "TRUE" : "FALSE") << "\n"; }});
  e.push_back({"prepost", "前后处理: the pre/post-command sheet",
               [] { g_out << "EditPrePostCommands: " << (EditPrePostCommands() ? "TRUE" : "FALSE") << "\n"; }});
  e.push_back({"filter", "文件过滤: the file-filter sheet",
               [] { g_out << "EditFileFilter: " << (EditFileFilter() ? "TRUE" : "FALSE") << "\n"; }});
  e.push_back({"filter-rule", "the dialog of one filter rule", [] {
                 CUITFileNameFiltrate dialog;
                 dialog.m_nRule = 1;
                 dialog.m_strChars = L"TK";
                 const int result = dialog.DoModal();
                 g_out << "result " << Result(result) << ", rule " << dialog.m_nRule << ", characters \""
                       << Utf8(dialog.m_strChars) << "\"\n";
               }});
  e.push_back({"name", "the naming dialog, checked against three names", [] {
                 const std::vector<CString> items = {L"图号", L"图名", L"比例"};
                 CUITNameDlg dialog;
                 dialog.m_strLabel = L"文件名称";
                 dialog.m_strName = L"图号";
                 dialog.m_pItems = &items;
                 dialog.m_nOwnIndex = 0;
                 const int result = dialog.DoModal();
                 g_out << "result " << Result(result) << ", name \"" << Utf8(dialog.m_strName) << "\"\n";
               }});
  auto platform = [](bool atStart) {
    const CSystemVariable v;
    CAutoCADSelDlg dialog;
    dialog.m_bFindRunning = atStart;
    dialog.m_bShowAtStart = atStart ? TRUE : v.GetAutoCADSelUI() == 0;
    dialog.m_bAutoCountdown = v.GetDecrTime();
    dialog.m_nSelVersion = v.GetCADVersion();
    dialog.m_bShowAll = v.GetShowAllCAD();
    const int result = dialog.DoModal();
    g_out << "result " << Result(result) << ", way " << dialog.m_nWay << ", release " << dialog.m_nSelVersion
          << ", countdown " << dialog.m_bAutoCountdown << ", show at start " << dialog.m_bShowAtStart << ", show all "
          << dialog.m_bShowAll << "\n";
  };
  e.push_back({"platform", "选择图形平台 as the platform command shows it", [platform] { platform(false); }});
  e.push_back({"platform-start", "选择图形平台 at start-up (looks for a running editor)", [platform] { platform(true); }});
  e.push_back({"noplatform", "启动说明: no running drawing editor", [] {
                 CNoPlatformDlg dialog;
                 dialog.m_strMessage = L"没有找到已经启动的AutoCAD平台，而当前设置要求使用已经启动的平台。";
                 const int result = dialog.DoModal();
                 g_out << "result " << Result(result) << ", choice " << dialog.m_nChoice << ", allow start "
                       << dialog.m_bAllowStart << "\n";
               }});
  e.push_back({"platinfo", "平台说明", [] { g_out << "result " << Result(CPlatInfoDlg().DoModal()) << "\n"; }});
  e.push_back({"colorpicker", "colour buttons with their notifications", [] {
                 CDemoDialog dialog(L"颜色按钮", [](CDemoDialog& d, CLayoutBuilder& b) {
                   b.BeginGroup(L"颜色：", L"单击按钮选择颜色，“自动”为默认颜色，“定制...”打开颜色定制：");
                   b.BeginRow();
                   b.Label(wxID_ANY, L"背景颜色：");
                   auto* picker = new CQORColorPicker(b.Parent(), 1250);
                   picker->SetColor(RGB(255, 0, 0));
                   b.Add(picker);
                   b.Label(wxID_ANY, L"文本颜色：");
                   auto* second = new CQORColorPicker(b.Parent(), 1249);
                   second->SetColor(kDefaultColor);
                   second->m_bTrackSelection = TRUE;
                   b.Add(second);
                   b.EndRow();
                   b.EndGroup();
                   for (const auto& [type, name] :
                        {std::pair{wxEVT_COLORPICK_CHANGE, "change"}, std::pair{wxEVT_COLORPICK_DROPDOWN, "dropdown"},
                         std::pair{wxEVT_COLORPICK_CLOSEUP, "closeup"}, std::pair{wxEVT_COLORPICK_OK, "ok"},
                         std::pair{wxEVT_COLORPICK_CANCEL, "cancel"}})
                     d.Bind(type, [name = name](wxCommandEvent& ev) {
                       g_out << name << " " << ev.GetId() << " " << Hex(EventColor(ev)) << "\n";
                     });
                 });
                 g_out << "result " << Result(dialog.DoModal()) << "\n";
               }});
  e.push_back({"colorpopup", "the colour popup open under its button", [] {
                 CDemoDialog dialog(L"颜色按钮", [](CDemoDialog&, CLayoutBuilder& b) {
                   b.BeginGroup(L"颜色：");
                   auto* picker = new CQORColorPicker(b.Parent(), 1250);
                   picker->SetColor(RGB(0, 0, 255));
                   b.Add(picker);
                   b.AddSpace(200);
                   b.EndGroup();
                 });
                 g_whenShown = [&dialog] {
                   auto* picker = dynamic_cast<CQORColorPicker*>(dialog.FindWindow(1250));
                   picker->OpenPopup();
                   picker->GetPopup()->SetCurrentCell(16);
                   g_extra.push_back(picker->GetPopup());
                 };
                 g_out << "result " << Result(dialog.DoModal()) << "\n";
               }});
  e.push_back({"colordialog", "颜色定制: the HSB/RGB colour dialog", [] {
                 CColorPickerDlg dialog(RGB(51, 102, 204));
                 const int result = dialog.DoModal();
                 g_out << "result " << Result(result) << ", colour " << Hex(dialog.GetColor()) << "\n";
               }});
  e.push_back({"aci-combo", "colour-index combos, with and without by layer and by block", [] {
                 CHeadColorCmb* combos[2] = {};
                 CDemoDialog dialog(L"颜色索引", [&combos](CDemoDialog&, CLayoutBuilder& b) {
                   b.BeginGroup(L"实体颜色：");
                   b.BeginRow();
                   b.Label(wxID_ANY, L"颜色：");
                   combos[0] = new CHeadColorCmb(b.Parent(), 1101);
                   combos[0]->InitColorList(200, 0);
                   b.Add(combos[0]);
                   b.Label(wxID_ANY, L"新颜色：");
                   combos[1] = new CHeadColorCmb(b.Parent(), 1102);
                   combos[1]->InitColorList(256, 1);
                   b.Add(combos[1]);
                   b.EndRow();
                   b.EndGroup();
                 });
                 const int result = dialog.DoModal();
                 g_out << "result " << Result(result) << ", indices " << combos[0]->GetColorIndex() << " "
                       << combos[1]->GetColorIndex() << "\n";
               }});
  e.push_back({"aci-dialog", "设置颜色: every colour index", [] {
                 CPickColorDlg dialog;
                 dialog.m_nColorIndex = 130;
                 const int result = dialog.DoModal();
                 g_out << "result " << Result(result) << ", index " << dialog.m_nColorIndex << "\n";
               }});
  e.push_back({"lineweight", "the line-weight list", [] {
                 CIuLineWeightCmb* combo = nullptr;
                 CDemoDialog dialog(L"线宽", [&combo](CDemoDialog&, CLayoutBuilder& b) {
                   b.BeginGroup(L"线宽：");
                   b.BeginRow();
                   b.Label(wxID_ANY, L"线宽：");
                   combo = new CIuLineWeightCmb(b.Parent(), 1103);
                   combo->InitLineWeights();
                   combo->SetLineWeight(25);
                   b.Add(combo);
                   b.EndRow();
                   b.EndGroup();
                 });
                 const int result = dialog.DoModal();
                 g_out << "result " << Result(result) << ", line weight " << combo->GetLineWeight() << "\n";
               }});
  e.push_back({"paths", "folder edit, hyperlink and folder chooser", [] {
                 CQORFilePathEdit* edit = nullptr;
                 CDemoDialog dialog(L"路径", [&edit](CDemoDialog& d, CLayoutBuilder& b) {
                   b.BeginGroup(L"输出文件夹：", L"可以拖放或粘贴一个文件夹，也可以浏览选择：");
                   b.BeginRow();
                   edit = new CQORFilePathEdit(b.Parent(), 1010, wxGetHomeDir());
                   edit->SetMinSize(wxSize(d.FromDIP(260), -1));
                   b.Add(edit, 1);
                   b.Button(1011, L"浏览(&B)...");
                   b.EndRow();
                   b.Add(new CQORLinkStatic(b.Parent(), 1240, L"使用中望、浩辰CAD请点击这里", kOtherPlatformsUrl));
                   b.EndGroup();
                   d.Bind(wxEVT_BUTTON, [edit](wxCommandEvent&) {
                     CString path = edit->GetValue();
                     CQORPathDialog chooser;
                     if (chooser.DoModal(path, edit)) edit->ChangeValue(path);
                   }, 1011);
                 });
                 const int result = dialog.DoModal();
                 g_out << "result " << Result(result) << ", folder \"" << Utf8(edit->GetValue()) << "\"\n";
               }});
  e.push_back({"tip", "a dialog whose controls carry rich tips (one shown)", [] {
                 CDemoDialog dialog(L"提示", [](CDemoDialog& d, CLayoutBuilder& b) {
                   b.BeginGroup(L"图纸编号：");
                   b.BeginRow();
                   b.Label(wxID_ANY, L"起点横坐标：");
                   b.Edit(1101, 8);
                   b.Check(1102, L"自动编号")->Disable();
                   b.EndRow();
                   b.EndGroup();
                   AddControlTip(d.m_tooltip, 1101, L"$1图纸编号起点横坐标$2坐标值为相对图框定位点");
                   AddControlTip(d.m_tooltip, 1102, L"$1自动编号\n（不可用）$2按图框顺序自动编号\n需要先指定起点");
                 });
                 g_whenShown = [&dialog] { ShowTipOf(dialog, 1101); };
                 g_out << "result " << Result(dialog.DoModal()) << "\n";
               }});
  e.push_back({"balloon", "the balloon while a drawing editor starts", [] {
                 CLoadingBalloonUi balloon;
                 balloon.Create(CAutoCADConnection::FormatLoadingText(L"AutoCAD2017") +
                                L"<br><ct=0x00FF00><hr=100%><ct=0x0000FF><br><al_c>----QOR工作室----</FONT>");
                 balloon.Show();
                 g_extra.push_back(balloon.Tip().GetTipWindow());
                 if (IsCapturing()) {
                   g_capture();
                 } else {
                   CDemoDialog dialog(L"加载提示", [](CDemoDialog&, CLayoutBuilder& b) { b.Label(wxID_ANY, L"关闭本窗口即关闭提示。"); });
                   dialog.DoModal();
                 }
                 balloon.Destroy();
                 g_out << "balloon at " << CLoadingBalloonUi::BalloonPoint().x << "," << CLoadingBalloonUi::BalloonPoint().y << "\n";
               }});
  e.push_back({"sheet-cfg", "a command's sheet with 输入/输出 of its settings file", [] {
                 CUIPropertySheet sheet(CString(L"图层修改") + CKWTComCmdBase::GetVersionText());
                 sheet.m_nParamSetId = kParamSetLayer;
                 sheet.m_nParamSetVersion = 1;
                 CDemoParamsPage page;
                 sheet.AddPage(&page);
                 const int result = sheet.DoModal();
                 g_out << "result " << Result(result) << ", layer \"" << Utf8(page.m_strLayer) << "\", operator "
                       << page.m_nOperator << "\n";
               }});
  return e;
}

// Entries added by other parts (AddEntry), after the built-in ones.
std::vector<Entry>& AddedEntries() {
  static std::vector<Entry> added;
  return added;
}

const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> all = MakeEntries();
    all.insert(all.end(), AddedEntries().begin(), AddedEntries().end());
    return all;
  }();
  return entries;
}

}  // namespace

bool AddEntry(const std::string& name, const std::string& what, std::function<std::string()> run) {
  AddedEntries().push_back({name, what, [run = std::move(run)] { g_out << run(); }});
  return true;
}

std::vector<std::pair<std::string, std::string>> Names() {
  std::vector<std::pair<std::string, std::string>> names;
  for (const Entry& e : Entries()) names.emplace_back(e.name, e.what);
  return names;
}

bool Exists(const std::string& name) {
  for (const Entry& e : Entries())
    if (e.name == name) return true;
  return false;
}

std::string Run(const std::string& name) {
  for (const Entry& e : Entries())
    if (e.name == name) e.run();
  return g_out.str();
}

void InstallWindowSeams() { ::InstallWindowSeams(); }

std::vector<wxWindow*> ExtraWindows() {
  std::vector<wxWindow*> windows;
  for (const auto& w : g_extra)
    if (w) windows.push_back(w.get());
  return windows;
}

void WhenShown() {
  if (g_whenShown) g_whenShown();
  g_whenShown = nullptr;
}

void SetCaptureFunction(std::function<void()> capture) { g_capture = std::move(capture); }

bool IsCapturing() { return static_cast<bool>(g_capture); }

void CaptureNow() {
  if (g_capture) g_capture();
}

}  // namespace qorgallery
