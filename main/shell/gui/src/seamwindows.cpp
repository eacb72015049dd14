#include "mainwnd/seamwindows.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <ctime>

#include "com/afxdisp.h"
#include "maincore/comcmdbase.h"
#include "maingui/controls.h"
#include "mainwnd/plenarapp.h"
#include "mainwnd/mainframe.h"
#include "mainwnd/ribbon.h"

namespace {

CProgressWindow* g_currentProgress = nullptr;

// Lines of text that wrap at a fixed width, for the hints.
wxStaticText* Hint(wxWindow* parent, int id, const wxString& text, int width) {
  auto* label = new wxStaticText(parent, id, wxString());
  label->SetLabel(WrapText(label, text, width));
  return label;
}

wxStaticBitmap* Picture(wxWindow* parent, RibbonIcon icon, int size) {
  return new wxStaticBitmap(parent, wxID_ANY, DrawRibbonIcon(icon, size, parent->GetContentScaleFactor()));
}

// The modal windows of the busy filter and the watchdog: built from their
// logic, driven by their timers.
class CWaitingWindow : public CQORIconDialog {
 public:
  explicit CWaitingWindow(CWaitingDlg& logic) : CQORIconDialog(316), m_logic(logic), m_check(this, 1), m_spin(this, 2) {}

 protected:
  BOOL OnInitDialog() override {
    m_logic.OnInitDialog(static_cast<LONGLONG>(std::time(nullptr)));
    SetCaption(m_logic.m_strCaption.IsEmpty() ? CString(L"等待文件打开") : m_logic.m_strCaption);
    CQORIconDialog::OnInitDialog();
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(Picture(this, RibbonIcon::OpenFile, 32), 0, wxALL, FromDIP(10));
    auto* texts = new wxBoxSizer(wxVERTICAL);
    const int width = DialogUnits(this, 200, 0).x;
    m_slow = new wxStaticText(this, seamid::kWaitSlow, m_logic.m_strSlow);
    m_slow->SetMinSize(wxSize(width, -1));
    texts->Add(m_slow, 0, wxBOTTOM, FromDIP(6));
    texts->Add(new wxStaticText(this, seamid::kWaitName, m_logic.m_strNameText), 0, wxBOTTOM, FromDIP(4));
    m_elapsed = new wxStaticText(this, seamid::kWaitElapsed, m_logic.m_strElapsed);
    texts->Add(m_elapsed, 0, wxBOTTOM, FromDIP(8));
    row->Add(texts, 1, wxTOP | wxRIGHT, FromDIP(10));
    top->Add(row, 0, wxEXPAND);
    auto* hintRow = new wxBoxSizer(wxHORIZONTAL);
    hintRow->Add(Picture(this, RibbonIcon::Help, 32), 0, wxALL, FromDIP(10));
    hintRow->Add(Hint(this, seamid::kWaitHint, m_logic.m_strHint, width), 1, wxTOP | wxRIGHT | wxBOTTOM, FromDIP(10));
    top->Add(hintRow, 0, wxEXPAND);
    SetSizer(top);
    // Esc is the only way to close it by hand.
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      if (m_logic.OnCheckTimer()) {
        m_check.Stop();
        m_spin.Stop();
        EndDialog(IDOK);
        return;
      }
      m_elapsed->SetLabel(m_logic.m_strElapsed);
    }, 1);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      m_logic.OnSpinTimer();
      m_slow->SetLabel(m_logic.m_strSlow);
    }, 2);
    m_check.Start(1000);
    m_spin.Start(250);
    return TRUE;
  }
  void OnCancel() override {
    m_check.Stop();
    m_spin.Stop();
    CQORIconDialog::OnCancel();
  }

 private:
  CWaitingDlg& m_logic;
  wxTimer m_check, m_spin;
  wxStaticText* m_slow = nullptr;
  wxStaticText* m_elapsed = nullptr;
};

class CRetryWindow : public CQORIconDialog {
 public:
  explicit CRetryWindow(CAutoRetryDlg& logic) : CQORIconDialog(151), m_logic(logic), m_timer(this, 1) {
    SetCaption(L"服务器忙");
  }

 protected:
  BOOL OnInitDialog() override {
    m_logic.OnInitDialog();
    CQORIconDialog::OnInitDialog();
    auto* top = new wxBoxSizer(wxVERTICAL);
    CLayoutBuilder b(this, top, DialogUnits(this, 210, 0).x);
    b.BeginGroup(L"服务器忙：");
    b.WrappedLabel(seamid::kRetryHint, m_logic.m_strHint);
    b.AddSpace(4);
    m_auto = b.Check(seamid::kRetryAuto, m_logic.m_strCheckCaption);
    m_auto->SetValue(m_logic.m_bAutoRetry != FALSE);
    b.EndGroup();
    auto* buttons = new wxStdDialogButtonSizer();
    auto* retry = new wxButton(this, wxID_OK, L"重试");
    retry->SetDefault();
    buttons->AddButton(retry);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, L"取消"));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(6));
    SetSizer(top);
    m_auto->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_logic.SetAutoRetry(m_auto->GetValue()); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      if (m_logic.OnTimer()) {
        OnOK();
        return;
      }
      m_auto->SetLabel(m_logic.m_strCheckCaption);
    });
    m_timer.Start(1000);
    return TRUE;
  }
  void OnOK() override {
    m_timer.Stop();
    EndDialog(IDOK);
  }
  void OnCancel() override {
    m_timer.Stop();
    EndDialog(IDCANCEL);
  }

 private:
  CAutoRetryDlg& m_logic;
  wxTimer m_timer;
  wxCheckBox* m_auto = nullptr;
};

// The progress window's dialog: Cancel asks; Esc held down is read by the
// run itself, so the key does nothing here.
class CProgressDialog : public CQORIconDialog {
 public:
  CProgressDialog(wxWindow* parent, CProgressDlg& logic) : CQORIconDialog(102, parent), m_logic(logic) {}

  void Build(wxWindow* parent) {
    Create(parent, wxID_ANY, L"QOR批量处理系统", wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU);
    OnInitDialog();
    GetSizer()->SetSizeHints(this);
    CentreOnParent();
  }

 protected:
  BOOL OnInitDialog() override {
    m_tooltip.Create(this, true);
    SetIcons(GetProgramIcons());
    auto* top = new wxBoxSizer(wxVERTICAL);
    const int width = DialogUnits(this, 270, 0).x;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(Picture(this, RibbonIcon::RunCommand, 32), 0, wxALL, FromDIP(10));
    auto* lines = new wxBoxSizer(wxVERTICAL);
    auto* name = new wxStaticText(this, seamid::kProgressName, L"文件名称：", wxDefaultPosition, wxSize(width, -1),
                                  wxST_ELLIPSIZE_MIDDLE);
    auto* folder = new wxStaticText(this, seamid::kProgressFolder, L"文件路径：", wxDefaultPosition, wxSize(width, -1),
                                    wxST_ELLIPSIZE_MIDDLE);
    lines->Add(name, 0, wxBOTTOM, FromDIP(4));
    lines->Add(folder, 0, wxBOTTOM, FromDIP(8));
    auto* barRow = new wxBoxSizer(wxHORIZONTAL);
    barRow->Add(new wxGauge(this, seamid::kProgressBar, 100, wxDefaultPosition, wxSize(-1, FromDIP(18))), 1,
                wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    auto* percent = new wxStaticText(this, seamid::kProgressPercent, L" 0 %", wxDefaultPosition, wxDefaultSize,
                                     wxALIGN_RIGHT);
    percent->SetMinSize(wxSize(GetTextExtent(L"100%(00000/00000)").x, -1));
    barRow->Add(percent, 0, wxALIGN_CENTER_VERTICAL);
    lines->Add(barRow, 0, wxEXPAND);
    row->Add(lines, 1, wxTOP | wxRIGHT, FromDIP(10));
    top->Add(row, 0, wxEXPAND);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(new wxStaticText(this, wxID_ANY, L"长时间按住ESC键可以取消当前批处理任务！"), 1, wxALIGN_CENTER_VERTICAL);
    bottom->Add(new wxButton(this, wxID_CANCEL, L"取消"), 0);
    top->Add(bottom, 0, wxEXPAND | wxALL, FromDIP(10));
    SetSizer(top);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic.OnCancel(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { m_logic.OnCancel(); });
    Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& e) {
      if (e.GetKeyCode() != WXK_ESCAPE) e.Skip();
    });
    return TRUE;
  }

 private:
  CProgressDlg& m_logic;
};

}  // namespace

// ------------------------------------------------------------------ progress

CProgressWindow* CProgressWindow::Current() { return g_currentProgress; }

BOOL CProgressWindow::Create(CProgressDlg& logic) {
  wxWindow* owner = HasPlenarApp() && GetPlenarApp().m_pMainWnd ? static_cast<wxWindow*>(GetPlenarApp().m_pMainWnd)
                                                               : wxTheApp->GetTopWindow();
  m_ownerLock.Take(owner);
  auto* dialog = new CProgressDialog(owner, logic);
  dialog->Build(owner);
  m_dialog = dialog;
  m_bar = dynamic_cast<wxGauge*>(dialog->FindWindow(seamid::kProgressBar));
  m_percent = dynamic_cast<wxStaticText*>(dialog->FindWindow(seamid::kProgressPercent));
  m_name = dynamic_cast<wxStaticText*>(dialog->FindWindow(seamid::kProgressName));
  m_folder = dynamic_cast<wxStaticText*>(dialog->FindWindow(seamid::kProgressFolder));
  dialog->Show();
  dialog->Raise();
  g_currentProgress = this;
  return TRUE;
}

void CProgressWindow::Destroy() {
  if (g_currentProgress == this) g_currentProgress = nullptr;
  m_ownerLock.Release(m_dialog);
}

void CProgressWindow::SetCaption(const CString& caption) {
  if (m_dialog) m_dialog->SetTitle(caption);
}

void CProgressWindow::SetBarRange(int lower, int upper) {
  if (m_bar) m_bar->SetRange(std::max(1, upper - lower));
}

void CProgressWindow::SetBarPos(int pos) {
  if (m_bar) m_bar->SetValue(std::clamp(pos, 0, m_bar->GetRange()));
}

void CProgressWindow::SetPercentText(const CString& text) {
  if (m_percent && m_percent->GetLabel() != text) m_percent->SetLabel(text);
}

void CProgressWindow::SetFileLines(const CString& nameLine, const CString& folderLine) {
  if (m_name) m_name->SetLabel(nameLine);
  if (m_folder) m_folder->SetLabel(folderLine);
}

void CProgressWindow::PumpMessages() {
  // Every waiting event of the program: paint, timers, the progress
  // window's own buttons. The main window is disabled meanwhile.
  if (wxTheApp) wxTheApp->Yield(true);
}

BOOL CProgressWindow::IsEscapeDown() { return wxGetKeyState(WXK_ESCAPE); }

// ------------------------------------------------------------------ modal windows

int CWaitingWindowUi::DoModal(CWaitingDlg& dlg) {
  CWaitingWindow window(dlg);
  return window.DoModal();
}

int CAutoRetryWindowUi::DoModal(CAutoRetryDlg& dlg) {
  CRetryWindow window(dlg);
  return window.DoModal();
}

void InstallMainWindowSeams() {
  static CWaitingWindowUi waiting;
  static CAutoRetryWindowUi retry;
  InstallWindowSeams();
  SetWaitingDialogUi(&waiting);
  SetRetryDialogUi(&retry);
  SetProgressWindowFactory([] { return std::make_unique<CProgressWindow>(); });
  // While an automation call waits, the program repaints and its timers
  // run; the user's input waits until the call is done.
  COleMessageFilter::SetMessagePump([] {
    static bool pumping = false;
    if (pumping) return;
    pumping = true;
    wxEventLoopGuarantor loop;
    wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_TIMER);
    pumping = false;
  });
}
