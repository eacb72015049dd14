// The formula language: a formula joins texts, numbers, TRUE and FALSE with
// the operators ^ (rank 1), * / (rank 2), + - & (rank 3) and > < = ! (rank 4),
// all left-associative, with bracket groups and function calls, and is
// evaluated to one value. The formula text is reduced step by step: every
// reduced piece becomes a node of a flat node list ("SFV<n>") and is replaced
// in the text by the node's name, until one operand is left; the nodes are
// then evaluated from the last one.
//
// Extending the language: derive, override GetExtendFunValue, first ask the
// base class's hook and go on only when it answered 2; compare the node's
// (lower-case) function name with your own names, check the argument count
// with CheckParamSize, read the arguments with GetSValue/GetDValue/
// GetIValue/GetOValue (node[i] is the i-th argument's index), store the
// result in the node (SetStringValue … or StoreTextResult) and answer 0; for
// any other name answer 2. A hook must not add nodes.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "afx/carray.h"
#include "afx/cstring.h"
#include "formula/operatevar.h"

namespace qorformula {
class CFunctionCall;
}

// The result of DoAnalyse.
enum AnalyseErrorCode : int {
  AEC_SUCCESS = 0,
  AEC_EMPTYINPUT = 1,         // empty formula
  AEC_NOFUNCTION = 2,         // no such function
  AEC_PARAMCOUNT = 3,         // wrong argument count
  AEC_PARAMVALUE = 4,         // bad argument value
  AEC_BRACKET = 5,            // unmatched bracket
  AEC_OPERAND = 6,            // unresolvable or empty operand
  AEC_QUOTE = 7,              // unmatched quote
  AEC_OPERATOR = 8,           // missing operand or division by zero
  AEC_CONST = 9,              // malformed constant
  AEC_UNKNOWNOPERATOR = 10,   // operator not in the set
  AEC_NOTHING = 99,           // nothing to evaluate
};

class CQORBaseStringAnalyse {
 public:
  CQORBaseStringAnalyse();
  virtual ~CQORBaseStringAnalyse();
  CQORBaseStringAnalyse(const CQORBaseStringAnalyse&) = delete;
  CQORBaseStringAnalyse& operator=(const CQORBaseStringAnalyse&) = delete;

  // Stores the formula; a leading "=" is dropped.
  void SetInputString(const CString& formula);
  CString GetInputString() const { return m_strInput; }
  BOOL InputStringIsEmpty() const { return m_strInput.IsEmpty() ? TRUE : FALSE; }

  // Evaluates the stored formula: 0 or an AnalyseErrorCode. After a failure
  // the output keeps the previous result; after a success the error text
  // keeps the previous error.
  int DoAnalyse();
  // The last result: a text in double quote characters, an integer with
  // "%d", a real number by GetDoubleString with -7, "TRUE" or "FALSE".
  CString GetOutputString() const { return m_strOutput; }
  int GetOutputType() const { return m_nOutputType; }
  CString GetAnalyseErrorInfo() const { return m_strErrorInfo; }
  void ShowLastError();

  void SetErrorTitle(const CString& title) { m_strErrorTitle = title; }
  CString GetErrorTitle() const { return m_strErrorTitle; }
  void SetMessageWnd(HWND wnd) { m_hMessageWnd = wnd; }
  HWND GetMessageWnd() const { return m_hMessageWnd; }
  // Non-zero: every error is also shown in a message box.
  // A text variable every later evaluation sees by its name (replacing one
  // of that name).
  void SetTextVariable(const CString& name, const CString& text);

  void SetShowErrorInfo(BOOL show) { m_bShowError = show; }
  BOOL GetShowErrorInfo() const { return m_bShowError; }

  // Input and error text empty, error boxes off, no message window, the
  // default title, node list emptied; the presets too when clearPresets.
  void InitParam(BOOL clearPresets);

  // n decimals (0 to 10) when n >= 0; -n decimals with trailing zeros and
  // point removed when n < 0.
  static CString GetDoubleString(double value, int n);

  // The texts that one evaluation computes may total this many UTF-16
  // units; beyond it the evaluation ends with an error, so that no formula
  // can exhaust memory.
  static constexpr long long kTextBudget = 1LL << 20;

 protected:
  // The extension hook: 2 when the function is not known here.
  virtual int GetExtendFunValue(CQOROperateVar& node);

  // Parses a call written as name and argument text into a function node.
  int GetFunValue(const CString& name, const CString& arguments, CString& nodeName);
  // Computes a function node whose arguments are evaluated: the hook first,
  // then the built-in functions.
  int GetFunValue(CQOROperateVar& node);
  int FinishFun(int index);
  int DoOperate(CQOROperateVar& node);
  int DoWithAllFun();
  int DoWithSpace(CString& text);
  int DoWithBracket(CString& text);
  int CalChildString(CString& text);
  // The next quoted string beginning in [from, limit) (limit -1: the end):
  // its first and last positions, or -1 for both; 7 when it has no end.
  int GetStringMark(int& start, int& end, const CString& text, int from, int limit);
  // The node index of an operand text, appending a constant when needed; -1
  // (with the error text set) when it cannot be resolved.
  int AddToVarList(const CString& operand);
  // Appends an operator node over two operand texts; its name in nodeName.
  int AddOperate(wchar_t op, const CString& left, const CString& right, CString& nodeName);
  // Appends a function node over its (reduced) argument texts.
  int AddFunValue(const CString& name, const CStringArray& arguments, CString& nodeName);
  CString GetNewOperateName() const;
  int GetSAVIndex(const CString& name) const;

  // Values of node n converted. The integer reading answers 4 when the value
  // lies beyond the 32-bit range (value then held to it).
  CString GetSValue(int n) const;
  int GetDValue(int n, double& value) const;
  int GetIValue(int n, int& value) const;
  int GetOValue(int n, BOOL& value) const;

  static BOOL CheckConst(const CString& text);
  // TRUE when the node has count arguments; else code 3's text is set.
  BOOL CheckParamSize(const CQOROperateVar& node, int count);
  // For functions of any count from 1: TRUE when the node has an argument;
  // else code 3's at-least-one text is set.
  BOOL CheckParamAtLeastOne(const CQOROperateVar& node);
  static BOOL IsOperateCode(wchar_t c);
  void SetLastErrorInfo(const CString& text);
  // The end of the quoted string that opens at open; false, with the text of
  // an unmatched quote set, when nothing ends it.
  bool FindQuoteEnd(const std::wstring& text, size_t open, size_t& close);
  // n! (1 for n below 2); LLONG_MAX when it exceeds 64 bits.
  static long long Base_fact(int n);

  // Stores a computed text or real number in a node, holding the text budget
  // and refusing infinities: 0, or the code with its error text set.
  int StoreTextResult(CQOROperateVar& node, const CString& text);
  int StoreRealResult(CQOROperateVar& node, double value);

  CString m_strInput;
  CString m_strOutput;
  int m_nOutputType;
  CString m_strErrorInfo;
  BOOL m_bShowError;
  HWND m_hMessageWnd;
  CString m_strErrorTitle;
  CArray<CQOROperateVar> m_arrVar;     // the working node list
  CArray<CQOROperateVar> m_arrPreset;  // copied to the front of every evaluation

 private:
  friend class qorformula::CFunctionCall;
  int AppendNode(const CQOROperateVar& node);
  bool ChargeText(long long units);
  // Sets the error of a node whose text would exceed the budget; its code.
  int TextBudgetExceeded(const CQOROperateVar& node);

  std::unordered_map<std::wstring, int> m_nameIndex;  // first node of each name
  std::vector<char> m_evaluated;                      // nodes computed in this evaluation
  long long m_textUsed = 0;
};
