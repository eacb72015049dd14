/*
 * Fills the wizard's macro dictionary, from which a project's templates are expanded.
 * InitCustomAppWiz puts in the starting values and makes a chooser; Next and Back pass through to
 * that chooser, which moves an index over a fixed row of step dialogs. When the plug-in step is
 * dismissed, its controls are read and checked, and their values go straight into the dictionary
 * of the global thePluginWizard, overwriting the starting ones. InitCustomAppWiz therefore has to
 * run before the step is built or dismissed, since the step also reads LOCATION from that
 * dictionary to decide on its warning.
 */
#include "pluginwizard.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "maingui/dialogbase.h"
#include "appwiz/picture.h"
#include "gantrelres.h"
#include "settings/productkey.h"
#include "settings/regeditbase.h"

CPluginWizardExtension thePluginWizard;

namespace {

// The templates hold case blocks for CMDINDEX0 to CMDINDEX4, so a larger limit needs further
// blocks there too.
constexpr int kMaxCommands = 5;

// The optional functions: their check box and macro.
struct COption {
  int id;
  const wchar_t* macro;
  const wchar_t* label;
};
// The order is tied to the ticked array in OnDismiss, which pairs values with these rows by
// position.
constexpr COption kOptions[] = {
    {IDC_HASMENUTIP, L"HASMENUTIP", L"重载菜单动态提示函数"},
    {IDC_HASMENUENABLE, L"HASMENUENABLE", L"重载菜单状态控制函数"},
    {IDC_HASPREPDO, L"HASPREPDO", L"重载命令预处理函数"},
    {IDC_HASCMDMSG, L"HASCMDMSG", L"重载命令过程消息函数"},
};

CString CommandIndexMacro(int index) { return wxString::Format(L"CMDINDEX%d", index); }

void SetSoftName(CMapStringToString& dictionary, const CString& name) {
  dictionary[L"SOFTNAME"] = name;
  // The templates put the name into C string literals and comments.
  dictionary[L"SOFTNAME_C"] = EscapeForCString(name);
}

}  // namespace

// Going from the end, an insertion moves only characters already looked at, so the index stays
// right and no added backslash is met again. For a\"b the quote at 2 is handled first, then the
// backslash at 1, giving a\\\"b.
CString EscapeForCString(const CString& text) {
  CString escaped = text;
  for (int i = escaped.GetLength() - 1; i >= 0; --i)
    if (escaped[i] == L'\\' || escaped[i] == L'"') escaped.Insert(i, L'\\');
  return escaped;
}

// Refuses the control ranges below 0x20 and from 0x7f to 0x9f, as a line break would split the
// string literal the name is put into. Quotes and backslashes pass, because SetSoftName escapes
// them.
CString CheckSoftName(const CString& name) {
  if (name.IsEmpty()) return L"软件名称不能为空";
  for (wxUniChar ch : name)
    if (ch < 0x20 || (ch >= 0x7f && ch < 0xa0)) return L"软件名称不能包含控制字符";
  return L"";
}

// ---------------------------------------------------------------------------

CPluginWizardStepDlg::CPluginWizardStepDlg() : CAppWizStepDlg(IDD_PLUGINWIZARD_STEP) {}

// Runs in both directions, but the range check applies only when reading from the controls.
// m_nCmdCount is a list position, so 0 to 4 are accepted.
void CPluginWizardStepDlg::DoDataExchange(appwiz::CDataExchange* dx) {
  appwiz::DDX_Text(dx, IDC_SOFTNAME, m_strSoftName);
  appwiz::DDX_CBIndex(dx, IDC_CMDCOUNT, m_nCmdCount);
  appwiz::DDX_Check(dx, IDC_HASMENUTIP, m_bMenuTip);
  appwiz::DDX_Check(dx, IDC_HASMENUENABLE, m_bMenuEnable);
  appwiz::DDX_Check(dx, IDC_HASPREPDO, m_bPrepDo);
  appwiz::DDX_Check(dx, IDC_HASCMDMSG, m_bCmdMsg);
  if (dx->m_bSaveAndValidate && (m_nCmdCount < 0 || m_nCmdCount >= kMaxCommands)) {
    dx->m_nLastId = IDC_CMDCOUNT;
    dx->Fail();
  }
}

// The dictionary is touched only after both checks have passed; a refused name leaves the macros
// as they were and keeps the user on the step.
BOOL CPluginWizardStepDlg::OnDismiss() {
  if (!UpdateData(TRUE)) return FALSE;
  const CString why = CheckSoftName(m_strSoftName);
  if (!why.IsEmpty()) {
    AppWizMessageBox(why);
    return FALSE;
  }
  CMapStringToString& dictionary = thePluginWizard.m_Dictionary;
  SetSoftName(dictionary, m_strSoftName);
  // Position 2 means three commands: CMDCOUNT becomes 3, CMDINDEX0 to CMDINDEX2 are set, and
  // CMDINDEX3 and CMDINDEX4 are removed.
  const int count = m_nCmdCount + 1;
  dictionary[L"CMDCOUNT"] = wxString::Format(L"%d", count);
  // Every entry both ways: after Back with fewer commands or an unticked
  // box, the project gets nothing of the pass before.
  for (int i = 0; i < kMaxCommands; ++i) {
    if (i < count) dictionary[CommandIndexMacro(i)] = L"F";
    else dictionary.RemoveKey(CommandIndexMacro(i));
  }
  // Same order as kOptions; the loop runs to the size of that table, so a new row there needs its
  // value here.
  const int ticked[] = {m_bMenuTip, m_bMenuEnable, m_bPrepDo, m_bCmdMsg};
  for (size_t i = 0; i < std::size(kOptions); ++i) {
    if (ticked[i]) dictionary[kOptions[i].macro] = L"HAS";
    else dictionary.RemoveKey(kOptions[i].macro);
  }
  return TRUE;
}

wxBitmap CPluginWizardStepDlg::GetBitmap() const {
  return appwiz::MakeWizardPicture(L"插件工程", wxColour(0x1f, 0x4e, 0x79), wxColour(0x9d, 0xc3, 0xe6),
                                   GetContentScaleFactor());
}

void CPluginWizardStepDlg::CreateControls() {
  const int wrap = FromDIP(380);
  auto* page = new wxBoxSizer(wxVERTICAL);

  auto* name = new wxStaticBoxSizer(wxVERTICAL, this, L"软件名称：");
  wxWindow* nameBox = name->GetStaticBox();
  name->Add(new wxTextCtrl(nameBox, IDC_SOFTNAME), 0, wxEXPAND | wxALL, 5);
  auto* nameNote = new wxStaticText(nameBox, wxID_ANY, L"软件名称显示在加载列表中，不作为唯一性判断依据");
  nameNote->SetLabel(WrapText(nameNote, nameNote->GetLabel(), wrap));
  name->Add(nameNote, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  page->Add(name, 0, wxEXPAND | wxALL, 5);

  auto* commands = new wxStaticBoxSizer(wxHORIZONTAL, this, L"命令个数：");
  wxWindow* commandsBox = commands->GetStaticBox();
  commands->Add(new wxStaticText(commandsBox, wxID_ANY, L"命令个数（以后可以手工添加）："), 0,
                wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto* count = new wxChoice(commandsBox, IDC_CMDCOUNT);
  // Entries go in ascending from 1, which is why OnDismiss can add one to the position to get the
  // count.
  for (int i = 1; i <= kMaxCommands; ++i) count->Append(wxString::Format(L"%d", i));
  commands->Add(count, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  page->Add(commands, 0, wxEXPAND | wxALL, 5);

  auto* options = new wxStaticBoxSizer(wxVERTICAL, this, L"工程选项：");
  for (const COption& option : kOptions)
    options->Add(new wxCheckBox(options->GetStaticBox(), option.id, option.label), 0, wxLEFT | wxRIGHT | wxTOP, 5);
  options->AddSpacer(5);
  page->Add(options, 0, wxEXPAND | wxALL, 5);

  auto* note = new wxStaticText(this, wxID_ANY,
                                L"2002版ARX文件必须与dll文件名称相同，2004版ARX名称为*2004.arx。ARX工程不提供向导，"
                                L"只需要重载导出函数RMQ_OnCommandMessage，具体请参考示例。");
  note->SetLabel(WrapText(note, note->GetLabel(), wrap));
  page->Add(note, 0, wxALL, 5);

  CString location;
  thePluginWizard.m_Dictionary.Lookup(L"LOCATION", location);
  // InitCustomAppWiz stores an empty LOCATION when the registry read fails, so that case shows the
  // warning too.
  if (location.IsEmpty()) {
    auto* warning = new wxStaticText(this, wxID_ANY, kNoLocationWarning);
    warning->SetForegroundColour(wxColour(0xb0, 0x00, 0x00));
    warning->SetLabel(WrapText(warning, warning->GetLabel(), wrap));
    page->Add(warning, 0, wxALL, 5);
  }
  // Comes last because the fit is computed from the controls already in the sizer.
  SetSizerAndFit(page);
}

// ---------------------------------------------------------------------------

CPluginWizardChooser::CPluginWizardChooser() {
  // Slot 0 is the place before the first step, so a Next call with nullptr matches it and leads to
  // slot 1.
  m_pDlgs[0] = nullptr;
  GetDialog(APWZDLG_DLLPROJOPTIONS, &m_pDlgs[1]);
  m_pDlgs[2] = new CPluginWizardStepDlg;
}

// Slot 1 came from GetDialog and is not deleted here; slot 2 was created by the constructor.
CPluginWizardChooser::~CPluginWizardChooser() { delete m_pDlgs[2]; }

// Moves only if the caller's dialog is the current one. At slot 2 the test 2 + 1 >= 3 holds, so
// nullptr is returned and the index stays.
CAppWizStepDlg* CPluginWizardChooser::Next(CAppWizStepDlg* dlg) {
  if (dlg != m_pDlgs[m_nCurrDlg] || m_nCurrDlg + 1 >= kSlots) return nullptr;
  return m_pDlgs[++m_nCurrDlg];
}

// From slot 1 this steps to slot 0 and returns its null pointer, so a later Next with nullptr
// shows the first step again.
CAppWizStepDlg* CPluginWizardChooser::Back(CAppWizStepDlg* dlg) {
  if (dlg != m_pDlgs[m_nCurrDlg] || m_nCurrDlg == 0) return nullptr;
  return m_pDlgs[--m_nCurrDlg];
}

// ---------------------------------------------------------------------------

void CPluginWizardExtension::InitCustomAppWiz() {
  // A new chooser starts at slot 0 with a fresh plug-in step, so no earlier answers carry over.
  // Deleting a null pointer does nothing.
  delete m_pChooser;
  m_pChooser = new CPluginWizardChooser;
  SetNumberOfSteps(2);
  m_Dictionary[L"PROJTYPE_DLL"] = L"1";
  // The registration step writes the install folder in the 64-bit view,
  // which this 64-bit tool reads; empty when it cannot be read.
  CString location;
  if (!CQORRegeditBase::ReadKeyVal(HKEY_LOCAL_MACHINE, kQorProductKey, L"Location", kRegText, &location))
    location.Empty();
  m_Dictionary[L"LOCATION"] = location;
  m_Dictionary[L"LOCATIONEX"] = EscapeForCString(location);
  // These stand until the plug-in step is dismissed. That step has its own defaults, the name My
  // and two commands, which then replace them.
  SetSoftName(m_Dictionary, L"未命名工程");
  m_Dictionary[L"CMDCOUNT"] = L"1";
  m_Dictionary[L"CMDINDEX0"] = L"F";
}

void CPluginWizardExtension::ExitCustomAppWiz() {
  delete m_pChooser;
  // The null pointer makes Next and Back return nullptr from here on, and keeps the delete in a
  // later InitCustomAppWiz harmless.
  m_pChooser = nullptr;
}

CAppWizStepDlg* CPluginWizardExtension::Next(CAppWizStepDlg* dlg) { return m_pChooser ? m_pChooser->Next(dlg) : nullptr; }

CAppWizStepDlg* CPluginWizardExtension::Back(CAppWizStepDlg* dlg) { return m_pChooser ? m_pChooser->Back(dlg) : nullptr; }

void CPluginWizardExtension::CustomizeProject() {}
