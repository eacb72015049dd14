// The windows of a plot run: the sheet, the notice and the tip, the pause
// and continue dialogs and the progress window, installed as the plot UI.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>

#include "guihelpers.h"
#include "maincore/comcmdbase.h"
#include "mainplot/newplot.h"
#include "mainplotgui/plotdialogs.h"
#include "mainplotgui/plotpages.h"

using namespace plotgui;
using namespace progressex;

namespace {

// The window returned by Current(), without ownership. Create sets it and Destroy clears it.
CProgressExWindow* g_current = nullptr;

// A text that wraps at a width in dialog units.
wxStaticText* Text(wxWindow* parent, int id, const wxString& text, int units) {
  auto* label = new wxStaticText(parent, id, wxString());
  label->SetLabel(WrapText(label, text, DialogUnits(parent, units, 0).x));
  return label;
}

// Uses the standard OK and Cancel ids under other captions, so the dialogs' normal OnOK and
// OnCancel handling applies. Realize must come last, since it arranges the added buttons in the
// platform's order.
wxSizer* Buttons(wxWindow* parent, const wxString& ok, const wxString& cancel) {
  auto* row = new wxStdDialogButtonSizer();
  auto* yes = new wxButton(parent, wxID_OK, ok);
  yes->SetDefault();
  row->AddButton(yes);
  row->AddButton(new wxButton(parent, wxID_CANCEL, cancel));
  row->Realize();
  return row;
}

// "重要提示" (314).
class CShowInfoWindow : public CQORIconDialog {
 public:
  explicit CShowInfoWindow(CShowInfoDlg& logic) : CQORIconDialog(314, MainWindow()), m_logic(logic) {}

 protected:
  BOOL OnInitDialog() override {
    CQORIconDialog::OnInitDialog();
    // An empty caption falls back to the general title.
    SetCaption(m_logic.m_strCaption.IsEmpty() ? CString(L"重要提示") : m_logic.m_strCaption);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(Text(this, 1098, m_logic.m_strText, 240), 0, wxALL, FromDIP(12));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_check = new wxCheckBox(this, 1097, L"下次不再提示");
    m_check->SetValue(m_logic.m_nCheck == 1);
    row->Add(m_check, 1, wxALIGN_CENTER_VERTICAL);
    auto* close = new wxButton(this, wxID_OK, L"关闭");
    close->SetDefault();
    row->Add(close);
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(12));
    SetSizer(top);
    top->SetSizeHints(this);
    return TRUE;
  }
  void OnOK() override { End(IDOK); }
  void OnCancel() override { End(IDCANCEL); }

 private:
  // Both ways of closing pass through here, so the tick is kept even when the user cancels.
  void End(int result) {
    m_logic.m_nCheck = m_check->GetValue() ? 1 : 0;
    EndDialog(result);
  }
  CShowInfoDlg& m_logic;
  wxCheckBox* m_check = nullptr;
};

// "应用技巧" (341).
class CTechWindow : public CQORIconDialog {
 public:
  explicit CTechWindow(CTechDlg& logic) : CQORIconDialog(341, MainWindow()), m_logic(logic) {}

 protected:
  BOOL OnInitDialog() override {
    CQORIconDialog::OnInitDialog();
    SetCaption(m_logic.m_strCaption);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(Text(this, 1237, m_logic.m_strDetail, 240), 0, wxALL, FromDIP(12));
    top->Add(new wxStaticText(this, 1238, m_logic.m_strAddress), 0, wxLEFT | wxRIGHT, FromDIP(12));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* visit = new wxButton(this, 1239, L"访问网址");
    visit->Enable(m_logic.HasAddress());
    row->Add(visit);
    row->AddStretchSpacer();
    auto* close = new wxButton(this, wxID_OK, L"关闭");
    close->SetDefault();
    row->Add(close);
    top->Add(row, 0, wxEXPAND | wxALL, FromDIP(12));
    SetSizer(top);
    top->SetSizeHints(this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic.OnVisit(); }, 1239);
    return TRUE;
  }

 private:
  CTechDlg& m_logic;
};

// "暂停批量打印" (208).
class CPausePlotWindow : public CQORIconDialog {
 public:
  CPausePlotWindow() : CQORIconDialog(208, MainWindow()) {}

 protected:
  BOOL OnInitDialog() override {
    CQORIconDialog::OnInitDialog();
    SetCaption(CString(L"暂停批量打印") + CKWTComCmdBase::GetVersionText());
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(Text(this, wxID_ANY,
                  L"当前批量打印作业已经暂停，为保证批量打印能够正确完成，请不要在系统自动启动的AutoCAD中进行任何操作。", 220),
             0, wxALL, FromDIP(12));
    top->Add(Text(this, wxID_ANY,
                  L"为便于用户正确识别QOR批量处理系统自动启动的AutoCAD，系统已经将窗口标题修改为AutoCAD（QOR批量处理中）。", 220),
             0, wxLEFT | wxRIGHT, FromDIP(12));
    top->Add(Buttons(this, L"继续打印", L"取消打印"), 0, wxEXPAND | wxALL, FromDIP(12));
    SetSizer(top);
    top->SetSizeHints(this);
    return TRUE;
  }
};

// "继续批量打印" (147), counting down by timer 1.
class CContinuePlotWindow : public CQORIconDialog {
 public:
  explicit CContinuePlotWindow(CContinuePlotDlg& logic)
      : CQORIconDialog(147, MainWindow()), m_logic(logic), m_timer(this, CContinuePlotDlg::kTimerId) {}

 protected:
  BOOL OnInitDialog() override {
    CQORIconDialog::OnInitDialog();
    SetCaption(m_logic.m_strCaption);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(Text(this, wxID_ANY, L"系统已经将第一页图纸发送到打印机（或文件），请先检查打印区域设置及打印页面设置是否正确。", 220),
             0, wxALL, FromDIP(12));
    top->Add(Text(this, wxID_ANY,
                  L"是否需要继续打印？（倒计时结束后系统将自动继续打印，如果不需要倒计时，请取消下面选项）", 220),
             0, wxLEFT | wxRIGHT, FromDIP(12));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_auto = new wxCheckBox(this, 1157, L"自动倒计时");
    m_auto->SetValue(m_logic.m_nAutoCountdown != 0);
    row->Add(m_auto, 0, wxALIGN_CENTER_VERTICAL);
    row->AddSpacer(FromDIP(12));
    m_countdown = new wxStaticText(this, 1158, wxString::Format("%d", m_logic.m_nSecondsLeft));
    // Reserves the width of four digits, so the row does not shift as the number gets shorter.
    m_countdown->SetMinSize(wxSize(GetTextExtent(L"0000").x, -1));
    row->Add(m_countdown, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxALL, FromDIP(12));
    top->Add(Buttons(this, L"继续打印", L"取消打印"), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(12));
    SetSizer(top);
    top->SetSizeHints(this);
    // The box only informs the logic. The timer keeps running, and the logic decides at each tick
    // what it means.
    m_auto->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_logic.SetAutoCountdown(m_auto->GetValue()); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) {
      // A true result ends the wait. The timer is stopped before the dialog closes, as in OnOK and
      // OnCancel, so no further tick is produced for a closed dialog.
      if (m_logic.OnTimer(event.GetId())) {
        m_timer.Stop();
        EndDialog(IDOK);
        return;
      }
      m_countdown->SetLabel(m_logic.m_strCountdown);
      SetTitle(m_logic.m_strCaption);
    });
    m_timer.Start(CContinuePlotDlg::kTimerMs);
    Raise();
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
  CContinuePlotDlg& m_logic;
  wxTimer m_timer;
  wxCheckBox* m_auto = nullptr;
  wxStaticText* m_countdown = nullptr;
};

// The progress window's dialog (207 "批量打印"): its buttons call the
// logic; Enter does nothing; Esc with the focus here is 取消.
class CProgressExDialog : public CQORIconDialog {
 public:
  CProgressExDialog(wxWindow* parent, CProgressExDlg& logic) : CQORIconDialog(207, parent), m_logic(logic) {}

  // Does the steps that DoModal would otherwise bring about: creates the window, then calls
  // OnInitDialog directly. The size must be settled before centring, or the position would be
  // worked out from the wrong size.
  void Build(wxWindow* parent) {
    Create(parent, wxID_ANY, L"批量打印", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU);
    OnInitDialog();
    GetSizer()->SetSizeHints(this);
    CentreOnParent();
  }

 protected:
  BOOL OnInitDialog() override {
    m_tooltip.Create(this, true);
    SetIcons(GetProgramIcons());
    auto* top = new wxBoxSizer(wxVERTICAL);
    const int width = DialogUnits(this, 260, 0).x;
    // The fixed width with an ellipsis in the middle keeps a long path from widening the window,
    // and both its beginning and its end stay readable.
    const auto line = [&](int id, const wchar_t* text) {
      auto* label = new wxStaticText(this, id, text, wxDefaultPosition, wxSize(width, -1), wxST_ELLIPSIZE_MIDDLE);
      top->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
    };
    // Puts a gauge and its percentage side by side. The sample string reserves room for the
    // longest expected text, so the gauge keeps its length while the numbers grow.
    const auto bar = [&](int barId, int textId, const wchar_t* sample) {
      auto* row = new wxBoxSizer(wxHORIZONTAL);
      row->Add(new wxGauge(this, barId, 100, wxDefaultPosition, wxSize(-1, FromDIP(16))), 1,
               wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
      auto* percent = new wxStaticText(this, textId, L"0%", wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
      percent->SetMinSize(wxSize(GetTextExtent(sample).x, -1));
      row->Add(percent, 0, wxALIGN_CENTER_VERTICAL);
      top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
    };
    line(kFileName, L"文件名称：");
    line(kFileFolder, L"文件路径：");
    bar(kFileBar, kFilePercent, L"100%(00000/00000)");
    line(kOperation, L"当前操作：");
    line(kPageTotal, L"页面总数：");
    bar(kPageBar, kPagePercent, L"100%(00000/00000)");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    for (const auto& [id, label] : {std::pair{kRun, L"执行"}, std::pair{kPause, L"暂停"},
                                    std::pair{kStop, L"停止（Esc）"}, std::pair{kCancel, L"取消"}}) {
      // The cancel button gets the standard wxID_CANCEL, and the binding below has to use that
      // same id.
      buttons->Add(new wxButton(this, id == kCancel ? wxID_CANCEL : id, label), 0, wxLEFT, FromDIP(6));
    }
    top->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(10));
    SetSizer(top);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic.OnRun(); }, kRun);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic.OnPause(); }, kPause);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic.OnStop(); }, kStop);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic.OnCancel(); }, wxID_CANCEL);
    // Closing is treated as a cancel request. The event is not skipped, so the window stays until
    // the logic has it taken down.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { m_logic.OnCancel(); });
    // A key that is not skipped ends here, which is how both Enter keys are kept from pressing the
    // focused button. Other keys are passed on.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
      if (e.GetKeyCode() == WXK_ESCAPE) {
        m_logic.OnCancel();
      } else if (e.GetKeyCode() != WXK_RETURN && e.GetKeyCode() != WXK_NUMPAD_ENTER) {
        e.Skip();
      }
    });
    return TRUE;
  }

 private:
  CProgressExDlg& m_logic;
};

}  // namespace

// ------------------------------------------------------------- the progress

CProgressExWindow* CProgressExWindow::Current() { return g_current; }

// Takes the lock on the top-level owner, builds and shows the dialog, and then registers this
// object as current. Every successful call needs a matching Destroy to release the owner. The
// owner may be null when there is no main window.
BOOL CProgressExWindow::Create(CProgressExDlg& logic) {
  wxWindow* owner = MainWindow();
  if (owner) owner = wxGetTopLevelParent(owner);
  m_ownerLock.Take(owner);
  auto* dialog = new CProgressExDialog(owner, logic);
  dialog->Build(owner);
  m_dialog = dialog;
  dialog->Show();
  dialog->Raise();
  g_current = this;
  return TRUE;
}

// Clears the current pointer only if it still refers to this object, so a window created later is
// not unregistered by an earlier one.
void CProgressExWindow::Destroy() {
  if (g_current == this) g_current = nullptr;
  m_ownerLock.Release(m_dialog);
}

void CProgressExWindow::SetCaption(const CString& caption) {
  if (m_dialog) m_dialog->SetTitle(caption);
}

// Sets the gauge to the difference of the limits, held between 1 and 65535. Limits 0 and 0 give 1,
// so an empty job still has a valid range, and 0 to 100000 gives 65535. An id that is not a gauge
// is ignored.
void CProgressExWindow::SetBarRange(int bar, int lower, int upper) {
  // The bar's range is 16-bit, as the original control's.
  if (auto* gauge = m_dialog ? dynamic_cast<wxGauge*>(m_dialog->FindWindow(bar)) : nullptr)
    gauge->SetRange(std::clamp(upper - lower, 1, 65535));
}

// The position is held within the gauge's current range, so the range should be set first. With a
// range of 100, a position of 120 shows as 100.
void CProgressExWindow::SetBarPos(int bar, int pos) {
  if (auto* gauge = m_dialog ? dynamic_cast<wxGauge*>(m_dialog->FindWindow(bar)) : nullptr)
    gauge->SetValue(std::clamp(pos, 0, gauge->GetRange()));
}

// Does nothing if there is no dialog or no control with this id, as with the other setters.
void CProgressExWindow::SetItemText(int id, const CString& text) {
  if (wxWindow* item = m_dialog ? m_dialog->FindWindow(id) : nullptr) item->SetLabel(text);
}

void CProgressExWindow::EnableItem(int id, BOOL enable) {
  if (wxWindow* item = m_dialog ? m_dialog->FindWindow(id) : nullptr) item->Enable(enable != FALSE);
}

// Lets waiting events run during the plot, so button handlers may call the logic from inside this
// call. The argument true makes a nested call return quietly instead of raising an assertion.
void CProgressExWindow::PumpMessages() {
  if (wxTheApp) wxTheApp->Yield(true);
}

// Asks for the key state directly, so it does not depend on a key event reaching the dialog.
BOOL CProgressExWindow::IsEscapeDown() { return wxGetKeyState(WXK_ESCAPE); }

// ----------------------------------------------------------------- the UI

int CWxNewPlotUi::EditSheet(CNewPlotSheet& sheet) {
  CBatNewPlotPage1 range(sheet.m_params);
  CBatNewPlotPage2 setup(sheet.m_params, sheet.m_pLists);
  CBatNewPlotPage3 file(sheet.m_params);
  // The setup page is given the file page before the sheet opens, so it can reach it while the
  // sheet is shown.
  setup.m_pFilePage = &file;
  return ShowPlotSheet(sheet.m_strCaption, sheet.m_nParamSetId, sheet.m_nParamSetVersion, {&range, &setup, &file});
}

// The result is dropped, since the user's answer has already been written to dlg.
void CWxNewPlotUi::ShowInfo(CShowInfoDlg& dlg) { CShowInfoWindow(dlg).DoModal(); }

void CWxNewPlotUi::ShowTech(CTechDlg& dlg) { CTechWindow(dlg).DoModal(); }

int CWxNewPlotUi::ShowPause() { return CPausePlotWindow().DoModal(); }

int CWxNewPlotUi::ShowContinue(CContinuePlotDlg& dlg) { return CContinuePlotWindow(dlg).DoModal(); }

// Returns the wrapper only. Its dialog appears when Create is called, and the caller owns the
// object.
std::unique_ptr<IProgressExWindow> CWxNewPlotUi::CreateProgressWindow() { return std::make_unique<CProgressExWindow>(); }

// The UI object is static because its address is handed over and must stay valid after this
// function returns. Repeated calls install the same object again.
void InstallNewPlotWindows() {
  static CWxNewPlotUi ui;
  SetNewPlotUi(&ui);
}
