// The block replacement sheet (批量替换图块) and the external reference
// sheet (外部参照管理). Both end with the reference pages (引用修改,
// 引用删除), which serve either command's set; on the block replacement's
// sheet the first of them is named 块引用.
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <type_traits>

#include "editpagekit.h"
#include "maineditgui/objectsheets.h"

namespace {

using namespace editgui;

// Pairs of description and pattern separated by bars, with a double bar as the end mark.
const wchar_t* const kDwgFilter = L"AutoCAD图形文件(*.dwg)|*.dwg||";

// A drawing chosen for a page's path field; FALSE when the user gave up.
BOOL ChooseDrawing(const wchar_t* title, CString& path) {
  // TRUE asks for an open dialog, and OFN_FILEMUSTEXIST keeps it from accepting a name that does
  // not exist. Callers use path only after a TRUE result.
  return qorui::ChooseFile(TRUE, L"dwg", CString(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kDwgFilter, title, path);
}

// ------------------------------------------------------------ 图块替换

// The attribute modes of the block replacement, in mode order, with what
// each finds and does.
struct CAttribMode {
  const wchar_t* name;
  const wchar_t* description;
};
// The position in this table is the value kept in m_nAttribOperator: list 1052 is filled from it
// in order, and UpdateControls uses the stored number as an index. A value of 3, for example,
// means 唯一属性:转移处理. Reordering the entries would change the meaning of stored records.
const CAttribMode kAttribModes[] = {
    {L"没有属性,不作处理", L"查找：来源块和目标块都不能有块属性，只按名称查找\n替换：不对块属性作修改和迁移"},
    {L"忽略属性,不作处理", L"查找：不考虑块属性条件，只按名称查找\n替换：不对块属性作修改和迁移"},
    {L"忽略属性,同化处理", L"查找：不考虑块属性条件，只按名称查找\n替换：删除原块属性，按默认值添加新块属性"},
    {L"唯一属性:转移处理", L"查找：目标块和替换块同时有一个或没有块属性\n替换：块属性修改和迁移"},
    {L"多个属性:不作处理", L"查找：目标块和替换块均有多个块属性且个数相同\n替换：不对块属性作修改和迁移"},
    {L"完全匹配:转移处理", L"查找：目标块和替换块均有多个块属性且属性名称完全相同\n替换：按对应关系替换"},
};

class CBatEditBlockPage1 : public CEditSheetPage<CBlockReplaceParams> {
 public:
  CBatEditBlockPage1(CEditSheet<CBlockReplaceParams>& sheet, CFramePageBlock* block)
      : CEditSheetPage(15020, L"图块替换", sheet, block) {
    ChecksOnOkOnly();
  }

 protected:
  // The record is put into the controls before any handler is hooked, and UpdateControls, which
  // reads them back, comes last. It also replaces the description that was used for measuring with
  // that of the stored mode.
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    wxWindow* w = GetSafeWindow();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"查找条件：");
    b.Label(wxID_ANY, L"图块名称作为搜索条件：");
    b.BeginRow();
    TextConditions(b, 1048);
    EditableList(b, 1049, {});
    b.EndRow();
    b.Label(wxID_ANY, L"图块属性作为搜索条件：");
    wxArrayString modes;
    for (const CAttribMode& m : kAttribModes) modes.Add(m.name);
    b.Choice(1052, modes);
    // Room for the longest description, so the page does not grow with
    // the choice.
    wxStaticText* text = b.Label(1054, kAttribModes[5].description);
    // The best size has to be taken now, while the label still carries the measuring text. The
    // minimum then stays when UpdateControls sets a shorter one. If another description becomes
    // the longest, the index above has to change with it.
    text->SetMinSize(text->GetBestSize());
    b.EndGroup();
    b.BeginGroup(L"新块来源：");
    b.BeginRow();
    // The two field labels have numbers of their own so that UpdateControls can grey them together
    // with their fields.
    b.Label(1341, L"文件名称：");
    b.Add(new wxTextCtrl(b.Parent(), 1053), 1);
    b.Button(1051, L"选择");
    b.EndRow();
    b.BeginRow();
    b.Label(1342, L"图块名称：");
    b.Add(new wxTextCtrl(b.Parent(), 1050), 1);
    b.Check(1340, L"替换块名");
    b.EndRow();
    b.BeginRow();
    b.Label(wxID_ANY, L"图块替换：");
    // Position 0 is 替换图块, so m_nNotReplace is 0 while blocks are replaced and 1 when they are not,
    // in line with the negative name of the field.
    b.Radio(1163, L"替换图块", true);
    b.Radio(1164, L"不替换图块");
    b.EndRow();
    b.EndGroup();
    UpdateData(FALSE);
    AddTips(m_tooltip, {
        {1048, L"$1块名匹配方式$2以字符串方式进行匹配，不区分大小写"},
        {1049, L"$1目标块名称$2查找的块名称，有名块名称中不得含有*"},
        {1052, L"$1块属性条件$2块属性的查找条件和修改方法"},
        {1053, L"$1新块来源文件$2包含新块的文件名称（含路径），注意文件版本"},
        {1050, L"$1新块名称$2文件中新块的名称，必须在指定文件中存在"},
        {1051, L"$1选择文件$2选择含有新块的图形文件，注意文件版本"}});
    // Only the attribute mode and the replace choice affect other controls. The names are not
    // hooked, so the record can lag behind what is typed until the next UpdateData(TRUE).
    OnSelection(w, 1052, [this] { UpdateControls(); });
    OnClicks(w, {1163, 1164}, [this] { UpdateControls(); });
    OnClicks(w, {1051}, [this] { SelectFile(); });
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CBlockReplaceParams& p = P();
    DDX_TextCondition(dx, 1048, p.m_nNameOperate);
    DDX_ComboText(dx, 1049, p.m_strFindName);
    DDX_CBIndex(dx, 1052, p.m_nAttribOperator);
    DDX_Text(dx, 1053, p.m_strFileName);
    DDX_Text(dx, 1050, p.m_strBlockName);
    DDX_Check(dx, 1340, p.m_nReplaceName);
    DDX_Radio(dx, {1163, 1164}, p.m_nNotReplace);
  }
  // The mode's description; the new block's source only while blocks are
  // replaced.
  void UpdateControls() override {
    UpdateData(TRUE);
    const CBlockReplaceParams& p = P();
    wxWindow* w = GetSafeWindow();
    // A list without a selection gives -1, and a record may hold a number outside the table. In
    // both cases the label keeps its present text instead of reading past the array.
    if (p.m_nAttribOperator >= 0 && p.m_nAttribOperator < static_cast<int>(std::size(kAttribModes)))
      GetDlgItem(1054)->SetLabel(kAttribModes[p.m_nAttribOperator].description);
    EnableItems(w, {1053, 1050, 1051, 1341, 1342, 1340}, p.m_nNotReplace == 0);
  }
  BOOL Check() override { return CheckBlockSource(P()); }

 private:
  // Cancelling the file dialog returns before the record or the controls are touched.
  void SelectFile() {
    CString path;
    if (!ChooseDrawing(L"新块来源文件", path)) return;
    // UpdateData(FALSE) below rewrites all the controls from the record. Reading them first saves
    // what was typed since the last exchange, such as a block name in 1050; the chosen path must
    // come after it, or the old text of 1053 would replace it.
    UpdateData(TRUE);
    P().m_strFileName = path;
    UpdateData(FALSE);
  }
};

// ------------------------------------------------------------ 外部参照

class CBatEditRefPage1 : public CEditSheetPage<CXrefParams> {
 public:
  CBatEditRefPage1(CEditSheet<CXrefParams>& sheet, CFramePageBlock* block)
      : CEditSheetPage(15018, L"外部参照", sheet, block) {
    ChecksOnOkOnly();
  }

 protected:
  // Follows the order of the block page: create, fill, hook, and UpdateControls at the end.
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    wxWindow* w = GetSafeWindow();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"查找条件：");
    // The three search buttons are stored by position in m_nXrefType: 0 all references, 1 by
    // reference name, 2 by file name. The rows between them belong to the button above and are
    // enabled by the same numbers.
    b.Radio(1032, L"文件中所有外部参照（请严格确认）", true);
    b.Radio(1033, L"按参照名称查找外部参照");
    b.BeginRow();
    TextConditions(b, 1034);
    EditableList(b, 1035, {});
    b.EndRow();
    b.Radio(1036, L"按文件名称查找外部参照");
    b.BeginRow();
    TextConditions(b, 1038);
    EditableList(b, 1037, {});
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"参照操作：");
    b.BeginRow();
    b.Label(wxID_ANY, L"管理方法：");
    // UpdateControls depends on these positions: 0 and 1 work on the existing path, 2 to 4 take
    // another file, 5 and 6 bind, 7 detaches and 8 does nothing. An entry inserted before 5 would
    // need the comparisons there changed as well.
    b.Choice(1046, Items({L"直接去除文件路径", L"智能处理为相对路径", L"更改外部引用文件（绝对路径）",
                          L"更改外部引用文件（相对路径）", L"更改外部引用文件（用户输入）", L"绑定外部参照（绑定）",
                          L"绑定外部参照（插入）", L"拆离外部参照", L"不作任何处理"}));
    b.EndRow();
    b.BeginRow();
    b.Label(1047, L"文件名称：");
    b.Add(new wxTextCtrl(b.Parent(), 1043), 1);
    b.Button(1044, L"选择");
    b.EndRow();
    b.EndGroup();
    UpdateData(FALSE);
    AddTips(m_tooltip, {
        {1032, L"$1所有外部参照$2对文档中所有外部参照执行指定操作，请严格确认"},
        {1033, L"$1按参照名称$2查找名称符合条件的外部参照"},
        {1036, L"$1按文件名称$2查找文件名称符合条件的外部参照"},
        {1034, L"$1参照名称匹配方式$2以字符串方式进行匹配，不区分大小写"},
        {1035, L"$1外部参照名称$2必须符合名称规则，不区分大小写"},
        {1038, L"$1文件名称匹配方式$2以字符串方式进行匹配，不区分大小写"},
        {1037, L"$1外部参照文件$2不带路径和后缀，不区分大小写"},
        {1046, L"$1管理方法$2外部参照的修改方法，包括绑定，修改路径等"},
        {1043, L"$1新外部引用文件$2通过“选择文件”按钮指定文件名称"},
        {1044, L"$1选择文件$2重新指定外部参照文件"}});
    OnClicks(w, {1032, 1033, 1036}, [this] { UpdateControls(); });
    OnSelection(w, 1046, [this] { UpdateControls(); });
    OnClicks(w, {1044}, [this] { SelectFile(); });
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CXrefParams& p = P();
    DDX_Radio(dx, {1032, 1033, 1036}, p.m_nXrefType);
    DDX_TextCondition(dx, 1034, p.m_nRefNameOperator);
    DDX_ComboText(dx, 1035, p.m_strXrefName);
    DDX_TextCondition(dx, 1038, p.m_nRefFileOperator);
    DDX_ComboText(dx, 1037, p.m_strXrefFile);
    DDX_CBIndex(dx, 1046, p.m_nXrefDo);
    DDX_Text(dx, 1043, p.m_strNewFile);
  }
  // The name or the file pattern by the kind of search; the new file for
  // the three operations that change it, typed only for 用户输入.
  void UpdateControls() override {
    UpdateData(TRUE);
    const CXrefParams& p = P();
    wxWindow* w = GetSafeWindow();
    // With the first button m_nXrefType is 0, so both patterns are off, as all references are
    // taken.
    EnableItems(w, {1034, 1035}, p.m_nXrefType == 1);
    EnableItems(w, {1038, 1037}, p.m_nXrefType == 2);
    // Operations 2, 3 and 4 are the 更改外部引用文件 entries; the others need no new file name.
    const bool changesFile = p.m_nXrefDo >= 2 && p.m_nXrefDo <= 4;
    EnableItems(w, {1047, 1043}, changesFile);
    // The button serves 2 and 3 only, where the path comes from a chosen file. For 4 it is typed,
    // so the button is off.
    EnableItems(w, {1044}, p.m_nXrefDo == 2 || p.m_nXrefDo == 3);
    // For 2 and 3 the field is enabled but read-only: the path can be seen and copied, yet only
    // the button changes it. The cast gives null if the control is not a text field, and the step
    // is then skipped.
    if (auto* file = dynamic_cast<wxTextCtrl*>(GetDlgItem(1043))) file->SetEditable(p.m_nXrefDo == 4);
  }
  BOOL Check() override { return CheckXrefChoice(P()); }

 private:
  void SelectFile() {
    CString path;
    if (!ChooseDrawing(L"重新指定外部参照文件", path)) return;
    // Same order as on the block page: take in the typed text, set the new path over it, then
    // write everything back. Swapping the first two would lose the chosen file.
    UpdateData(TRUE);
    P().m_strNewFile = path;
    UpdateData(FALSE);
  }
};

// ------------------------------------------------------------ 引用修改, 引用删除

template <typename Params>
class CBatEditRefPage2 : public CEditSheetPage<Params> {
 public:
  // On the block replacement's sheet the page changes block references.
  static constexpr bool kBlockReference = std::is_same_v<Params, CBlockReplaceParams>;
  // The title is the only thing that differs between the two sheets; it is settled at compile time
  // by the type of the record.
  CBatEditRefPage2(CEditSheet<Params>& sheet, CFramePageBlock* block)
      : CEditSheetPage<Params>(15023, kBlockReference ? L"块引用" : L"引用修改", sheet, block) {}

 protected:
  using Base = CEditSheetPage<Params>;
  // Both records hold their reference changes in a member m_ref, and the page touches nothing else
  // of them, which is why one template can serve either. The base depends on Params, so its
  // members have to be named through Base:: or this->.
  CRefChangeParams& R() { return Base::P().m_ref; }

  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    wxWindow* w = this->GetSafeWindow();
    CLayoutBuilder b = PageBuilder(this, this->WrapWidth());
    // ChangeGroup leaves its group open, so that the value row lands inside it; the caller has to
    // close it with EndGroup.
    ChangeGroup(b, L"移动：", {1315, L"移动参照（块）引用"}, {1330, L"移动以下值"}, {1331, L"移动到以下值"});
    ValueRow(b, {{1319, L"X轴移动：", 1316}, {1320, L"Y轴移动：", 1317}, {1321, L"Z轴移动：", 1318}});
    b.EndGroup();
    ChangeGroup(b, L"缩放：", {1322, L"缩放参照（块）引用"}, {1332, L"缩放以下值"}, {1333, L"缩放到以下值"});
    ValueRow(b, {{1323, L"X轴比例：", 1324}, {1325, L"Y轴比例：", 1326}, {1327, L"Z轴比例：", 1328}});
    b.EndGroup();
    ChangeGroup(b, L"旋转：", {1329, L"旋转参照（块）引用"}, {1334, L"旋转以下值"}, {1335, L"旋转到以下值"});
    b.BeginRow();
    b.Label(1338, L"旋转方向：");
    // Stored by position in m_nRoateDirect: 0 is clockwise, 1 counterclockwise.
    b.Choice(1336, Items({L"顺时针方向", L"逆时针方向"}));
    b.Label(1339, L"旋转角度：");
    // The angles are only suggestions. The field is exchanged as text, so any other angle can be
    // typed.
    EditableList(b, 1337, {L"0", L"15", L"30", L"45", L"60", L"90", L"120", L"150", L"175", L"180", L"225", L"270", L"315"});
    b.EndRow();
    b.EndGroup();
    this->UpdateData(FALSE);
    AddTips(this->m_tooltip, {
        {1330, L"$1移动以下值$2按以下位移移动引用，世界坐标"},
        {1331, L"$1移动到以下值$2把引用的插入点移动到以下点，世界坐标"},
        {1316, L"$1X轴移动$2世界坐标，X方向的位移或新插入点的X坐标"},
        {1317, L"$1Y轴移动$2世界坐标，Y方向的位移或新插入点的Y坐标"},
        {1318, L"$1Z轴移动$2世界坐标，Z方向的位移或新插入点的Z坐标"},
        {1332, L"$1缩放以下值$2按以下比例缩放引用"},
        {1333, L"$1缩放到以下值$2把引用的比例改为以下比例"},
        {1324, L"$1X轴比例$2必须大于0"},
        {1326, L"$1Y轴比例$2必须大于0"},
        {1328, L"$1Z轴比例$2必须大于0"},
        {1334, L"$1旋转以下值$2按以下角度旋转引用"},
        {1335, L"$1旋转到以下值$2把引用的旋转角度改为以下角度"},
        {1336, L"$1旋转方向$2顺时针方向或逆时针方向"},
        {1337, L"$1旋转角度$2角度值，单位为度"}});
    // Only the three switches enable anything. Choosing between 以下值 and 到以下值 changes how the
    // values are used, not which fields are needed, so those buttons have no handler.
    OnClicks(w, {1315, 1322, 1329}, [this] { UpdateControls(); });
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CRefChangeParams& r = R();
    DDX_Check(dx, 1315, r.m_nMoveXref);
    // Position 0 moves by the values and 1 moves to them; scaling and rotation are stored the same
    // way. With a type of 0 and an X value of 100 the reference shifts by 100, with 1 its
    // insertion point gets X 100.
    DDX_Radio(dx, {1330, 1331}, r.m_nMoveType);
    DDX_Text(dx, 1316, r.m_strMoveX);
    DDX_Text(dx, 1317, r.m_strMoveY);
    DDX_Text(dx, 1318, r.m_strMoveZ);
    DDX_Check(dx, 1322, r.m_nScaleXref);
    DDX_Radio(dx, {1332, 1333}, r.m_nScaleType);
    DDX_Text(dx, 1324, r.m_strScaleX);
    DDX_Text(dx, 1326, r.m_strScaleY);
    DDX_Text(dx, 1328, r.m_strScaleZ);
    DDX_Check(dx, 1329, r.m_nRoateXref);
    DDX_Radio(dx, {1334, 1335}, r.m_nRoateType);
    DDX_CBIndex(dx, 1336, r.m_nRoateDirect);
    DDX_ComboText(dx, 1337, r.m_strRoateValue);
  }
  // Each change's values only while its switch is on.
  void UpdateControls() override {
    this->UpdateData(TRUE);
    const CRefChangeParams& r = R();
    wxWindow* w = this->GetSafeWindow();
    // The labels and radio buttons are listed with the fields, so a change that is off is greyed
    // as a whole apart from its own switch. A control added to a group has to be added to its list
    // here too.
    EnableItems(w, {1330, 1331, 1319, 1320, 1321, 1316, 1317, 1318}, r.m_nMoveXref != 0);
    EnableItems(w, {1334, 1335, 1338, 1339, 1336, 1337}, r.m_nRoateXref != 0);
    EnableItems(w, {1332, 1333, 1323, 1325, 1327, 1324, 1326, 1328}, r.m_nScaleXref != 0);
  }
  // Also before an export: a scale of 0 or below is never written.
  BOOL Check() override { return CheckRefChange(R()); }

 private:
  struct CControl {
    int id;
    const wchar_t* label;
  };
  // A change's group: its switch, then whether it goes by or to the values.
  static void ChangeGroup(CLayoutBuilder& b, const wchar_t* caption, CControl on, CControl by, CControl to) {
    b.BeginGroup(caption);
    b.Check(on.id, on.label);
    b.BeginRow();
    b.Radio(by.id, by.label, true);
    b.Radio(to.id, to.label);
    b.EndRow();
  }
  // The order is label number, text, field number: {1319, L"X轴移动：", 1316} labels field 1316.
  struct CValueField {
    int label;
    const wchar_t* text;
    int edit;
  };
  // Puts all its fields in one row and closes that row, but not the group around it.
  static void ValueRow(CLayoutBuilder& b, std::initializer_list<CValueField> fields) {
    b.BeginRow();
    for (const CValueField& f : fields) {
      b.Label(f.label, f.text);
      b.Edit(f.edit, 8);
    }
    b.EndRow();
  }
};

template <typename Params>
class CBatEditRefPage3 : public CEditSheetPage<Params> {
 public:
  CBatEditRefPage3(CEditSheet<Params>& sheet, CFramePageBlock* block)
      : CEditSheetPage<Params>(15048, L"引用删除", sheet, block) {}

 protected:
  // The page has a single switch with nothing depending on it, so it needs no handlers and no
  // UpdateControls.
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, this->WrapWidth());
    b.BeginGroup(L"删除：");
    b.Check(1058, L"删除参照（块）引用");
    b.WrappedLabel(wxID_ANY,
                   L"块参照（块）引用删除后无法恢复，请谨慎删除，强力建议删除前备份。当选择“删除参照（块）引用”时，"
                   L"系统将忽略引用的移动、旋转和缩放及替换操作。");
    b.EndGroup();
    this->UpdateData(FALSE);
    AddControlTip(this->m_tooltip, 1058, L"$1删除块引用$2是否删除块引用，删除后无法恢复");
    return TRUE;
  }
  // The flag lies in the same m_ref as the changes of the page before. Ticking it leaves those
  // fields enabled and their values kept; the note on the page tells the user that they are
  // ignored.
  void DoDataExchange(CDataExchange& dx) override { DDX_Check(dx, 1058, this->P().m_ref.m_nEraseXref); }
};

}  // namespace

// Both reference pages are given the sheet's own record type, so they work on the m_ref inside
// that record. The order here is the order of the pages.
int BlockReplaceSheetWindow(CEditSheet<CBlockReplaceParams>& sheet, wxWindow* parent) {
  return ShowEditSheet<CBatEditBlockPage1, CBatEditRefPage2<CBlockReplaceParams>, CBatEditRefPage3<CBlockReplaceParams>>(
      sheet, parent);
}

// Ends with the same two templates, here for CXrefParams, so a change to either of them affects
// both sheets.
int XrefSheetWindow(CEditSheet<CXrefParams>& sheet, wxWindow* parent) {
  return ShowEditSheet<CBatEditRefPage1, CBatEditRefPage2<CXrefParams>, CBatEditRefPage3<CXrefParams>>(sheet, parent);
}
