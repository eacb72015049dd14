/*
 * Moves a step's values between its members and its controls or, while it has no window, a map
 * from control id to text. UpdateData fills a CDataExchange and calls the step's DoDataExchange,
 * whose DDX calls serve both directions by m_bSaveAndValidate. A failed check throws Failure,
 * which skips the exchanges after it and becomes FALSE in UpdateData.
 */
#include "appwiz/stepdlg.h"

#include <wx/checkbox.h>
#include <wx/ctrlsub.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace appwiz {

namespace {

// The control of the id, remembered as the one a failed check goes back to.
wxWindow* Control(CDataExchange* dx, int id) {
  dx->m_nLastId = id;
  return dx->m_pDlgWnd ? dx->m_pDlgWnd->FindWindow(id) : nullptr;
}

// A control value that is a whole number (a position, a check box).
void ExchangeNumber(CDataExchange* dx, int id, int& value) {
  CControlValues& values = *dx->m_pValues;
  if (!dx->m_bSaveAndValidate) {
    values[id] = wxString::Format(L"%d", value);
    return;
  }
  const auto found = values.find(id);
  // An id without an entry leaves the member as it was.
  if (found == values.end()) return;
  long number = 0;
  // Fail throws, so a text that is no number does not reach the member.
  if (!found->second.ToLong(&number)) dx->Fail();
  value = static_cast<int>(number);
}

}  // namespace

// Does not return. The focus goes to the id that Control noted last, so a DDX function calls
// Control before it checks.
void CDataExchange::Fail() {
  if (m_pDlgWnd)
    if (wxWindow* control = m_pDlgWnd->FindWindow(m_nLastId)) control->SetFocus();
  throw Failure{};
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  wxWindow* control = Control(dx, id);
  if (!dx->m_pDlgWnd) {
    CControlValues& values = *dx->m_pValues;
    if (!dx->m_bSaveAndValidate) values[id] = value;
    else if (const auto found = values.find(id); found != values.end()) value = found->second;
    return;
  }
  // ChangeValue sends no text event, so loading a value does not look like typing. A missing
  // control leaves the value alone.
  if (auto* text = dynamic_cast<wxTextCtrl*>(control)) {
    if (dx->m_bSaveAndValidate) value = text->GetValue();
    else text->ChangeValue(value);
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  wxWindow* control = Control(dx, id);
  if (!dx->m_pDlgWnd) return ExchangeNumber(dx, id, index);
  // An index outside the list clears the selection: with 3 items, both -1 and 3 select nothing.
  if (auto* items = dynamic_cast<wxItemContainer*>(control)) {
    if (dx->m_bSaveAndValidate) index = items->GetSelection();
    else items->SetSelection(index >= 0 && static_cast<unsigned>(index) < items->GetCount() ? index : wxNOT_FOUND);
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  wxWindow* control = Control(dx, id);
  if (!dx->m_pDlgWnd) {
    ExchangeNumber(dx, id, value);
    if (value != 0 && value != 1) dx->Fail();
    return;
  }
  if (auto* check = dynamic_cast<wxCheckBox*>(control)) {
    if (dx->m_bSaveAndValidate) value = check->GetValue() ? 1 : 0;
    else check->SetValue(value != 0);
  }
}

void DDX_Radio(CDataExchange* dx, std::initializer_list<int> ids, int& value) {
  if (ids.size() == 0) return;
  // The first id stands for the whole group: it is the key in the map and gets the focus on
  // failure.
  Control(dx, *ids.begin());
  if (!dx->m_pDlgWnd) {
    ExchangeNumber(dx, *ids.begin(), value);
    // With two ids, 0 and 1 pass and 2 fails.
    if (value < 0 || value >= static_cast<int>(ids.size())) dx->Fail();
    return;
  }
  int position = 0;
  for (int id : ids) {
    if (auto* button = dynamic_cast<wxRadioButton*>(dx->m_pDlgWnd->FindWindow(id))) {
      if (!dx->m_bSaveAndValidate && position == value) button->SetValue(true);
      if (dx->m_bSaveAndValidate && button->GetValue()) value = position;
    }
    // Counted even when a button is missing, so the buttons after it keep their numbers.
    ++position;
  }
}

}  // namespace appwiz

BOOL CAppWizStepDlg::UpdateData(BOOL saveAndValidate) {
  appwiz::CDataExchange dx;
  dx.m_bSaveAndValidate = saveAndValidate;
  dx.m_pDlgWnd = GetHandle() ? this : nullptr;
  dx.m_pValues = &m_values;
  try {
    DoDataExchange(&dx);
  } catch (const appwiz::CDataExchange::Failure&) {
    // Members exchanged before the failure keep their new values.
    return FALSE;
  }
  return TRUE;
}

void CAppWizStepDlg::Prepare(wxWizard* window) {
  // A second call must not make the controls again or load over what the user entered.
  if (m_bPrepared) return;
  m_bPrepared = true;
  if (window) {
    Create(window);
    CreateControls();
  }
  // Comes after CreateControls, as the controls must exist to be filled; without a window it fills
  // the map.
  UpdateData(FALSE);
}
