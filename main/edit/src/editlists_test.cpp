// The list work of the edit sheets' dialogs: the clipboard table of the
// rule table's 粘贴, moving a block of rules, the environment entries'
// descriptions and the checks of the entry dialogs and of the text pages.
#include <gtest/gtest.h>

#include "mainedit/environdialogs.h"
#include "mainedit/replacerules.h"
#include "mainedit/textchecks.h"
#include "mainui/uiseams.h"

namespace {

struct Boxes : ::testing::Test {
  void SetUp() override { previous = qorui::SetMessageBoxUi(&boxes); }
  void TearDown() override { qorui::SetMessageBoxUi(previous); }
  qorui::CScriptedMessageBoxUi boxes;
  qorui::IMessageBoxUi* previous = nullptr;
};

std::string Rows(const CClipTable& t) {
  std::string out;
  for (const auto& row : t.m_rows) {
    out += "[";
    for (size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + row[i].utf8_string();
    out += "]";
  }
  return out;
}

TEST(ClipTable, RowsAtLineEndsCellsAtTabs) {
  const struct {
    const wchar_t* text;
    const char* rows;
  } cases[] = {
      {L"甲\t乙\r\n丙\t丁\r\n", "[甲|乙][丙|丁]"},   // a trailing line end adds no row
      {L"甲\t乙\r\n丙\t丁", "[甲|乙][丙|丁]"},       // the remainder is the last row
      {L"甲\t乙\r\n\r\n丙\t丁", "[甲|乙][|][丙|丁]"},  // an empty middle line: one empty cell, padded
      {L"a \t  \r\n", "[a |]"},                      // blanks only: empty; others kept with their blanks
      {L"a\tb\t\r\n", "[a|b|]"},                     // a tab after the last column is a third
      {L"a\r\nb\tc\td", "[a||][b|c|d]"},             // padded to the longest row
      {L"a\nb\tc", "[a\nb|c]"},                      // a bare line feed is no row end
      {L"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Rows(ParseClipTable(c.text)), c.rows) << CString(c.text).utf8_string();
  EXPECT_EQ(ParseClipTable(L"a\tb\t\r\n").Columns(), 3);
}

std::string Olds(const CReplaceMore& table) {
  std::string out;
  for (const CReplaceRule& r : table.m_rules) out += r.m_strOld.utf8_string() + (r.m_nCheck ? "+" : "-");
  return out;
}

CReplaceMore Table(const char* olds) {
  std::vector<CReplaceRule> rules;
  for (const char* c = olds; *c; ++c) rules.push_back(CReplaceRule{CString(wxString(*c)), L"n", 0});
  return CReplaceMore(rules);
}

using RuleTable = Boxes;

TEST_F(RuleTable, BlocksMoveByOneRowAndStaySelected) {
  const struct {
    std::vector<int> selected;
    bool up;
    const char* rules;
    std::vector<int> after;
    const char* message;
  } cases[] = {
      {{1, 2}, true, "b-c-a-d-e-", {0, 1}, ""},
      {{1, 2}, false, "a-d-b-c-e-", {2, 3}, ""},
      {{0, 1}, true, "a-b-c-d-e-", {0, 1}, ""},  // at the top already
      {{4}, false, "a-b-c-d-e-", {4}, ""},       // at the bottom already
      {{3, 4}, true, "a-b-d-e-c-", {2, 3}, ""},
      {{1, 3}, true, "a-b-c-d-e-", {1, 3}, "文本替换规则上下移操作时，只能连续选择规则！ / 规则选择不连续"},
      {{}, false, "a-b-c-d-e-", {}, "当前没有选择文本替换规则，请先选择需要移动的规则！ / 没有选择规则"},
  };
  for (const auto& c : cases) {
    CReplaceMore table = Table("abcde");
    std::vector<int> selected = c.selected;
    table.MoveRows(selected, c.up);
    EXPECT_EQ(Olds(table), c.rules);
    EXPECT_EQ(selected, c.after);
    EXPECT_EQ(boxes.TakeOnlyBox(), c.message);
  }
}

TEST_F(RuleTable, PasteTakesTwoColumnsEnabledAndSkipsListedOldTexts) {
  CReplaceMore table = Table("a");
  table.Paste(L"b\tB\r\na\tA\r\n\r\nc\tC\r\n");
  EXPECT_EQ(Olds(table), "a-b++c+");  // the empty old text becomes a rule too
  EXPECT_EQ(boxes.TakeOnlyBox(), "剪贴板上1个数据因与列表中重复，被系统忽略！ / 粘贴过滤");
  EXPECT_EQ(table.m_rules[1].m_strNew, CString(L"B"));

  table.Paste(L"b\tB\r\nc\tC");  // the same again: all skipped
  EXPECT_EQ(table.m_rules.size(), 4u);
  EXPECT_EQ(boxes.TakeOnlyBox(), "剪贴板上2个数据因与列表中重复，被系统忽略！ / 粘贴过滤");

  table.Paste(L"x\ty\t\r\n");
  EXPECT_EQ(table.m_rules.size(), 4u);
  EXPECT_EQ(boxes.TakeOnlyBox(), "剪贴板上数据为3列，不是系统要求的2列，请重新复制后操作！ / 无法粘贴");
  table.Paste(L"B\tx");  // letter case counts
  EXPECT_EQ(Olds(table), "a-b++c+B+");
  EXPECT_EQ(boxes.TakeOnlyBox(), "");
}

TEST_F(RuleTable, EditOneRowDeleteAfterTheQuestionHighestFirst) {
  CReplaceMore table = Table("abcd");
  EXPECT_EQ(table.RowToEdit({}), -1);
  EXPECT_EQ(boxes.TakeOnlyBox(), "请先选择需要编辑的文本替换规则！ / 选择规则");
  EXPECT_EQ(table.RowToEdit({0, 2}), -1);
  EXPECT_EQ(boxes.TakeOnlyBox(), "每次只能选择一个文本替换规则！ / 选择规则");
  EXPECT_EQ(table.RowToEdit({2}), 2);

  boxes.QueueAnswer(IDNO);
  EXPECT_FALSE(table.DeleteRows({0, 2}));
  EXPECT_EQ(Olds(table), "a-b-c-d-");
  boxes.Clear();
  boxes.QueueAnswer(IDYES);
  EXPECT_TRUE(table.DeleteRows({0, 2}));
  EXPECT_EQ(Olds(table), "b-d-");
  EXPECT_EQ(boxes.TakeOnlyBox(), "确实需要删除所选文本替换规则吗？ / 确认删除");

  CReplaceText rule;
  rule.m_strNew = L"x";
  EXPECT_FALSE(rule.CheckOk());
  EXPECT_EQ(boxes.TakeOnlyBox(), "原始文本不能为空，请重新输入原始文本！ / 原始文本错误");
  rule.m_strOld = L"y";
  rule.m_strNew.clear();
  EXPECT_TRUE(rule.CheckOk());
}

TEST(EnvironDescriptions, LayersAndStylesAsThePageShowsThem) {
  CEnvironLayer layer;
  layer.m_strName = L"墙";
  layer.m_nWeight = 35;
  layer.m_nLock = 1;
  layer.m_nNotPlot = 1;
  EXPECT_EQ(DescribeLayer(layer).utf8_string(),
            "层名：墙\n\n颜色：红色\n线型：Continuous\n线宽：0.35mm\n\n隐藏：否\n锁定：是\n冻结：否\n打印：不可打印\n\n"
            "操作：忽略，放弃新建图层");
  const struct {
    int colour;
    const char* word;
  } colours[] = {{1, "红色"}, {7, "黑白"}, {8, "8"}, {256, "256"}, {0, "0"}};
  for (const auto& c : colours) {
    layer.m_nColor = c.colour;
    EXPECT_NE(DescribeLayer(layer).utf8_string().find(std::string("颜色：") + c.word + "\n"), std::string::npos);
  }
  layer.m_nOperator = 1;
  layer.m_nWeight = -3;
  EXPECT_NE(DescribeLayer(layer).utf8_string().find("线宽：-0.03mm"), std::string::npos);
  EXPECT_NE(DescribeLayer(layer).utf8_string().find("操作：修改，修改已有图层"), std::string::npos);

  CEnvironStyle style;
  style.m_strName = L"HZ";
  style.m_strBig = L"hztxt.shx";
  style.m_dHeight = 3.5;
  style.m_dFactor = 0.7;
  style.m_dAngle = 15;
  style.m_nMirror = 1;
  style.m_nOperator = 1;
  EXPECT_EQ(DescribeStyle(style).utf8_string(),
            "样式名称：HZ\n\n字体名称：宋体\n大字体名：hztxt.shx\n样式字高：3.5\n宽度因子：0.7\n倾斜角度：15\n\n"
            "样式颠倒：否\n样式反向：是\n样式垂直：否\n\n重名操作：修改，修改已有样式");
}

using EntryDialogs = Boxes;

TEST_F(EntryDialogs, NamesTrimmedNotEmptyNotRepeatedWithoutLetterCase) {
  const struct {
    const wchar_t* name;
    const wchar_t* type;
    const char* message;
  } layers[] = {
      {L"  ", L"Continuous", "图层名称不能为空，请输入图层名称！ / 图名错误"},
      {L"wall", L"Continuous", "图层名称不能重复，请输入新图层名称！ / 图名重复"},
      {L"新层", L" ", "图层的线型不能为空，请输入线型名称！ / 线型错误"},
      {L" 新层 ", L" DASHED ", ""},
  };
  for (const auto& c : layers) {
    CNewLayerDlg dialog;
    dialog.m_names = {L"0", L"WALL"};
    dialog.m_layer.m_strName = c.name;
    dialog.m_layer.m_strType = c.type;
    EXPECT_EQ(dialog.CheckOk(), *c.message == 0);
    EXPECT_EQ(boxes.TakeOnlyBox(), c.message);
    if (*c.message == 0) {
      EXPECT_EQ(dialog.m_layer.m_strName, CString(L"新层"));
      EXPECT_EQ(dialog.m_layer.m_strType, CString(L"DASHED"));
    }
  }
  const struct {
    const wchar_t* name;
    const wchar_t* font;
    double height, factor;
    const char* message;
  } styles[] = {
      {L"", L"宋体", 0, 1, "样式名称不能为空，请输入样式名称！ / 样式名称错误"},
      {L"Standard", L"宋体", 0, 1, "样式名称不能重复，请输入新样式名称！ / 样式名称重复"},
      {L"HZ", L"  ", 0, 1, "样式的字体名不能为空，请输入字体名称！ / 字体错误"},
      {L"HZ", L"宋体", -0.5, 1, "样式字高不能小于0，请重新输入样式字高！ / 字高错误"},
      {L"HZ", L"宋体", 0, 0, "宽度因子必须大于0，请重新输入宽度因子！ / 宽度因子错误"},
      {L"HZ", L"宋体", 0, 0.01, ""},  // height 0 is taken
  };
  for (const auto& c : styles) {
    CNewStyleDlg dialog;
    dialog.m_names = {L"STANDARD"};
    dialog.m_style.m_strName = c.name;
    dialog.m_style.m_strFont = c.font;
    dialog.m_style.m_dHeight = c.height;
    dialog.m_style.m_dFactor = c.factor;
    EXPECT_EQ(dialog.CheckOk(), *c.message == 0);
    EXPECT_EQ(boxes.TakeOnlyBox(), c.message);
  }
}

using PageChecks = Boxes;

TEST_F(PageChecks, ReplacementAndTextPagesRefuseWithTheirMessages) {
  CReplaceParams r;
  r.m_strNSTR2 = L"新";
  EXPECT_FALSE(CheckReplacePairs(r));
  EXPECT_EQ(boxes.TakeOnlyBox(), "替换文本2非空情况下查找文本2不能为空！ / 查找替换2组合错误");
  r.m_strOSTR2 = L"旧";
  EXPECT_TRUE(CheckReplacePairs(r));
  r.m_nHASTEXT = r.m_nHASMTEXT = r.m_nHASDIMS = r.m_nHASATTRIBUTE = r.m_nHASDEFINE = 0;
  EXPECT_FALSE(CheckReplaceFilters(r));
  EXPECT_EQ(boxes.TakeOnlyBox(), "至少需要选择一个实体 / 没有实体类型");
  r.m_nHASDEFINE = 1;  // attribute definitions alone will do
  r.m_nModeSpace = 0;
  r.m_nBlock = 0;
  EXPECT_FALSE(CheckReplaceFilters(r));
  EXPECT_EQ(boxes.TakeOnlyBox(), "没有选择块中替换时必须选择一个空间 / 没有实体空间");
  r.m_nBlock = 1;
  EXPECT_TRUE(CheckReplaceFilters(r));

  const struct {
    void (*set)(CTextParams&);
    BOOL (*check)(CTextParams&);
    const char* message;
  } text[] = {
      {[](CTextParams& p) { p.m_nEditTextLayer = 1, p.m_strNewTextLayer = L"  "; }, &CheckTextLayerStyle,
       "图层名称不能为空，请输入图层名称（不区分大小写）！ / 图层名称错误"},
      {[](CTextParams& p) { p.m_nEditTextStyle = 1, p.m_strNewTextStyle.clear(); }, &CheckTextLayerStyle,
       "样式名称不能为空，请输入样式名称（不区分大小写）！ / 样式名称错误"},
      {[](CTextParams& p) { p.m_nEditTextStyle = p.m_nAutoCreateStyle = 1, p.m_strAutoStyleFont = L" "; },
       &CheckTextLayerStyle, "字体名称不能为空，请输入字体名称（不区分大小写）！ / 字体名称错误"},
      {[](CTextParams& p) { p.m_nEditTextStyle = p.m_nAutoCreateStyle = 1, p.m_strAutoStyleFactor = L"0.009"; },
       &CheckTextLayerStyle, "文本样式的宽高系数必须大于或等于0.01，请重新输入！ / 宽高系数错误"},
      {[](CTextParams& p) { p.m_nEditTextStyle = p.m_nAutoCreateStyle = 1, p.m_strAutoStyleHeigh = L"-1"; },
       &CheckTextLayerStyle, "文本样式的文本高度必须大于或等于0，请重新输入！ / 文本高度错误"},
      {[](CTextParams& p) { p.m_nEditTextStyle = p.m_nAutoCreateStyle = 1, p.m_strAutoStyleHeigh = L"0"; },
       &CheckTextLayerStyle, ""},  // 0 for a new style
      {[](CTextParams& p) { p.m_nAutoCreateStyle = 1, p.m_strAutoStyleFont.clear(); }, &CheckTextLayerStyle,
       ""},  // no style change: nothing to create
      {[](CTextParams& p) { p.m_nEditTextHeigh = 1, p.m_strNewTextHeigh = L"0"; }, &CheckTextChanges,
       "文本高度必须大于0，请重新输入！ / 文本高度错误"},
      {[](CTextParams& p) { p.m_nEditTextFactor = 1, p.m_strNewTextFactor = L" 0.01 "; }, &CheckTextChanges, ""},
      {[](CTextParams& p) { p.m_nEditTextFactor = 1, p.m_strNewTextFactor = L"0.005mm"; }, &CheckTextChanges,
       "文本宽高系数必须大于或等于0.01，请重新输入！ / 宽高系数错误"},
  };
  for (const auto& c : text) {
    CTextParams p;
    c.set(p);
    EXPECT_EQ(c.check(p), *c.message == 0) << c.message;
    EXPECT_EQ(boxes.TakeOnlyBox(), c.message);
  }
  CTextParams trimmed;
  trimmed.m_nEditTextLayer = 1;
  trimmed.m_strNewTextLayer = L" 文字 ";
  EXPECT_TRUE(CheckTextLayerStyle(trimmed));
  EXPECT_EQ(trimmed.m_strNewTextLayer, CString(L"文字"));
}

}  // namespace
