// The expression cases are in testdata/numeric_cases.txt (run by qorcalc);
// here the variables and the error texts.
#include "formula/getvalfromstring.h"

#include <gtest/gtest.h>

#include "formula_testutil.h"

namespace {

TEST(GetValFromString, Variables) {
  CGetValFromString e;
  double v = 0;
  EXPECT_EQ(e.GetValue("A*2", v), GVE_NOVARIABLE);  // empty list
  CArray<CQORMathVar> none;
  EXPECT_FALSE(e.SetVarList(none));
  CArray<CQORMathVar> vars;
  vars.Add(CQORMathVar("A", 2.5));
  vars.Add(CQORMathVar("neg", -1.25));
  // Less than half a unit of the sixth decimal, so it becomes 0.000000 in text, and the
  // sqrt(A*10)-fine below gives sqrt(25) - 0 = 5.
  vars.Add(CQORMathVar("fine", 0.0000004));
  ASSERT_TRUE(e.SetVarList(vars));
  ASSERT_EQ(e.GetValue("A*2", v), 0);
  EXPECT_DOUBLE_EQ(v, 5);
  // Names are told apart by case: the list holds "A", so "a" is unknown.
  EXPECT_EQ(e.GetValue("a*2", v), GVE_NOVARIABLE);
  EXPECT_EQ(e.GetLastOperand(), CString("a"));
  // The value itself brings a minus sign into the product: -1.25*2 + 2.5 = 0.
  ASSERT_EQ(e.GetValue("neg*2+A", v), 0);
  EXPECT_DOUBLE_EQ(v, 0);
  ASSERT_EQ(e.GetValue("sqrt(A*10)-fine", v), 0);  // a variable passes with six decimals
  EXPECT_DOUBLE_EQ(v, 5);
  EXPECT_EQ(e.GetValue("A+1.2.3", v), GVE_CONST);
  EXPECT_EQ(e.GetLastOperand(), CString("1.2.3"));
}

TEST(GetValFromString, ErrorTextsAndBoxes) {
  EXPECT_EQ(CGetValFromString::GetErrorText(GVE_DIVZERO), CString("除数为零错误"));
  // -11 is the gap in the enum between GVE_OUTSIDE (-10) and GVE_SQUARE (-12).
  EXPECT_EQ(CGetValFromString::GetErrorText(-11), CString());
  EXPECT_EQ(CGetValFromString::GetErrorText(0), CString());
  formulatest::CRecordedMessages messages;
  CGetValFromString::ShowErrorInfo(GVE_EMPTY, nullptr, "属性修改");
  // A number that is no error code still brings up a box, with empty text, hence the two messages
  // counted below.
  CGetValFromString::ShowErrorInfo(7, nullptr, "属性修改");
  ASSERT_EQ(messages.All().size(), 2u);
  EXPECT_EQ(messages.All()[0].text, CString("表达式为空"));
  EXPECT_EQ(messages.All()[0].caption, CString("属性修改"));
  EXPECT_EQ(messages.All()[1].text, CString());
}

}  // namespace
