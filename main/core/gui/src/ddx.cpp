#include "maingui/ddx.h"

#include <cmath>

#include <wx/checkbox.h>
#include <wx/ctrlsub.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "maincore/optionvalues.h"
#include "mainui/uiseams.h"

wxWindow* CDataExchange::PrepareCtrl(int id) {
  wxWindow* control = m_pDlgWnd->FindWindow(id);
  if (control) m_pLastCtrl = control;
  return control;
}

void CDataExchange::Fail() {
  if (m_pLastCtrl) {
    m_pLastCtrl->SetFocus();
    if (auto* text = dynamic_cast<wxTextCtrl*>(m_pLastCtrl)) text->SelectAll();
  }
  throw Failure{};
}

void DDX_Check(CDataExchange& dx, int id, int& value) {
  auto* check = dynamic_cast<wxCheckBox*>(dx.PrepareCtrl(id));
  if (!check) return;
  if (dx.m_bSaveAndValidate) value = check->GetValue() ? 1 : 0;
  else check->SetValue(value != 0);
}

void DDX_Radio(CDataExchange& dx, std::initializer_list<int> ids, int& value) {
  std::vector<wxRadioButton*> buttons;
  for (int id : ids) {
    auto* button = dynamic_cast<wxRadioButton*>(dx.m_pDlgWnd->FindWindow(id));
    if (button) buttons.push_back(button);
  }
  if (buttons.empty()) return;
  dx.m_pLastCtrl = buttons.front();
  if (dx.m_bSaveAndValidate) {
    value = -1;
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i]->GetValue()) value = static_cast<int>(i);
  } else {
    const size_t pos = value >= 0 && static_cast<size_t>(value) < buttons.size() ? static_cast<size_t>(value) : 0;
    buttons[pos]->SetValue(true);
  }
}

void DDX_Text(CDataExchange& dx, int id, CString& value) {
  wxWindow* control = dx.PrepareCtrl(id);
  if (auto* text = dynamic_cast<wxTextCtrl*>(control)) {
    if (dx.m_bSaveAndValidate) value = text->GetValue();
    else text->ChangeValue(value);
  } else if (control) {
    if (dx.m_bSaveAndValidate) value = control->GetLabel();
    else control->SetLabel(value);
  }
}

void DDX_Text(CDataExchange& dx, int id, int& value) {
  wxWindow* control = dx.PrepareCtrl(id);
  auto* text = dynamic_cast<wxTextCtrl*>(control);
  if (!text) return;
  if (!dx.m_bSaveAndValidate) {
    text->ChangeValue(wxString::Format("%d", value));
    return;
  }
  int parsed = 0;
  const CString message = CheckIntegerText(text->GetValue(), false, 0, 0, parsed);
  if (!message.IsEmpty()) {
    qorui::MessageBox(message, kRangeCheckCaption, MB_OK | MB_ICONINFORMATION);
    dx.Fail();
  }
  value = parsed;
}

void DDX_Text(CDataExchange& dx, int id, double& value) {
  auto* text = dynamic_cast<wxTextEntry*>(dx.PrepareCtrl(id));
  if (!text) return;
  if (!dx.m_bSaveAndValidate) {
    text->ChangeValue(wxString::FromCDouble(value));
    return;
  }
  wxString typed = text->GetValue();
  typed.Trim().Trim(false);
  double parsed = 0;
  if (!typed.ToCDouble(&parsed) || !std::isfinite(parsed)) {
    qorui::MessageBox(L"请输入一个数字！", kRangeCheckCaption, MB_OK | MB_ICONINFORMATION);
    dx.Fail();
  }
  value = parsed;
}

void DDV_MinMaxInt(CDataExchange& dx, int value, int min, int max) {
  if (!dx.m_bSaveAndValidate || (value >= min && value <= max)) return;
  CString message;
  message.Format(L"请输入%d到%d之间的整数！", min, max);
  qorui::MessageBox(message, kRangeCheckCaption, MB_OK | MB_ICONINFORMATION);
  dx.Fail();
}

void DDX_CBIndex(CDataExchange& dx, int id, int& index) {
  auto* items = dynamic_cast<wxItemContainer*>(dx.PrepareCtrl(id));
  if (!items) return;
  if (dx.m_bSaveAndValidate) index = items->GetSelection();
  else items->SetSelection(index >= 0 && static_cast<unsigned>(index) < items->GetCount() ? index : wxNOT_FOUND);
}
