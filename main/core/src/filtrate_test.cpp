#include "maincore/filtrate.h"

#include <gtest/gtest.h>

namespace {

TEST(FiltrateRegulation, ParseAndFormat) {
  struct Case {
    const wchar_t* text;
    std::vector<CFiltrateRule> rules;
    const wchar_t* formatted;  // what writing the rules back gives
  } cases[] = {
      {L"1&0&tk|0&3&TITLE|", {{TRUE, 0, L"tk"}, {FALSE, 3, L"TITLE"}}, L"1&0&tk|0&3&TITLE|"},
      {L"", {}, L""},
      {L"1&0&tk", {}, L""},                        // no "|": no rule
      {L"1&0&tk|0&1|1&2&x|", {{TRUE, 0, L"tk"}}, L"1&0&tk|"},  // stops at a record without its second "&"
      {L"1&2&a&b|", {{TRUE, 2, L"a&b"}}, L"1&2&a&b|"},         // characters keep further "&"
      {L"1&0&|", {{TRUE, 0, L""}}, L"1&0&|"},                  // empty characters
      // A rule number outside 0..3 is kept as it was.
      {L"1&7&x|", {{TRUE, 7, L"x"}}, L"1&7&x|"},
      // A "|" typed into the characters splits the record: what follows is lost.
      {L"1&0&a|b|0&1&c|", {{TRUE, 0, L"a"}}, L"1&0&a|"},
  };
  for (const Case& c : cases) {
    const auto rules = ParseFiltrateRegulation(c.text);
    EXPECT_EQ(rules, c.rules) << CString(c.text).ToUtf8String();
    EXPECT_EQ(FormatFiltrateRegulation(rules), CString(c.formatted)) << CString(c.text).ToUtf8String();
  }
}

TEST(FiltrateRegulation, PatternsChoicesAndTheBarCheck) {
  const wchar_t* patterns[] = {L"*N*", L"N*", L"*N", L"N"};
  for (int rule = 0; rule < kFiltrateRuleCount; ++rule) {
    EXPECT_EQ(FiltrateRulePattern(rule), CString(patterns[rule]));
    EXPECT_EQ(FiltrateRuleOfPattern(patterns[rule]), rule);
    EXPECT_TRUE(FiltrateRuleChoice(rule).EndsWith(CString(L"；") + patterns[rule]));
  }
  EXPECT_EQ(FiltrateRuleChoice(0), CString(L"文件名称中包含指定字符；*N*"));
  EXPECT_EQ(FiltrateRulePattern(7), CString(L"?"));
  EXPECT_EQ(FiltrateRulePattern(-1), CString(L"?"));
  EXPECT_EQ(FiltrateRuleOfPattern(L"?"), -1);
  EXPECT_EQ(CheckFiltrateChars(L"TITLE"), CString());
  EXPECT_EQ(CheckFiltrateChars(L""), CString());
  EXPECT_EQ(CheckFiltrateChars(L"a|b"), CString(L"指定字符中不能包含“|”，请重新输入！"));
}

}  // namespace
