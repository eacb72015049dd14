/*
 * Evaluates an arithmetic expression with brackets, functions and variables to a double, or
 * answers a GVE_ code. GetValue validates the text and finds the bracket groups; GetFlatValue
 * computes each group, ApplyFunction applies the name in front of it, and the value goes back into
 * the text as digits. GetFlatValue cuts its text at the operators and lets ResolveOperand turn
 * each piece into a number. As group values travel as text, they keep six decimals only. Variables
 * must be set with SetVarList before GetValue can resolve them.
 */
#include "formula/getvalfromstring.h"

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "afx/crt.h"
#include "formula/messagebox.h"
#include "formula/textutil.h"

namespace {

// Ten decimals suffice for sine: sin(180) comes out near 9e-11, which is written back as 0.000000.
constexpr double kPi = 3.1415926535;

bool IsOperator(wchar_t c) { return c == L'+' || c == L'-' || c == L'*' || c == L'/' || c == L'^'; }

// A value as the evaluator writes it back: six decimals.
double Round6(double v) { return _wtof(qorformula::FormatFixed(v, 6)); }

// The text that stands for a value in the expression: "%f", a negative
// value as "[" "%f" of its magnitude "]", so that its sign is no operator.
std::wstring NumberText(double v) {
  if (v == 0) v = 0;  // no "-0.000000"
  if (v < 0) return L"[" + qorformula::FormatFixed(-v, 6).ToStdWstring() + L"]";
  return qorformula::FormatFixed(v, 6).ToStdWstring();
}

// digits with at most one ".", then optionally "e" or "E" and digits with
// at most one "."; an optional leading "-".
bool IsNumberSyntax(const std::wstring& s) {
  size_t i = s.empty() || s[0] != L'-' ? 0 : 1;
  // Part 0 is the mantissa, part 1 the exponent. "1.5e3" passes; "1.2.3" fails at its second point
  // and "1e2e3" at its second "e".
  for (int part = 0; part < 2; ++part) {
    int points = 0;
    for (; i < s.size() && (qorformula::IsDigit(s[i]) || s[i] == L'.'); ++i)
      if (s[i] == L'.' && ++points > 1) return false;
    if (i == s.size()) return true;
    if (part == 1 || (s[i] != L'e' && s[i] != L'E')) return false;
    ++i;
  }
  return i == s.size();
}

int Compute(double left, wchar_t op, double right, double& result) {
  switch (op) {
    case L'^':
      result = std::pow(left, right);
      break;
    case L'*':
      result = left * right;
      break;
    case L'/':
      // Group values are already rounded here, so 1/(0.0000001) divides by 0.000000 and ends as a
      // division by zero.
      if (right == 0) return GVE_DIVZERO;
      result = left / right;
      break;
    case L'+':
      result = left + right;
      break;
    default:
      result = left - right;
      break;
  }
  // Catches overflow and the NaN that pow gives for a negative base with a fractional exponent.
  if (!std::isfinite(result)) return GVE_INTERNAL;
  // Every step is rounded, not just the end: 2/3*3 is 0.666667*3 = 2.000001.
  result = Round6(result);
  return 0;
}

}  // namespace

BOOL CGetValFromString::SetVarList(const CArray<CQORMathVar>& variables) {
  // An empty list is refused and the earlier variables stay in force.
  if (variables.IsEmpty()) return FALSE;
  m_arrVar.Copy(variables);
  return TRUE;
}

CString CGetValFromString::GetErrorText(int code) {
  switch (code) {
    case GVE_BRACKET: return L"括号匹配错误";
    case GVE_OPERATORS: return L"计算符号连续错误，两个计算符号不能连续！";
    case GVE_NOOPERAND: return L"表达式中无任何变量或常量";
    case GVE_NOVARIABLE: return L"不存在的变量名称";
    case GVE_CONST: return L"常量错误";
    case GVE_INTERNAL: return L"内部计算错误";
    case GVE_DIVZERO: return L"除数为零错误";
    case GVE_FUNCTION: return L"使用了系统不支持的函数或两个数（函数）之间没有使用运算符号";
    case GVE_FUNCARGUMENT: return L"函数参数不正确:负数不能开方,反三角函数参数不正确等";
    case GVE_OUTSIDE: return L"括号外面找不到计算符号";
    case GVE_SQUARE: return L"计算式不支持'[]'和'{}',请使用'()',可以嵌套";
    case GVE_EMPTY: return L"表达式为空";
    default: return CString();
  }
}

void CGetValFromString::ShowErrorInfo(int code, HWND owner, const CString& caption) {
  qorformula::ShowMessage(owner, GetErrorText(code), caption);
}

// Brackets are resolved innermost first, each group's value written back
// as its number text. The text left of the scan is kept in `out` with its
// open brackets, so every character is looked at a bounded number of times.
int CGetValFromString::GetValue(const CString& expression, double& value) {
  std::wstring s = qorformula::TrimWhite(expression).ToStdWstring();
  if (s.empty()) return GVE_EMPTY;
  // Inner spaces go before anything is split, so "1 2+3" is read as 12+3.
  std::erase(s, L' ');
  // NumberText marks negative intermediate values with "[", so the input itself must not contain
  // one.
  if (s.find_first_of(L"[{") != std::wstring::npos) return GVE_SQUARE;
  // The depth must never fall below 0 and must end at 0. The scan below relies on this when it
  // takes opens.back() without a test.
  int depth = 0;
  for (wchar_t c : s) {
    depth += c == L'(' ? 1 : c == L')' ? -1 : 0;
    if (depth < 0) return GVE_BRACKET;
  }
  if (depth != 0) return GVE_BRACKET;

  std::wstring out;
  std::vector<size_t> opens;
  for (size_t i = 0; i < s.size(); ++i) {
    const wchar_t c = s[i];
    // The position is one in `out`, not in `s`: groups already replaced by their value have
    // changed the length.
    if (c == L'(') opens.push_back(out.size());
    if (c != L')') {
      out.push_back(c);
      continue;
    }
    if (i + 1 < s.size() && std::wcschr(L")*/+-^,", s[i + 1]) == nullptr) return GVE_OUTSIDE;
    const size_t open = opens.back();
    opens.pop_back();
    // Steps back over the function name, up to an operator, "(" or ",". Whatever stands there
    // counts as a name, so 2(3) asks for a function "2" and gives GVE_FUNCTION.
    size_t nameStart = open;
    while (nameStart > 0 && std::wcschr(L"*+-/(^,", out[nameStart - 1]) == nullptr) --nameStart;
    double inner = 0;
    int code = GetFlatValue(CString(out.substr(open + 1)), inner);
    if (code != 0) return code;
    if (nameStart < open) {
      code = ApplyFunction(CString(out.substr(nameStart, open - nameStart)), inner, inner);
      if (code != 0) return code;
    }
    // Name, bracket and argument give way to the value: in 2*sin(30)+1, `out` shrinks from
    // "2*sin(30" to "2*" and becomes "2*0.500000" before "+1" follows.
    out.resize(nameStart);
    out += NumberText(inner);
  }
  return GetFlatValue(CString(out), value);
}

int CGetValFromString::GetFlatValue(const CString& expression, double& value) {
  std::wstring s = expression.ToStdWstring();
  const size_t comma = s.find(L',');
  if (comma != std::wstring::npos) {
    // Degrees, minutes, seconds. A negative angle is negative in every part:
    // -10,30 is -10.5, not -9.5.
    const std::wstring degrees = s.substr(0, comma);
    // 30,15,36 is rewritten as 30+15/60+36/3600 = 30.26. A third comma stays in the seconds, so
    // 1,2,3,4 ends as GVE_CONST.
    const size_t second = s.find(L',', comma + 1);
    std::wstring minutes = s.substr(comma + 1, second == std::wstring::npos ? std::wstring::npos : second - comma - 1);
    std::wstring seconds = second == std::wstring::npos ? L"0" : s.substr(second + 1);
    // A degree value that came from a bracket group has its sign as "[", so (-10),30 is negative
    // too.
    const bool negative = !degrees.empty() && (degrees[0] == L'-' || degrees[0] == L'[');
    const wchar_t* sign = negative ? L"-" : L"+";
    s = degrees + sign + minutes + L"/60" + sign + seconds + L"/3600";
  }
  // A leading sign becomes a subtraction from or addition to 0, so -2^2 is 0-2^2 = -4, while
  // (-2)^2 arrives as [2.000000]^2 and gives 4.
  if (!s.empty() && (s[0] == L'-' || s[0] == L'+')) s.insert(0, 1, L'0');

  // No sign is accepted after an operator: 2*-3 is refused and has to be written 2*(-3).
  if (s.empty() || s[0] == L'*' || s[0] == L'/' || s[0] == L'^' || IsOperator(s.back())) return GVE_OPERATORS;
  for (size_t i = 1; i < s.size(); ++i)
    if (IsOperator(s[i]) && IsOperator(s[i - 1])) return GVE_OPERATORS;

  std::vector<double> values;
  std::vector<wchar_t> operators;
  size_t start = 0;
  // Runs one step past the end, so that the last operand is resolved as well.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && !IsOperator(s[i])) continue;
    double v = 0;
    const int code = ResolveOperand(CString(s.substr(start, i - start)), v);
    if (code != 0) return code;
    values.push_back(v);
    if (i < s.size()) operators.push_back(s[i]);
    start = i + 1;
  }
  if (values.empty()) return GVE_NOOPERAND;
  if (values.size() != operators.size() + 1) return GVE_INTERNAL;

  // "^" first, then "*" and "/", then "+" and "-"; leftmost first in each.
  for (const wchar_t* rank : {L"^", L"*/", L"+-"}) {
    // Each pass folds the operators of its rank into the last value and carries the others over:
    // 2+3*4^2 becomes 2+3*16, 2+48, 50. Leftmost first makes 2^3^2 equal 64, not 512.
    std::vector<double> nextValues{values[0]};
    std::vector<wchar_t> nextOperators;
    for (size_t i = 0; i < operators.size(); ++i) {
      if (std::wcschr(rank, operators[i]) != nullptr) {
        const int code = Compute(nextValues.back(), operators[i], values[i + 1], nextValues.back());
        if (code != 0) return code;
      } else {
        nextValues.push_back(values[i + 1]);
        nextOperators.push_back(operators[i]);
      }
    }
    values.swap(nextValues);
    operators.swap(nextOperators);
  }
  value = values[0];
  return 0;
}

int CGetValFromString::ResolveOperand(const CString& operand, double& value) {
  // Recorded before any test, so that after a failed operand it holds the text that failed.
  m_strLastOperand = operand;
  const std::wstring s = operand.ToStdWstring();
  if (s.empty()) return GVE_NOOPERAND;
  if (s.size() >= 2 && s.front() == L'[' && s.back() == L']') {
    value = -_wtof(s.substr(1, s.size() - 2).c_str());
    return 0;
  }
  if (qorformula::IsLetter(s[0])) {
    // The first entry with the name wins if the list holds it twice.
    for (const CQORMathVar& variable : m_arrVar) {
      if (variable.m_strName == operand) {
        if (!std::isfinite(variable.m_dValue)) return GVE_CONST;
        // A variable of 0.0000004 becomes 0 here, and dividing by it is a division by zero.
        value = Round6(variable.m_dValue);
        return 0;
      }
    }
    return GVE_NOVARIABLE;
  }
  if (!IsNumberSyntax(s)) return GVE_CONST;
  value = _wtof(s.c_str());
  // Digits such as 1e999 have valid syntax but overflow to infinity.
  return std::isfinite(value) ? 0 : GVE_CONST;
}

int CGetValFromString::ApplyFunction(const CString& name, double x, double& value) {
  // Function names match in any case, unlike variable names, which are compared as written.
  CString lower = name;
  lower.MakeLower();
  const std::wstring f = lower.ToStdWstring();
  if (f == L"sin") {
    value = std::sin(x * kPi / 180);
  } else if (f == L"cos") {
    value = std::cos(x * kPi / 180);
  } else if (f == L"tan") {
    // At 90 or 270 degrees std::tan would give a large finite number, which the finite test at the
    // end lets through.
    if (x > 0 && std::fmod(x, 180) == 90) return GVE_FUNCARGUMENT;
    value = std::tan(x * kPi / 180);
  } else if (f == L"asin" || f == L"acos") {
    if (!(x >= -1 && x <= 1)) return GVE_FUNCARGUMENT;
    // The arc functions answer radians although sin, cos and tan take degrees: rtod(asin(0.5)) is
    // 30.
    value = f == L"asin" ? std::asin(x) : std::acos(x);
  } else if (f == L"atan") {
    value = std::atan(x);
  } else if (f == L"sqrt") {
    if (x < 0) return GVE_FUNCARGUMENT;
    value = std::sqrt(x);
  } else if (f == L"cosh") {
    value = std::cosh(x);
  } else if (f == L"sinh") {
    value = std::sinh(x);
  } else if (f == L"tanh") {
    value = std::tanh(x);
  } else if (f == L"area") {
    value = x * kPi * x;
  } else if (f == L"exp") {
    value = std::exp(x);
  } else if (f == L"log") {
    value = std::log(x);
  } else if (f == L"log10") {
    value = std::log10(x);
  } else if (f == L"fabs") {
    value = std::fabs(x);
  } else if (f == L"floor") {
    // floor goes down and int towards zero: for -2.5 they give -3 and -2.
    value = std::floor(x);
  } else if (f == L"int") {
    value = std::trunc(x);
  } else if (f == L"dtor") {
    value = x * kPi / 180;
  } else if (f == L"rtod") {
    value = x * 180 / kPi;
  } else if (f == L"pow2") {
    value = x * x;
  } else if (f == L"pow3") {
    value = x * x * x;
  } else {
    return GVE_FUNCTION;
  }
  // log of 0 or less, exp of a large value: no number to write back.
  return std::isfinite(value) ? 0 : GVE_FUNCARGUMENT;
}
