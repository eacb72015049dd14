#include "maingui/platformdlgs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "maincore/autocadinfo.h"
#include "maincore/comcmdbase.h"
#include "maincore/namecheck.h"
#include "maingui/controls.h"

namespace {

constexpr const wchar_t* kPlatform = L"AutoCAD";

CString Fill(const wchar_t* format, int times = 1) {
  CString text;
  switch (times) {
    case 2: text.Format(format, kPlatform, kPlatform); break;
    case 3: text.Format(format, kPlatform, kPlatform, kPlatform); break;
    case 4: text.Format(format, kPlatform, kPlatform, kPlatform, kPlatform); break;
    default: text.Format(format, kPlatform); break;
  }
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------

CAutoCADSelDlg::CAutoCADSelDlg(wxWindow* parent) : CQORIconDialog(209, parent) {
  m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimerTick(); });
}

CAutoCADSelDlg::~CAutoCADSelDlg() { m_timer.Stop(); }

wxListBox* CAutoCADSelDlg::List() const { return dynamic_cast<wxListBox*>(FindWindow(kList)); }

BOOL CAutoCADSelDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  if (!m_installed) {
    m_scan = std::make_unique<CGetAutoCADVerInfo>();
    m_installed = ScanInstalled(*m_scan);
  }
  auto* top = new wxBoxSizer(wxVERTICAL);
  CLayoutBuilder b(this, top, DialogUnits(this, 260, 0).x);
  b.BeginGroup(L"图形平台：");
  b.Radio(kUseRunning, Fill(L"使用已经启动的%s平台（推荐先启动%s，后启动本程序）", 2), true);
  b.Radio(kStartListed, Fill(L"启动以下列表中选定的%s版本"));
  auto* list = new wxListBox(b.Parent(), kList);
  list->SetMinSize(wxSize(DialogUnits(this, 200, 0).x, FromDIP(140)));
  b.Add(list, 1);
  b.BeginRow();
  b.Check(kShowAll, Fill(L"显示全部%s平台"));
  b.AddStretch();
  b.Add(new CQORLinkStatic(b.Parent(), kLink, L"使用中望、浩辰CAD请点击这里", kOtherPlatformsUrl));
  b.EndRow();
  b.Radio(kIgnore, Fill(L"忽略%s平台，先启动“批量处理”"));
  b.EndGroup();
  b.BeginGroup(L"选项设置：");
  b.BeginRow();
  b.Check(kAutoCountdown, L"界面自动倒计时并自动选择");
  b.Add(new wxStaticText(b.Parent(), kCountdown, L"0000"));
  b.EndRow();
  b.Check(kShowAtStart, L"启动时显示本图形平台选择界面");
  b.EndGroup();
  b.BeginGroup(L"重要提示：");
  b.WrappedLabel(kHint, Fill(L"1.为提高本程序启动速度，建议先启动%s，然后再启动批量处理系统并选择“使用已经启动的%s平台”。\n"
                             L"2.vista、win7～win11操作系统下启用UAC时，以管理员身份运行的QOR批量处理系统只能识别以管理员身份运营的%s，反之亦然。",
                             3));
  b.EndGroup();
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, kInfo, L"说明"), 0, wxALIGN_CENTER_VERTICAL);
  buttons->AddStretchSpacer();
  buttons->Add(CreateOkCancel(this), 0, wxALIGN_CENTER_VERTICAL);
  top->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(6));
  SetSizer(top);

  auto* link = dynamic_cast<CQORLinkStatic*>(FindWindow(kLink));
  link->SetTipText(L"如果您使用的CAD平台是中望或浩辰，请点击这里");
  AddControlTip(m_tooltip, kUseRunning, L"$1使用已经启动的CAD$2已经启动AutoCAD的版本如括号内所示，请确认该AutoCAD空闲");
  AddControlTip(m_tooltip, kStartListed, L"$1自行启动CAD$2从以下CAD列表中选择一个版本自行启动");
  AddControlTip(m_tooltip, kAutoCountdown, L"$1是否自动倒计时$2倒计时结束后，系统将按默认情况启动或使用已有AutoCAD");
  AddControlTip(m_tooltip, kInfo, L"$1显示说明$2显示支持的CAD版本，及批量处理系统启动和绑定CAD的详细说明");
  AddControlTip(m_tooltip, kShowAtStart, L"$1启动时是否显示本对话框$2如果选择本项，每次启动批量处理系统时都会显示本对话框");
  AddControlTip(m_tooltip, wxID_OK, L"$1启动批量处理系统$2按当前设置，启动或使用已有AutoCAD进程");
  AddControlTip(m_tooltip, wxID_CANCEL, L"$1放弃批量处理系统$2不启动批量处理系统并关闭本对话框");
  AddControlTip(m_tooltip, kList, L"$1CAD列表$2批量处理系统支持的CAD列表，包括已经安装的CAD和未安装的CAD");

  FillList();
  m_strCountdown = CountdownText();
  SetTitle(Caption());
  // The running editor, when one is to be looked for.
  int running = 0;
  if (m_bFindRunning) {
    CLSID clsid;
    if (m_runningRelease) running = m_runningRelease();
    else if (SUCCEEDED(CLSIDFromProgID(kAutoCADProgId, &clsid))) running = CGetAutoCADVerInfo::GetRunningRelease(clsid, nullptr);
  }
  if (running > 0) {
    m_nRunningIndex = running - 1;
    CString text;
    text.Format(L"使用已经启动的%s平台（%s）", kPlatform, CGetAutoCADVerInfo::GetProductName(m_nRunningIndex));
    FindWindow(kUseRunning)->SetLabel(text);
  } else {
    FindWindow(kUseRunning)->Disable();
    if (m_nWay == 1) m_nWay = 0;
  }
  UpdateData(FALSE);
  EnableList();
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateData(TRUE); }, kAutoCountdown);
  for (int id : {kUseRunning, kStartListed, kIgnore})
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
      UpdateData(TRUE);
      EnableList();
    }, id);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPlatformInfo(); }, kInfo);
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    const int selected = List()->GetSelection();
    int newSelected = -1;
    const auto lines = OnShowAllChanged(dynamic_cast<wxCheckBox*>(FindWindow(kShowAll))->GetValue(), selected,
                                        m_installed, newSelected);
    SetLines(lines, newSelected);
  }, kShowAll);
  m_timer.Start(1000);
  return TRUE;
}

void CAutoCADSelDlg::SetLines(const std::vector<CString>& lines, int selected) {
  wxListBox* list = List();
  list->Clear();
  for (const CString& line : lines) list->Append(line);
  if (selected >= 0) list->SetSelection(selected);
}

void CAutoCADSelDlg::FillList() {
  int selected = -1;
  const auto lines = CAutoCADSelLogic::FillList(m_installed, selected);
  SetLines(lines, selected);
}

void CAutoCADSelDlg::EnableList() {
  for (int id : {static_cast<int>(kList), static_cast<int>(kShowAll)}) FindWindow(id)->Enable(m_nWay == 0);
}

void CAutoCADSelDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, kAutoCountdown, m_bAutoCountdown);
  DDX_Check(dx, kShowAtStart, m_bShowAtStart);
  DDX_Text(dx, kCountdown, m_strCountdown);
  DDX_Radio(dx, {kStartListed, kUseRunning, kIgnore}, m_nWay);
  DDX_Check(dx, kShowAll, m_bShowAll);
}

void CAutoCADSelDlg::OnTimerTick() {
  if (!GetHandle() || !IsModal()) return;
  UpdateData(TRUE);
  CString text, caption;
  const Tick tick = OnTimer(text, caption);
  if (tick == kTickIgnored) return;
  m_strCountdown = text;
  UpdateData(FALSE);
  SetTitle(caption);
  if (tick == kTickConfirm) {
    m_timer.Stop();
    EndDialog(IDOK);  // confirmed without the checks of OK
  }
}

void CAutoCADSelDlg::OnPlatformInfo() {
  RunPaused([this] {
    if (m_runInfo) {
      m_runInfo();
      return;
    }
    CPlatInfoDlg info(this);
    info.DoModal();
  });
}

void CAutoCADSelDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  wxListBox* list = List();
  const int selected = list->GetSelection();
  if (!CAutoCADSelLogic::OnOK(selected, selected >= 0 ? CString(list->GetString(selected)) : CString())) return;
  m_timer.Stop();
  EndDialog(IDOK);
}

// ---------------------------------------------------------------------------

CNoPlatformDlg::CNoPlatformDlg(wxWindow* parent) : CQORIconDialog(328, parent) {
  SetCaption(CString(L"启动说明") + CKWTComCmdBase::GetVersionText());
}

BOOL CNoPlatformDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  // No Cancel button: Esc and the close button end it with IDCANCEL.
  SetEscapeId(wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndDialog(IDCANCEL); });
  auto* top = new wxBoxSizer(wxVERTICAL);
  CLayoutBuilder b(this, top, DialogUnits(this, 220, 0).x);
  b.BeginGroup(L"启动说明：");
  b.WrappedLabel(1174, m_strMessage);
  b.AddSpace(6);
  b.Radio(1161, Fill(L"直接退出，重启%s后再运行“批量处理”"), true);
  b.BeginRow();
  b.AddSpace(20);
  b.Check(1120, Fill(L"自动修改设置，允许批量处理自动启动%s"));
  b.EndRow();
  b.Radio(1162, Fill(L"忽略%s平台，先启动“批量处理”"));
  b.EndGroup();
  top->Add(CreateOkCancel(this, false), 0, wxEXPAND | wxALL, FromDIP(6));
  SetSizer(top);
  UpdateData(FALSE);
  EnableCheck();
  for (int id : {1161, 1162})
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
      UpdateData(TRUE);
      EnableCheck();
    }, id);
  return TRUE;
}

void CNoPlatformDlg::EnableCheck() { FindWindow(1120)->Enable(m_nChoice == 0); }

void CNoPlatformDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Radio(dx, {1161, 1162}, m_nChoice);
  DDX_Check(dx, 1120, m_bAllowStart);
}

void CNoPlatformDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  ApplyNoPlatformChoice(m_nChoice, m_bAllowStart);
  EndDialog(IDOK);
}

// ---------------------------------------------------------------------------

CPlatInfoDlg::CPlatInfoDlg(wxWindow* parent) : CQORIconDialog(221, parent) {
  SetCaption(CString(L"平台说明") + CKWTComCmdBase::GetVersionText());
}

BOOL CPlatInfoDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  auto* top = new wxBoxSizer(wxVERTICAL);
  CLayoutBuilder b(this, top, DialogUnits(this, 240, 0).x);
  CString support;
  support.Format(L"%s支持操作系统为Windows2000～Win11，图形平台为%s%d～%s%d，系统位数包括32位和64位。", L"QOR批量处理系统",
                 kPlatform, 2000, kPlatform, 2025);
  b.BeginGroup(L"平台支持：", support, 1171);
  b.EndGroup();
  b.BeginGroup(L"平台匹配：",
               Fill(L"（1）Windows2000及WinXP操作系统下，只支持32位%s；\n（2）32位Vista、Win7～Win11操作系统下，只支持32位%s；\n"
                    L"（3）64位Vista、Win7～Win11操作系统下，只支持64位%s（官方不提供64位版除外）；",
                    3),
               1172);
  b.EndGroup();
  b.BeginGroup(L"平台查找：",
               Fill(L"使用已经启动的%s平台时，必须先启动CAD。注意：\n1.受%s机制限制，系统只能识别最后一次启动的CAD，在最后启动的CAD关闭关闭情况下，"
                    L"即使存在其他已启动CAD，系统也会提示没有活动CAD。\n2.受UAC机制限制，以管理员身份运行的QOR批量处理系统只能识别以管理员身份运行的%s，"
                    L"以非管理员身份运行的QOR批量处理系统只能识别以非管理员身份运行的%s。",
                    4),
               1173);
  b.EndGroup();
  top->Add(CreateOkCancel(this, false), 0, wxEXPAND | wxALL, FromDIP(6));
  SetSizer(top);
  SetEscapeId(wxID_OK);
  return TRUE;
}

// ---------------------------------------------------------------------------

CUITNameDlg::CUITNameDlg(wxWindow* parent) : CQORIconDialog(218, parent) {}

BOOL CUITNameDlg::OnInitDialog() {
  SetCaption(m_strLabel + CKWTComCmdBase::GetVersionText());
  CQORIconDialog::OnInitDialog();
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, m_strLabel + L"：");
  box->GetStaticBox()->SetId(1029);
  auto* edit = new wxTextCtrl(box->GetStaticBox(), 1366);
  box->Add(edit, 0, wxEXPAND | wxALL, FromDIP(6));
  top->Add(box, 0, wxEXPAND | wxALL, FromDIP(6));
  top->Add(CreateOkCancel(this), 0, wxEXPAND | wxALL, FromDIP(6));
  SetSizer(top);
  SetMinSize(wxSize(DialogUnits(this, 262, 0).x, -1));
  UpdateData(FALSE);
  edit->SetFocus();
  edit->SelectAll();
  return TRUE;
}

void CUITNameDlg::DoDataExchange(CDataExchange& dx) { DDX_Text(dx, 1366, m_strName); }

void CUITNameDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (!CheckInfoName(m_strName, m_pItems, m_nOwnIndex)) {
    FindWindow(1366)->SetFocus();
    return;
  }
  EndDialog(IDOK);
}
