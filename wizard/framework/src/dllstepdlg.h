// The framework's standard DLL step (see appwiz/dllstep.h).
#pragma once

#include "appwiz/dllstep.h"
#include "appwiz/stepdlg.h"

class CDllOptionsStepDlg : public CAppWizStepDlg {
 public:
  CDllOptionsStepDlg() : CAppWizStepDlg(IDD_DLLPROJOPTIONS) {}
  BOOL OnDismiss() override;

 protected:
  void DoDataExchange(appwiz::CDataExchange* dx) override;
  void CreateControls() override;

 private:
  int m_nKind = 0;  // 0 regular, 1 extension
  int m_bComments = TRUE;
};
