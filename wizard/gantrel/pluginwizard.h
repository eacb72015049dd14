// Gantrel: the custom wizard that makes plug-in library projects for the
// main program's SDK. After the framework's DLL step it asks for the
// plug-in's name, the number of its commands and four optional functions,
// and fills the macro dictionary that the templates are expanded with.
#pragma once

#include "appwiz/customappwiz.h"
#include "appwiz/stepdlg.h"

// Text for a quoted C string: a backslash goes before every backslash and
// double quote, from the end of the text towards its start.
CString EscapeForCString(const CString& text);

// Why a plug-in name cannot be used; empty when it can.
CString CheckSoftName(const CString& name);

class CPluginWizardStepDlg : public CAppWizStepDlg {
 public:
  CPluginWizardStepDlg();
  BOOL OnDismiss() override;
  wxBitmap GetBitmap() const override;

 protected:
  void DoDataExchange(appwiz::CDataExchange* dx) override;
  void CreateControls() override;

 private:
  CString m_strSoftName = L"My";
  int m_nCmdCount = 1;  // the list position: two commands
  int m_bMenuTip = FALSE;
  int m_bMenuEnable = FALSE;
  int m_bPrepDo = FALSE;
  int m_bCmdMsg = FALSE;
};

class CPluginWizardChooser {
 public:
  CPluginWizardChooser();
  ~CPluginWizardChooser();
  CPluginWizardChooser(const CPluginWizardChooser&) = delete;
  CPluginWizardChooser& operator=(const CPluginWizardChooser&) = delete;

  CAppWizStepDlg* Next(CAppWizStepDlg* dlg);
  CAppWizStepDlg* Back(CAppWizStepDlg* dlg);

 private:
  static constexpr int kSlots = 3;
  int m_nCurrDlg = 0;
  CAppWizStepDlg* m_pDlgs[kSlots] = {};
};

class CPluginWizardExtension : public CCustomAppWiz {
 public:
  void InitCustomAppWiz() override;
  void ExitCustomAppWiz() override;
  CAppWizStepDlg* Next(CAppWizStepDlg* dlg) override;
  CAppWizStepDlg* Back(CAppWizStepDlg* dlg) override;
  void CustomizeProject() override;

 private:
  CPluginWizardChooser* m_pChooser = nullptr;
};

// The one extension object, which the library registers when it loads.
extern CPluginWizardExtension thePluginWizard;
