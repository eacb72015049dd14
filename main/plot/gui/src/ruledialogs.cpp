// The page-setup page's dialogs: the page-size rules, the PDF options, and
// the file page's drawing-name dialog.
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "afx/crt.h"
#include "guihelpers.h"
#include "maincore/comcmdbase.h"
#include "maingui/optionsheets.h"
#include "mainplot/plotdialoglogic.h"
#include "mainplotgui/plotdialogs.h"
#include "settings/commandcontrol.h"

using namespace plotgui;

namespace {

// Appends the version text to the title, and all four dialogs below build their captions through
// it.
CString Caption(const wchar_t* title) { return CString(title) + CKWTComCmdBase::GetVersionText(); }

// Shows a CPlotCheck as an information box with a single OK button. The same path serves failed
// checks and the fixed messages that the rule list builds in place from a text and a caption.
void Inform(const CPlotCheck& check) { qorui::MessageBox(check.text, check.caption, MB_OK | MB_ICONINFORMATION); }

// Gives the dialog a vertical top sizer and returns a builder that fills it. The width is in
// dialog units and is converted for this dialog before the builder gets it. It has to run before
// any control is added, and Finish closes the layout it begins.
CLayoutBuilder Builder(CQORIconDialog* dialog, int width = 240) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  dialog->SetSizer(top);
  return CLayoutBuilder(dialog, top, DialogUnits(dialog, width, 0).x);
}

// Adds the OK and Cancel row under everything built so far, then fits the dialog to its content
// and makes that its minimum size. Controls added after this call would not be counted in the
// size, so each OnInitDialog calls it once its groups are complete.
void Finish(CQORIconDialog* dialog) {
  dialog->GetSizer()->Add(CreateOkCancel(dialog), 0, wxEXPAND | wxALL, dialog->FromDIP(6));
  dialog->GetSizer()->SetSizeHints(dialog);
}

// Copies the shared scale entries in their own order, because the choice index is used directly as
// an index into ScaleEntries().
wxArrayString ScaleItems() {
  wxArrayString items;
  for (const CString& entry : ScaleEntries()) items.Add(entry);
  return items;
}

}  // namespace

// =================================================================== one rule

CSizeRuleDlg::CSizeRuleDlg(wxWindow* parent) : CQORIconDialog(321, parent) {}

// Takes a working copy, so the caller's rule stays untouched until StoreRule. A generated name,
// one that is anonymous and starts with "*", is also remembered, so that UpdateAnonymous can offer
// it again after the user has switched the box off and on. Call it before DoModal, since
// OnInitDialog fills the controls from m_rule.
void CSizeRuleDlg::LoadRule(const CPageSizeRuleItem& rule) {
  m_rule = rule;
  m_strRemembered.Empty();
  if (rule.m_nAnonymous && rule.m_strName.StartsWith(L"*")) m_strRemembered = rule.m_strName;
}

// Writes the edited copy back but keeps the target's own m_nCheck. That flag belongs to the check
// box in the rule list and has no control in this dialog, so the value in m_rule is only the one
// from loading time. Callers use this after IDOK only.
void CSizeRuleDlg::StoreRule(CPageSizeRuleItem& rule) const {
  const int check = rule.m_nCheck;
  rule = m_rule;
  rule.m_nCheck = check;
}

// Builds the controls, wires their handlers, then brings the enabled states and the derived texts
// in line with the loaded rule. The order in the second half matters, because the Update functions
// begin by reading the controls back into m_rule.
BOOL CSizeRuleDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  SetCaption(Caption(L"尺寸规则"));
  CLayoutBuilder b = Builder(this, 260);
  b.BeginGroup(L"尺寸范围：");
  b.BeginRow();
  b.Label(1154, RuleRangeLabel(1, m_nMatchType));
  b.Edit(1150, 7);
  b.Label(wxID_ANY, L"＜  a  ＜");
  b.Edit(1151, 7);
  b.EndRow();
  b.BeginRow();
  b.Label(1155, RuleRangeLabel(2, m_nMatchType));
  b.Edit(1152, 7);
  b.Label(wxID_ANY, L"＜  b  ＜");
  b.Edit(1153, 7);
  b.EndRow();
  b.EndGroup();

  b.BeginGroup(L"页面设置：");
  b.Check(1120, L"指定纸张大小及打印方向");
  b.BeginRow();
  b.Label(1096, L"纸张大小：");
  // The choice is filled in the order of m_aPapers, so m_nPaper is an index into that array.
  wxArrayString papers;
  for (int i = 0; i < m_aPapers.GetSize(); ++i) papers.Add(m_aPapers[i]);
  b.Add(new wxChoice(b.Parent(), 1064, wxDefaultPosition, wxDefaultSize, papers), 1);
  b.Choice(1314, Items({L"纵向", L"横向", L"自动"}));
  b.EndRow();
  b.Check(1121, L"指定打印比例");
  b.BeginRow();
  b.Label(1095, L"打印比例：");
  b.Choice(1084, ScaleItems());
  b.Edit(1085, 5);
  b.Label(1098, L"毫米 ＝");
  b.Edit(1086, 5);
  b.Label(1099, L"图形单位");
  b.EndRow();
  b.BeginRow();
  b.Label(1097, L"短边参考：");
  b.Edit(1087, 7);
  b.EndRow();
  // By this text, a reference value a of 297 and a frame whose short side b is 594 would give a
  // scale of 1:2.
  b.WrappedLabel(wxID_ANY, L"分析每个图框的短边尺寸（b），当短边尺寸等于短边参考值（a）时，打印比例为1:1，"
                           L"否则打印比例为 “1：b/a” 。");
  b.Check(1122, L"指定打印偏移");
  OffsetRow(b, 1090, 1088, 1089);
  b.EndGroup();
  b.BeginGroup(L"规则名称：");
  b.BeginRow();
  b.Label(wxID_ANY, L"页面设置规则名称：");
  b.Add(new wxTextCtrl(b.Parent(), 1156), 1);
  b.Check(1157, L"匿名");
  b.EndRow();
  b.EndGroup();
  Finish(this);

  OnClicks(this, {1120}, [this] { UpdatePaperControls(); });
  OnClicks(this, {1121}, [this] { UpdateScaleControls(); });
  OnSelection(this, 1084, [this] { OnScaleSelected(); });
  OnClicks(this, {1122}, [this] { UpdateOffsetControls(); });
  // The selection and the offset texts have to be read first, because ShowOffsetTexts works on the
  // members and not on the controls.
  OnSelection(this, 1090, [this] {
    UpdateData(TRUE);
    ShowOffsetTexts(true);
  });
  OnClicks(this, {1157}, [this] { UpdateAnonymous(); });

  // The paper by its shown name, else the first.
  m_nPaper = m_aPapers.IsEmpty() ? -1 : 0;
  // The comparison is exact and the first match wins. With an empty paper list the loop does not
  // run and the index stays at -1, which means no selection.
  for (int i = 0; i < m_aPapers.GetSize(); ++i)
    if (m_aPapers[i] == m_rule.m_strPageSize) {
      m_nPaper = i;
      break;
    }
  bool custom = false;
  // Finds the list entry that fits the stored pair of texts. The custom flag tells further down
  // whether the pair must be put back after the entry's own texts have been applied.
  m_nScale = SelectScaleEntry(m_rule.m_strMM, m_rule.m_strPU, &custom);
  // The controls must be filled before any Update function runs. Those functions start with
  // UpdateData(TRUE), and reading still empty controls would overwrite the loaded rule.
  UpdateData(FALSE);
  UpdateData(TRUE);
  UpdatePaperControls();
  // OnScaleSelected hands both texts to ScaleEntryTexts by reference and they may come back
  // changed, so the loaded pair is kept aside here.
  const CString mm = m_rule.m_strMM, pu = m_rule.m_strPU;
  UpdateScaleControls();
  OnScaleSelected();
  // Only a custom pair is restored. For a listed scale the texts of the entry stand.
  if (custom) {
    m_rule.m_strMM = mm;
    m_rule.m_strPU = pu;
    UpdateData(FALSE);
  }
  UpdateOffsetControls();
  UpdateAnonymous();
  // Passing false leaves the rule's numeric offsets as loaded. The offset edits have had no text
  // from the rule up to this point, so there is nothing to parse yet.
  ShowOffsetTexts(false);
  return TRUE;
}

// Binds the controls straight to the working copy, so m_rule follows the user at every
// UpdateData(TRUE) and not just on OK. The two offsets go through strings instead of numbers,
// because the text shown depends on m_nCenter and is produced by FormatOffsetTexts.
void CSizeRuleDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, 1150, m_rule.m_dSize1Min);
  DDX_Text(dx, 1151, m_rule.m_dSize1Max);
  DDX_Text(dx, 1152, m_rule.m_dSize2Min);
  DDX_Text(dx, 1153, m_rule.m_dSize2Max);
  DDX_Check(dx, 1120, m_rule.m_nPtPageSize);
  DDX_CBIndex(dx, 1064, m_nPaper);
  DDX_CBIndex(dx, 1314, m_rule.m_nDirect);
  DDX_Check(dx, 1121, m_rule.m_nPtPlotScale);
  DDX_CBIndex(dx, 1084, m_nScale);
  DDX_Text(dx, 1085, m_rule.m_strMM);
  DDX_Text(dx, 1086, m_rule.m_strPU);
  DDX_Text(dx, 1087, m_rule.m_dHighParam);
  DDX_Check(dx, 1122, m_rule.m_nPtPlotOffset);
  DDX_CBIndex(dx, 1090, m_rule.m_nCenter);
  DDX_Text(dx, 1088, m_strOffsetX);
  DDX_Text(dx, 1089, m_strOffsetY);
  DDX_Text(dx, 1156, m_rule.m_strName);
  DDX_Check(dx, 1157, m_rule.m_nAnonymous);
}

// Reads the controls first, then lets the paper choice and the direction choice, with their label,
// follow the check box 1120.
void CSizeRuleDlg::UpdatePaperControls() {
  UpdateData(TRUE);
  EnableItems(this, {1096, 1064, 1314}, m_rule.m_nPtPageSize != 0);
}

// Reads the controls, then enables by position in the scale list. Entry 0 opens the two free edits
// 1085 and 1086, and the last entry opens the short side reference 1087. With the check box 1121
// off, everything here is disabled. Reordering ScaleEntries() would therefore change which fields
// open.
void CSizeRuleDlg::UpdateScaleControls() {
  UpdateData(TRUE);
  const bool on = m_rule.m_nPtPlotScale != 0;
  const int last = static_cast<int>(ScaleEntries().size()) - 1;
  EnableItems(this, {1095, 1084, 1098, 1099}, on);
  EnableItems(this, {1085, 1086}, on && m_nScale == 0);
  EnableItems(this, {1097, 1087}, on && m_nScale == last);
}

// Runs UpdateScaleControls first because that call reads the new m_nScale from the choice. Only
// then can the texts for that entry be fetched and written to the edits.
void CSizeRuleDlg::OnScaleSelected() {
  UpdateScaleControls();
  ScaleEntryTexts(m_nScale, m_rule.m_strMM, m_rule.m_strPU);
  UpdateData(FALSE);
}

// The offset edits need both the check box 1122 and choice index 0 in 1090. At any other index
// they stay visible but disabled.
void CSizeRuleDlg::UpdateOffsetControls() {
  UpdateData(TRUE);
  const bool on = m_rule.m_nPtPlotOffset != 0;
  EnableItems(this, {1094, 1090}, on);
  EnableItems(this, {1093, 1092, 1088, 1089}, on && m_rule.m_nCenter == 0);
}

// Rewrites the offset texts for the current m_nCenter. When index 1 has just been chosen and parse
// is set, the typed texts are first saved as numbers, because FormatOffsetTexts is about to
// replace them and a later switch back formats from those numbers.
void CSizeRuleDlg::ShowOffsetTexts(bool parse) {
  if (m_rule.m_nCenter == 1 && parse) {
    m_rule.m_dOffsetX = _wtof(m_strOffsetX);
    m_rule.m_dOffsetY = _wtof(m_strOffsetY);
  }
  FormatOffsetTexts(m_rule.m_nCenter, m_rule.m_dOffsetX, m_rule.m_dOffsetY, m_strOffsetX, m_strOffsetY);
  // The new texts must reach the controls before UpdateOffsetControls, which reads the controls
  // back and would otherwise bring the old texts into the members again.
  UpdateData(FALSE);
  UpdateOffsetControls();
}

// Locks the name edit while the rule is anonymous and gives it a generated name, based on the
// existing rules, the remembered name and the current one. Unticking the box only unlocks the
// edit, and the name in it stays as a starting point.
void CSizeRuleDlg::UpdateAnonymous() {
  UpdateData(TRUE);
  EnableItems(this, {1156}, m_rule.m_nAnonymous == 0);
  if (m_rule.m_nAnonymous) {
    // The empty array stands in when the caller has not set m_pRules, so the name function can
    // take a reference in both cases.
    static const CPageSizeRuleArray kNone;
    m_rule.m_strName = AnonymousRuleName(m_pRules ? *m_pRules : kNone, m_strRemembered, m_rule.m_strName);
  }
  UpdateData(FALSE);
}

// Closes only when the controls can be read and CheckSizeRule accepts the result. After a refusal
// the dialog stays open with the input as typed, so the user can correct it.
void CSizeRuleDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  const CPlotCheck check = CheckSizeRule(m_rule, m_nMatchType, m_nPaper, m_aPapers, m_aCanonical, m_strOffsetX, m_strOffsetY);
  if (check.Failed()) {
    Inform(check);
    return;
  }
  EndDialog(IDOK);
}

// ================================================================= rule list

CMultSizeDlg::CMultSizeDlg(wxWindow* parent) : CQORIconDialog(320, parent) {}

// Builds the list with one row per entry of m_aRules. From here on row i of the list must always
// show m_aRules[i], since every action below uses the row number as the array index. The check
// boxes are the exception: their live state is in the list and reaches the rules only through
// TakeRowChecks.
BOOL CMultSizeDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  SetCaption(Caption(L"多规格尺寸"));
  CLayoutBuilder b = Builder(this, 420);
  b.BeginGroup(L"尺寸规则：");
  b.BeginRow();
  b.Label(wxID_ANY, L"匹配模式：");
  b.Radio(1149, L"横向  /  竖向", true);
  b.Radio(1150, L"长边  /  短边");
  b.EndRow();
  m_pList = new wxListView(b.Parent(), 1019, wxDefaultPosition, FromDIP(wxSize(780, 220)), wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
  m_pList->EnableCheckBoxes();
  static const int kWidths[] = {80, 100, 100, 240, 60, 100, 100};
  for (int c = 0; c < 7; ++c) m_pList->AppendColumn(RuleColumnTitle(c, m_nMatchType), wxLIST_FORMAT_CENTRE, FromDIP(kWidths[c]));
  b.Add(m_pList, 1);
  b.BeginRow();
  b.Button(1143, L"增加");
  b.Button(1144, L"修改");
  b.Button(1145, L"删除");
  b.Button(1146, L"上移");
  b.Button(1147, L"下移");
  b.Button(1148, L"清空");
  b.EndRow();
  b.EndGroup();
  Finish(this);

  OnClicks(this, {1143}, [this] { AddRule(); });
  OnClicks(this, {1144}, [this] { EditRule(); });
  OnClicks(this, {1145}, [this] { DeleteRules(); });
  OnClicks(this, {1146}, [this] { MoveRules(true); });
  OnClicks(this, {1147}, [this] { MoveRules(false); });
  OnClicks(this, {1148}, [this] { ClearRules(); });
  // The match type changes just the meaning of the two size columns, so their titles are renewed
  // and the rows are left alone.
  OnClicks(this, {1149, 1150}, [this] {
    UpdateData(TRUE);
    SetColumnTitles();
  });
  m_pList->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EditRule(); });
  // A double click on empty space adds a rule if nothing is selected. In other cases the event is
  // skipped, so the list goes on with its own handling and can raise the activation event that
  // opens EditRule.
  m_pList->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) {
    int flags = 0;
    if (m_pList->HitTest(event.GetPosition(), flags) == wxNOT_FOUND && SelectedRows().empty()) {
      AddRule();
    } else {
      event.Skip();
    }
  });
  // Rows are inserted in ascending order, so each insertion index equals the current row count.
  for (int i = 0; i < m_aRules.GetSize(); ++i) FillRow(i, true);
  UpdateData(FALSE);
  return TRUE;
}

void CMultSizeDlg::DoDataExchange(CDataExchange& dx) { DDX_Radio(dx, {1149, 1150}, m_nMatchType); }

// Covers columns 1 and 2, the two size columns. The mask names the text alone, so width and
// alignment stay as they are.
void CMultSizeDlg::SetColumnTitles() {
  for (int c = 1; c <= 2; ++c) {
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    item.SetText(RuleColumnTitle(c, m_nMatchType));
    m_pList->SetColumn(c, item);
  }
}

// Writes all seven cells of a row from its rule, inserting the row first if asked. It also sets
// the check box from m_nCheck, so calling it on an existing row without TakeRowChecks first would
// undo ticks made since the last transfer.
void CMultSizeDlg::FillRow(int row, bool insert) {
  const CPageSizeRuleItem& r = m_aRules[row];
  if (insert) m_pList->InsertItem(row, r.GetNameText());
  const CString texts[] = {r.GetNameText(),  r.GetSize1Text(), r.GetSize2Text(),  r.GetPageSizeText(),
                           r.GetDirectText(), r.GetScaleText(), r.GetOffsetText()};
  for (int c = 0; c < 7; ++c) m_pList->SetItem(row, c, texts[c]);
  m_pList->CheckItem(row, r.m_nCheck != 0);
}

// Returns the selected rows in ascending order, or an empty vector without a selection.
std::vector<int> CMultSizeDlg::SelectedRows() const {
  std::vector<int> rows;
  for (long i = m_pList->GetFirstSelected(); i != -1; i = m_pList->GetNextSelected(i)) rows.push_back(static_cast<int>(i));
  return rows;
}

std::vector<bool> CMultSizeDlg::RowChecks() const {
  std::vector<bool> checks(static_cast<size_t>(m_pList->GetItemCount()));
  for (int i = 0; i < m_pList->GetItemCount(); ++i) checks[static_cast<size_t>(i)] = m_pList->IsItemChecked(i);
  return checks;
}

// Makes the given rows the whole selection and puts the focus on the first. An empty vector just
// clears the selection.
void CMultSizeDlg::Select(const std::vector<int>& rows) {
  for (int i = 0; i < m_pList->GetItemCount(); ++i) m_pList->Select(i, false);
  for (int row : rows) m_pList->Select(row, true);
  if (!rows.empty()) m_pList->Focus(rows.front());
}

// The new rule is appended only after OK, so cancelling leaves the array and the list as they
// were. No check states need saving, because the existing rows are not rewritten.
void CMultSizeDlg::AddRule() {
  CPageSizeRuleItem rule;
  CSizeRuleDlg dlg(this);
  dlg.m_nMatchType = m_nMatchType;
  dlg.m_aPapers.Copy(m_aPapers);
  dlg.m_aCanonical.Copy(m_aCanonical);
  // The pointer lends the live array to the dialog for choosing an anonymous name. The dialog is
  // modal and local, so the array outlives it.
  dlg.m_pRules = &m_aRules;
  dlg.LoadRule(rule);
  if (dlg.DoModal() != IDOK) return;
  dlg.StoreRule(rule);
  const int row = m_aRules.Add(rule);
  FillRow(row, true);
}

void CMultSizeDlg::EditRule() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) {
    Inform({L"请先选择需要编辑的规格规则！", L"选择规则"});
    return;
  }
  if (rows.size() > 1) {
    Inform({L"每次只能选择一个规格规则！", L"选择规则"});
    return;
  }
  // The rows' check boxes first, so that the edited row keeps its own.
  TakeRowChecks(m_aRules, RowChecks());
  CSizeRuleDlg dlg(this);
  dlg.m_nMatchType = m_nMatchType;
  dlg.m_aPapers.Copy(m_aPapers);
  dlg.m_aCanonical.Copy(m_aCanonical);
  dlg.m_pRules = &m_aRules;
  dlg.LoadRule(m_aRules[rows[0]]);
  if (dlg.DoModal() != IDOK) return;
  dlg.StoreRule(m_aRules[rows[0]]);
  FillRow(rows[0], false);
}

void CMultSizeDlg::DeleteRules() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) {
    Inform({L"请先选择需要删除的规格规则！", L"选择规则"});
    return;
  }
  if (qorui::MessageBox(L"删除后无法恢复，确实需要删除所选规格规则吗？", L"确认删除", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The ticks are taken over while row numbers and array indices still agree. If row 1 of three is
  // deleted, the old row 2 becomes row 1, and its tick has to move with its rule.
  TakeRowChecks(m_aRules, RowChecks());
  // The leading :: picks the free function, as the member of the same name hides it. A negative
  // result means there is no row to select.
  const int select = ::DeleteRules(m_aRules, rows);
  m_pList->DeleteAllItems();
  for (int i = 0; i < m_aRules.GetSize(); ++i) FillRow(i, true);
  if (select >= 0) Select({select});
}

// Lets the free MoveRules reorder the array. It gets the rows by name and not as a constant, so
// the selection set afterwards is whatever it left in them. A refused move is reported with its
// message and the list is not redrawn.
void CMultSizeDlg::MoveRules(bool up) {
  std::vector<int> rows = SelectedRows();
  TakeRowChecks(m_aRules, RowChecks());
  CPlotCheck message;
  if (!::MoveRules(m_aRules, rows, up, message)) {
    Inform(message);
    return;
  }
  // A move keeps the number of rules, so the rows are overwritten in place and none is inserted.
  for (int i = 0; i < m_aRules.GetSize(); ++i) FillRow(i, false);
  Select(rows);
}

// Asks first, then empties list and array together to keep them in step. An empty list returns
// without a question.
void CMultSizeDlg::ClearRules() {
  if (m_pList->GetItemCount() == 0) return;
  if (qorui::MessageBox(L"删除的规则无法恢复，确实需要删除全部规则吗？", L"确认清空", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  m_pList->DeleteAllItems();
  m_aRules.RemoveAll();
}

// Takes over the match type and the ticks. Adding, editing, deleting and moving have already
// changed m_aRules by then, so this is not the point where those edits are applied.
void CMultSizeDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  TakeRowChecks(m_aRules, RowChecks());
  EndDialog(IDOK);
}

// =============================================================== PDF options

CPrintPdfDlg::CPrintPdfDlg(wxWindow* parent) : CQORIconDialog(323, parent) {}

// Offers five modes as one radio group, whose position gives m_nMode from 0 to 4. The explanatory
// labels and the two bookmark boxes each belong to one mode.
BOOL CPrintPdfDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  SetCaption(Caption(L"打印PDF文件"));
  CLayoutBuilder b = Builder(this, 260);
  const wchar_t* const kCad = L"打印机选择CAD自带的PDF虚拟打印机，例如“DWG TO PDF.PC3”，同时在“文件打印”标签页中选择“打印到文件”。";
  b.BeginGroup(L"打印选项：", L"图形文件打印到pdf时，可以支持三种模式，一个pdf包含多张图纸时可以用图名做目录标签。");
  b.Radio(1159, L"不打印 PDF 文件，打印到纸张上或dwf等格式文件", true);
  b.Radio(1160, L"每个图幅（图框）对应一个 PDF 文件");
  b.WrappedLabel(1181, kCad);
  b.BeginRow();
  b.Radio(1161, L"每个dwg对应一个 PDF 文件");
  b.AddStretch();
  b.Check(1120, L"使用图名做目录标签");
  b.EndRow();
  b.WrappedLabel(1182, kCad);
  b.Radio(1162, L"所有图纸打印到一个 PDF 文件，通过打印机合并");
  b.WrappedLabel(1183, L"打印机必须选择第三方PDF虚拟打印机“PDFFactory”，同时在“文件打印”标签页中不要选择 “打印到文件”。");
  b.BeginRow();
  b.Radio(1163, L"所有图纸打印到一个 PDF 文件");
  b.AddStretch();
  b.Check(1121, L"使用图名做目录标签");
  b.EndRow();
  b.WrappedLabel(1184, kCad);
  b.EndGroup();
  Finish(this);
  OnClicks(this, {1159, 1160, 1161, 1162, 1163}, [this] {
    UpdateData(TRUE);
    UpdatePdfControls();
  });
  UpdateData(FALSE);
  UpdatePdfControls();
  return TRUE;
}

// The two check boxes share a caption but fill separate fields, one for mode 2 and one for mode 4,
// so each mode keeps its own setting.
void CPrintPdfDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Radio(dx, {1159, 1160, 1161, 1162, 1163}, m_nMode);
  DDX_Check(dx, 1120, m_nHasPdfMark1);
  DDX_Check(dx, 1121, m_nHasPdfMark2);
}

// Works from m_nMode alone, so the caller must have read the radios before. Mode 0 matches none of
// the lines and leaves all notes and both boxes disabled.
void CPrintPdfDlg::UpdatePdfControls() {
  EnableItems(this, {1181}, m_nMode == 1);
  EnableItems(this, {1182}, m_nMode == 2);
  EnableItems(this, {1183}, m_nMode == 3);
  EnableItems(this, {1184}, m_nMode == 4);
  EnableItems(this, {1120}, m_nMode == 2);
  EnableItems(this, {1121}, m_nMode == 4);
}

// ============================================================== drawing name

CPictNameDlg::CPictNameDlg(wxWindow* parent) : CQORIconDialog(272, parent) {}

// Reads the control settings anew at each call, so it shows a change made in the settings dialog.
// Without automatic fitting the fixed note is returned, otherwise the note names the standard
// height or width, whichever the fit goes by.
CString CPictNameDlg::FitNote() {
  const CCommandControl control;
  if (!control.GetFrameAutoFit()) return L"以上参数不随图框大小自动变化";
  CString note;
  if (control.GetFrameFitByHeight()) {
    note.Format(L"以上参数自动适应图框大小，标准图框高度为 %s", control.GetStandardHeight());
  } else {
    note.Format(L"以上参数自动适应图框大小，标准图框宽度为 %s", control.GetStandardWidth());
  }
  return note;
}

namespace {

// A frame with its title block and the name rectangle from X1,Y1 to X2,Y2
// measured from the lower right corner.
wxBitmap NamePicture(double scale) {
  constexpr int kW = 220, kH = 150;
  wxBitmap bitmap;
  // At a scale of 1.5 the bitmap has 330 by 225 pixels, while the user scale lets all coordinates
  // below stay within 220 by 150.
  bitmap.CreateWithDIPSize(wxSize(kW, kH), scale);
  wxMemoryDC dc(bitmap);
  dc.SetUserScale(scale, scale);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(wxPen(*wxBLACK, 1));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(8, 8, kW - 16, kH - 16);
  // The block ends at x 120 + 92 = 212 and y 100 + 42 = 142, exactly the lower right corner of the
  // frame drawn before it.
  dc.DrawRectangle(kW - 100, kH - 50, 92, 42);  // title block
  dc.SetPen(wxPen(wxColour(220, 30, 30), 1, wxPENSTYLE_SHORT_DASH));
  dc.DrawRectangle(kW - 94, kH - 40, 64, 18);  // the name's rectangle
  dc.SetTextForeground(wxColour(220, 30, 30));
  dc.SetFont(wxFontInfo(7));
  dc.DrawText(L"X1,Y1", kW - 122, kH - 26);
  dc.DrawText(L"X2,Y2", kW - 40, kH - 54);
  dc.SetTextForeground(*wxBLACK);
  dc.DrawText(L"图名", kW - 76, kH - 38);
  // The bitmap has to be released from the DC before it is returned and used elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

}  // namespace

// Builds the two ways of finding the drawing name, by block attribute or by text in a rectangle,
// and enables the controls of the chosen one. Both pick buttons are created but hidden.
BOOL CPictNameDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  SetCaption(Caption(L"图名提取"));
  CLayoutBuilder b = Builder(this, 300);
  b.BeginGroup(L"属性方式：");
  b.Radio(391, L"图框中图名采用块属性方式，只有图框为块参照时支持", true);
  b.BeginRow();
  b.Label(393, L"属性名称：");
  b.Edit(135, 16);
  b.Button(249, L"拾取")->Hide();
  b.EndRow();
  b.EndGroup();
  b.BeginGroup(L"文本方式：");
  b.Radio(392, L"图框中图名采用单行文本方式，不适用于指定区域打印方式");
  b.BeginRow();
  b.Add(new wxStaticBitmap(b.Parent(), 273, NamePicture(GetContentScaleFactor())));
  b.BeginPanel();
  b.BeginRow();
  b.Label(394, L"图框原点：");
  b.Radio(165, L"左上角", true);
  b.Radio(166, L"左下角");
  b.Radio(167, L"右上角");
  b.Radio(168, L"右下角");
  b.EndRow();
  b.BeginRow();
  b.Label(395, L"起始点Ｘ：");
  b.Edit(136, 7);
  b.Label(396, L"起始点Ｙ：");
  b.Edit(137, 7);
  b.EndRow();
  b.BeginRow();
  b.Label(397, L"终止点Ｘ：");
  b.Edit(138, 7);
  b.Label(398, L"终止点Ｙ：");
  b.Edit(139, 7);
  b.EndRow();
  b.BeginRow();
  b.Label(1185, L"以上参数不随图框大小自动变化");
  b.AddStretch();
  b.Button(250, L"设置");
  b.Button(248, L"拾取")->Hide();
  b.EndRow();
  b.EndPanel();
  b.EndRow();
  b.EndGroup();
  Finish(this);

  OnClicks(this, {391, 392}, [this] {
    UpdateData(TRUE);
    UpdateNameControls();
  });
  OnClicks(this, {250}, [this] {
    if (EditControlParams(0, this)) {
      // The typed values are read first, because UpdateFitNote ends up writing the members to the
      // controls and would replace unsaved input.
      UpdateData(TRUE);
      UpdateFitNote();
    }
  });
  UpdateData(FALSE);
  UpdateNameControls();
  m_plainTips.Create(this);
  const std::pair<int, const wchar_t*> plain[] = {
      {391, L"图名采用块属性方式，只有图框为块参照时可以采用此方式"},
      {135, L"图框块中，图名对应的属性名称"},
      {392, L"图名采用单行文本方式，图块图框或多段线图框均可"},
      {165, L"图框左上角点为原点，输入图名所在矩形区域顶点坐标"},
      {166, L"图框左下角点为原点，输入图名所在矩形区域顶点坐标"},
      {167, L"图框右上角点为原点，输入图名所在矩形区域顶点坐标"},
      {168, L"图框右下角点为原点，输入图名所在矩形区域顶点坐标"},
      {136, L"图名所在矩形区域起始点X1坐标"},
      {137, L"图名所在矩形区域起始点Y1坐标"},
      {138, L"图名所在矩形区域终止点X2坐标"},
      {139, L"图名所在矩形区域终止点Y2坐标"},
  };
  for (const auto& [id, text] : plain) AddControlTip(m_plainTips, id, text);
  UpdateFitNote();
  return TRUE;
}

void CPictNameDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Radio(dx, {391, 392}, m_nNameType);
  DDX_Text(dx, 135, m_strAtrName);
  DDX_Radio(dx, {165, 166, 167, 168}, m_nOrginType);
  DDX_Text(dx, 136, m_dNameSX);
  DDX_Text(dx, 137, m_dNameSY);
  DDX_Text(dx, 138, m_dNameEX);
  DDX_Text(dx, 139, m_dNameEY);
}

// Exactly one of the two groups is enabled, by m_nNameType. The radios 391 and 392 are in neither
// list, so the user can always switch back.
void CPictNameDlg::UpdateNameControls() {
  const bool attribute = m_nNameType == 0;
  EnableItems(this, {135, 393, 249}, attribute);
  EnableItems(this, {394, 165, 166, 167, 168, 395, 136, 396, 137, 397, 138, 398, 139, 248, 1185, 250}, !attribute);
}

// The layout is renewed because the note's length differs between the cases.
void CPictNameDlg::UpdateFitNote() {
  if (auto* note = FindWindow(1185)) note->SetLabel(FitNote());
  UpdateData(FALSE);
  Layout();
}
