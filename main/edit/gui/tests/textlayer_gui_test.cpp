// The environment, layer, replacement and single-line text sheets as a
// user drives them: entries added, refused and deleted with their
// descriptions; the pages that follow another page's choice; range
// conditions showing both ends; the rule table's paste and moves; the
// change pages refusing OK with their messages; a sheet's settings written
// by 输出 and read by 输入 into another.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <unistd.h>

#include "formula/clipboarddata.h"
#include "guitest.h"
#include "maineditgui/textlayerwindows.h"
#include "mainui/uiseams.h"

namespace {

using namespace guitest;

struct SheetWindows : ::testing::Test {
  SheetWindows() : m_scopedBoxes(&m_boxes), m_scopedFiles(&m_files) {}
  qorui::CScriptedMessageBoxUi m_boxes;
  qorui::CScopedMessageBoxUi m_scopedBoxes;
  qorui::CScriptedFileDialogUi m_files;
  qorui::CScopedFileDialogUi m_scopedFiles;
};

void SetText(wxWindow* root, int id, const wchar_t* text) { FindAs<wxTextCtrl>(root, id)->SetValue(text); }

TEST_F(SheetWindows, EnvironmentEntriesAddedRefusedEditedAndDeleted) {
  CEnvironParams params;
  params.m_layers.resize(2);
  params.m_layers[0].m_strName = L"WALL";
  params.m_layers[1].m_strName = L"DIM";
  CEditSheet<CEnvironParams> sheet(1023, 1, CString(L"创建绘图环境（V5.50）"), params);
  std::string firstInfo, addedInfo, afterDelete;
  int selectedAfterAdd = -1, selectedAfterDelete = -1;
  bool stayedOnRepeat = false;
  const int result = RunModal([&] { return EnvironSheetWindow(sheet); },
                              {[&](wxDialog* d) {
                                 firstInfo = FindAs<wxStaticText>(d, 1189)->GetLabel().utf8_string();
                                 Click(Find(d, 1186));  // 添加
                                 auto* list = FindAs<wxListBox>(d, 1019);
                                 selectedAfterAdd = list->GetSelection();
                                 addedInfo = FindAs<wxStaticText>(d, 1189)->GetLabel().utf8_string();
                                 // The last of three deleted: the new last is selected.
                                 m_boxes.QueueAnswer(IDYES);
                                 Click(Find(d, 1187));
                                 selectedAfterDelete = list->GetSelection();
                                 afterDelete = FindAs<wxStaticText>(d, 1189)->GetLabel().utf8_string();
                                 Click(Find(d, wxID_OK));
                               },
                               [&](wxDialog* layer) {
                                 SetText(layer, 1190, L" wall ");  // WALL again, letter case aside
                                 Click(Find(layer, wxID_OK));
                                 stayedOnRepeat = layer->IsShown();
                                 SetText(layer, 1190, L" 新层 ");
                                 FindAs<wxComboBox>(layer, 1031)->SetValue(L"DASHED");
                                 Click(Find(layer, 1122));  // 锁定图层
                                 Click(Find(layer, 1194));  // 修改
                                 Click(Find(layer, wxID_OK));
                               }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(firstInfo.rfind("层名：WALL\n", 0), 0u) << firstInfo;
  EXPECT_TRUE(stayedOnRepeat);
  EXPECT_EQ(m_boxes.Boxes().at(0).text, CString(L"图层名称不能重复，请输入新图层名称！"));
  EXPECT_EQ(m_boxes.Boxes().at(1).text, CString(L"确定需要从列表中删除图层“新层”？"));
  EXPECT_EQ(selectedAfterAdd, 2);
  EXPECT_NE(addedInfo.find("层名：新层\n"), std::string::npos);
  EXPECT_NE(addedInfo.find("线型：DASHED\n"), std::string::npos);
  EXPECT_NE(addedInfo.find("锁定：是\n"), std::string::npos);
  EXPECT_NE(addedInfo.find("操作：修改，修改已有图层"), std::string::npos);
  EXPECT_EQ(selectedAfterDelete, 1);
  EXPECT_EQ(afterDelete.rfind("层名：DIM\n", 0), 0u);
  ASSERT_EQ(sheet.m_params.m_layers.size(), 2u);
  EXPECT_EQ(sheet.m_params.m_layers[1].m_strName, CString(L"DIM"));
}

TEST_F(SheetWindows, LayerPagesFollowTheirFirstPagesAndRangesShowBothEnds) {
  CLayerParams params;
  params.m_nHasLayerColor = 1;
  params.m_nHasLayerFrozen = 1;
  params.m_nLayerOperator = 0;
  params.m_nEditLayerFrozen = 1;
  CEditSheet<CLayerParams> sheet(1020, 1, CString(L"修改图层参数（V5.50）"), params);
  struct Seen {
    bool single, range;
  } before{}, after{};
  bool frozenWhileAll = true, frozenAgain = false, changeWhileCount = true, changeWhenModifying = false,
       frozenChangeWhenModifying = false;
  const int result = RunModal([&] { return LayerSheetWindow(sheet); }, {[&](wxDialog* d) {
    wxWindow* first = ShowPage(d, 0);
    before = {Find(first, 1422)->IsShown(), Find(first, 1420)->IsShown()};
    Choose(first, 1419, 7);  // 闭闭区间
    after = {Find(first, 1422)->IsShown(), Find(first, 1420)->IsShown() && Find(first, 1421)->IsShown()};
    Click(Find(first, 1430));  // 忽略检索条件
    frozenWhileAll = Find(ShowPage(d, 1), 1413)->IsEnabled();
    Click(Find(ShowPage(d, 0), 1429));
    frozenAgain = Find(ShowPage(d, 1), 1430)->IsEnabled();  // its truth list, the box ticked
    wxWindow* third = ShowPage(d, 2);
    changeWhileCount = Find(third, 1434)->IsEnabled();
    Click(Find(third, 1432));  // 修改图层
    changeWhenModifying = Find(third, 1434)->IsEnabled() && !Find(third, 1435)->IsEnabled();
    frozenChangeWhenModifying = Find(ShowPage(d, 3), 1444)->IsEnabled();
    Click(Find(d, wxID_OK));
  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(before.single);
  EXPECT_FALSE(before.range);
  EXPECT_FALSE(after.single);
  EXPECT_TRUE(after.range);
  EXPECT_FALSE(frozenWhileAll);
  EXPECT_TRUE(frozenAgain);
  EXPECT_FALSE(changeWhileCount);
  EXPECT_TRUE(changeWhenModifying);
  EXPECT_TRUE(frozenChangeWhenModifying);
  EXPECT_EQ(sheet.m_params.m_nLayerColorOperate, 11);  // the code of 闭闭区间
  EXPECT_EQ(sheet.m_params.m_nLayerOperator, 1);
  EXPECT_EQ(sheet.m_params.m_nEditLayerFrozen, 1);
}

wxButton* ButtonLabelled(wxWindow* root, const wxString& label) {
  for (wxWindow* child : root->GetChildren()) {
    if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == label) return button;
    if (wxButton* inner = ButtonLabelled(child, label)) return inner;
  }
  return nullptr;
}

// What the user typed on the third page without leaving the field is in
// the settings file 输出 writes, and 输入 gives another sheet every page's
// values, operator positions included.
TEST_F(SheetWindows, LayerSettingsWrittenAndReadBackWholeFromTheSheet) {
  char folder[] = "/tmp/layercfg-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const CString file = CString(folder) + L"/layer.cfg";
  CLayerParams params;
  params.m_nHasLayerName = 1;
  params.m_nLayerNameOperator = 25;  // 通配符
  params.m_strLayerName = L"DIM*";
  params.m_nLayerOperator = 1;
  params.m_nEditLayerName = 1;
  CEditSheet<CLayerParams> first(1020, 1, CString(L"修改图层参数（V5.50）"), params);
  m_files.QueuePath(file);
  RunModal([&] { return LayerSheetWindow(first); }, {[&](wxDialog* d) {
    SetText(ShowPage(d, 2), 1435, L"标注");
    Click(ButtonLabelled(d, L"输出"));
    Click(Find(d, wxID_CANCEL));
  }});
  m_files.QueuePath(file);
  CEditSheet<CLayerParams> second(1020, 1, CString(L"修改图层参数（V5.50）"), CLayerParams());
  int shownCondition = -1;
  std::string shownName;
  RunModal([&] { return LayerSheetWindow(second); }, {[&](wxDialog* d) {
    Click(ButtonLabelled(d, L"输入"));
    shownCondition = FindAs<wxChoice>(ShowPage(d, 0), 1408)->GetSelection();
    shownName = FindAs<wxTextCtrl>(ShowPage(d, 2), 1435)->GetValue().utf8_string();
    Click(Find(d, wxID_OK));
  }});
  EXPECT_EQ(shownCondition, 12);
  EXPECT_EQ(shownName, "标注");
  EXPECT_EQ(second.m_params.m_strNewLayerName, CString(L"标注"));
  EXPECT_EQ(second.m_params.m_nLayerNameOperator, 25);
  EXPECT_EQ(second.m_params.m_strLayerName, CString(L"DIM*"));
  EXPECT_EQ(second.m_params.m_nLayerOperator, 1);
}

// 输出 of the environment writes both lists; 输入 into an empty sheet fills
// its list boxes and shows the first entry's description.
TEST_F(SheetWindows, EnvironmentListsWrittenAndReadBackIntoTheListBoxes) {
  char folder[] = "/tmp/environcfg-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const CString file = CString(folder) + L"/environ.cfg";
  CEnvironParams params;
  params.m_layers.resize(2);
  params.m_layers[0].m_strName = L"墙";
  params.m_layers[1].m_strName = L"门窗";
  params.m_layers[1].m_nColor = 8;
  params.m_styles.resize(1);
  params.m_styles[0].m_strName = L"HZ";
  params.m_styles[0].m_dFactor = 0.7;
  CEditSheet<CEnvironParams> first(1023, 1, CString(L"创建绘图环境（V5.50）"), params);
  m_files.QueuePath(file);
  RunModal([&] { return EnvironSheetWindow(first); }, {[&](wxDialog* d) {
    Click(ButtonLabelled(d, L"输出"));
    Click(Find(d, wxID_CANCEL));
  }});
  m_files.QueuePath(file);
  CEditSheet<CEnvironParams> second(1023, 1, CString(L"创建绘图环境（V5.50）"), CEnvironParams());
  unsigned layers = 0, styles = 0;
  std::string layerInfo, styleInfo;
  RunModal([&] { return EnvironSheetWindow(second); }, {[&](wxDialog* d) {
    Click(ButtonLabelled(d, L"输入"));
    wxWindow* layerPage = ShowPage(d, 0);
    layers = FindAs<wxListBox>(layerPage, 1019)->GetCount();
    FindAs<wxListBox>(layerPage, 1019)->SetSelection(1);
    layerInfo = FindAs<wxStaticText>(layerPage, 1189)->GetLabel().utf8_string();
    wxWindow* stylePage = ShowPage(d, 1);
    styles = FindAs<wxListBox>(stylePage, 1019)->GetCount();
    styleInfo = FindAs<wxStaticText>(stylePage, 1189)->GetLabel().utf8_string();
    Click(Find(d, wxID_OK));
  }});
  EXPECT_EQ(layers, 2u);
  EXPECT_EQ(styles, 1u);
  EXPECT_EQ(layerInfo.rfind("层名：墙\n", 0), 0u) << layerInfo;  // SetSelection sends no event
  EXPECT_NE(styleInfo.find("宽度因子：0.7\n"), std::string::npos) << styleInfo;
  ASSERT_EQ(second.m_params.m_layers.size(), 2u);
  EXPECT_EQ(second.m_params.m_layers[1].m_nColor, 8);
  EXPECT_EQ(second.m_params.m_styles.at(0).m_strName, CString(L"HZ"));
}

// A clipboard the test fills.
class CTestClipboard : public CQORClipboardData::Backend {
 public:
  bool GetText(CString& text) override {
    text = m_text;
    return !m_text.IsEmpty();
  }
  bool SetText(const CString& text) override {
    m_text = text;
    return true;
  }
  bool HasText() override { return !m_text.IsEmpty(); }
  bool HasMetafile() override { return false; }
  CString m_text;
};

TEST_F(SheetWindows, RuleTablePastesMovesAndTheFilterPageNeedsAKind) {
  CTestClipboard clipboard;
  CQORClipboardData::Backend* previous = CQORClipboardData::SetBackend(&clipboard);
  clipboard.m_text = L"一层\t1F\r\n二层\t2F\r\n";
  CReplaceParams params;
  params.m_rules = {{L"屋面", L"RF", 0}};
  CEditSheet<CReplaceParams> sheet(1012, 1, CString(L"批量替换文本（V5.50）"), params);
  bool pairsBefore = false, moreBefore = true, pairsAfter = true, moreAfter = false, stayed = false;
  std::string caption;
  const int result = RunModal([&] { return ReplaceSheetWindow(sheet); },
                              {[&](wxDialog* d) {
                                 wxWindow* first = ShowPage(d, 0);
                                 pairsBefore = Find(first, 1252)->IsEnabled();
                                 moreBefore = Find(first, 1018)->IsEnabled();
                                 Click(Find(first, 1022));  // 启用更多
                                 pairsAfter = Find(first, 1252)->IsEnabled() || Find(first, 1015)->IsEnabled();
                                 moreAfter = Find(first, 1018)->IsEnabled();
                                 Click(Find(first, 1018));  // 更多
                                 wxWindow* second = ShowPage(d, 1);
                                 for (int kind : {1253, 1254, 1255, 1256, 1272}) Click(Find(second, kind));
                                 Click(Find(d, wxID_OK));
                                 EXPECT_TRUE(WaitFor([&] { return !m_boxes.Boxes().empty(); }));
                                 stayed = d->IsShown();
                                 Click(Find(ShowPage(d, 1), 1272));  // 属性定义 alone will do
                                 Click(Find(d, wxID_OK));
                               },
                               [&](wxDialog* table) {
                                 caption = table->GetTitle().utf8_string();
                                 Click(Find(table, 1025));  // 粘贴: two rows, enabled
                                 auto* list = FindAs<wxListCtrl>(table, 1019);
                                 list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                                 Click(Find(table, 1022));  // 上移: 二层 above 一层
                                 list->CheckItem(0, true);  // 屋面 enabled too
                                 Click(Find(table, wxID_OK));
                               }});
  CQORClipboardData::SetBackend(previous);
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(pairsBefore);
  EXPECT_FALSE(moreBefore);
  EXPECT_FALSE(pairsAfter);
  EXPECT_TRUE(moreAfter);
  EXPECT_EQ(caption, "文本内容替换 - 更多（V5.50）");
  EXPECT_TRUE(stayed);
  EXPECT_EQ(m_boxes.TakeOnlyBox(), "至少需要选择一个实体 / 没有实体类型");
  const CReplaceParams& p = sheet.m_params;
  EXPECT_EQ(p.m_nMult, 1);
  EXPECT_EQ(p.m_nHASDEFINE, 1);
  EXPECT_EQ(p.m_nHASTEXT, 0);
  ASSERT_EQ(p.m_rules.size(), 3u);
  EXPECT_EQ(p.m_rules[0].m_strOld, CString(L"屋面"));
  EXPECT_EQ(p.m_rules[1].m_strOld, CString(L"二层"));
  EXPECT_EQ(p.m_rules[1].m_strNew, CString(L"2F"));
  EXPECT_EQ(p.m_rules[2].m_strOld, CString(L"一层"));
  for (const CReplaceRule& r : p.m_rules) EXPECT_EQ(r.m_nCheck, 1) << r.m_strOld.utf8_string();
}

TEST_F(SheetWindows, TextPagesShowRangesEnableTheirChangesAndRefuseAZeroHeight) {
  CTextParams params;
  params.m_nHasTextFactor = 1;
  CEditSheet<CTextParams> sheet(1014, 2, CString(L"修改单行文本（V5.50）"), params);
  bool singleAt6 = false, rangeAt6 = true, singleAt7 = true, rangeAt7 = false;
  bool colourAlone = true, colourWithBoth = false, moveBefore = true, moveAfter = false, stayed = false;
  const int result = RunModal([&] { return TextSheetWindow(sheet); }, {[&](wxDialog* d) {
    wxWindow* second = ShowPage(d, 1);
    Choose(second, 1287, 6);  // 绝对值等于
    singleAt6 = Find(second, 1289)->IsShown();
    rangeAt6 = Find(second, 1288)->IsShown();
    Choose(second, 1287, 7);  // 闭闭区间
    singleAt7 = Find(second, 1289)->IsShown();
    rangeAt7 = Find(second, 1288)->IsShown() && Find(second, 1286)->IsShown();
    wxWindow* third = ShowPage(d, 2);
    Click(Find(third, 1005));
    colourAlone = Find(third, 1007)->IsEnabled();
    Click(Find(third, 1006));
    colourWithBoth = Find(third, 1007)->IsEnabled();
    SetText(third, 1008, L" 文字 ");
    wxWindow* fourth = ShowPage(d, 3);
    Click(Find(fourth, 1018));
    SetText(fourth, 1019, L"0");
    wxWindow* fifth = ShowPage(d, 4);
    moveBefore = Find(fifth, 1453)->IsEnabled();
    Click(Find(fifth, 1452));  // 平移
    moveAfter = Find(fifth, 1453)->IsEnabled() && Find(fifth, 1457)->IsEnabled();
    SetText(fifth, 1458, L"2.5");
    Click(Find(d, wxID_OK));
    EXPECT_TRUE(WaitFor([&] { return !m_boxes.Boxes().empty(); }));
    stayed = d->IsShown();
    SetText(ShowPage(d, 3), 1019, L"2.5");
    Click(Find(d, wxID_OK));
  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(singleAt6);
  EXPECT_FALSE(rangeAt6);
  EXPECT_FALSE(singleAt7);
  EXPECT_TRUE(rangeAt7);
  EXPECT_FALSE(colourAlone);
  EXPECT_TRUE(colourWithBoth);
  EXPECT_FALSE(moveBefore);
  EXPECT_TRUE(moveAfter);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(m_boxes.TakeOnlyBox(), "文本高度必须大于0，请重新输入！ / 文本高度错误");
  const CTextParams& p = sheet.m_params;
  EXPECT_EQ(p.m_nTextFactorOperate, 11);
  EXPECT_EQ(p.m_strNewTextLayer, CString(L"文字"));
  EXPECT_EQ(p.m_strNewTextHeigh, CString(L"2.5"));
  EXPECT_EQ(p.m_nTextOperator, 2);
  EXPECT_EQ(p.m_strEditTranZ, CString(L"2.5"));
}

// The enabling rules as tables of steps: a page brought up, perhaps one
// control clicked, then the controls that must be enabled and disabled.
struct EnablingStep {
  int page, click;
  std::vector<int> enabled, disabled;
};

void RunSteps(const std::function<int()>& open, const std::vector<EnablingStep>& steps) {
  RunModal(open, {[&](wxDialog* d) {
    int n = 0;
    for (const EnablingStep& step : steps) {
      wxWindow* page = ShowPage(d, step.page);
      if (step.click) Click(Find(page, step.click));
      for (int id : step.enabled) EXPECT_TRUE(Find(page, id)->IsEnabled()) << "step " << n << ", " << id;
      for (int id : step.disabled) EXPECT_FALSE(Find(page, id)->IsEnabled()) << "step " << n << ", " << id;
      ++n;
    }
    Click(Find(d, wxID_CANCEL));
  }});
}

TEST_F(SheetWindows, LayerPagesEnableByTheirSwitchesAndBoxes) {
  CEditSheet<CLayerParams> sheet(1020, 1, CString(L"修改图层参数（V5.50）"), CLayerParams());
  RunSteps([&] { return LayerSheetWindow(sheet); },
           {{0, 0, {1407, 1418, 1410, 1411, 1412}, {1408, 1409, 1419, 1422, 1414, 1415, 1416, 1417, 1427, 1428}},
            {0, 1418, {1419, 1422}, {1408}},
            {0, 1430, {}, {1407, 1418, 1419, 1422}},  // 忽略检索条件
            {1, 0, {}, {1413, 1423, 1424, 1425, 1430, 1429}},
            {0, 1429, {1407, 1418, 1419}, {}},
            {1, 0, {1413, 1423, 1424, 1425}, {1430, 1429}},
            {1, 1425, {1436, 1435}, {1430}},
            {2, 0, {}, {1434, 1435, 1436, 1437, 1438, 1439, 1440, 1441, 1442, 1443}},  // 统计图层
            {2, 1432, {1434, 1436, 1438, 1440, 1442}, {1435, 1437}},                   // 修改图层
            {2, 1440, {1441}, {1439}},
            {3, 0, {1447, 1448, 1449}, {1444, 1445, 1446}},
            {2, 1433, {}, {1434, 1441}},  // 删除图层
            {3, 0, {}, {1447, 1444}}});
}

TEST_F(SheetWindows, ReplacementAndTextPagesEnableByTheirBoxes) {
  CEditSheet<CReplaceParams> replace(1012, 1, CString(L"批量替换文本（V5.50）"), CReplaceParams());
  RunSteps([&] { return ReplaceSheetWindow(replace); },
           {{0, 0, {1023, 1252, 1257, 1015, 1017}, {1018}},
            {1, 0, {}, {1262, 1263, 1269, 1271}},
            {1, 1261, {1263}, {1262}},
            {1, 1270, {1271}, {1269}}});
  CEditSheet<CTextParams> text(1014, 2, CString(L"修改单行文本（V5.50）"), CTextParams());
  RunSteps([&] { return TextSheetWindow(text); },
           {{0, 0, {1004, 1268, 1282, 1275}, {1281, 1276, 1277, 1274, 1278, 1273, 1279, 1280}},
            {0, 1268, {1281, 1276}, {1277}},
            {1, 0, {1271, 1304}, {1283, 1285, 1000, 1307}},
            {1, 1304, {1000, 1307}, {1283}},
            {2, 0, {1005, 1009}, {1008, 1006, 1007, 1010, 1011, 1012, 1013, 1014, 1015}},
            {2, 1009, {1010, 1011}, {1012, 1015, 1007}},
            {2, 1011, {1012, 1013, 1014, 1015, 1016, 1017}, {1008}},
            {3, 0, {1018, 1030}, {1019, 1021, 1023, 1025, 1027, 1029, 1031}},
            {3, 1030, {1031}, {1019}},
            {4, 0, {}, {1453, 1454, 1458, 1455, 1456, 1457}},
            {4, 1451, {}, {1453}},  // 删除
            {4, 1452, {1453, 1454, 1458, 1455, 1456, 1457}, {}}});
}

}  // namespace
