// The updater's windows: the prompt (dialog 102) and the download's
// progress window (dialog 103), and the seams they stand behind.
#pragma once

#include <wx/dialog.h>

#include "afx/cstring.h"
#include "qorupdate/download.h"
#include "qorupdate/updateapp.h"

class wxGauge;
class wxStaticText;

// The updater is a program of its own; its windows live in their own
// namespace so that the gallery can hold them beside the main program's
// progress window of the same name.
namespace qorupdate {

class CQORUpdateDlg : public wxDialog {
 public:
  CQORUpdateDlg(const CUpdatePrompt& prompt, wxWindow* parent = nullptr);
  // IDOK for "升级", IDCANCEL otherwise.
  int DoModal();

  static constexpr int kPromptId = 1000;
  static constexpr int kNotesId = 1001;

 private:
  BOOL OnInitDialog();
  CUpdatePrompt m_prompt;
};

// A modeless window with a bar, its percentage and Cancel; the owner is
// disabled while it is shown.
class CProgressDlg : public wxDialog {
 public:
  CProgressDlg();
  ~CProgressDlg() override;

  BOOL Create(wxWindow* parent = nullptr);
  void SetRange(int lower, int upper);
  void SetStep(int step);
  void SetStatus(const CString& text);
  void StepIt();
  BOOL CheckCancel();
  void PumpMessages();
  bool Destroy() override;
  BOOL DestroyWindow() { return Destroy(); }
  int GetPos() const { return m_nPos; }

  static constexpr int kBarId = 1003;
  static constexpr int kPercentId = 1004;
  static constexpr int kStatusId = 1005;

 private:
  void UpdatePercent();
  void OnCancel(wxCommandEvent& event);

  int m_nLower = 0;
  int m_nUpper = 100;
  int m_nStep = 10;
  int m_nPos = 0;
  BOOL m_bCancel = FALSE;
  wxWindow* m_pOwner = nullptr;
  bool m_bOwnerDisabled = false;
  wxGauge* m_pBar = nullptr;
  wxStaticText* m_pPercent = nullptr;
  wxStaticText* m_pStatus = nullptr;
};

// Installs the prompt, the progress window and the message boxes as
// windows (the program does at start).
void InstallUpdaterWindows();

}  // namespace qorupdate
