#include "mainframesgui/framedialogs.h"

#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "formula/clipboarddata.h"
#include "guihelpers.h"
#include "mainui/uiseams.h"
#include "maincore/comcmdbase.h"
#include "mainframes/frametables.h"
#include "mainframes/userstrings.h"

using namespace plotgui;

namespace {

enum : int {
  kUserDefined = 1359, kReady = 1360, kCodes = 1361, kDescription = 1362,
  kNames = 1310, kExplanation = 1311, kExpression = 1312, kHelp = 1313,
  kStrings = 1166, kFromClipboard = 1167, kFromFile = 1168, kPathShown = 1169, kPreview = 1170, kChoose = 1171,
  kPerFrame = 1172, kPerFile = 1173, kPerFolder = 1174,
};

CLayoutBuilder Builder(CQORIconDialog* dialog, int width) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  dialog->SetSizer(top);
  return CLayoutBuilder(dialog, top, DialogUnits(dialog, width, 0).x);
}

void Finish(CQORIconDialog* dialog) {
  dialog->GetSizer()->Add(CreateOkCancel(dialog, true), 0, wxEXPAND | wxALL, dialog->FromDIP(6));
  dialog->GetSizer()->SetSizeHints(dialog);
}

wxListBox* ListOf(wxWindow* w, int id) { return dynamic_cast<wxListBox*>(w->FindWindow(id)); }

}  // namespace

// ================================================================ 常用信息内容

CUITDefineCodeDlg::CUITDefineCodeDlg(wxWindow* parent) : CQORIconDialog(217, parent) {}

BOOL CUITDefineCodeDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  SetCaption(CString(L"常用信息内容") + CKWTComCmdBase::GetVersionText());
  CLayoutBuilder b = Builder(this, 260);
  b.BeginGroup(L"信息内容：");
  b.Radio(kUserDefined, L"用户定义，确定后输入（支持剪贴板和文本文件）", true);
  b.Radio(kReady, L"系统预定义的常用信息内容（符号模式）");
  auto* list = new wxListBox(b.Parent(), kCodes, wxDefaultPosition, FromDIP(wxSize(-1, 150)));
  for (const CCommonContent& c : kCommonContents) list->Append(c.code);
  b.Add(list, 1);
  b.Add(new wxStaticText(b.Parent(), kDescription, wxString(), wxDefaultPosition, FromDIP(wxSize(-1, 48)),
                         wxST_NO_AUTORESIZE | wxBORDER_SUNKEN),
        1);
  b.EndGroup();
  Finish(this);
  if (!m_nUserDefined) {
    GetDlgItem(kUserDefined)->Enable(false);
    m_nMode = 1;
  }
  list->SetSelection(0);
  UpdateData(FALSE);
  OnClicks(this, {kUserDefined, kReady}, [this] {
    if (UpdateData(TRUE)) UpdateControls();
  });
  list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateData(TRUE); });
  UpdateControls();
  return TRUE;
}

void CUITDefineCodeDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Radio(dx, {kUserDefined, kReady}, m_nMode);
  wxListBox* list = ListOf(this, kCodes);
  if (!list) return;
  if (dx.m_bSaveAndValidate) m_nSelected = list->GetSelection();
  const int row = m_nSelected;
  if (auto* text = dynamic_cast<wxStaticText*>(GetDlgItem(kDescription)))
    text->SetLabel(row >= 0 && row < 15 ? kCommonContents[row].description : L"");
}

void CUITDefineCodeDlg::UpdateControls() {
  EnableItems(this, {kCodes, kDescription}, m_nMode == 1);
}

void CUITDefineCodeDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_nMode == 0) {
    m_strResult = kUserStringPlaceholder;
  } else {
    // Without a chosen row the dialog stays open.
    if (m_nSelected < 0 || m_nSelected >= 15) return;
    m_strResult = kCommonContents[m_nSelected].code;
  }
  EndDialog(IDOK);
}

// ================================================================ 常用表达式

CUseStringDlg::CUseStringDlg(wxWindow* parent) : CQORIconDialog(199, parent) {}

BOOL CUseStringDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  SetCaption(CString(L"常用表达式") + CKWTComCmdBase::GetVersionText());
  CLayoutBuilder b = Builder(this, 300);
  b.BeginRow();
  b.BeginGroup(L"表达式名称：");
  auto* list = new wxListBox(b.Parent(), kNames, wxDefaultPosition, FromDIP(wxSize(110, 220)));
  for (const CCommonExpression& e : kCommonExpressions) list->Append(e.name);
  b.Add(list, 1);
  b.EndGroup();
  b.BeginGroup(L"表达式说明：");
  b.Add(new wxTextCtrl(b.Parent(), kExplanation, wxString(), wxDefaultPosition, FromDIP(wxSize(220, 90)),
                       wxTE_MULTILINE | wxTE_READONLY),
        1);
  b.Label(wxID_ANY, L"表达式描述：");
  b.Add(new wxTextCtrl(b.Parent(), kExpression, wxString(), wxDefaultPosition, FromDIP(wxSize(220, 70)),
                       wxTE_MULTILINE | wxTE_READONLY),
        1);
  b.Button(kHelp, L"帮助");
  b.EndGroup();
  b.EndRow();
  Finish(this);
  list->SetSelection(0);
  m_nSelected = 0;
  ShowRow();
  list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
    UpdateData(TRUE);
    ShowRow();
  });
  OnClicks(this, {kHelp}, [] { OpenFormulaHelp(); });
  return TRUE;
}

void CUseStringDlg::DoDataExchange(CDataExchange& dx) {
  if (wxListBox* list = ListOf(this, kNames); list && dx.m_bSaveAndValidate) m_nSelected = list->GetSelection();
}

void CUseStringDlg::ShowRow() {
  const bool valid = m_nSelected >= 0 && m_nSelected < 30;
  dynamic_cast<wxTextCtrl*>(GetDlgItem(kExplanation))
      ->ChangeValue(valid ? kCommonExpressions[m_nSelected].explanation : L"");
  dynamic_cast<wxTextCtrl*>(GetDlgItem(kExpression))
      ->ChangeValue(valid ? kCommonExpressions[m_nSelected].expression : L"");
}

CString CUseStringDlg::SelectedExpression() const {
  return m_nSelected >= 0 && m_nSelected < 30 ? CString(kCommonExpressions[m_nSelected].expression) : CString();
}

// ================================================================ 确认用户定义字符串

CGetUserStringDlg::CGetUserStringDlg(wxWindow* parent) : CQORIconDialog(153, parent) {
  SetCaption(L"确认用户定义字符串");
}

CGetUserStringDlg::CGetUserStringDlg(int templateId, wxWindow* parent) : CQORIconDialog(templateId, parent) {}

CLookStringDlg::CLookStringDlg(wxWindow* parent) : CGetUserStringDlg(15022, parent) {
  m_bViewer = true;
  SetCaption(CString(L"查看字符串序列") + CKWTComCmdBase::GetVersionText());
}

BOOL CGetUserStringDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  CLayoutBuilder b = Builder(this, 260);
  b.BeginGroup(L"字符串信息：");
  b.BeginRow();
  b.Radio(kFromClipboard, m_bViewer ? L"字符串来源于剪贴板" : L"文本来源于剪贴板", true);
  b.Radio(kFromFile, m_bViewer ? L"字符串来源于文本文件" : L"文本来源于文本文件");
  b.EndRow();
  b.BeginRow();
  b.Add(new wxTextCtrl(b.Parent(), kPathShown, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY), 1);
  b.Button(kChoose, L"选择文件");
  b.EndRow();
  b.Label(kPreview, L"文本预览（共有0个，预览前0个）：");
  b.Add(new wxListBox(b.Parent(), kStrings, wxDefaultPosition, FromDIP(wxSize(-1, 140))), 1);
  b.EndGroup();
  if (!m_bViewer) {
    b.BeginGroup(L"循环方式：");
    b.BeginRow();
    b.Radio(kPerFrame, L"图幅", true);
    b.Radio(kPerFile, L"文件");
    b.Radio(kPerFolder, L"目录");
    b.EndRow();
    b.EndGroup();
  }
  Finish(this);
  // The plug-in keeps no running number per folder.
  if (!m_bViewer) GetDlgItem(kPerFolder)->Enable(false);
  UpdateData(FALSE);
  OnClicks(this, {kFromClipboard}, [this] { LoadClipboard(); });
  OnClicks(this, {kFromFile}, [this] { LoadTextFile(); });
  OnClicks(this, {kChoose}, [this] { ChooseFile(); });
  LoadClipboard();
  return TRUE;
}

void CGetUserStringDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Radio(dx, {kFromClipboard, kFromFile}, m_nSource);
  DDX_Text(dx, kPathShown, m_strPath);
  if (!m_bViewer) DDX_Radio(dx, {kPerFrame, kPerFile, kPerFolder}, m_nNextType);
}

void CGetUserStringDlg::ShowStrings(bool clipboard) {
  wxListBox* list = ListOf(this, kStrings);
  list->Clear();
  for (int i = 0; i < m_strings.Shown(); ++i) list->Append(m_strings.m_strings[static_cast<size_t>(i)]);
  if (m_strings.m_bLoaded) GetDlgItem(kPreview)->SetLabel(m_strings.PreviewLabel(clipboard));
}

void CGetUserStringDlg::LoadClipboard() {
  UpdateData(TRUE);
  EnableItems(this, {kChoose, kPathShown}, false);
  CString text;
  // No text on the clipboard: nothing to take, the list stays empty.
  m_strings = CQORClipboardData::GetClipText(text) ? SplitUserStrings(text) : CUserStrings{};
  ShowStrings(true);
}

void CGetUserStringDlg::LoadTextFile() {
  UpdateData(TRUE);
  EnableItems(this, {kChoose, kPathShown}, true);
  m_strings = CUserStrings{};
  if (!m_strPath.IsEmpty() && !ReadUserStringFile(m_strPath, m_strings)) {
    qorui::MessageBox(L"文本文件无法打开，请选择其他文件！", L"无法打开", MB_OK | MB_ICONINFORMATION);
  }
  ShowStrings(false);
}

void CGetUserStringDlg::ChooseFile() {
  UpdateData(TRUE);
  CString path;
  if (!qorui::ChooseFile(TRUE, L"txt", CString(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, L"文本文件(*.txt)|*.txt||",
                         L"选择文本文件", path))
    return;
  CUserStrings read;
  if (!ReadUserStringFile(path, read)) {
    qorui::MessageBox(L"文本文件无法打开，请选择其他文件！", L"无法打开", MB_OK | MB_ICONINFORMATION);
    return;
  }
  m_strPath = path;
  m_strings = read;
  UpdateData(FALSE);
  ShowStrings(false);
}

void CGetUserStringDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_strings.m_strings.empty()) {
    if (m_bViewer) return EndDialog(IDOK);
    qorui::MessageBox(L"列表中至少需要1个文本，请重新选择！", L"重新选择", MB_OK | MB_ICONINFORMATION);
    return;
  }
  // The file is written here, whole, so that Cancel keeps the one before.
  if (!WriteUserStringFile(m_strings)) {
    qorui::MessageBox(L"程序出现意外错误，无法继续运行，请取消该命令！", L"意外错误", MB_OK | MB_ICONINFORMATION);
    return;
  }
  EndDialog(IDOK);
}
