/*
 * Lets the user pick the kind of dynamic library and whether the sources get comments, and hands
 * the answers on as dictionary macros. CreateControls makes the controls under the ids that
 * DoDataExchange looks up, and UpdateData moves the values between them and the members. OnDismiss
 * reads them back first, then sets or removes each macro: a choice counts by the macro's presence,
 * not by its value.
 */
#include "dllstepdlg.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "maingui/dialogbase.h"
#include "appwiz/customappwiz.h"

void CDllOptionsStepDlg::DoDataExchange(appwiz::CDataExchange* dx) {
  // The order of the ids gives the value: regular is 0 and extension is 1, the number OnDismiss
  // tests for EXTDLL.
  appwiz::DDX_Radio(dx, {IDC_DLL_REGULAR, IDC_DLL_EXTENSION}, m_nKind);
  appwiz::DDX_Check(dx, IDC_DLL_COMMENTS, m_bComments);
}

BOOL CDllOptionsStepDlg::OnDismiss() {
  if (!UpdateData(TRUE)) return FALSE;
  CCustomAppWiz* wizard = GetCustomAppWiz();
  if (!wizard) return TRUE;
  // Both ways: a pass after Back leaves no entry of the pass before.
  const auto set = [wizard](const wchar_t* macro, bool on) {
    if (on) wizard->m_Dictionary[macro] = L"1";
    else wizard->m_Dictionary.RemoveKey(macro);
  };
  set(L"EXTDLL", m_nKind == 1);
  set(L"VERBOSE", m_bComments != 0);
  return TRUE;
}

void CDllOptionsStepDlg::CreateControls() {
  auto* page = new wxBoxSizer(wxVERTICAL);
  auto* kind = new wxStaticBoxSizer(wxVERTICAL, this, L"动态库类型：");
  wxWindow* box = kind->GetStaticBox();
  // wxRB_GROUP starts the group and the next button, made without it, joins, so choosing one
  // clears the other.
  kind->Add(new wxRadioButton(box, IDC_DLL_REGULAR, L"常规动态库（使用共享的 wxWidgets）", wxDefaultPosition,
                              wxDefaultSize, wxRB_GROUP),
            0, wxALL, 5);
  kind->Add(new wxRadioButton(box, IDC_DLL_EXTENSION, L"扩展动态库（使用共享的 wxWidgets）"), 0,
            wxLEFT | wxRIGHT | wxBOTTOM, 5);
  auto* note = new wxStaticText(box, wxID_ANY,
                                L"不提供静态链接的 wxWidgets：加载插件的主程序进程中不能有第二份 wxWidgets。");
  // Wrapped before the page is fitted, or the note's single long line would set the page's width.
  note->SetLabel(WrapText(note, note->GetLabel(), FromDIP(360)));
  kind->Add(note, 0, wxALL, 5);
  page->Add(kind, 0, wxEXPAND | wxALL, 5);

  auto* options = new wxStaticBoxSizer(wxVERTICAL, this, L"其他选项：");
  options->Add(new wxCheckBox(options->GetStaticBox(), IDC_DLL_COMMENTS, L"生成源文件注释"), 0, wxALL, 5);
  page->Add(options, 0, wxEXPAND | wxALL, 5);
  SetSizerAndFit(page);
}
