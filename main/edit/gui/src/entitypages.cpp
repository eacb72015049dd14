// The entity modification sheet (修改实体属性): where and which entities
// (查找条件), and whether they are counted, changed or erased (修改参数).
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "editpagekit.h"
#include "maineditgui/objectsheets.h"

namespace {

using namespace editgui;
using Sheet = CEditSheet<CEntityParams>;

// One condition row: its switch, its list and the controls it enables; a
// number row's single value and range share one place.
struct CConditionRow {
  // Control ids: the switch that turns the condition on, and the list that chooses how to compare.
  int check, list;
  bool texts;
  int value, start, end;  // start and end 0 in a text row
  int CEntityParams::*on;
};
// Listed in the order the rows appear on the page. For colour, 1078 is the single value and 1073
// and 1074 are the ends of the range; for layer and line type the zeros tell UpdateControls that
// there is no range.
const CConditionRow kConditionRows[] = {
    {1062, 1066, true, 1072, 0, 0, &CEntityParams::m_nHasLayer},
    {1063, 1067, false, 1078, 1073, 1074, &CEntityParams::m_nHasColor},
    {1064, 1068, true, 1075, 0, 0, &CEntityParams::m_nHasType},
    {1065, 1069, false, 1079, 1076, 1077, &CEntityParams::m_nHasWeight},
    {1070, 1071, false, 1082, 1080, 1081, &CEntityParams::m_nHasFactor},
};

// Edits the search half of CEntityParams. The row table handles the switches and the enabling,
// while the values are exchanged one by one because their types differ: names, colours, line
// weights and real numbers.
class CBatEditEntityPage1 : public CEditSheetPage<CEntityParams> {
 public:
  CBatEditEntityPage1(Sheet& sheet, CFramePageBlock* block) : CEditSheetPage(15049, L"查找条件", sheet, block) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    wxWindow* w = GetSafeWindow();
    CEntityParams& p = P();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"查找范围：");
    b.BeginRow();
    b.Check(1059, L"模型空间");
    b.Check(1060, L"图纸空间");
    b.Check(1061, L"块内查找");
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"检索条件：");
    b.Check(1062, L"实体图层作为搜索条件");
    b.BeginRow();
    // Names get the text comparisons and numeric values the number comparisons; DoDataExchange
    // must use the matching DDX function for the same list id.
    TextConditions(b, 1066);
    EditableList(b, 1072, {});
    b.EndRow();
    b.Check(1063, L"实体颜色作为搜索条件");
    b.BeginRow();
    NumberConditions(b, 1067);
    // The single value and both range ends are created side by side; UpdateControls then hides
    // either the first or the other two.
    ColorList(b, 1078, p.m_nColor);
    ColorList(b, 1073, p.m_nMinColor);
    ColorList(b, 1074, p.m_nMaxColor);
    b.EndRow();
    b.Check(1064, L"实体线形作为搜索条件");
    b.BeginRow();
    TextConditions(b, 1068);
    EditableList(b, 1075, {L"Continuous"});
    b.EndRow();
    b.Check(1065, L"实体线宽作为搜索条件");
    b.BeginRow();
    NumberConditions(b, 1069);
    LineWeightList(b, 1079);
    LineWeightList(b, 1076);
    LineWeightList(b, 1077);
    b.EndRow();
    b.Check(1070, L"线形比例作为搜索条件");
    b.BeginRow();
    NumberConditions(b, 1071);
    // Same order as in the colour and weight rows: single value, start, end.
    for (int id : {1082, 1080, 1081}) b.Add(new wxTextCtrl(b.Parent(), id), 1);
    b.EndRow();
    b.EndGroup();
    // Also sets the comparison lists, whose selection UpdateControls inspects to decide between
    // single value and range.
    UpdateData(FALSE);
    AddTips(m_tooltip, {
        {1059, L"$1模型空间$2一个文档只有一个模型空间，标识为“Model”或“模型”"},
        {1060, L"$1图纸空间$2一个文档有一个或多个图纸空间"},
        {1061, L"$1块内查找$2查找并修改块中的实体，包括匿名块但不包括外部引用"},
        {1062, L"$1图层条件$2只查找图层符合条件的实体"},
        {1063, L"$1颜色条件$2只查找颜色符合条件的实体"},
        {1064, L"$1线形条件$2只查找线形符合条件的实体"},
        {1065, L"$1线宽条件$2只查找线宽符合条件的实体"},
        {1070, L"$1线形比例条件$2只查找线形比例符合条件的实体"},
        {1066, L"$1图层匹配方式$2以字符串方式进行匹配，不区分大小写"},
        {1072, L"$1实体图层$2图层名称，不区分大小写，可以含有中文字符"},
        {1067, L"$1颜色匹配方式$2按颜色序号进行比较"},
        {1078, L"$1实体颜色$2可以使用随层随块"},
        {1073, L"$1颜色范围起点$2可以使用随层随块"},
        {1074, L"$1颜色范围终点$2可以使用随层随块"},
        {1068, L"$1线形匹配方式$2以字符串方式进行匹配，不区分大小写"},
        {1075, L"$1实体线形$2线形名称，不区分大小写，可以含有中文字符"},
        {1069, L"$1线宽匹配方式$2按线宽值进行比较"},
        {1079, L"$1实体线宽$2实体的线形宽度"},
        {1076, L"$1线宽范围起点$2只能使用线宽值"},
        {1077, L"$1线宽范围终点$2只能使用线宽值"},
        {1071, L"$1比例匹配方式$2按线形比例进行比较"},
        {1082, L"$1线形比例$2实数，输入线形比例系数"},
        {1080, L"$1比例范围起点$2实数，输入线形比例系数"},
        {1081, L"$1比例范围终点$2实数，输入线形比例系数"}});
    OnClicks(w, {1062, 1063, 1064, 1065, 1070}, [this] { UpdateControls(); });
    // Only the number rows can switch to a range, so only their lists need to refresh the page. A
    // new text comparison changes nothing that is shown or enabled.
    for (int list : {1067, 1069, 1071}) OnSelection(w, list, [this] { UpdateControls(); });
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CEntityParams& p = P();
    DDX_Check(dx, 1059, p.m_nHasModel);
    DDX_Check(dx, 1060, p.m_nHasPaper);
    DDX_Check(dx, 1061, p.m_nHasBlock);
    // Covers the five row switches; the space options above are plain flags outside the table.
    for (const CConditionRow& row : kConditionRows) DDX_Check(dx, row.check, p.*row.on);
    DDX_TextCondition(dx, 1066, p.m_nLayerOperator);
    DDX_ComboText(dx, 1072, p.m_strLayer);
    DDX_NumberCondition(dx, 1067, p.m_nColorOperate);
    DDX_Color(dx, 1078, p.m_nColor);
    DDX_Color(dx, 1073, p.m_nMinColor);
    DDX_Color(dx, 1074, p.m_nMaxColor);
    DDX_TextCondition(dx, 1068, p.m_nTypeOperator);
    DDX_ComboText(dx, 1075, p.m_strType);
    DDX_NumberCondition(dx, 1069, p.m_nWeightOperator);
    DDX_LineWeight(dx, 1079, p.m_nWeight);
    DDX_LineWeight(dx, 1076, p.m_nMinWeight);
    DDX_LineWeight(dx, 1077, p.m_nMaxWeight);
    DDX_NumberCondition(dx, 1071, p.m_nFactorOperator);
    // The scale values are real numbers, in contrast to the strings exchanged with DDX_ComboText.
    DDX_Text(dx, 1082, p.m_dFactor);
    DDX_Text(dx, 1080, p.m_dMinFactor);
    DDX_Text(dx, 1081, p.m_dMaxFactor);
  }
  // Each row's controls while its switch is on; a range condition shows
  // its start and end in the place of the single value.
  void UpdateControls() override {
    // The loop tests the flags in the parameters, so a click counts only after this read.
    UpdateData(TRUE);
    wxWindow* w = GetSafeWindow();
    for (const CConditionRow& row : kConditionRows) {
      const bool on = P().*row.on != 0;
      // Enabling ignores visibility: a hidden single value still follows its switch, so it is in
      // the right state when it is shown again.
      EnableItems(w, {row.list, row.value}, on);
      // Text rows end here; id 0 stands for no control and must not reach the calls below.
      if (row.start == 0) continue;
      EnableItems(w, {row.start, row.end}, on);
      // Asks the list control itself and not the stored operator. With the colour switch on and a
      // range chosen, 1073 and 1074 are shown and enabled while 1078 is hidden.
      const bool range = IsRangeCondition(w, row.list);
      ShowItems(w, {row.value}, !range);
      ShowItems(w, {row.start, row.end}, range);
    }
    // Sizers give hidden controls no room, so the row has to be laid out again for the range to
    // take the place of the single value, or the reverse.
    w->Layout();
  }
};

// One possible change: the switch, the control with the new value, and the flag that stores the
// switch.
struct CChangeSwitch {
  int check, value;
  int CEntityParams::*on;
};
// Runs parallel to the labels array in OnInitDialog, which uses one index for both. A new entry
// needs a label at the same position and a higher loop limit there.
const CChangeSwitch kChangeSwitches[] = {
    {1086, 1091, &CEntityParams::m_nEditLayer}, {1087, 1092, &CEntityParams::m_nEditColor},
    {1088, 1093, &CEntityParams::m_nEditType},  {1089, 1094, &CEntityParams::m_nEditWeight},
    {1090, 1095, &CEntityParams::m_nEditFactor},
};

// Edits the action half of CEntityParams; the search conditions come from the first page through
// the shared sheet.
class CBatEditEntityPage2 : public CEditSheetPage<CEntityParams> {
 public:
  CBatEditEntityPage2(Sheet& sheet, CFramePageBlock* block) : CEditSheetPage(15050, L"修改参数", sheet, block) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    wxWindow* w = GetSafeWindow();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"修改方式：");
    b.BeginRow();
    b.Radio(1083, L"统计实体", true);
    b.Radio(1084, L"修改实体");
    b.Radio(1085, L"删除实体");
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"修改参数：");
    const wchar_t* labels[] = {L"修改实体的图层名称", L"修改实体的颜色序号", L"修改实体的线形名称", L"修改实体的线形宽度",
                               L"修改实体的线形比例"};
    // The switches stand in one column, their values beside them.
    std::vector<wxCheckBox*> checks;
    // Index 2, for example, joins the label 修改实体的线形名称 with switch 1088 and value field 1093.
    for (int i = 0; i < 5; ++i) {
      const CChangeSwitch& s = kChangeSwitches[i];
      b.BeginRow();
      checks.push_back(b.Check(s.check, labels[i]));
      // Colour, weight and scale have lists of their own; the default serves layer name 1091 and
      // line type name 1093, which are typed freely.
      switch (s.value) {
        case 1092:
          ColorList(b, 1092, P().m_nNewColor);
          break;
        case 1094:
          LineWeightList(b, 1094);
          break;
        case 1095:
          EditableList(b, 1095, {L"1.0"});
          break;
        default:
          b.Add(new wxTextCtrl(b.Parent(), s.value), 1);
      }
      b.EndRow();
    }
    int width = 0;
    for (wxCheckBox* box : checks) width = std::max(width, box->GetBestSize().x);
    // Equal minimum widths make the value controls start at the same place in the five separate
    // rows.
    for (wxCheckBox* box : checks) box->SetMinSize(wxSize(width, -1));
    b.EndGroup();
    UpdateData(FALSE);
    AddTips(m_tooltip, {
        {1083, L"$1统计实体$2统计符合检索条件的实体个数"},
        {1084, L"$1修改实体$2按以下参数修改符合检索条件的实体"},
        {1085, L"$1删除实体$2删除符合检索条件的实体，删除后不能恢复"},
        {1086, L"$1修改图层$2把实体移到新图层"},
        {1087, L"$1修改颜色$2把实体改为新颜色"},
        {1088, L"$1修改线形$2把实体改为新线形"},
        {1089, L"$1修改线宽$2把实体改为新线宽"},
        {1090, L"$1修改线形比例$2把实体改为新线形比例"},
        {1091, L"$1新图层名称$2图层不存在时自动创建"},
        {1092, L"$1新颜色$2可以使用随层随块"},
        {1093, L"$1新线形名称$2线形的名称，不存在时从线形文件加载"},
        {1094, L"$1新线宽$2实体的线形宽度"},
        {1095, L"$1新线形比例$2实数，输入线形比例系数"}});
    // The three mode buttons are included because the mode decides whether the switches can be
    // used at all.
    OnClicks(w, {1083, 1084, 1085, 1086, 1087, 1088, 1089, 1090}, [this] { UpdateControls(); });
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CEntityParams& p = P();
    // Stores 0 to count, 1 to change and 2 to erase, following the order of the ids.
    DDX_Radio(dx, {1083, 1084, 1085}, p.m_nEntityOperator);
    // The switches are exchanged in the counting and erasing modes too, so a set flag alone does
    // not mean that a change is wanted.
    for (const CChangeSwitch& s : kChangeSwitches) DDX_Check(dx, s.check, p.*s.on);
    DDX_Text(dx, 1091, p.m_strNewLayer);
    DDX_Color(dx, 1092, p.m_nNewColor);
    DDX_Text(dx, 1093, p.m_strNewType);
    DDX_LineWeight(dx, 1094, p.m_nNewWeight);
    // 1095 is an editable list, but its target is a real number, hence DDX_Text and not
    // DDX_ComboText.
    DDX_Text(dx, 1095, p.m_dNewFactor);
  }
  // The changes only for 修改实体, each value while its switch is on.
  void UpdateControls() override {
    UpdateData(TRUE);
    const bool change = P().m_nEntityOperator == 1;
    for (const CChangeSwitch& s : kChangeSwitches) {
      EnableItems(GetSafeWindow(), {s.check}, change);
      // A switch keeps its tick while greyed, so the mode must be tested as well. With mode 2 and
      // the layer switch on, both 1086 and 1091 are grey; going back to mode 1 makes both usable
      // again.
      EnableItems(GetSafeWindow(), {s.value}, change && P().*s.on != 0);
    }
  }
};

}  // namespace

int EntitySheetWindow(CEditSheet<CEntityParams>& sheet, wxWindow* parent) {
  // The order of the arguments is the order of the tabs: conditions before actions.
  return ShowEditSheet<CBatEditEntityPage1, CBatEditEntityPage2>(sheet, parent);
}
