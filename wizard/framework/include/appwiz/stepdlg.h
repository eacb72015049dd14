// A step of a custom wizard: a wizard page whose members are exchanged with
// its controls. A step lives before and without its window: a run without
// windows keeps the controls' values by id instead, so the same exchange
// and the same OnDismiss serve both.
#pragma once

#include <wx/wizard.h>

#include <map>

#include "afx/cstring.h"

namespace appwiz {

// The values of a step's controls when it has no window, by control id:
// an edit's text, a list position in decimal, a check box "0" or "1", and
// a radio group's position in decimal under the id of its first button.
using CControlValues = std::map<int, CString>;

class CDataExchange {
 public:
  struct Failure {};
  // Ends the exchange; the focus goes to the control last exchanged.
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate = FALSE;  // TRUE: controls to members
  wxWindow* m_pDlgWnd = nullptr;    // the page, when it has its window
  CControlValues* m_pValues = nullptr;  // otherwise
  int m_nLastId = 0;
};

void DDX_Text(CDataExchange* dx, int id, CString& value);
// A choice's position (-1 none).
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The position of the selected button among the group's ids.
void DDX_Radio(CDataExchange* dx, std::initializer_list<int> ids, int& value);

}  // namespace appwiz

class CAppWizStepDlg : public wxWizardPageSimple {
 public:
  // templateId names the step (its dialog template in the original).
  explicit CAppWizStepDlg(UINT templateId) : m_nIDTemplate(templateId) {}
  UINT GetTemplateId() const { return m_nIDTemplate; }

  // Leaving the step (Next, Back or Finish); FALSE stays on it.
  virtual BOOL OnDismiss() { return TRUE; }

  // The exchange in one direction; FALSE when a check failed.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // The framework's, when the step is first shown: with a wizard window the
  // page's window and controls are made; then the members go to the
  // controls (or to the control values).
  void Prepare(wxWizard* window);
  appwiz::CControlValues& ControlValues() { return m_values; }

 protected:
  virtual void DoDataExchange(appwiz::CDataExchange* /*dx*/) {}
  // Makes the page's controls, with their ids, in the page's window.
  virtual void CreateControls() = 0;

 private:
  UINT m_nIDTemplate;
  bool m_bPrepared = false;
  appwiz::CControlValues m_values;
};
