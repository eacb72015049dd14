/*
 * Shows the dialogs for numbering file names and for tidying bridge file names, and chooses the
 * window for each kind of edit record. Each dialog window works on its own copy of the record,
 * m_edit, which DoDataExchange moves to and from the controls. In the numbering window each change
 * of a control reads everything into that copy and then renews the enabling and the preview from
 * it. InstallEditWindows registers one function that finds the type of a record and opens the
 * window for it.
 */
#include "maineditgui/renamewindows.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "maineditgui/editsheetwindows.h"
#include "maineditgui/objectsheets.h"
#include "maineditgui/textlayerwindows.h"
#include "editpagekit.h"
#include "maingui/dialogbase.h"

namespace {

// Keeps the order of the items, because the choices built from them are stored by list position.
wxArrayString Items(const std::vector<CString>& items) {
  wxArrayString list;
  for (const CString& item : items) list.Add(item);
  return list;
}

class CEditFileNameWindow : public CQORIconDialog {
 public:
  CEditFileNameWindow(const CEditFileNameDlg& dialog, wxWindow* parent)
      : CQORIconDialog(CEditFileNameDlg::IDD, parent), m_edit(dialog) {}
  // A copy, so edits made while the window is open do not reach the record passed to the
  // constructor.
  CEditFileNameDlg m_edit;

 protected:
  // The controls are made by hand after the base class has run, then filled, then hooked.
  // UpdateControls closes the sequence, as it needs all of them in place.
  BOOL OnInitDialog() override {
    SetCaption(CEditFileNameDlg::GetCaption());
    CQORIconDialog::OnInitDialog();
    const int gap = FromDIP(6);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* number = new wxStaticBoxSizer(wxVERTICAL, this, L"文件序号：");
    auto* grid = new wxFlexGridSizer(2, gap, gap);
    grid->AddGrowableCol(1);
    wxWindow* box = number->GetStaticBox();
    // Adds the label and then the control, which fills one line of the two-column grid. A label
    // gets a real number only if UpdateControls has to find it later.
    auto row = [&](wxWindow* parent, wxFlexGridSizer* sizer, const wchar_t* label, wxWindow* control, int labelId) {
      sizer->Add(new wxStaticText(parent, labelId, label), 0, wxALIGN_CENTER_VERTICAL);
      sizer->Add(control, 1, wxEXPAND);
    };
    m_pStart = new wxComboBox(box, 1159, wxString(), wxDefaultPosition, wxDefaultSize,
                              Items(CEditFileNameDlg::StartItems()), wxCB_DROPDOWN);
    m_pTemplate = new wxComboBox(box, 1160, wxString(), wxDefaultPosition, wxDefaultSize,
                                 Items(CEditFileNameDlg::TemplateItems()), wxCB_DROPDOWN);
    // The digits start at 1 while the stored position starts at 0, so m_nLen is one less than the
    // number shown: choosing 3 stores 2.
    wxArrayString digits;
    for (int i = 1; i <= 9; ++i) digits.Add(wxString::Format(L"%d", i));
    m_pDigits = new wxChoice(box, 1161, wxDefaultPosition, wxDefaultSize, digits);
    m_pType = new wxChoice(box, 1162, wxDefaultPosition, wxDefaultSize, Items(CEditFileNameDlg::TypeItems()));
    row(box, grid, L"起始序号：", m_pStart, wxID_ANY);
    row(box, grid, L"序号模板：", m_pTemplate, wxID_ANY);
    row(box, grid, L"序号位数：", m_pDigits, wxID_ANY);
    row(box, grid, L"操作方式：", m_pType, wxID_ANY);
    number->Add(grid, 0, wxEXPAND | wxALL, gap);
    top->Add(number, 0, wxEXPAND | wxALL, gap);

    auto* pre = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
    // The number lets UpdateControls find the frame and grey it together with its contents.
    pre->GetStaticBox()->SetId(1199);
    // The controls made from here on belong to this second frame, so the parent has to be switched
    // before they are created.
    box = pre->GetStaticBox();
    auto* preGrid = new wxFlexGridSizer(2, gap, gap);
    preGrid->AddGrowableCol(1);
    m_pPreprocessing = new wxChoice(box, 1164, wxDefaultPosition, wxDefaultSize,
                                    Items(CEditFileNameDlg::PreprocessingItems()));
    m_pValue = new wxTextCtrl(box, 1196);
    row(box, preGrid, L"处理方式：", m_pPreprocessing, 1197);
    row(box, preGrid, L"参数值n ：", m_pValue, 1198);
    pre->Add(preGrid, 0, wxEXPAND | wxALL, gap);
    top->Add(pre, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);

    auto* preview = new wxStaticBoxSizer(wxVERTICAL, this, L"效果预览：");
    m_pPreview = new wxStaticText(preview->GetStaticBox(), 1163, wxString());
    preview->Add(m_pPreview, 0, wxEXPAND | wxALL, gap);
    top->Add(preview, 0, wxEXPAND | wxALL, gap);

    const int width = DialogUnits(this, 230, 0).x;
    // A static text does not break its lines to a width by itself, so the note is wrapped
    // beforehand to the width that also sets the minimum size.
    top->Add(new wxStaticText(this, wxID_ANY, WrapText(this, L"注意：用户必须保证重命名后的文件名称没有冲突，否则命令失败", width)),
             0, wxLEFT | wxRIGHT, gap);
    top->Add(CreateOkCancel(this), 0, wxEXPAND | wxALL, gap);
    SetSizer(top);
    SetMinSize(wxSize(width + 4 * gap, -1));

    AddControlTip(m_tooltip, 1160, L"$1序号模板$2序号模板方式，*表示序号");
    AddControlTip(m_tooltip, 1159, L"$1起始序号$2序号的起始值，必须为整数");
    AddControlTip(m_tooltip, 1161, L"$1序号的位数$2位数为2时，1表示为01");
    AddControlTip(m_tooltip, 1196, L"$1变量n$2参照预处理方式有不同的值意义");

    // Filling comes before the handlers are bound. UpdateControls reads all the controls into
    // m_edit, so an event sent halfway through the fill would replace stored values with those of
    // controls not yet filled.
    UpdateData(FALSE);
    for (wxComboBox* combo : {m_pStart, m_pTemplate}) {
      // Typing and picking from the list are separate events of a combo box, and the preview has
      // to follow both.
      combo->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateControls(); });
      combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { UpdateControls(); });
    }
    for (wxChoice* choice : {m_pDigits, m_pType, m_pPreprocessing})
      choice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateControls(); });
    m_pValue->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateControls(); });
    UpdateControls();
    return TRUE;
  }

  void DoDataExchange(CDataExchange& dx) override {
    CFileNumberParams& p = m_edit.m_params;
    // The base exchanges once before the controls are made.
    if (!m_pStart) return;
    // The two combo boxes are exchanged as text because the user may type a value that is not in
    // the list. ChangeValue sends no text event, so writing the record to them does not start
    // UpdateControls.
    if (dx.m_bSaveAndValidate) {
      p.m_strStart = m_pStart->GetValue();
      p.m_strTemp = m_pTemplate->GetValue();
    } else {
      m_pStart->ChangeValue(p.m_strStart);
      m_pTemplate->ChangeValue(p.m_strTemp);
    }
    DDX_CBIndex(dx, 1161, p.m_nLen);
    DDX_CBIndex(dx, 1162, p.m_nType);
    DDX_CBIndex(dx, 1164, p.m_nPDType);
    DDX_Text(dx, 1196, p.m_strNVal);
  }

  // The controls are read first, since CheckOk judges m_edit and not the screen. If either step
  // fails the window stays open with its entries.
  void OnOK() override {
    if (!UpdateData(TRUE) || !m_edit.CheckOk()) return;
    EndDialog(IDOK);
  }

 private:
  // The enabling and the preview after any change.
  void UpdateControls() {
    // Both the enabling and the preview are worked out from m_edit, so it has to be brought up to
    // date first.
    UpdateData(TRUE);
    const bool enable = m_edit.IsPreprocessingEnabled();
    // Takes in the two labels 1197 and 1198 and the frame 1199, so the whole block greys at once.
    // A number that finds no window is skipped.
    for (int id : {1164, 1196, 1197, 1198, 1199})
      if (wxWindow* control = FindWindow(id)) control->Enable(enable);
    m_pPreview->SetLabel(m_edit.GetPreview());
    // The new preview may be longer or shorter than the last one, so the sizers have to give it
    // room again.
    Layout();
  }

  // Null until OnInitDialog has made the controls. DoDataExchange tests only this pointer, which
  // is enough because all the controls are made before the first UpdateData of this class.
  wxComboBox* m_pStart = nullptr;
  wxComboBox* m_pTemplate = nullptr;
  wxChoice* m_pDigits = nullptr;
  wxChoice* m_pType = nullptr;
  wxChoice* m_pPreprocessing = nullptr;
  wxTextCtrl* m_pValue = nullptr;
  wxStaticText* m_pPreview = nullptr;
};

class CBridgeFileNameWindow : public CQORIconDialog {
 public:
  CBridgeFileNameWindow(const CBridgeFileNameEdit& dialog, wxWindow* parent)
      : CQORIconDialog(CBridgeFileNameEdit::IDD, parent), m_edit(dialog) {}
  CBridgeFileNameEdit m_edit;

 protected:
  // The two check boxes do not affect each other or anything else, so no handler is bound, and
  // they are reached by number instead of through stored pointers.
  BOOL OnInitDialog() override {
    SetCaption(L"桥梁专业文件排序");
    CQORIconDialog::OnInitDialog();
    const int gap = FromDIP(6);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, L"文件名称修改：");
    wxWindow* box = group->GetStaticBox();
    group->Add(new wxCheckBox(box, 1343, L"自动修改联序号为数字"), 0, wxALL, gap);
    group->Add(new wxCheckBox(box, 1344, L"自动删除联序号前的文本"), 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    const int width = DialogUnits(this, 200, 0).x;
    group->Add(new wxStaticText(box, wxID_ANY,
                                WrapText(this, L"暂没有提供文件名称前添加序号功能，请用“列表操作→添加序号”功能", width)),
               0, wxALL, gap);
    top->Add(group, 0, wxEXPAND | wxALL, gap);
    top->Add(CreateOkCancel(this), 0, wxEXPAND | wxALL, gap);
    SetSizer(top);
    UpdateData(FALSE);
    return TRUE;
  }

  void DoDataExchange(CDataExchange& dx) override {
    DDX_Check(dx, 1343, m_edit.m_nAutoNum);
    DDX_Check(dx, 1344, m_edit.m_nAutoTrim);
  }
};

}  // namespace

int EditFileNameWindow(CEditFileNameDlg& dialog, wxWindow* parent) {
  return editgui::RunRecordDialog<CEditFileNameWindow>(dialog, parent);
}

int BridgeFileNameWindow(CBridgeFileNameEdit& dialog, wxWindow* parent) {
  return editgui::RunRecordDialog<CBridgeFileNameWindow>(dialog, parent);
}

void InstallEditWindows() {
  // The types are tried from top to bottom and the first match wins, so a record class derived
  // from another one listed here would have to stand before it. A new kind of record needs its own
  // line above the final return. The windows are called without a parent and use the default from
  // their declarations.
  SetEditWindowEditor([](CEditWindowRecord& record) {
    if (auto* numbering = dynamic_cast<CEditFileNameDlg*>(&record)) return EditFileNameWindow(*numbering);
    if (auto* bridge = dynamic_cast<CBridgeFileNameEdit*>(&record)) return BridgeFileNameWindow(*bridge);
    if (auto* purge = dynamic_cast<CEditSheet<CPurgeParams>*>(&record)) return PurgeSheetWindow(*purge);
    if (auto* table = dynamic_cast<CEditSheet<CAttribTabParams>*>(&record)) return AttribTabSheetWindow(*table);
    if (auto* run = dynamic_cast<CRunCommandRecord*>(&record)) return RunCommandWindow(*run);
    if (auto* attrib = dynamic_cast<CEditSheet<CAttribModifyParams>*>(&record)) return AttribModifySheetWindow(*attrib);
    if (auto* block = dynamic_cast<CEditSheet<CBlockReplaceParams>*>(&record)) return BlockReplaceSheetWindow(*block);
    if (auto* xref = dynamic_cast<CEditSheet<CXrefParams>*>(&record)) return XrefSheetWindow(*xref);
    if (auto* entity = dynamic_cast<CEditSheet<CEntityParams>*>(&record)) return EntitySheetWindow(*entity);
    if (auto* style = dynamic_cast<CEditSheet<CStyleParams>*>(&record)) return StyleSheetWindow(*style);
    if (auto* user = dynamic_cast<CDefindCommandDlg*>(&record)) return DefindCommandWindow(*user);
    if (auto* environ = dynamic_cast<CEditSheet<CEnvironParams>*>(&record)) return EnvironSheetWindow(*environ);
    if (auto* layer = dynamic_cast<CEditSheet<CLayerParams>*>(&record)) return LayerSheetWindow(*layer);
    if (auto* replace = dynamic_cast<CEditSheet<CReplaceParams>*>(&record)) return ReplaceSheetWindow(*replace);
    if (auto* text = dynamic_cast<CEditSheet<CTextParams>*>(&record)) return TextSheetWindow(*text);
    // A record that matches none of the types is not shown at all: its own CheckOk decides whether
    // it counts as accepted or cancelled.
    return record.CheckOk() ? IDOK : IDCANCEL;
  });
}
