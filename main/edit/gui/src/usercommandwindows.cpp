// The user-defined commands' dialog (用户定制命令): the list of named LISP
// statements with 添加, 编辑, 删除 and 复制, each command edited on the
// sheet of its name (名称) and statement (脚本).
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "editpagekit.h"
#include "maincore/comcmdbase.h"
#include "maineditgui/objectsheets.h"

namespace {

using namespace editgui;

enum : int { kList = 1000, kDescription = 1001, kAdd = 3, kEdit = 4, kDelete = 5, kCopy = 6 };

class CDefCmdPage1 : public CQORPropertyPage {
 public:
  CDefCmdPage1(CDefindCommand& command, bool nameFixed)
      : CQORPropertyPage(132, L"名称"), m_command(command), m_bNameFixed(nameFixed) {}

  // A command needs a name; the sheet stays without a word until it has one.
  BOOL OnApply() override { return UpdateData(TRUE) && !m_command.m_strName.IsEmpty(); }

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"命令名称及说明：");
    b.Label(wxID_ANY, L"命令名称：");
    b.Add(new wxTextCtrl(b.Parent(), 1002, wxString(), wxDefaultPosition, wxDefaultSize,
                         m_bNameFixed ? wxTE_READONLY : 0));
    b.Label(wxID_ANY, L"命令说明：");
    auto* description = new wxTextCtrl(b.Parent(), 1003, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    description->SetMinSize(DialogUnits(GetSafeWindow(), 200, 60));
    b.Add(description, 1);
    b.EndGroup();
    UpdateData(FALSE);
    AddTips(m_tooltip, {{1002, L"$1命令名称$2编辑命令时不允许重命名"}, {1003, L"$1命令说明$2对命令功能的详细描述或说明"}});
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    DDX_Text(dx, 1002, m_command.m_strName);
    DDX_Text(dx, 1003, m_command.m_strDescription);
  }

 private:
  CDefindCommand& m_command;
  bool m_bNameFixed;
};

class CDefCmdPage2 : public CQORPropertyPage {
 public:
  explicit CDefCmdPage2(CDefindCommand& command) : CQORPropertyPage(140, L"脚本"), m_command(command) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"命令功能：");
    auto* statement = new wxTextCtrl(b.Parent(), 1004, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxTE_MULTILINE | wxVSCROLL);
    statement->SetMinSize(DialogUnits(GetSafeWindow(), 200, 90));
    b.Add(statement, 1);
    b.EndGroup();
    UpdateData(FALSE);
    AddControlTip(m_tooltip, 1004, L"$1命令语句$2必须符合lisp语法且不能定义函数");
    return TRUE;
  }
  // The statement's lines as the list file keeps them: CR LF.
  void DoDataExchange(CDataExchange& dx) override {
    auto* box = dynamic_cast<wxTextCtrl*>(dx.PrepareCtrl(1004));
    if (!box) return;
    if (dx.m_bSaveAndValidate) {
      wxString text = box->GetValue();
      text.Replace(L"\r\n", L"\n");
      text.Replace(L"\n", L"\r\n");
      m_command.m_strStatement = text;
    } else {
      wxString text = m_command.m_strStatement;
      text.Replace(L"\r\n", L"\n");
      box->ChangeValue(text);
    }
  }

 private:
  CDefindCommand& m_command;
};

// One command on its two pages; TRUE after OK with the command as edited.
bool EditCommand(wxWindow* parent, const CString& caption, CDefindCommand& command, bool nameFixed) {
  CDefindCommand copy = command;
  CDefCmdPage1 name(copy, nameFixed);
  CDefCmdPage2 statement(copy);
  CUIPropertySheet sheet(caption, parent);
  sheet.AddPage(&name);
  sheet.AddPage(&statement);
  if (sheet.DoModal() != IDOK) return false;
  command = copy;
  return true;
}

class CDefindCommandWindow : public CRecordDialog<CDefindCommandDlg> {
 public:
  using CRecordDialog::CRecordDialog;

 protected:
  BOOL OnInitDialog() override {
    CQORIconDialog::OnInitDialog();
    SetCaption(CString(L"批量运行命令") + CKWTComCmdBase::GetVersionText());
    CLayoutBuilder b = DialogBuilder(this, 220);
    b.BeginGroup(L"自定义：");
    b.Label(wxID_ANY, L"命令功能名称：");
    m_list = new wxListBox(b.Parent(), kList);
    m_list->SetMinSize(DialogUnits(this, 200, 70));
    b.Add(m_list, 1);
    b.Label(wxID_ANY, L"命令功能说明：");
    m_description = new wxTextCtrl(b.Parent(), kDescription, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxTE_MULTILINE | wxTE_READONLY);
    m_description->SetMinSize(DialogUnits(this, 200, 40));
    b.Add(m_description, 1);
    b.EndGroup();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& [id, label] : {std::pair{kAdd, L"添加"}, std::pair{kEdit, L"编辑"}, std::pair{kDelete, L"删除"},
                                    std::pair{kCopy, L"复制"}}) {
      buttons->Add(new wxButton(this, id, label), 0, wxRIGHT, FromDIP(6));
    }
    buttons->AddStretchSpacer(1);
    buttons->Add(new wxButton(this, wxID_OK, L"执行"), 0, wxRIGHT, FromDIP(6));
    buttons->Add(new wxButton(this, wxID_CANCEL, L"关闭"));
    GetSizer()->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(6));
    GetSizer()->SetSizeHints(this);
    for (const CDefindCommand& c : m_edit.m_list) m_list->Append(wxString(c.m_strName));
    // Nothing is chosen until the user chooses: the focus starts on 添加,
    // not on the list, which would pick its first entry.
    m_edit.m_nSelected = -1;
    m_list->SetSelection(wxNOT_FOUND);
    FindWindow(kAdd)->SetFocus();
    AddTips(m_tooltip, {{kList, L"$1命令列表$2系统允许定义的命令名称相同，但建议采用不同名称"},
                        {kCopy, L"$1复制命令$2将选中的命令复制一个添加到命令列表，允许重命名"},
                        {kEdit, L"$1编辑命令$2修改选中命令，不允许重命名"},
                        {kDelete, L"$1删除命令$2删除选中命令，操作后无法撤销"}});
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowDescription(); });
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Edit(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Add(); }, kAdd);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Edit(); }, kEdit);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Delete(); }, kDelete);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Copy(); }, kCopy);
    return TRUE;
  }
  // "执行": the record writes the LISP file of the chosen command, or the
  // dialog stays.
  void OnOK() override {
    m_edit.m_nSelected = m_list->GetSelection();
    CRecordDialog::OnOK();
  }

 private:
  int Selected() const { return m_list->GetSelection(); }
  void ShowDescription() {
    const int i = Selected();
    m_description->ChangeValue(i == wxNOT_FOUND ? wxString() : wxString(m_edit.m_list[i].m_strDescription));
  }
  void Append(const CDefindCommand& command) {
    m_edit.m_list.push_back(command);
    m_list->SetSelection(m_list->Append(wxString(command.m_strName)));
    ShowDescription();
  }
  void Add() {
    CDefindCommand command;
    if (EditCommand(this, L"添加用户功能", command, false)) Append(command);
  }
  void Edit() {
    const int i = Selected();
    if (i == wxNOT_FOUND) return;
    CDefindCommand command = m_edit.m_list[i];
    if (!EditCommand(this, CString(L"编辑用户功能") + CKWTComCmdBase::GetVersionText(), command, true)) return;
    // A command keeps its name.
    command.m_strName = m_edit.m_list[i].m_strName;
    m_edit.m_list[i] = command;
    ShowDescription();
  }
  void Delete() {
    const int i = Selected();
    if (i == wxNOT_FOUND) return;
    CString question;
    question.Format(L"删除的资料将无法恢复，确实需要删除“%s”吗？", m_edit.m_list[i].m_strName);
    if (qorui::MessageBox(question, L"确认删除", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    m_edit.m_list.erase(m_edit.m_list.begin() + i);
    m_list->Delete(i);
    ShowDescription();
  }
  void Copy() {
    const int i = Selected();
    if (i == wxNOT_FOUND) return;
    CDefindCommand command = m_edit.m_list[i];
    command.m_strName += L"（副本）";
    if (EditCommand(this, L"复制用户功能", command, false)) Append(command);
  }

  wxListBox* m_list = nullptr;
  wxTextCtrl* m_description = nullptr;
};

}  // namespace

// The list comes back also after "关闭": what was added, changed or
// deleted is kept, only "执行" runs.
int DefindCommandWindow(CDefindCommandDlg& dialog, wxWindow* parent) {
  CDefindCommandWindow window(dialog, parent);
  const int result = window.DoModal();
  dialog = window.m_edit;
  return result;
}
