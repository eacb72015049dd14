#include "profile/pagesizerule.h"

#include <gtest/gtest.h>

#include "registry/winreg.h"

#if defined(QOR_MAIN_BUILD)
#define PageSizeRule MainPageSizeRule
#else
#define PageSizeRule PluginPageSizeRule
#endif

namespace {

struct Profile : CQORCommandProfile {
  explicit Profile(const CString& name) { SetCommandName(name); }
};

TEST(PageSizeRule, ANewRuleAndARuleReadFromNothingDiffer) {
  // The rule list adds rules with their initial values; the readers of
  // both programs fill what a profile lacks with the reading defaults.
  const CPageSizeRuleItem fresh;
  EXPECT_EQ(fresh.m_strName, CString(L"未命名"));
  EXPECT_EQ(fresh.m_nDirect, 0);
  EXPECT_EQ(fresh.m_nCenter, 1);
  Profile p(L"KVT_RULES_EMPTY");
  p.SaveIValue(L"MatchCount", 2);
  p.SaveSValue(L"Match0-Name", L"A3横");
  p.SaveDValue(L"Match0-Size1Max", 430.5);
  CPageSizeRuleArray rules;
  ReadPageSizeRules(p, rules);
  ASSERT_EQ(rules.GetSize(), 2);
  EXPECT_EQ(rules[0].m_strName, CString(L"A3横"));
  EXPECT_DOUBLE_EQ(rules[0].m_dSize1Max, 430.5);
  // Rule 1 has no name stored: the reading default, not the new rule's.
  EXPECT_EQ(rules[1].m_strName, CString());
  EXPECT_EQ(rules[1].m_nDirect, 2);
  EXPECT_EQ(rules[1].m_nCenter, 0);
  EXPECT_DOUBLE_EQ(rules[1].m_dSize1Min, 415.0);
  EXPECT_EQ(rules[1].m_strMM, CString(L"1"));
}

TEST(PageSizeRule, WrittenRulesReadBackWhole) {
  Profile p(L"KVT_RULES_RT");
  CPageSizeRuleArray rules;
  CPageSizeRuleItem a;
  a.m_strName = L"*A";
  a.m_nAnonymous = 1;
  a.m_nPtPageSize = 1;
  a.m_strPageSize = L"ISO A3";
  a.m_strTrueSize = L"ISO_A3_(420.00_x_297.00_MM)";
  a.m_nDirect = 1;
  a.m_nPtPlotScale = 1;
  a.m_strMM = L"[*]";
  a.m_dHighParam = 554;
  rules.Add(a);
  CPageSizeRuleItem fresh;
  rules.Add(fresh);
  SavePageSizeRules(p, rules);
  CPageSizeRuleArray back;
  ReadPageSizeRules(p, back);
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(back[0].m_strTrueSize, a.m_strTrueSize);
  EXPECT_EQ(back[0].m_nDirect, 1);
  EXPECT_EQ(back[0].m_strMM, CString(L"[*]"));
  EXPECT_DOUBLE_EQ(back[0].m_dHighParam, 554);
  EXPECT_EQ(back[1].m_strName, CString(L"未命名"));
  EXPECT_EQ(back[1].m_nCenter, 1);
}

TEST(PageSizeRule, ColumnsShowWhatTheRuleSets) {
  CPageSizeRuleItem r;
  EXPECT_EQ(r.GetSize1Text(), CString(L"415 ～ 425"));
  EXPECT_EQ(r.GetSize2Text(), CString(L"292 ～ 302"));
  for (const CString& off : {r.GetPageSizeText(), r.GetDirectText(), r.GetScaleText(), r.GetOffsetText()})
    EXPECT_EQ(off, CString(L"-"));
  r.m_nPtPageSize = 1;
  r.m_strPageSize = L"A3";
  r.m_nDirect = 2;
  r.m_nPtPlotScale = 1;
  r.m_strMM = L"1";
  r.m_strPU = L"100";
  r.m_nPtPlotOffset = 1;
  r.m_nCenter = 0;
  r.m_dOffsetX = 10;
  r.m_dOffsetY = 5.5;
  EXPECT_EQ(r.GetPageSizeText(), CString(L"A3"));
  EXPECT_EQ(r.GetDirectText(), CString(L"自动"));
  EXPECT_EQ(r.GetScaleText(), CString(L"1 ：100"));
  EXPECT_EQ(r.GetOffsetText(), CString(L"10，5.5"));
  r.m_strMM = L"[*]";
  r.m_strPU = L"[*]";
  EXPECT_EQ(r.GetScaleText(), CString(L"1 ：短边/277"));
  // "*" is tested first.
  r.m_strMM = L"*";
  EXPECT_EQ(r.GetScaleText(), CString(L"布满图纸"));
  r.m_nCenter = 1;
  EXPECT_EQ(r.GetOffsetText(), CString(L"居中"));
}

}  // namespace
