#include "mainplot/plotdialoglogic.h"

#include <gtest/gtest.h>

#include "mainui/uiseams.h"

namespace {

CPageSizeRuleArray Rules(std::initializer_list<const wchar_t*> names) {
  CPageSizeRuleArray rules;
  for (const wchar_t* n : names) {
    CPageSizeRuleItem r;
    r.m_strName = n;
    rules.Add(r);
  }
  return rules;
}

CString Names(const CPageSizeRuleArray& rules) {
  CString text;
  for (int i = 0; i < rules.GetSize(); ++i) text += rules[i].m_strName;
  return text;
}

TEST(RuleDialogs, AnonymousNames) {
  EXPECT_EQ(AnonymousRuleName(Rules({L"*A", L"*C", L"A3"}), L"", L"x"), CString(L"*B"));
  EXPECT_EQ(AnonymousRuleName(Rules({L"*a"}), L"", L"x"), CString(L"*A"));  // case counts
  EXPECT_EQ(AnonymousRuleName(Rules({L"*A"}), L"*A", L"x"), CString(L"*A"));  // kept when reopened
  CPageSizeRuleArray all;
  for (wchar_t c = L'A'; c <= L'Z'; ++c) {
    CPageSizeRuleItem r;
    r.m_strName.Format(L"*%c", c);
    all.Add(r);
  }
  EXPECT_EQ(AnonymousRuleName(all, L"", L"未命名"), CString(L"未命名"));
}

TEST(RuleDialogs, MovesKeepTheBlockSelected) {
  struct Case {
    std::vector<int> selected;
    bool up;
    BOOL ok;
    const wchar_t* order;
    std::vector<int> after;
    const wchar_t* caption;
  } cases[] = {
      {{1, 2}, true, TRUE, L"1203", {0, 1}, L""},
      {{2, 1}, false, TRUE, L"0312", {2, 3}, L""},
      {{0}, true, TRUE, L"0123", {0}, L""},
      {{3}, false, TRUE, L"0123", {3}, L""},
      {{0, 2}, true, FALSE, L"0123", {0, 2}, L"规则选择不连续"},
      {{0, 2}, false, FALSE, L"0123", {0, 2}, L"规则选择不连续"},
      {{}, true, FALSE, L"0123", {}, L"没有选择规则"},
  };
  for (const Case& c : cases) {
    CPageSizeRuleArray rules = Rules({L"0", L"1", L"2", L"3"});
    std::vector<int> selected = c.selected;
    CPlotCheck msg;
    EXPECT_EQ(MoveRules(rules, selected, c.up, msg), c.ok);
    EXPECT_EQ(Names(rules), CString(c.order));
    EXPECT_EQ(msg.caption, CString(c.caption));
    if (c.ok) {
      EXPECT_EQ(selected, c.after);
    }
  }
}

TEST(RuleDialogs, DeletingSelectsTheNextRow) {
  CPageSizeRuleArray six = Rules({L"0", L"1", L"2", L"3", L"4", L"5"});
  EXPECT_EQ(DeleteRules(six, {4, 2}), 2);
  EXPECT_EQ(Names(six), CString(L"0135"));
  CPageSizeRuleArray four = Rules({L"0", L"1", L"2", L"3"});
  EXPECT_EQ(DeleteRules(four, {2, 3}), 1);
  EXPECT_EQ(Names(four), CString(L"01"));
  CPageSizeRuleArray one = Rules({L"0"});
  EXPECT_EQ(DeleteRules(one, {0}), -1);
  CPageSizeRuleArray checks = Rules({L"a", L"b"});
  TakeRowChecks(checks, {false, true});
  EXPECT_EQ(checks[0].m_nCheck, 0);
  EXPECT_EQ(checks[1].m_nCheck, 1);
}

TEST(RuleDialogs, RuleEditorChecks) {
  CStringArray papers, canonical;
  papers.Add(L"A3");
  papers.Add(L"A4");
  canonical.Add(L"ISO_A3");
  canonical.Add(L"ISO_A4");
  struct Case {
    double min1, max1;
    int matchType, page, scale, offset, center, paper;
    const wchar_t* caption;
    const wchar_t* text;
  } cases[] = {
      {420, 420, 1, 1, 0, 0, 1, 1, L"", nullptr},
      {421, 420, 0, 1, 0, 0, 1, 1, L"尺寸错误", L"图框“横向/竖向尺寸范围”最小值不能大于最大值"},
      {421, 420, 1, 1, 0, 0, 1, 1, L"尺寸错误", L"图框“短边/长边尺寸范围”最小值不能大于最大值"},
      {415, 425, 1, 1, 0, 0, 1, -1, L"没有纸张", nullptr},
      {415, 425, 1, 0, 0, 0, 1, -1, L"设置错误", nullptr},
      {415, 425, 1, 0, 0, 1, 1, -1, L"", nullptr},
      {415, 425, 1, 0, 1, 0, 1, -1, L"", nullptr},
  };
  for (const Case& c : cases) {
    CPageSizeRuleItem rule;
    rule.m_dSize1Min = c.min1;
    rule.m_dSize1Max = c.max1;
    rule.m_nPtPageSize = c.page;
    rule.m_nPtPlotScale = c.scale;
    rule.m_nPtPlotOffset = c.offset;
    rule.m_nCenter = c.center;
    const CPlotCheck check = CheckSizeRule(rule, c.matchType, c.paper, papers, canonical, L"1", L"2");
    EXPECT_EQ(check.caption, CString(c.caption)) << c.min1 << " " << c.page << c.scale << c.offset;
    if (c.text) {
      EXPECT_EQ(check.text, CString(c.text));
    }
    if (check.Failed()) {
      EXPECT_EQ(rule.m_strPageSize, CString(L""));
    }
  }
  CPageSizeRuleItem rule;
  rule.m_nPtPageSize = 1;
  rule.m_nPtPlotOffset = 1;
  rule.m_nCenter = 0;
  ASSERT_FALSE(CheckSizeRule(rule, 1, 1, papers, canonical, L"10", L"5.5").Failed());
  EXPECT_EQ(rule.m_strPageSize, CString(L"A4"));
  EXPECT_EQ(rule.m_strTrueSize, CString(L"ISO_A4"));
  EXPECT_EQ(rule.m_dOffsetX, 10.0);
  EXPECT_EQ(rule.m_dOffsetY, 5.5);
  EXPECT_EQ(RuleColumnTitle(1, 1), CString(L"长边尺寸"));
  EXPECT_EQ(RuleColumnTitle(2, 0), CString(L"竖向尺寸"));
  EXPECT_EQ(RuleRangeLabel(1, 0), CString(L"图框横向尺寸范围："));
}

struct FrameDialogs : ::testing::Test {
  qorui::CScriptedMessageBoxUi boxes;
  qorui::CScopedMessageBoxUi scoped{&boxes};
};

TEST_F(FrameDialogs, LayoutFilterAndOffsetQuestions) {
  EXPECT_TRUE(ConfirmLayoutFilter(1, L""));
  EXPECT_TRUE(ConfirmLayoutFilter(0, L"布局1"));
  EXPECT_TRUE(boxes.Boxes().empty());
  boxes.QueueAnswer(IDNO);
  EXPECT_FALSE(ConfirmLayoutFilter(0, L""));
  EXPECT_EQ(boxes.Boxes().back().caption, CString(L"确认继续"));

  struct Case {
    int extend, relative;
    double l;
    std::vector<CString> captions;
  } cases[] = {
      {1, 0, -1, {L"偏移值为负"}},
      {1, 1, 0.2, {L"偏移值可能不对"}},
      {1, 1, -0.2, {L"偏移值为负", L"偏移值可能不对"}},
      {1, 1, 0.1, {}},
      {0, 1, -5, {}},
      {1, 0, 50, {}},
  };
  for (const Case& c : cases) {
    boxes.Clear();
    EXPECT_TRUE(ConfirmFrameOffsets(c.extend, c.relative, c.l, 0, 0, 0));
    ASSERT_EQ(boxes.Boxes().size(), c.captions.size()) << c.l;
    for (size_t i = 0; i < c.captions.size(); ++i) EXPECT_EQ(boxes.Boxes()[i].caption, c.captions[i]);
  }
  boxes.Clear();
  boxes.QueueAnswer(IDNO);
  EXPECT_FALSE(ConfirmFrameOffsets(1, 1, -0.2, 0, 0, 0));
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST(FrameDialogLists, ColoursOrdersAndChecks) {
  const std::vector<CString>& colors = ColorListEntries();
  ASSERT_EQ(colors.size(), 257u);
  EXPECT_EQ(colors[0], CString(L"随层"));
  EXPECT_EQ(colors[8], CString(L"黑白"));
  EXPECT_EQ(colors[9], CString(L"颜色 8"));
  EXPECT_EQ(colors[256], CString(L"颜色 255"));
  EXPECT_EQ(FrameSortEntries()[5], CString(L"竖向，左下→右上"));

  std::vector<bool> checks = {true, true, true};
  SelectAllOrNone(checks);
  EXPECT_EQ(checks, (std::vector<bool>{false, false, false}));
  checks[1] = true;
  SelectAllOrNone(checks);
  EXPECT_EQ(checks, (std::vector<bool>{true, true, true}));
  checks[0] = false;
  InvertChecks(checks);
  EXPECT_EQ(checks, (std::vector<bool>{true, false, false}));

  CStringArray layers;
  for (const wchar_t* n : {L"TK", L"0", L"图框"}) layers.Add(n);
  EXPECT_EQ(FindLayerName(layers, L"TK"), 0);
  EXPECT_EQ(FindLayerName(layers, L"tk"), -1);
  EXPECT_EQ(FindLayerName(layers, L"TK", 0), -1);
  CStringArray chosen;
  TakeLayerChecks(layers, {true, false, true}, chosen);
  ASSERT_EQ(chosen.GetSize(), 2);
  EXPECT_EQ(chosen[1], CString(L"图框"));
  CArray<int, int> positions;
  std::vector<bool> colorChecks(257, false);
  colorChecks[8] = colorChecks[0] = true;
  TakeColorChecks(colorChecks, positions);
  ASSERT_EQ(positions.GetSize(), 2);
  EXPECT_EQ(positions[0], 0);
  EXPECT_EQ(positions[1], 8);
}

}  // namespace
