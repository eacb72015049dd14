// 修改图层参数: two pages of search conditions and two of changes. The
// second page of each pair follows the first one's choice (检索方式,
// 修改方式) each time it is shown.
#include "editpagekit.h"
#include "maineditgui/textlayerwindows.h"

namespace editgui {
namespace {

using CLayerPage = CEditSheetPage<CLayerParams>;

// A yes/no value's list ("否（关）", "是（开）").
wxChoice* YesNo(CLayoutBuilder& b, int id, const wchar_t* no, const wchar_t* yes) { return b.Choice(id, Items({no, yes})); }
// The truth conditions: "等于" alone, kept as the number code 1.
wxChoice* Truth(CLayoutBuilder& b, int id) { return b.Choice(id, Items({L"等于"})); }

// ------------------------------------------------------------ 查找条件一

class CBatEditLayerPage1 : public CLayerPage {
 public:
  CBatEditLayerPage1(CEditSheet<CLayerParams>& sheet, CFramePageBlock* block)
      : CLayerPage(15038, L"查找条件一", sheet, block) {}

 protected:
  // Controls are made first, then the handlers are hooked, then UpdateData(FALSE) fills the
  // controls from the sheet's record. UpdateControls has to come last: it begins by reading the
  // controls back, so running it before the fill would overwrite the record with the blank state
  // of new controls.
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    wxWindow* page = GetSafeWindow();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"检索方式：");
    b.BeginRow();
    // The button order is the stored value: DDX_Radio lists 1429 and then 1430, so m_nLayerFind is
    // 0 for searching by conditions and 1 for taking all layers. UpdateControls and the second
    // search page both test for 0.
    b.Radio(1429, L"按图层检索条件进行检索", true);
    b.Radio(1430, L"忽略检索条件处理全部图层");
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"检索条件：");
    // Collects the check box of each row, so that AlignFirstColumn can treat them together once
    // all the rows exist.
    std::vector<wxWindow*> first;
    b.BeginRow();
    first.push_back(b.Check(1407, L"图层名称作为搜索条件"));
    TextConditions(b, 1408);
    EditableList(b, 1409, {});
    b.EndRow();
    b.BeginRow();
    first.push_back(b.Check(1418, L"图层颜色作为搜索条件"));
    NumberConditions(b, 1419);
    // The single colour and the two ends of a range are separate lists in the same row. All three
    // are created here, and UpdateControls decides which of them are visible.
    ColorList(b, 1422, P().m_nLayerColor, 1);
    ColorList(b, 1420, P().m_nMinLayerColor, 1);
    ColorList(b, 1421, P().m_nMaxLayerColor, 1);
    b.EndRow();
    b.BeginRow();
    first.push_back(b.Check(1410, L"图层线形作为搜索条件"));
    TextConditions(b, 1414);
    EditableList(b, 1415, {L"Continuous"});
    b.EndRow();
    b.BeginRow();
    first.push_back(b.Check(1411, L"图层线宽作为搜索条件"));
    NumberConditions(b, 1416);
    LineWeightList(b, 1417);
    LineWeightList(b, 1425);
    LineWeightList(b, 1426);
    b.EndRow();
    b.BeginRow();
    first.push_back(b.Check(1412, L"图层显示作为搜索条件"));
    Truth(b, 1427);
    YesNo(b, 1428, L"否（关）", L"是（开）");
    b.EndRow();
    b.EndGroup();
    AlignFirstColumn(first);
    // The two radio buttons are hooked along with the five check boxes because they switch the
    // whole group of conditions, not just one row.
    OnClicks(page, {1429, 1430, 1407, 1418, 1410, 1411, 1412}, [this] { UpdateControls(); });
    // Only the colour and line weight conditions need a selection handler, since choosing a range
    // there swaps the fields of the row. The text conditions change nothing else on the page.
    OnSelection(page, 1419, [this] { UpdateControls(); });
    OnSelection(page, 1416, [this] { UpdateControls(); });
    AddTips(m_tooltip, {{1409, L"$1图层名称匹配值$2文本，图层名称不区分大小写且可以使用中文字符"},
                        {1418, L"$1按图层颜色查找$2图层的颜色，不得使用随层随块"},
                        {1428, L"$1图层显示匹配值$2逻辑，是表示开，否表示关"}});
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
  }
  // Runs in both directions: UpdateData(FALSE) goes from record to controls, UpdateData(TRUE) from
  // controls to record. The page keeps no copy of its own, so what it reads lands in the sheet's
  // record, where the other pages see it.
  void DoDataExchange(CDataExchange& dx) override {
    CLayerParams& p = m_sheet.m_params;
    DDX_Radio(dx, {1429, 1430}, p.m_nLayerFind);
    DDX_Check(dx, 1407, p.m_nHasLayerName);
    DDX_TextCondition(dx, 1408, p.m_nLayerNameOperator);
    DDX_ComboText(dx, 1409, p.m_strLayerName);
    DDX_Check(dx, 1418, p.m_nHasLayerColor);
    DDX_NumberCondition(dx, 1419, p.m_nLayerColorOperate);
    DDX_Color(dx, 1422, p.m_nLayerColor);
    DDX_Color(dx, 1420, p.m_nMinLayerColor);
    DDX_Color(dx, 1421, p.m_nMaxLayerColor);
    DDX_Check(dx, 1410, p.m_nHasLayerType);
    DDX_TextCondition(dx, 1414, p.m_nLayerTypeOperator);
    DDX_ComboText(dx, 1415, p.m_strLayerType);
    DDX_Check(dx, 1411, p.m_nHasLayerWeight);
    DDX_NumberCondition(dx, 1416, p.m_nLayerWeightOperator);
    DDX_LineWeight(dx, 1417, p.m_nLayerWeight);
    DDX_LineWeight(dx, 1425, p.m_nMinLayerWeight);
    DDX_LineWeight(dx, 1426, p.m_nMaxLayerWeight);
    DDX_Check(dx, 1412, p.m_nHasLayerShow);
    DDX_NumberCondition(dx, 1427, p.m_nLayerShowOperator);
    // Stores the list position, which depends on the order given to YesNo: 0 is 否（关）, 1 is 是（开）.
    DDX_CBIndex(dx, 1428, p.m_nLayerShow);
  }
  // The conditions only while they are searched by; a range condition
  // shows its two ends in the place of the single value.
  void UpdateControls() override {
    // The record must be current before the tests below, as they look at the check flags and
    // m_nLayerFind in it and not at the controls.
    UpdateData(TRUE);
    const CLayerParams& p = m_sheet.m_params;
    wxWindow* page = GetSafeWindow();
    // Each entry ties a check box and its flag in the record to the controls of that row. The last
    // argument covers the whole group: with 1430 chosen m_nLayerFind is 1, the argument is false,
    // and the conditions are off whatever their check boxes say.
    EnableConditions(page, p,
                     CConditions<CLayerParams>{{1407, &CLayerParams::m_nHasLayerName, {1408, 1409}},
                      {1418, &CLayerParams::m_nHasLayerColor, {1419, 1422, 1420, 1421}},
                      {1410, &CLayerParams::m_nHasLayerType, {1414, 1415}},
                      {1411, &CLayerParams::m_nHasLayerWeight, {1416, 1417, 1425, 1426}},
                      {1412, &CLayerParams::m_nHasLayerShow, {1427, 1428}}},
                     p.m_nLayerFind == 0);
    const bool colourRange = IsRangeCondition(page, 1419);
    // The single list and the pair get opposite values, so a row never shows both forms at once.
    // The line weight lists below follow the same scheme.
    ShowItems(page, {1422}, !colourRange);
    ShowItems(page, {1420, 1421}, colourRange);
    const bool weightRange = IsRangeCondition(page, 1416);
    ShowItems(page, {1417}, !weightRange);
    ShowItems(page, {1425, 1426}, weightRange);
    // Showing or hiding a window does not make its sizer place the others again, so the layout is
    // redone after both rows are settled.
    page->Layout();
  }
};

// ------------------------------------------------------------ 修改参数一

class CBatEditLayerPage3 : public CLayerPage {
 public:
  CBatEditLayerPage3(CEditSheet<CLayerParams>& sheet, CFramePageBlock* block)
      : CLayerPage(15040, L"修改参数一", sheet, block) {}

 protected:
  // Same order as on the first search page: make the controls, hook them, fill them from the
  // record, and only then let UpdateControls read them back.
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"修改方式：");
    b.BeginRow();
    // These three are stored by position in m_nLayerOperator: 0 统计图层, 1 修改图层, 2 删除图层.
    // UpdateControls and CChangeFlags::Allowed compare with 1, so a button added before 修改图层 would
    // shift what they test.
    b.Radio(1431, L"统计图层", true);
    b.Radio(1432, L"修改图层");
    b.Radio(1433, L"删除图层");
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"修改参数：");
    std::vector<wxWindow*> first;
    b.BeginRow();
    first.push_back(b.Check(1434, L"修改检索图层的图层名称"));
    b.Edit(1435, 16);
    b.EndRow();
    b.BeginRow();
    first.push_back(b.Check(1436, L"修改检索图层的颜色序号"));
    ColorList(b, 1437, P().m_nNewLayerColor, 1);
    b.EndRow();
    b.BeginRow();
    first.push_back(b.Check(1438, L"修改检索图层的线形名称"));
    b.Edit(1439, 16);
    b.EndRow();
    b.BeginRow();
    first.push_back(b.Check(1440, L"修改检索图层的线形宽度"));
    LineWeightList(b, 1441);
    b.EndRow();
    b.BeginRow();
    first.push_back(b.Check(1442, L"修改检索图层的显示状态"));
    YesNo(b, 1443, L"否（关）", L"是（开）");
    b.EndRow();
    b.EndGroup();
    AlignFirstColumn(first);
    OnClicks(GetSafeWindow(), {1431, 1432, 1433, 1434, 1436, 1438, 1440, 1442}, [this] { UpdateControls(); });
    AddTips(m_tooltip, {{1433, L"$1删除图层$2删除符合检索条件的图层，被使用图层无法删除"},
                        {1439, L"$1线形名称$2线形的名称，不存在时从线形文件加载"}});
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
  }
  // Every field is exchanged whatever the chosen 修改方式 is, so switching to 统计图层 and back does not
  // lose the entries made for a change.
  void DoDataExchange(CDataExchange& dx) override {
    CLayerParams& p = m_sheet.m_params;
    DDX_Radio(dx, {1431, 1432, 1433}, p.m_nLayerOperator);
    DDX_Check(dx, 1434, p.m_nEditLayerName);
    DDX_Text(dx, 1435, p.m_strNewLayerName);
    DDX_Check(dx, 1436, p.m_nEditLayerColor);
    DDX_Color(dx, 1437, p.m_nNewLayerColor);
    DDX_Check(dx, 1438, p.m_nEditLayerType);
    DDX_Text(dx, 1439, p.m_strNewLayerType);
    DDX_Check(dx, 1440, p.m_nEditLayerWeight);
    DDX_LineWeight(dx, 1441, p.m_nNewLayerWeight);
    DDX_Check(dx, 1442, p.m_nEditLayerShow);
    DDX_CBIndex(dx, 1443, p.m_nNewLayerShow);
  }
  // Changes only for 修改图层; the change flags keep their values.
  void UpdateControls() override {
    UpdateData(TRUE);
    const CLayerParams& p = m_sheet.m_params;
    // Two things must hold for a value field: the mode is 修改图层 and its own switch is on. For
    // example, list 1437 needs m_nLayerOperator == 1 and a set m_nEditLayerColor.
    EnableConditions(GetSafeWindow(), p,
                     CConditions<CLayerParams>{{1434, &CLayerParams::m_nEditLayerName, {1435}},
                      {1436, &CLayerParams::m_nEditLayerColor, {1437}},
                      {1438, &CLayerParams::m_nEditLayerType, {1439}},
                      {1440, &CLayerParams::m_nEditLayerWeight, {1441}},
                      {1442, &CLayerParams::m_nEditLayerShow, {1443}}},
                     p.m_nLayerOperator == 1);
  }
};

// ------------------------------------------------------------ 查找条件二, 修改参数二

// A yes/no state of the layer per row: its check box, the truth condition
// (search pages only) and the list of the state.
struct CFlagRow {
  // Control numbers of the row; truth is 0 when the row has no truth condition, and the page then
  // creates no such list.
  int check, truth, value;
  const wchar_t *label, *no, *yes;
  // Pointers to members let one page class read and write different fields of the record, as
  // p.*row.flag, without a branch for each state.
  int CLayerParams::*flag;
  int CLayerParams::*code;  // null without a truth condition
  // Holds the list position, 0 for the text in no and 1 for the text in yes.
  int CLayerParams::*state;
};

// What CLayerFlagsPage needs for its search form: number, title, note, rows and the test that
// allows them.
struct CSearchFlags {
  static constexpr int kTemplateId = 15039;
  static constexpr const wchar_t* kTitle = L"查找条件二";
  static constexpr const wchar_t* kNote =
      L"1.图层使用作为搜索条件时，仅限于图层上存在实体，不考虑层被块使用情况；\n\n2.颜色、线形和线宽作为搜索条件时，"
      L"不能选择随层或随块；线形作为搜索条件时，只检索线形名称，不考虑线形定义文件来源。";
  // The numbers stand in the order check, truth, value, so in the first row 1430 is the truth list
  // and 1429 the state list. Some of them also occur on other pages, such as 1429 and 1430 for the
  // radio buttons of 查找条件一; the calls here pass the page's own window, which keeps them apart.
  static constexpr CFlagRow kRows[] = {
      {1413, 1430, 1429, L"图层冻结作为搜索条件", L"否（不冻结）", L"是（冻结）", &CLayerParams::m_nHasLayerFrozen,
       &CLayerParams::m_nLayerFrozenOperator, &CLayerParams::m_nLayerFrozen},
      {1423, 1432, 1431, L"图层锁定作为搜索条件", L"否（不锁定）", L"是（锁定）", &CLayerParams::m_nHasLayerLock,
       &CLayerParams::m_nLayerLockOperator, &CLayerParams::m_nLayerLock},
      {1424, 1434, 1433, L"图层打印作为搜索条件", L"否（不打印）", L"是（打印）", &CLayerParams::m_nHasLayerPlot,
       &CLayerParams::m_nLayerPlotOperator, &CLayerParams::m_nLayerPlot},
      {1425, 1436, 1435, L"图层使用作为搜索条件", L"否（没使用）", L"是（使用）", &CLayerParams::m_nHasLayerUse,
       &CLayerParams::m_nLayerUseOperator, &CLayerParams::m_nLayerUse}};
  // Page 1's 检索方式.
  static bool Allowed(const CLayerParams& p) { return p.m_nLayerFind == 0; }
};

// The same set of names for the change form. Its rows have no truth list, since a change sets a
// state and compares nothing.
struct CChangeFlags {
  static constexpr int kTemplateId = 15041;
  static constexpr const wchar_t* kTitle = L"修改参数二";
  static constexpr const wchar_t* kNote =
      L"1.图层0层不能被删除或改名，已经使用的层（实体或块）不能被删除；\n\n2.新层名已经存在的层无法完成改名操作，"
      L"依赖外部参照的图层不能改名；\n\n3.新线形不存在时，从指定线形定义文件加载，线形定义文件通过“设置与注册→控制参数设置→"
      L"平台”进行设置。";
  // A truth of 0 and a null code belong together. OnInitDialog looks at truth to create the list,
  // while DoDataExchange looks at code to exchange it, so a row with only one of them would leave
  // the two out of step.
  static constexpr CFlagRow kRows[] = {
      {1447, 0, 1444, L"修改检索图层的冻结状态", L"否（不冻结）", L"是（冻结）", &CLayerParams::m_nEditLayerFrozen, nullptr,
       &CLayerParams::m_nNewLayerFrozen},
      {1448, 0, 1445, L"修改检索图层的锁定状态", L"否（不锁定）", L"是（锁定）", &CLayerParams::m_nEditLayerLock, nullptr,
       &CLayerParams::m_nNewLayerLock},
      {1449, 0, 1446, L"修改检索图层的打印状态", L"否（不打印）", L"是（打印）", &CLayerParams::m_nEditLayerPlot, nullptr,
       &CLayerParams::m_nNewLayerPlot}};
  // Page 3's 修改方式: changes only for 修改图层.
  static bool Allowed(const CLayerParams& p) { return p.m_nLayerOperator == 1; }
};

// The second page of a pair follows the first page's choice as it stands
// whenever it is shown.
template <typename Rows>
class CLayerFlagsPage : public CLayerPage {
 public:
  // Rows must provide kTemplateId, kTitle, kNote, kRows and Allowed; a new pair of pages needs
  // only another such struct.
  CLayerFlagsPage(CEditSheet<CLayerParams>& sheet, CFramePageBlock* block)
      : CLayerPage(Rows::kTemplateId, Rows::kTitle, sheet, block) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"图层参数：");
    std::vector<wxWindow*> first;
    for (const CFlagRow& row : Rows::kRows) {
      b.BeginRow();
      first.push_back(b.Check(row.check, row.label));
      if (row.truth) Truth(b, row.truth);
      YesNo(b, row.value, row.no, row.yes);
      b.EndRow();
      // Only the check box of a row affects what is enabled, so the two lists need no handler. The
      // lambda keeps just the page, as UpdateControls goes through all the rows anyway.
      OnClicks(GetSafeWindow(), {row.check}, [this] { UpdateControls(); });
    }
    AlignFirstColumn(first);
    b.AddSpace();
    b.WrappedLabel(wxID_ANY, Rows::kNote);
    b.EndGroup();
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
  }
  // The first page of the pair writes its radio choice to the shared record on each click, but
  // does not notify this page. Without the refresh here the rows would keep the enabling from the
  // last time UpdateControls ran. Reading the controls back is harmless to that choice, because
  // this page exchanges only the fields of its own rows.
  BOOL OnSetActive() override {
    UpdateControls();
    return CLayerPage::OnSetActive();
  }
  void DoDataExchange(CDataExchange& dx) override {
    CLayerParams& p = m_sheet.m_params;
    for (const CFlagRow& row : Rows::kRows) {
      DDX_Check(dx, row.check, p.*row.flag);
      // Change rows have a null code, and applying a null member pointer would be undefined.
      if (row.code) DDX_NumberCondition(dx, row.truth, p.*row.code);
      DDX_CBIndex(dx, row.value, p.*row.state);
    }
  }
  void UpdateControls() override {
    UpdateData(TRUE);
    CConditions<CLayerParams> rows;
    for (const CFlagRow& row : Rows::kRows) {
      // The state list is always governed by the check box; the truth list joins it only where the
      // row has one. On the search page the first row thus gives 1413 with {1429, 1430}, on the
      // change page 1447 with {1444}.
      rows.push_back({row.check, row.flag, {row.value}});
      if (row.truth) rows.back().controls.push_back(row.truth);
    }
    EnableConditions(GetSafeWindow(), m_sheet.m_params, rows, Rows::Allowed(m_sheet.m_params));
  }
};

}  // namespace
}  // namespace editgui

using namespace editgui;

// Each flags page stands after the page whose choice it follows: conditions first, then changes.
int LayerSheetWindow(CEditSheet<CLayerParams>& sheet, wxWindow* parent) {
  return ShowEditSheet<CBatEditLayerPage1, CLayerFlagsPage<CSearchFlags>, CBatEditLayerPage3, CLayerFlagsPage<CChangeFlags>>(sheet, parent);
}
