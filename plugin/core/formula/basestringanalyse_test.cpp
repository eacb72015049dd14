#include "formula/basestringanalyse.h"

#include <gtest/gtest.h>

#include "formula_testutil.h"

namespace {

using formulatest::Eval;

TEST(BaseStringAnalyse, ResultTypesAndOutputs) {
  CQORBaseStringAnalyse a;
  const struct {
    const char* formula;
    int type;
    const char* output;
  } cases[] = {{"1+2", OVT_DOUBLE, "3"}, {"1", OVT_INT, "1"}, {"\"ab\"", OVT_STRING, "\"ab\""}, {"true", OVT_BOOL, "TRUE"}};
  for (const auto& c : cases) {
    a.SetInputString(c.formula);
    ASSERT_EQ(a.DoAnalyse(), 0) << c.formula;
    EXPECT_EQ(a.GetOutputType(), c.type) << c.formula;
    EXPECT_EQ(a.GetOutputString(), CString(c.output)) << c.formula;
  }
}

// A failed evaluation leaves the previous result; a successful one leaves
// the previous error text.
TEST(BaseStringAnalyse, OutputAndErrorOutliveTheOtherOutcome) {
  CQORBaseStringAnalyse a;
  a.SetInputString("1+1");
  ASSERT_EQ(a.DoAnalyse(), 0);
  a.SetInputString("1/0");
  EXPECT_EQ(a.DoAnalyse(), AEC_OPERATOR);
  EXPECT_EQ(a.GetOutputString(), CString("2"));
  EXPECT_EQ(a.GetOutputType(), OVT_DOUBLE);
  a.SetInputString("\"x\"");
  ASSERT_EQ(a.DoAnalyse(), 0);
  EXPECT_EQ(a.GetAnalyseErrorInfo(), CString("除数为0错误"));
  EXPECT_EQ(a.GetOutputString(), CString("\"x\""));
}

TEST(BaseStringAnalyse, InputAndSettings) {
  CQORBaseStringAnalyse a;
  EXPECT_TRUE(a.InputStringIsEmpty());
  a.SetInputString("==1");  // only the first "=" is dropped
  EXPECT_EQ(a.GetInputString(), CString("=1"));
  EXPECT_EQ(a.DoAnalyse(), AEC_OPERATOR);
  EXPECT_EQ(a.GetAnalyseErrorInfo(), CString("运算符号前面没有参数"));
  EXPECT_EQ(a.GetErrorTitle(), CString("QOR基本类库"));
  a.SetErrorTitle("T");
  a.SetShowErrorInfo(TRUE);
  a.InitParam(FALSE);
  EXPECT_TRUE(a.InputStringIsEmpty());
  EXPECT_FALSE(a.GetShowErrorInfo());
  EXPECT_EQ(a.GetErrorTitle(), CString("QOR基本类库"));
  EXPECT_EQ(a.GetAnalyseErrorInfo(), CString());
}

TEST(BaseStringAnalyse, ErrorBoxesOnlyWhenSwitchedOn) {
  formulatest::CRecordedMessages messages;
  CQORBaseStringAnalyse a;
  a.SetInputString("foo(1)");
  a.DoAnalyse();
  EXPECT_TRUE(messages.All().empty());

  HWND owner = reinterpret_cast<HWND>(0x1234);
  a.SetShowErrorInfo(TRUE);
  a.SetMessageWnd(owner);
  a.SetErrorTitle("标题");
  a.DoAnalyse();
  ASSERT_EQ(messages.All().size(), 1u);
  EXPECT_EQ(messages.All()[0].owner, owner);
  EXPECT_EQ(messages.All()[0].text, CString("函数foo不存在"));
  EXPECT_EQ(messages.All()[0].caption, CString("标题"));
  a.SetShowErrorInfo(FALSE);
  a.ShowLastError();
  EXPECT_EQ(messages.All().size(), 2u);
  // Nothing to evaluate is no error: no box.
  a.SetShowErrorInfo(TRUE);
  a.SetInputString("()");
  EXPECT_EQ(a.DoAnalyse(), AEC_NOTHING);
  EXPECT_EQ(messages.All().size(), 2u);
}

// Nodes are named SFV and the node count plus one; a name typed in the
// formula refers to that node. A function takes its name before its
// constant arguments are added.
TEST(BaseStringAnalyse, NodeNames) {
  EXPECT_EQ(Eval("1+2&SFV3"), "\"33\"");
  EXPECT_EQ(Eval("len(\"ab\")&SFV1"), "\"22\"");
  EXPECT_EQ(Eval("len(\"ab\")&SFV2"), "error 6 变量或常量SFV2错误");
}

// Nesting and chains far deeper than the machine stack would allow, and
// long texts, end with their result; quadratic work would not end within the
// test's time limit.
TEST(BaseStringAnalyse, DeepAndLongFormulasStayLinear) {
  const int n = 100000;
  EXPECT_EQ(Eval(CString(std::string(n, '(') + "1" + std::string(n, ')'))), "1");
  std::string chain = "1";
  for (int i = 0; i < n; ++i) chain += "+1";
  EXPECT_EQ(Eval(CString(chain)), std::to_string(n + 1));
  std::string calls = "1";
  for (int i = 0; i < 20000; ++i) calls = "abs(" + calls + ")";
  EXPECT_EQ(Eval(CString(calls)), "1");
  EXPECT_EQ(Eval("len(strcal(rept(\"1+\",200000)&\"1\"))"), "6");
  EXPECT_EQ(Eval("find(rept(\"a\",200000)&\"b\",rept(\"a\",100000)&\"b\",1)"), "100001");
  EXPECT_EQ(Eval("findr(rept(\"a\",300000),rept(\"a\",150000))"), "150001");
}

// A node that two parents share is computed once: 60 levels that each add
// the level below to itself by name would take 2^60 steps otherwise.
TEST(BaseStringAnalyse, SharedNodesAreComputedOnce) {
  std::string formula = std::string(60, '(') + "1+1)";
  for (int level = 3; level < 62; ++level) formula += "+SFV" + std::to_string(level) + ")";
  EXPECT_EQ(Eval(CString(formula)), "1152921504606846976");
}

// The extension hook comes first: a subclass may add functions and shadow
// built-ins, and hands everything else on.
class CCountingAnalyse : public CQORBaseStringAnalyse {
 protected:
  int GetExtendFunValue(CQOROperateVar& node) override {
    const int code = CQORBaseStringAnalyse::GetExtendFunValue(node);
    if (code != AEC_NOFUNCTION) return code;
    if (node.m_strOperate == L"len") {
      node.SetIntValue(99);
      return AEC_SUCCESS;
    }
    if (node.m_strOperate == L"twice") {
      if (!CheckParamSize(node, 1)) return AEC_PARAMCOUNT;
      double v = 0;
      GetDValue(node[0], v);
      return StoreRealResult(node, 2 * v);
    }
    return AEC_NOFUNCTION;
  }
};

TEST(BaseStringAnalyse, ExtensionHookComesFirst) {
  CCountingAnalyse a;
  EXPECT_EQ(Eval(a, "len(\"abc\")"), "99");
  EXPECT_EQ(Eval(a, "TWICE(1+2)"), "6");
  EXPECT_EQ(Eval(a, "twice()"), "error 3 函数twice的形参个数应该为1个,当前指定的个数是0");
  EXPECT_EQ(Eval(a, "upper(\"a\")"), "\"A\"");
  // strcal's own analyser is of the base class.
  EXPECT_EQ(Eval(a, "strcal(\"len(1234)\")"), "\"4\"");
}

TEST(OperateVar, Conversions) {
  CQOROperateVar v;
  v.SetDoubleValue(-2.7);
  EXPECT_EQ(v.GetIValue(), -2);
  EXPECT_EQ(v.GetSValue(), CString("-2.7"));
  v.SetDoubleValue(0.5);
  EXPECT_FALSE(v.GetOValue());
  v.SetDoubleValue(1e20);
  EXPECT_EQ(v.GetIValue(), 2147483647);
  v.SetStringValue("12abc");
  EXPECT_EQ(v.GetIValue(), 12);
  EXPECT_DOUBLE_EQ(v.GetDValue(), 12);
  EXPECT_TRUE(v.GetOValue());
  v.SetBoolValue(TRUE);
  EXPECT_EQ(v.GetSValue(), CString("1"));
  v.AddParamIndex(3);
  EXPECT_EQ(v[0], 3);
  EXPECT_THROW(v[1], std::invalid_argument);
  CQOROperateVar copy(v);
  v.QORClear();
  EXPECT_EQ(v.m_nType, OVT_NONE);
  EXPECT_EQ(copy.GetParamSize(), 1);
  EXPECT_EQ(copy.m_nType, OVT_BOOL);
}

}  // namespace
