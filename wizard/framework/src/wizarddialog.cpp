#include "appwiz/wizarddialog.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wizard.h>

#include <memory>
#include <set>

#include "maingui/dialogbase.h"
#include "appwiz/appwizrun.h"
#include "appwiz/picture.h"

namespace {

wxBitmap FrameworkPicture(const wxWindow* window, const CString& caption) {
  return appwiz::MakeWizardPicture(caption, wxColour(0x2e, 0x5d, 0x3a), wxColour(0xa8, 0xd5, 0xa2),
                                   window->GetContentScaleFactor());
}

// The framework's project page: the project's name and the folder its files
// go to. The folder follows the name until it is typed in.
class CNewProjectPage : public wxWizardPageSimple {
 public:
  CNewProjectPage(wxWizard* parent, const CString& name, const CString& base) : wxWizardPageSimple(parent), m_base(base) {
    const int wrap = FromDIP(380);
    auto* page = new wxBoxSizer(wxVERTICAL);
    page->Add(new wxStaticText(this, wxID_ANY, L"工程名称："), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    m_name = new wxTextCtrl(this, IDC_PROJECT_NAME, name);
    page->Add(m_name, 0, wxEXPAND | wxALL, 5);
    auto* nameNote = new wxStaticText(this, wxID_ANY, L"字母、数字、“_”和“-”，以字母开头；也是库文件 <名称>.so 的名称。");
    nameNote->SetLabel(WrapText(nameNote, nameNote->GetLabel(), wrap));
    page->Add(nameNote, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    page->Add(new wxStaticText(this, wxID_ANY, L"位置："), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_folder = new wxTextCtrl(this, IDC_PROJECT_FOLDER, FolderFor(name));
    row->Add(m_folder, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(new wxButton(this, IDC_PROJECT_BROWSE, L"浏览…"), 0, wxALIGN_CENTER_VERTICAL);
    page->Add(row, 0, wxEXPAND | wxALL, 5);
    auto* folderNote = new wxStaticText(this, wxID_ANY, L"工程的文件写入此文件夹；其中已有的同名文件不会被覆盖。");
    folderNote->SetLabel(WrapText(folderNote, folderNote->GetLabel(), wrap));
    page->Add(folderNote, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizerAndFit(page);
    m_name->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
      if (!m_folderTyped) m_folder->ChangeValue(FolderFor(m_name->GetValue()));
    });
    m_folder->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_folderTyped = true; });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      wxDirDialog dialog(this, L"选择工程的位置", m_folder->GetValue());
      if (dialog.ShowModal() != wxID_OK) return;
      m_folderTyped = true;
      m_folder->ChangeValue(dialog.GetPath());
    }, IDC_PROJECT_BROWSE);
  }

  CString Name() const { return m_name->GetValue(); }
  CString Folder() const { return m_folder->GetValue(); }
  wxBitmap GetBitmap() const override { return FrameworkPicture(this, L"新建工程"); }

 private:
  CString FolderFor(const CString& name) const {
    if (name.IsEmpty()) return m_base;
    return m_base.EndsWith(L"/") ? m_base + name : m_base + L"/" + name;
  }

  CString m_base;
  wxTextCtrl* m_name = nullptr;
  wxTextCtrl* m_folder = nullptr;
  bool m_folderTyped = false;
};

// What will be made, as the custom wizard's confirm.inf says it.
class CConfirmPage : public wxWizardPageSimple {
 public:
  explicit CConfirmPage(wxWizard* parent) : wxWizardPageSimple(parent) {
    auto* page = new wxBoxSizer(wxVERTICAL);
    page->Add(new wxStaticText(this, wxID_ANY, L"按“完成”创建工程："), 0, wxALL, 5);
    m_text = new wxTextCtrl(this, IDC_CONFIRM_TEXT, wxEmptyString, wxDefaultPosition, FromDIP(wxSize(380, 300)),
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    page->Add(m_text, 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(page);
  }
  void SetText(const CString& text) { m_text->ChangeValue(text); }
  wxBitmap GetBitmap() const override { return FrameworkPicture(this, L"确认"); }

 private:
  wxTextCtrl* m_text = nullptr;
};

wxWindow* g_messageParent = nullptr;
void ShowMessage(const CString& text) {
  wxMessageDialog box(g_messageParent, text, L"Gantrel", wxOK | wxICON_WARNING);
  box.SetOKLabel(L"确定");
  box.ShowModal();
}

class CAppWizDialog : public wxWizard {
 public:
  CAppWizDialog(wxWindow* parent, CCustomAppWiz& wizard, const CString& name, const CString& base) {
    Create(parent, wxID_ANY, L"新建插件工程 - Gantrel", FrameworkPicture(parent ? parent : this, L"新建工程"));
    // Every page gets the same area, as the development environment's steps
    // all have one size: a step made while the window shows fits in it and
    // the window does not change under the user.
    SetPageSize(FromDIP(wxSize(420, 440)));
    m_project = new CNewProjectPage(this, name, base);
    m_confirm = new CConfirmPage(this);
    Adopt(m_project);
    Adopt(m_confirm);
    m_run = std::make_unique<CAppWizRun>(wizard, this);
    Bind(wxEVT_WIZARD_BEFORE_PAGE_CHANGED, &CAppWizDialog::OnBeforeChange, this);
    // The window's buttons speak the program's language; the wizard names
    // its Next button anew on every page.
    Bind(wxEVT_WIZARD_PAGE_CHANGED, [this](wxWizardEvent& event) {
      Relabel();
      event.Skip();
    });
    g_messageParent = this;
    SetAppWizMessageHandler(ShowMessage);
  }
  ~CAppWizDialog() override {
    SetAppWizMessageHandler(nullptr);
    g_messageParent = nullptr;
  }

  bool Run(int firstPage, std::vector<std::string>& written) {
    wxWizardPage* start = m_project;
    for (int i = 0; i < firstPage && Forward(); ++i) start = CurrentPage();
    const bool finished = RunWizard(start);
    if (finished && m_generated) written = m_written;
    // The custom wizard ends its steps (pages of this window) before the
    // window goes.
    m_run.reset();
    return finished && m_generated;
  }

 private:
  void Relabel() {
    const std::pair<int, const wchar_t*> labels[] = {
        {wxID_BACKWARD, L"< 上一步(&B)"},
        {wxID_FORWARD, m_run && m_run->CurrentPage() == CAppWizRun::Page::Confirm ? L"完成(&F)" : L"下一步(&N) >"},
        {wxID_CANCEL, L"取消"}};
    for (const auto& [id, label] : labels)
      if (wxWindow* button = FindWindow(id)) {
        button->SetLabel(label);
        button->SetInitialSize();  // the size the new label needs
      }
    Layout();
  }

  void Adopt(wxWizardPageSimple* page) {
    if (!m_adopted.insert(page).second) return;
    // Only the confirmation has no next page (its button is Finish), only
    // the project page no previous one.
    if (page != m_confirm) page->SetNext(m_confirm);
    if (page != m_project) page->SetPrev(m_project);
    GetPageAreaSizer()->Add(page);
    // The window shows a page itself when it turns to it; a page made while
    // the window shows would otherwise be shown at once and drawn before its
    // layout.
    page->Hide();
  }

  wxWizardPageSimple* CurrentPage() {
    switch (m_run->CurrentPage()) {
      case CAppWizRun::Page::Project:
        return m_project;
      case CAppWizRun::Page::Confirm: {
        CString text, error;
        if (!m_run->ConfirmationText(text, error)) text = error;
        m_confirm->SetText(text);
        return m_confirm;
      }
      case CAppWizRun::Page::Step:
        break;
    }
    CAppWizStepDlg* step = m_run->CurrentStep();
    Adopt(step);
    return step;
  }

  bool Forward() {
    if (m_run->CurrentPage() == CAppWizRun::Page::Project) m_run->SetProject(m_project->Name(), m_project->Folder());
    return m_run->Next();
  }

  void OnBeforeChange(wxWizardEvent& event) {
    auto* current = dynamic_cast<wxWizardPageSimple*>(event.GetPage());
    if (event.GetDirection() && m_run->CurrentPage() == CAppWizRun::Page::Confirm) {
      // Finish: the window closes only when the project was made.
      CString error;
      m_written.clear();
      if (!m_run->Generate(m_written, error)) {
        AppWizMessageBox(error);
        event.Veto();
        return;
      }
      m_generated = true;
      return;
    }
    if (!current || !(event.GetDirection() ? Forward() : m_run->Back())) {
      event.Veto();
      return;
    }
    wxWizardPageSimple* target = CurrentPage();
    if (event.GetDirection()) current->SetNext(target);
    else current->SetPrev(target);
  }

  std::unique_ptr<CAppWizRun> m_run;
  CNewProjectPage* m_project = nullptr;
  CConfirmPage* m_confirm = nullptr;
  std::set<wxWizardPage*> m_adopted;
  std::vector<std::string> m_written;
  bool m_generated = false;
};

}  // namespace

bool RunAppWizDialog(CCustomAppWiz& wizard, wxWindow* parent, const CString& name, const CString& folder,
                     std::vector<std::string>& written, int firstPage) {
  auto* dialog = new CAppWizDialog(parent, wizard, name, folder);
  const bool generated = dialog->Run(firstPage, written);
  dialog->Destroy();
  return generated;
}
