/*
 * Builds the updater's question and its download progress window with wxWidgets and puts them
 * behind the interfaces that the updater's logic calls. InstallUpdaterWindows has to run before
 * the updater asks or downloads anything; after that a question opens a modal CQORUpdateDlg and a
 * download gets its own CProgressWindow around a modeless CProgressDlg. The progress window has no
 * event loop of its own: StepIt and CheckCancel let waiting messages run, and Cancel only sets a
 * flag that the download must fetch through CheckCancel.
 */
#include "updategui/updatewindows.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "maingui/dialogbase.h"
#include "panelres/panelicons.h"

namespace qorupdate {

// Only the window and its own copy of the prompt are made here; the controls follow in DoModal.
CQORUpdateDlg::CQORUpdateDlg(const CUpdatePrompt& prompt, wxWindow* parent)
    : wxDialog(parent, 102, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE), m_prompt(prompt) {}

BOOL CQORUpdateDlg::OnInitDialog() {
  SetIcons(PanelIcons("update", 128));
  CString caption;
  caption.Format(L"%s在线升级", m_prompt.name);
  SetTitle(caption);
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* head = new wxBoxSizer(wxHORIZONTAL);
  head->Add(new wxStaticBitmap(this, wxID_ANY, PanelBitmap("update", 128, 32)), 0, wxALL | wxALIGN_TOP, FromDIP(8));
  CString text;
  text.Format(L"%s的最新版本是%s，您计算机上安装的版本是%s，是否需要从网络更新？", m_prompt.name, m_prompt.latestVersion,
              m_prompt.installedVersion);
  // The text is wrapped before the layout, because the sizer takes the label's width as it is and
  // one long line would stretch the dialog.
  auto* label = new wxStaticText(this, kPromptId, WrapText(this, text, FromDIP(330)));
  head->Add(label, 1, wxALL | wxALIGN_CENTER_VERTICAL, FromDIP(8));
  top->Add(head, 0, wxEXPAND);
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, L"软件升级：");
  // The notes come with Windows line ends; the text control wants plain ones.
  wxString notes = m_prompt.notes;
  // Once the line ends are plain, Trim(false) takes the white space off the front only, so notes
  // that begin with an empty line start at their first word.
  notes.Replace(L"\r\n", L"\n");
  notes.Trim(false);
  // Controls in a static box sizer take the box as their parent and not the dialog.
  auto* edit = new wxTextCtrl(group->GetStaticBox(), kNotesId, notes, wxDefaultPosition, FromDIP(wxSize(380, 180)),
                              wxTE_MULTILINE | wxTE_READONLY);
  group->Add(edit, 1, wxEXPAND | wxALL, FromDIP(4));
  top->Add(group, 1, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(8));
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  auto* update = new wxButton(this, wxID_OK, L"升级");
  buttons->Add(update, 0, wxALL, FromDIP(4));
  buttons->Add(new wxButton(this, wxID_CANCEL, L"放弃"), 0, wxALL, FromDIP(4));
  top->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(4));
  update->SetDefault();
  SetSizerAndFit(top);
  CentreOnScreen();
  return TRUE;
}

// The controls are built on each call, so an object serves for one question. Closing the dialog in
// any way other than the update button counts as IDCANCEL.
int CQORUpdateDlg::DoModal() {
  OnInitDialog();
  return ShowModal() == wxID_OK ? IDOK : IDCANCEL;
}

// No window exists until Create. The setters allow for that by checking their control pointers,
// and range and step are kept in members meanwhile.
CProgressDlg::CProgressDlg() = default;

CProgressDlg::~CProgressDlg() {
  // This matters only when the object goes without Destroy, which clears the flag.
  if (m_bOwnerDisabled && m_pOwner) m_pOwner->Enable();
}

BOOL CProgressDlg::Create(wxWindow* parent) {
  m_pOwner = parent ? wxGetTopLevelParent(parent) : nullptr;
  // Only an owner that was enabled is disabled and noted, so a window that something else had
  // disabled is not enabled at the end.
  if (m_pOwner && m_pOwner->IsEnabled()) {
    m_pOwner->Disable();
    m_bOwnerDisabled = true;
  }
  if (!wxDialog::Create(m_pOwner, 103, L"正在下载升级程序", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU)) {
    // Without a progress window nothing would give the owner back, so it is enabled again at once.
    if (m_bOwnerDisabled) m_pOwner->Enable();
    m_bOwnerDisabled = false;
    return FALSE;
  }
  SetIcons(PanelIcons("update", 200));
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_pStatus = new wxStaticText(this, kStatusId, wxString());
  top->Add(m_pStatus, 0, wxEXPAND | wxALL, FromDIP(8));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_pBar = new wxGauge(this, kBarId, 100, wxDefaultPosition, FromDIP(wxSize(300, -1)));
  row->Add(m_pBar, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
  m_pPercent = new wxStaticText(this, kPercentId, L" 0 %", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE | wxALIGN_RIGHT);
  // Room for the widest text is reserved, so the bar does not shift when the digits grow from " 0
  // %" to "100%".
  m_pPercent->SetMinSize(m_pPercent->GetTextExtent(L"100%  "));
  row->Add(m_pPercent, 0, wxALIGN_CENTER_VERTICAL);
  top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(8));
  auto* cancel = new wxButton(this, wxID_CANCEL, L"取消");
  top->Add(cancel, 0, wxALIGN_RIGHT | wxALL, FromDIP(8));
  // Handling the button here replaces the dialog's own cancel, which would close the window while
  // the download still runs.
  Bind(wxEVT_BUTTON, &CProgressDlg::OnCancel, this, wxID_CANCEL);
  // Closing the window is Cancel as well; the window stays until the
  // download ends.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { m_bCancel = TRUE; });
  SetSizerAndFit(top);
  // A range set before Create reached only the members; this passes it on to the bar.
  SetRange(m_nLower, m_nUpper);
  m_nPos = m_nLower;
  m_pBar->SetValue(0);
  CentreOnScreen();
  Show();
  return TRUE;
}

void CProgressDlg::SetRange(int lower, int upper) {
  // The bar's own range is 16-bit, as the platform's was.
  m_nLower = static_cast<short>(lower);
  // The cast keeps the low 16 bits: 12801 stays, while 70000 would become 4464. The lower bound is
  // signed, so 40000 would become -25536.
  m_nUpper = static_cast<unsigned short>(upper);
  // An empty or reversed range still gives the gauge a range of 1.
  if (m_pBar) m_pBar->SetRange(std::max(1, m_nUpper - m_nLower));
}

void CProgressDlg::SetStep(int step) { m_nStep = step; }

void CProgressDlg::SetStatus(const CString& text) {
  if (m_pStatus) m_pStatus->SetLabel(text);
  // The window is fitted again, as the new text may be wider than the old one.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
}

void CProgressDlg::StepIt() {
  // Messages run before the step, so the window repaints and a click on Cancel is noted even while
  // the download keeps the thread busy.
  PumpMessages();
  m_nPos += m_nStep;
  // Passing the upper bound wraps round: with 0 to 100 and a step of 10, 100 stays as the full bar
  // and the next step gives 0 + (110 - 100) = 10.
  if (m_nPos > m_nUpper) m_nPos = m_nLower + (m_nPos - m_nUpper);
  if (m_pBar) m_pBar->SetValue(m_nPos - m_nLower);
  UpdatePercent();
}

void CProgressDlg::UpdatePercent() {
  if (!m_pPercent) return;
  const CString text = ProgressPercentText(m_nPos, m_nLower, m_nUpper);
  // Many steps share one percentage, about 128 of them with an upper bound of 12801, so the label
  // is touched only when its text changes.
  if (m_pPercent->GetLabel() != text) m_pPercent->SetLabel(text);
}

// Reading clears the flag, so one press is reported once and the caller has to act on it or
// remember it.
BOOL CProgressDlg::CheckCancel() {
  PumpMessages();
  const BOOL cancel = m_bCancel;
  m_bCancel = FALSE;
  return cancel;
}

void CProgressDlg::PumpMessages() {
  // With true, a call made while a yield is already running returns quietly. Without an
  // application object there are no messages to run.
  if (wxTheApp) wxTheApp->Yield(true);
}

bool CProgressDlg::Destroy() {
  // The owner is enabled before the window goes, so that it can become active again. Clearing the
  // flag keeps the destructor, which may run later, from touching an owner that might be gone by
  // then.
  if (m_bOwnerDisabled && m_pOwner) m_pOwner->Enable();
  m_bOwnerDisabled = false;
  return wxDialog::Destroy();
}

void CProgressDlg::OnCancel(wxCommandEvent&) { m_bCancel = TRUE; }

namespace {

// The window behind the download's seam; the window itself is destroyed
// with wxWidgets' deferred deletion.
class CProgressWindow : public IDownloadProgress {
 public:
  BOOL Create() override {
    // The window lives on the heap because wxWidgets deletes it itself some time after Destroy.
    // One whose creation failed never gets that far and is deleted directly.
    m_dlg = new CProgressDlg;
    if (!m_dlg->Create(nullptr)) {
      delete m_dlg;
      m_dlg = nullptr;
      return FALSE;
    }
    return TRUE;
  }
  // This and the calls below use m_dlg unchecked, so they are allowed only between a successful
  // Create and DestroyWindow.
  void SetCaption(const CString& caption) override { m_dlg->SetTitle(caption); }
  void SetRange(int lower, int upper) override { m_dlg->SetRange(lower, upper); }
  void SetStep(int step) override { m_dlg->SetStep(step); }
  void SetStatus(const CString& text) override { m_dlg->SetStatus(text); }
  void StepIt() override { m_dlg->StepIt(); }
  BOOL CheckCancel() override { return m_dlg->CheckCancel(); }
  void DestroyWindow() override {
    if (m_dlg) m_dlg->DestroyWindow();
    // The pointer is dropped because the window now belongs to wxWidgets; a second call, such as
    // the one from the destructor, then does nothing.
    m_dlg = nullptr;
  }
  ~CProgressWindow() override { DestroyWindow(); }

 private:
  CProgressDlg* m_dlg = nullptr;
};

std::unique_ptr<IDownloadProgress> MakeProgressWindow() { return std::make_unique<CProgressWindow>(); }

class CPromptWindow : public IUpdatePromptUi {
 public:
  BOOL AskForUpdate(const CUpdatePrompt& prompt) override {
    CQORUpdateDlg dlg(prompt);
    return dlg.DoModal() == IDOK;
  }
};

}  // namespace

void InstallUpdaterWindows() {
  // The seams are given plain pointers to these objects, so they are static and outlast this call.
  // Progress windows are installed as a factory instead, since each download needs a new one.
  static CWxMessageBoxUi boxes;
  static CPromptWindow prompt;
  qorui::SetMessageBoxUi(&boxes);
  SetUpdatePromptUi(&prompt);
  SetProgressFactory(MakeProgressWindow);
}

}  // namespace qorupdate
