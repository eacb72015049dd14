#include "mainframesgui/framedialogs.h"

#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "guihelpers.h"
#include "maincore/comcmdbase.h"
#include "mainframes/frametables.h"
#include "mainframes/userstrings.h"

using namespace plotgui;

namespace {

enum : int {
  kUserDefined = 1359, kReady = 1360, kCodes = 1361, kDescription = 1362,
  kNames = 1310, kExplanation = 1311, kExpression = 1312, kHelp = 1313,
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
