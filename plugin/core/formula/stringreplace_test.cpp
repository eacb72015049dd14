#include "formula/stringreplace.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "afx/folders.h"
#include "afx/textfile.h"
#include "formula_testutil.h"
#include "testsupport/testenv.h"

namespace {

// Expands a template with the counters as constructed and F DRAWING01,
// P 结构, S A-12 B C; "FALSE" when the expansion fails.
std::string Expand(const CString& text, CStringReplace* configured = nullptr) {
  CStringReplace local;
  CStringReplace& r = configured ? *configured : local;
  r.m_strF = "DRAWING01";
  r.m_strP = "结构";
  r.m_strS = "A-12 B  C";
  r.m_strTemplate = text;
  return r.DoReplace() ? r.m_strOutput.ToUtf8String() : "FALSE";
}

TEST(StringReplace, TextItems) {
  formulatest::CRecordedMessages quiet;
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"{F}", "DRAWING01"},          {"{f}", "DRAWING01"},         {"{P}-{S}", "结构-A-12 B  C"},
      {"{L=3;F}", "DRA"},            {"{R=2;F}", "01"},            {"{S=4;F}", "ING01"},
      {"{E=2;F}", "DRAWING"},        {"{T=2;F}", "drawing01"},     {"{t=1,s=0;F}", "DRAWING01"},
      {"{S=2,E=2;F}", "AWING"},     {"{S=4,E=5;F}", ""},          {"{S=99;F}", ""},
      {"{M=2.3;F}", "RAW"},          {"{M=8;F}", "01"},            {"{S=\"-\";S}", "12 B  C"},
      {"{E=\"-\";S}", "A"},          {"{S=\"x\";S}", "A-12 B  C"}, {"{NL=1;S}", "B  C"},
      {"{NR=1;S}", "A-12 B"},        {"{UL=2;S}", "A-12 B"},       {"{UR=1;S}", "C"},
      {"{NL=5;S}", "A-12 B  C"},     {"{ T=2 , L=4 ; F }", "draw"}, {"{S=2,S=3;F}", "WING01"},
      {"{L=4,T=3;F}", "DRAW"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(c.text), c.result) << c.text;
  EXPECT_TRUE(quiet.All().empty());
}

// Quoted option texts keep their case; everything else is upper-cased.
TEST(StringReplace, QuotedOptionTextKeepsItsCase) {
  CStringReplace r;
  r.m_strF = "abCDcd";
  r.m_strTemplate = "{s=\"cd\";f}";
  ASSERT_TRUE(r.DoReplace());
  EXPECT_EQ(r.m_strOutput, CString());
  r.m_strTemplate = "{s=\"CD\";f}";
  ASSERT_TRUE(r.DoReplace());
  EXPECT_EQ(r.m_strOutput, CString("cd"));
  r.m_strTemplate = "{e=\"cd\";f}";
  ASSERT_TRUE(r.DoReplace());
  EXPECT_EQ(r.m_strOutput, CString("abCD"));
}

TEST(StringReplace, NumericItems) {
  formulatest::CRecordedMessages quiet;
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"Page {II} of {IC}", "Page 2 of 7"}, {"{FI+RI}", "15"},      {"{fi}", "3"},
      {"{II/2}", "1"},                      {"{II/3}", "0.67"},      {"{V=2;II/3}", "0.67"},
      {"{V=1;II*3}", "6"},                  {"{V=2;II}", "2.00"},    {"{D=1,L=3;II}", "002"},
      {"{D=1;II}", "2"},                    {"{D=2;II}", "Ⅱ"},       {"{D=3;RI}", "ⅹⅱ"},
      {"{D=4;RI}", "拾贰"},                 {"{D=5;RI}", "十二"},     {"{D=5;RI*100-200}", "一千"},
      {"{D=6;RI+15}", "AA"},                {"{D=7;II}", "b"},        {"{D=9;II}", "2"},
      {"{A=1;II}", "2"},                    {"{V=7;II/4}", "0.50"},  {"{(30,30)}", "30.50"},
      {"{{II}", "{II}"},                    {"abc{", "abc{"},        {"a{{b}}c", "a{b}}c"},
      {"no items", "no items"},             {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(c.text), c.result) << c.text;
  EXPECT_TRUE(quiet.All().empty());
}

TEST(StringReplace, DefaultStyleAndWidth) {
  CStringReplace r;
  r.m_nDefaultIndexStyle = 1;
  r.m_nDefaultStyleParam = 4;
  EXPECT_EQ(Expand("{II}", &r), "0002");
  EXPECT_EQ(Expand("{L=2;II}", &r), "02");
  EXPECT_EQ(Expand("{D=6,L=9;II}", &r), "B");
  r.m_nDefaultIndexStyle = 4;
  EXPECT_EQ(Expand("{II}", &r), "贰");
}

TEST(StringReplace, SyntaxErrors) {
  formulatest::CRecordedMessages messages;
  CStringReplace r;
  r.m_strOutput = "before";
  r.m_strTemplate = "a}b{II}";
  EXPECT_FALSE(r.DoReplace());
  EXPECT_EQ(r.m_strOutput, CString("before"));
  EXPECT_TRUE(messages.All().empty());

  r.m_strTemplate = "{II";
  EXPECT_FALSE(r.DoReplace());
  ASSERT_EQ(messages.All().size(), 1u);
  EXPECT_EQ(messages.All()[0].text, CString("'{'找不到匹配的'}'，请检查后重试！"));
  EXPECT_EQ(messages.All()[0].caption, CString("语法错误"));

  const char* failing[] = {"{X;F}", "{Q=1;F}", "{II/0}", "{Q=1;II}", "{foo}", "{}", "x{ii;F}"};
  for (const char* text : failing) {
    r.m_strTemplate = text;
    EXPECT_FALSE(r.DoReplace()) << text;
  }
  ASSERT_EQ(messages.All().size(), 8u);
  EXPECT_EQ(messages.All()[1].text, CString("以下语句中存在语法错误，请检查后重试！\n{X;F}"));
  EXPECT_EQ(messages.All()[7].text, CString("以下语句中存在语法错误，请检查后重试！\n{ii;F}"));
  EXPECT_EQ(r.m_strOutput, CString("before"));
}

class UserStrings : public ::testing::Test {
 protected:
  static void WriteStrings(const std::string& gbkBytes) {
    qortest::WriteFile(CString(afx::GetTempFolder() + L"KVTString.txt").ToUtf8String(), gbkBytes);
  }
  static std::string Pick(int counter, int selector = 0) {
    CStringReplace r;
    r.m_strTemplate = CStringReplace::kUserStringMarker;
    r.m_nUserStringSelector = selector;
    (selector == 0 ? r.m_nRI : r.m_nFI) = counter;
    return r.DoReplace() ? r.m_strOutput.ToUtf8String() : "FALSE " + r.m_strOutput.ToUtf8String();
  }
};

TEST_F(UserStrings, PickedCyclicallyByTheSelectedCounter) {
  // GBK "第一*", " second* ", "三*", then an empty line that ends the list.
  WriteStrings("\xB5\xDA\xD2\xBB*\r\n second* \r\n\xC8\xFD*\r\n\r\nafter*\r\n");
  EXPECT_EQ(Pick(1), "第一");
  EXPECT_EQ(Pick(2), "second");
  EXPECT_EQ(Pick(3), "三");
  EXPECT_EQ(Pick(4), "第一");
  EXPECT_EQ(Pick(2, 1), "second");
  // A counter below 1 names no string.
  EXPECT_EQ(Pick(0), "FALSE Error");
  EXPECT_EQ(Pick(-2), "FALSE Error");
}

TEST_F(UserStrings, MissingOrEmptyFileGivesError) {
  std::remove(CString(afx::GetTempFolder() + L"KVTString.txt").ToUtf8String().c_str());
  EXPECT_EQ(Pick(1), "FALSE Error");
  WriteStrings("\r\nlater*\r\n");
  EXPECT_EQ(Pick(1), "FALSE Error");
  WriteStrings("\xEF\xBB\xBFutf8*\n");
  EXPECT_EQ(Pick(1), "utf8");
}

}  // namespace
