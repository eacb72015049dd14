// 批量替换文本: the three fixed pairs or the rule table, and the kinds,
// matching and filters of the texts; the rule table (更多) with its check
// boxes, block moves and paste of a two-column spreadsheet selection, and
// the single rule's dialog.
#include <wx/listctrl.h>

#include "editpagekit.h"
#include "formula/clipboarddata.h"
#include "maincore/comcmdbase.h"
#include "maineditgui/textlayerwindows.h"

namespace editgui {
namespace {

using CReplacePage = CEditSheetPage<CReplaceParams>;

// ------------------------------------------------------------ 文本替换

struct CPairIds {
  int oldLabel, oldEdit, newLabel, newEdit, swap;
  CString CReplaceParams::*oldText;
  CString CReplaceParams::*newText;
};
const CPairIds kPairs[] = {
    {1023, 1252, 1026, 1253, 1015, &CReplaceParams::m_strOSTR1, &CReplaceParams::m_strNSTR1},
    {1024, 1254, 1027, 1255, 1016, &CReplaceParams::m_strOSTR2, &CReplaceParams::m_strNSTR2},
    {1025, 1256, 1028, 1257, 1017, &CReplaceParams::m_strOSTR3, &CReplaceParams::m_strNSTR3},
};
enum { kMore = 1018, kMult = 1022 };

class CBatTxtReplacePage1 : public CReplacePage {
 public:
  CBatTxtReplacePage1(CEditSheet<CReplaceParams>& sheet, CFramePageBlock* block)
      : CReplacePage(15009, L"文本替换", sheet, block) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    wxWindow* page = GetSafeWindow();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"替换：");
    int n = 1;
    for (const CPairIds& pair : kPairs) {
      b.BeginRow();
      b.Label(pair.oldLabel, wxString::Format(L"查找文本%d：", n));
      b.Edit(pair.oldEdit, 14);
      b.Label(pair.newLabel, wxString::Format(L"替换文本%d：", n));
      b.Edit(pair.newEdit, 14);
      b.Button(pair.swap, L"换")->Bind(wxEVT_BUTTON, [this, &pair](wxCommandEvent&) { Swap(pair); });
      b.EndRow();
      ++n;
    }
    b.BeginRow();
    b.Check(kMult, L"启用更多文本替换规则（4个及以上）");
    b.AddStretch();
    b.Button(kMore, L"更多")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMore(); });
    b.EndRow();
    b.EndGroup();
    b.WrappedLabel(wxID_ANY, L"多个查找替换组合执行流程是：先在目标文本中进行第一组文本替换，然后在结果文本中进行第二组文本替换......");
    OnClicks(page, {kMult}, [this] { UpdateControls(); });
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CReplaceParams& p = m_sheet.m_params;
    for (const CPairIds& pair : kPairs) {
      DDX_Text(dx, pair.oldEdit, p.*pair.oldText);
      DDX_Text(dx, pair.newEdit, p.*pair.newText);
    }
    DDX_Check(dx, kMult, p.m_nMult);
  }
  // The three pairs or the rule table, never both.
  void UpdateControls() override {
    UpdateData(TRUE);
    const bool more = m_sheet.m_params.m_nMult != 0;
    for (const CPairIds& pair : kPairs)
      EnableItems(GetSafeWindow(), {pair.oldLabel, pair.oldEdit, pair.newLabel, pair.newEdit, pair.swap}, !more);
    EnableItems(GetSafeWindow(), {kMore}, more);
  }
  BOOL Check() override { return CheckReplacePairs(m_sheet.m_params); }

 private:
  void Swap(const CPairIds& pair) {
    UpdateData(TRUE);
    CReplaceParams& p = m_sheet.m_params;
    std::swap(p.*pair.oldText, p.*pair.newText);
    UpdateData(FALSE);
  }
  void OnMore() {
    UpdateData(TRUE);
    CReplaceMore table(m_sheet.m_params.m_rules);
    if (ReplaceMoreWindow(table, GetSafeWindow()) != IDOK) return;
    m_sheet.m_params.m_rules = table.m_rules;
    UpdateData(FALSE);
  }
};

// ------------------------------------------------------------ 文本过滤

struct CFilterIds {
  int check, combo;
  int CReplaceParams::*flag;
};
const CFilterIds kFilters[] = {
    {1260, 1262, &CReplaceParams::m_nHasLayer},
    {1261, 1263, &CReplaceParams::m_nHasColor},
    {1268, 1269, &CReplaceParams::m_nHasTextStyle},
    {1270, 1271, &CReplaceParams::m_nHasTextHeigh},
};

class CBatTxtReplacePage2 : public CReplacePage {
 public:
  CBatTxtReplacePage2(CEditSheet<CReplaceParams>& sheet, CFramePageBlock* block)
      : CReplacePage(15010, L"文本过滤", sheet, block) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"实体选项：");
    b.BeginRow();
    b.Check(1253, L"单行文本");
    b.Check(1254, L"多行文本");
    b.Check(1255, L"图块属性");
    b.Check(1256, L"全部标注");
    b.Check(1272, L"属性定义");
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"匹配条件：");
    b.BeginRow();
    b.Check(1257, L"区分大小写");
    b.Check(1258, L"完全匹配");
    b.Check(1259, L"块中替换（除外部参照）");
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"常规条件：");
    std::vector<wxWindow*> first;
    b.BeginRow();
    first.push_back(b.Check(1260, L"实体图层："));
    EditableList(b, 1262, {L"0"});
    first.push_back(b.Check(1261, L"实体颜色："));
    ColorList(b, 1263, P().m_nColorIndex);
    b.EndRow();
    b.BeginRow();
    first.push_back(b.Check(1268, L"文本样式："));
    EditableList(b, 1269, {L"standard"});
    first.push_back(b.Check(1270, L"文本高度："));
    EditableList(b, 1271, {L"0", L"3.5", L"5.0"});
    b.EndRow();
    b.EndGroup();
    AlignFirstColumn(first);
    b.BeginGroup(L"实体空间：");
    b.BeginRow();
    b.Radio(1264, L"无", true);
    b.Radio(1265, L"模型空间");
    b.Radio(1266, L"图纸空间");
    b.Radio(1267, L"所有空间");
    b.EndRow();
    b.EndGroup();
    OnClicks(GetSafeWindow(), {1260, 1261, 1268, 1270}, [this] { UpdateControls(); });
    AddTips(m_tooltip,
            {{1257, L"$1区分大小写$2文本必须与查找文本大小写一致，例如Abc与abc不同"},
             {1258, L"$1完全匹配$2文本必须与查找文本完全相同，例如查找文本为“注”时，“注意”都被认为不符合要求"},
             {1264, L"$1无$2不在模型空间和图纸空间替换，只在块内替换"},
             {1261, L"$1指定实体颜色$2选择实体时按实体颜色过滤"},
             {1263, L"$1实体颜色$2实体的颜色序号"}});
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CReplaceParams& p = m_sheet.m_params;
    DDX_Check(dx, 1253, p.m_nHASTEXT);
    DDX_Check(dx, 1254, p.m_nHASMTEXT);
    DDX_Check(dx, 1255, p.m_nHASATTRIBUTE);
    DDX_Check(dx, 1256, p.m_nHASDIMS);
    DDX_Check(dx, 1272, p.m_nHASDEFINE);
    DDX_Check(dx, 1257, p.m_nAlpha);
    DDX_Check(dx, 1258, p.m_nCase);
    DDX_Check(dx, 1259, p.m_nBlock);
    DDX_Radio(dx, {1264, 1265, 1266, 1267}, p.m_nModeSpace);
    DDX_Check(dx, 1260, p.m_nHasLayer);
    DDX_ComboText(dx, 1262, p.m_strLayer);
    DDX_Check(dx, 1261, p.m_nHasColor);
    DDX_Color(dx, 1263, p.m_nColorIndex);
    DDX_Check(dx, 1268, p.m_nHasTextStyle);
    DDX_ComboText(dx, 1269, p.m_strTextStyle);
    DDX_Check(dx, 1270, p.m_nHasTextHeigh);
    DDX_ComboText(dx, 1271, p.m_strTextHeigh);
  }
  void UpdateControls() override {
    UpdateData(TRUE);
    for (const CFilterIds& f : kFilters) EnableItems(GetSafeWindow(), {f.combo}, m_sheet.m_params.*f.flag != 0);
  }
  BOOL Check() override { return CheckReplaceFilters(m_sheet.m_params); }
};

// ------------------------------------------------------------ 替换文本

class CReplaceTextWindow : public CRecordDialog<CReplaceText> {
 public:
  using CRecordDialog::CRecordDialog;

 protected:
  BOOL OnInitDialog() override {
    CQORIconDialog::OnInitDialog();
    SetCaption(CString(L"替换文本") + CKWTComCmdBase::GetVersionText());
    CLayoutBuilder b = DialogBuilder(this, 200);
    b.BeginGroup(wxString());
    b.Label(wxID_ANY, L"原文本：");
    b.Edit(1021, 30);
    b.Label(wxID_ANY, L"新文本：");
    b.Edit(1022, 30);
    b.EndGroup();
    GetSizer()->Add(CreateOkCancel(this), 0, wxEXPAND | wxALL, FromDIP(6));
    // 交换 at the left of OK's row.
    auto* swap = new wxButton(this, 3, L"交换");
    GetSizer()->GetItem(GetSizer()->GetItemCount() - 1)->GetSizer()->Prepend(swap, 0, wxALIGN_CENTER_VERTICAL);
    swap->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      UpdateData(TRUE);
      std::swap(m_edit.m_strOld, m_edit.m_strNew);
      UpdateData(FALSE);
    });
    GetSizer()->SetSizeHints(this);
    UpdateData(FALSE);
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    DDX_Text(dx, 1021, m_edit.m_strOld);
    DDX_Text(dx, 1022, m_edit.m_strNew);
  }
};

// ------------------------------------------------------------ 文本内容替换 - 更多

enum { kRules = 1019, kAddRule = 1020, kDeleteRules = 1021, kUp = 1022, kDown = 1023, kEditRule = 1024, kPaste = 1025 };

class CReplaceMoreWindow : public CRecordDialog<CReplaceMore> {
 public:
  using CRecordDialog::CRecordDialog;

 protected:
  BOOL OnInitDialog() override {
    CQORIconDialog::OnInitDialog();
    SetCaption(CString(L"文本内容替换 - 更多") + CKWTComCmdBase::GetVersionText());
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    const int gap = FromDIP(6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_list = new wxListCtrl(this, kRules, wxDefaultPosition, FromDIP(wxSize(420, 300)), wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    m_list->EnableCheckBoxes();
    m_list->AppendColumn(L"原文本", wxLIST_FORMAT_LEFT, FromDIP(200));
    m_list->AppendColumn(L"新文本", wxLIST_FORMAT_LEFT, FromDIP(200));
    row->Add(m_list, 1, wxEXPAND | wxALL, gap);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    const struct {
      int id;
      const wchar_t* label;
      void (CReplaceMoreWindow::*handler)();
    } actions[] = {{kAddRule, L"增加", &CReplaceMoreWindow::OnAdd},      {kDeleteRules, L"删除", &CReplaceMoreWindow::OnDelete},
                   {kUp, L"上移", &CReplaceMoreWindow::OnUp},            {kDown, L"下移", &CReplaceMoreWindow::OnDown},
                   {kEditRule, L"编辑", &CReplaceMoreWindow::OnEdit},    {kPaste, L"粘贴", &CReplaceMoreWindow::OnPaste}};
    for (const auto& a : actions) {
      auto* button = new wxButton(this, a.id, a.label);
      button->Bind(wxEVT_BUTTON, [this, h = a.handler](wxCommandEvent&) { (this->*h)(); });
      buttons->Add(button, 0, wxBOTTOM, gap);
    }
    row->Add(buttons, 0, wxTOP | wxRIGHT, gap);
    top->Add(row, 1, wxEXPAND);
    top->Add(new wxStaticText(this, wxID_ANY, L"提示：没有被勾选的原文本不会被替换为对应新文本"), 0, wxLEFT | wxRIGHT, gap);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnEdit(); });
    m_list->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
      if (Selected().empty()) OnAdd();
      else e.Skip();
    });
    FinishDialog(this);
    Fill({});
    return TRUE;
  }
  // The rows in display order with their check boxes.
  void DoDataExchange(CDataExchange& dx) override {
    if (dx.m_bSaveAndValidate) TakeChecks();
  }

 private:
  std::vector<CReplaceRule>& Rules() { return m_edit.m_rules; }
  void TakeChecks() {
    for (int i = 0; i < static_cast<int>(Rules().size()); ++i) Rules()[i].m_nCheck = m_list->IsItemChecked(i) ? 1 : 0;
  }
  std::vector<int> Selected() const {
    std::vector<int> rows;
    for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
         i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
      rows.push_back(static_cast<int>(i));
    return rows;
  }
  void Fill(const std::vector<int>& selected) {
    m_list->DeleteAllItems();
    for (int i = 0; i < static_cast<int>(Rules().size()); ++i) {
      m_list->InsertItem(i, Rules()[i].m_strOld);
      m_list->SetItem(i, 1, Rules()[i].m_strNew);
      m_list->CheckItem(i, Rules()[i].m_nCheck != 0);
    }
    for (int row : selected) m_list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  void OnAdd() {
    TakeChecks();
    CReplaceText rule;
    if (ReplaceTextWindow(rule, this) != IDOK) return;
    Rules().push_back(CReplaceRule{rule.m_strOld, rule.m_strNew, 0});
    Fill({static_cast<int>(Rules().size()) - 1});
  }
  void OnEdit() {
    TakeChecks();
    const int row = m_edit.RowToEdit(Selected());
    if (row < 0) return;
    CReplaceText rule;
    rule.m_strOld = Rules()[row].m_strOld;
    rule.m_strNew = Rules()[row].m_strNew;
    if (ReplaceTextWindow(rule, this) != IDOK) return;
    Rules()[row].m_strOld = rule.m_strOld;
    Rules()[row].m_strNew = rule.m_strNew;
    Fill({row});
  }
  void OnDelete() {
    TakeChecks();
    if (m_edit.DeleteRows(Selected())) Fill({});
  }
  void Move(bool up) {
    TakeChecks();
    std::vector<int> selected = Selected();
    if (m_edit.MoveRows(selected, up)) Fill(selected);
  }
  void OnUp() { Move(true); }
  void OnDown() { Move(false); }
  void OnPaste() {
    CString text;
    if (!CQORClipboardData::GetClipText(text)) return;
    TakeChecks();
    m_edit.Paste(text);
    Fill(Selected());
  }

  wxListCtrl* m_list = nullptr;
};

}  // namespace
}  // namespace editgui

using namespace editgui;

int ReplaceSheetWindow(CEditSheet<CReplaceParams>& sheet, wxWindow* parent) {
  return ShowEditSheet<CBatTxtReplacePage1, CBatTxtReplacePage2>(sheet, parent);
}
int ReplaceMoreWindow(CReplaceMore& table, wxWindow* parent) {
  return RunRecordDialog<CReplaceMoreWindow>(table, parent);
}
int ReplaceTextWindow(CReplaceText& rule, wxWindow* parent) { return RunRecordDialog<CReplaceTextWindow>(rule, parent); }
