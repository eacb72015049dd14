// A purely numeric expression evaluator: "^", "*", "/", "+", "-", round
// brackets, named variables, nineteen functions of one value and a degrees,
// minutes, seconds notation with commas. Every intermediate value passes
// through decimal text with six decimals, which shows in its results
// (1/3*3 is 0.999999).
#pragma once

#include "afx/carray.h"
#include "afx/cstring.h"

class CQORMathVar {
 public:
  CQORMathVar() = default;
  CQORMathVar(const CString& name, double value) : m_strName(name), m_dValue(value) {}

  CString m_strName;
  double m_dValue = 0;
};

// The results of CGetValFromString::GetValue besides 0.
enum GetValErrorCode : int {
  GVE_BRACKET = -1,       // brackets do not match
  GVE_OPERATORS = -2,     // operators in a row, at the start or the end
  GVE_NOOPERAND = -3,     // neither variable nor constant
  GVE_NOVARIABLE = -4,    // unknown variable
  GVE_CONST = -5,         // malformed constant
  GVE_INTERNAL = -6,      // internal error (also a result out of range)
  GVE_DIVZERO = -7,       // division by zero
  GVE_FUNCTION = -8,      // unknown function or no operator between values
  GVE_FUNCARGUMENT = -9,  // a function's argument out of its domain
  GVE_OUTSIDE = -10,      // no operator after a closing bracket
  GVE_SQUARE = -12,       // "[" or "{"
  GVE_EMPTY = -13,        // empty expression
};

class CGetValFromString {
 public:
  CGetValFromString() = default;
  virtual ~CGetValFromString() = default;

  // Replaces the variable list by a copy; FALSE (list unchanged) when the
  // given one is empty.
  BOOL SetVarList(const CArray<CQORMathVar>& variables);
  // 0 with the result in value, or a GetValErrorCode (value then undefined).
  int GetValue(const CString& expression, double& value);
  // The operand examined last: after an error, the one that caused it.
  CString GetLastOperand() const { return m_strLastOperand; }

  // The text of a code; empty for a code without one.
  static CString GetErrorText(int code);
  // Shows the text of a code in a message box (information icon).
  static void ShowErrorInfo(int code, HWND owner, const CString& caption);

 protected:
  // A bracket-free expression.
  int GetFlatValue(const CString& expression, double& value);
  int ResolveOperand(const CString& operand, double& value);
  static int ApplyFunction(const CString& name, double x, double& value);

  CString m_strLastOperand;
  CArray<CQORMathVar> m_arrVar;
};
