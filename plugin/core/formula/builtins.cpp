// The built-in functions of the formula language. Each checks its argument
// count (done before the call, from the table), reads its arguments, checks
// their values in order and computes.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <memory>
#include <unordered_map>
#include <vector>

#include "afx/crt.h"
#include "formula/basestringanalyse.h"
#include "formula/clipboarddata.h"
#include "formula/fileinfo.h"
#include "formula/qorstring.h"
#include "formula/steelpropinfo.h"
#include "formula/textutil.h"

namespace qorformula {

namespace {
constexpr double kPi = 3.1415926535;
// An argument that cannot be read; its error text is already set.
constexpr int kBadArgument = AEC_PARAMVALUE;
constexpr double kDegreesPerRadian = 57.29577951471995;
// Nested analysers (strcal, calreplace) beyond this depth count as a failed
// evaluation: a formula that evaluates itself must end.
constexpr int kMaxNestedAnalysers = 8;
thread_local int g_nestedAnalysers = 0;
}  // namespace

// One call of a built-in function: its node, its arguments and the ways to
// store a result or fail.
class CFunctionCall {
 public:
  CFunctionCall(CQORBaseStringAnalyse& analyser, CQOROperateVar& node) : m_analyser(analyser), m_node(node) {}

  const CString& Name() const { return m_node.m_strOperate; }
  int Count() const { return m_node.GetParamSize(); }
  const CQOROperateVar& Arg(int i) const { return m_analyser.m_arrVar[m_node[i]]; }
  double Num(int i) const { return Arg(i).GetDValue(); }
  CString Text(int i) const { return Arg(i).GetSValue(); }
  std::u16string Units(int i) const { return ToU16(Text(i)); }
  BOOL Bool(int i) const { return Arg(i).GetOValue(); }
  // An integer argument; false (error set) when it lies beyond 32 bits.
  bool Int(int i, int& value) {
    if (m_analyser.GetIValue(m_node[i], value) == AEC_SUCCESS) return true;
    WrongArgument();
    return false;
  }

  int Fail(const CString& text) {
    m_analyser.SetLastErrorInfo(text);
    return kBadArgument;
  }
  int Real(double value) { return m_analyser.StoreRealResult(m_node, value); }
  int Integer(long long value) {
    if (value < INT_MIN || value > INT_MAX) return Real(HUGE_VAL);  // the out-of-range error
    m_node.SetIntValue(static_cast<int>(value));
    return AEC_SUCCESS;
  }
  int Boolean(bool value) {
    m_node.SetBoolValue(value ? TRUE : FALSE);
    return AEC_SUCCESS;
  }
  int Str(const CString& text) { return m_analyser.StoreTextResult(m_node, text); }
  int Str(const std::u16string& units) { return Str(FromU16(units)); }
  // Refuses a result that would exceed the text budget before it is built.
  bool Fits(long long units) {
    if (units <= CQORBaseStringAnalyse::kTextBudget - m_analyser.m_textUsed) return true;
    TooLong();
    return false;
  }
  int TooLong() { return m_analyser.TextBudgetExceeded(m_node); }
  int WrongArgument() { return Fail(CString(wxString::Format(L"函数%s参数错误", Name()))); }
  bool CheckCount(int count) {
    if (count < 0) return m_analyser.CheckParamAtLeastOne(m_node) != FALSE;
    return m_analyser.CheckParamSize(m_node, count) != FALSE;
  }

  // A new analyser of the base class, set up as this one, for strcal and
  // calreplace; null beyond the nesting limit.
  std::unique_ptr<CQORBaseStringAnalyse> NestedAnalyser() const {
    if (g_nestedAnalysers >= kMaxNestedAnalysers) return nullptr;
    auto nested = std::make_unique<CQORBaseStringAnalyse>();
    nested->SetMessageWnd(m_analyser.GetMessageWnd());
    nested->SetShowErrorInfo(m_analyser.GetShowErrorInfo());
    return nested;
  }
  static int Evaluate(CQORBaseStringAnalyse& nested, const CString& formula) {
    ++g_nestedAnalysers;
    nested.SetInputString(formula);
    const int code = nested.DoAnalyse();
    --g_nestedAnalysers;
    return code;
  }
  static long long Factorial(int n) { return CQORBaseStringAnalyse::Base_fact(n); }
  static void AddPreset(CQORBaseStringAnalyse& nested, const CString& name, const CString& text) {
    CQOROperateVar variable;
    variable.m_strName = name;
    variable.SetStringValue(text);
    nested.m_arrPreset.Add(variable);
  }

 private:
  CQORBaseStringAnalyse& m_analyser;
  CQOROperateVar& m_node;
};

namespace {

using Call = CFunctionCall;
using Fn = int (*)(Call&);
struct Builtin {
  int count;  // -1: at least one
  Fn fn;
};

// An index k counted from 1 as the 0-based index of the numeral helpers.
int IndexOf(int k) { return k == INT_MIN ? INT_MIN : k - 1; }

// 10 to the power n by repeated squaring.
double PowerOfTen(int n) {
  double result = 1, base = 10;
  for (unsigned int e = static_cast<unsigned int>(n); e != 0; e >>= 1) {
    if (e & 1) result *= base;
    base *= base;
  }
  return result;
}

// x scaled by 10^d, cut to a whole number by cut and scaled back. Beyond
// 2^52 a double has no fraction left to cut: x keeps its value.
int ScaledCut(Call& c, double (*cut)(double), const wchar_t* negativeText) {
  int decimals = 0;
  const double x = c.Num(0);
  if (!c.Int(1, decimals)) return kBadArgument;
  if (decimals < 0) return c.Fail(negativeText);
  const double p = PowerOfTen(decimals);
  const double scaled = x * p;
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) return c.Real(x);
  return c.Real(cut(scaled) / p);
}
double FloorHalfUp(double v) { return std::floor(v + 0.5); }
double Truncate(double v) { return std::trunc(v); }

// The part between an occurrence of open and the next close after it,
// searched from the position after open's first character: [start, end).
struct Segment {
  bool found = false;
  size_t start = 0;
  size_t end = 0;
};
Segment FindSegment(const std::u16string& text, const std::u16string& open, const std::u16string& close, int k) {
  Segment s;
  const CTextSearcher openSearch(open);
  const size_t at = k == -1 ? openSearch.FindLast(text) : openSearch.Find(text, static_cast<size_t>(k - 1));
  if (at == CTextSearcher::npos) return s;
  const size_t closeAt = CTextSearcher(close).Find(text, at + 1);
  if (closeAt == CTextSearcher::npos) return s;
  s.found = true;
  s.start = at + open.size();
  s.end = std::max(s.start, closeAt);
  return s;
}

bool StartsWith(const CString& text, const CString& prefix) {
  return text.length() >= prefix.length() && text.compare(0, prefix.length(), prefix) == 0;
}
bool EndsWith(const CString& text, const CString& suffix) {
  return text.length() >= suffix.length() && text.compare(text.length() - suffix.length(), suffix.length(), suffix) == 0;
}

// The items of the clipboard text, split at line feeds.
std::vector<CString> ClipItems() {
  CString text;
  CQORClipboardData::GetClipText(text);
  std::vector<CString> items;
  size_t start = 0;
  for (;;) {
    const size_t lf = text.find(L'\n', start);
    items.emplace_back(text.substr(start, lf == wxString::npos ? wxString::npos : lf - start));
    if (lf == wxString::npos) break;
    start = lf + 1;
  }
  return items;
}

// Item k (from 1) taken modulo the count, a remainder of 0 being the last.
size_t CyclicIndex(long long k, size_t count) {
  const long long r = k % static_cast<long long>(count);
  return static_cast<size_t>(r == 0 ? count - 1 : r - 1);
}

int TimeField(Call& c, int (*field)(const std::tm&), int unconvertible) {
  int t = 0;
  if (!c.Int(0, t)) return kBadArgument;
  const std::time_t value = t;
  std::tm tm{};
  if (!localtime_r(&value, &tm)) return c.Integer(unconvertible);
  return c.Integer(field(tm));
}

int FileTime(Call& c, long long FileTimes::*which) {
  FileTimes times;
  if (!ReadFileTimes(c.Text(0), times)) return c.Integer(0);
  return c.Integer(times.*which);
}

int SteelValue(Call& c, double (*value)(CQORSteelPropInfo&, int)) {
  int diameter = 0;
  if (!c.Int(0, diameter)) return kBadArgument;
  CQORSteelPropInfo info;
  if (!info.IsStandRadio(diameter)) return c.Fail(L"非标准钢筋直径");
  return c.Real(value(info, diameter));
}

int SteelGradeValue(Call& c, double (*value)(const CQORSteelPropInfo&, int, int)) {
  int diameter = 0, grade = 0;
  if (!c.Int(0, diameter) || !c.Int(1, grade)) return kBadArgument;
  CQORSteelPropInfo info;
  if (!info.IsStandRadio(diameter)) return c.Fail(L"非标准钢筋直径");
  if (grade < 1 || grade > 4) return c.Fail(L"第二个参数钢筋等级必须为1～4");
  return c.Real(value(info, grade - 1, diameter));
}

int MinMaxAverage(Call& c, int which) {
  double result = c.Num(0), sum = 0;
  for (int i = 0; i < c.Count(); ++i) {
    const double v = c.Num(i);
    sum += v;
    if (which == 0 && v > result) result = v;
    if (which == 1 && v < result) result = v;
  }
  return c.Real(which == 2 ? sum / c.Count() : result);
}

const std::unordered_map<std::wstring, Builtin>& Table() {
  static const std::unordered_map<std::wstring, Builtin> table = {
      // Logic ("if", "and" and "or" are evaluated by the analyser itself).
      {L"true", {0, [](Call& c) { return c.Boolean(true); }}},
      {L"false", {0, [](Call& c) { return c.Boolean(false); }}},
      {L"not", {1, [](Call& c) { return c.Boolean(!c.Bool(0)); }}},

      // Mathematics; angles in degrees.
      {L"pi", {0, [](Call& c) { return c.Real(kPi); }}},
      {L"radians", {1, [](Call& c) { return c.Real(c.Num(0) * kPi / 180); }}},
      {L"degrees", {1, [](Call& c) { return c.Real(c.Num(0) * 180 / kPi); }}},
      {L"sin", {1, [](Call& c) { return c.Real(std::sin(c.Num(0) * kPi / 180)); }}},
      {L"cos", {1, [](Call& c) { return c.Real(std::cos(c.Num(0) * kPi / 180)); }}},
      {L"tan", {1, [](Call& c) {
         const double x = c.Num(0);
         if (x - 180 * std::trunc(x / 180) == 90) return c.Fail(L"tan函数的参数不能为κπ＋π/2");
         return c.Real(std::tan(x * kPi / 180));
       }}},
      {L"asin", {1, [](Call& c) {
         const double x = c.Num(0);
         if (!(x >= -1 && x <= 1)) return c.Fail(L"asin函数的参数必须位于区间[-1,1]");
         return c.Real(std::asin(x) * kDegreesPerRadian);
       }}},
      {L"acos", {1, [](Call& c) {
         const double x = c.Num(0);
         if (!(x >= -1 && x <= 1)) return c.Fail(L"acos函数的参数必须位于区间[-1,1]");
         return c.Real(std::acos(x) * kDegreesPerRadian);
       }}},
      {L"atan", {1, [](Call& c) { return c.Real(std::atan(c.Num(0)) * kDegreesPerRadian); }}},
      {L"abs", {1, [](Call& c) { return c.Real(std::fabs(c.Num(0))); }}},
      {L"sqrt", {1, [](Call& c) {
         const double x = c.Num(0);
         if (x < 0) return c.Fail(L"sqrt函数的参数必须大于或等于0");
         return c.Real(std::sqrt(x));
       }}},
      {L"pow2", {1, [](Call& c) { return c.Real(c.Num(0) * c.Num(0)); }}},
      {L"pow3", {1, [](Call& c) { return c.Real(c.Num(0) * c.Num(0) * c.Num(0)); }}},
      {L"pow", {2, [](Call& c) { return c.Real(std::pow(c.Num(0), c.Num(1))); }}},
      {L"area", {1, [](Call& c) { return c.Real(c.Num(0) * (c.Num(0) * kPi)); }}},
      {L"floor", {1, [](Call& c) { return c.Real(std::floor(c.Num(0))); }}},
      {L"ceil", {1, [](Call& c) { return c.Real(std::ceil(c.Num(0))); }}},
      {L"int", {1, [](Call& c) { return c.Real(std::trunc(c.Num(0))); }}},
      {L"exp", {1, [](Call& c) { return c.Real(std::exp(c.Num(0))); }}},
      {L"log", {1, [](Call& c) {
         const double x = c.Num(0);
         if (!(x > 0)) return c.Fail(L"log函数的参数必须大于0");
         return c.Real(std::log(x));
       }}},
      {L"log10", {1, [](Call& c) {
         const double x = c.Num(0);
         if (!(x > 0)) return c.Fail(L"log10函数的参数必须大于0");
         return c.Real(std::log10(x));
       }}},
      {L"fact", {1, [](Call& c) {
         int n = 0;
         if (!c.Int(0, n)) return kBadArgument;
         return c.Integer(Call::Factorial(n));
       }}},
      {L"mod", {2, [](Call& c) {
         int a = 0, b = 0;
         if (!c.Int(0, a) || !c.Int(1, b)) return kBadArgument;
         if (b == 0) return c.Fail(L"mod函数除数不得为0");
         return c.Integer(b == -1 ? 0 : a % b);
       }}},
      {L"rand", {0, [](Call& c) { return c.Real((std::rand() % 32768) / 32767.0); }}},
      {L"round", {2, [](Call& c) { return ScaledCut(c, FloorHalfUp, L"round函数小数位数不能为负数"); }}},
      {L"trunc", {2, [](Call& c) { return ScaledCut(c, Truncate, L"trunc函数小数位数不能为负数"); }}},
      {L"sign", {1, [](Call& c) {
         const double x = c.Num(0);
         return c.Integer(x < 0 ? -1 : x > 0 ? 1 : 0);
       }}},
      {L"max", {-1, [](Call& c) { return MinMaxAverage(c, 0); }}},
      {L"min", {-1, [](Call& c) { return MinMaxAverage(c, 1); }}},
      {L"average", {-1, [](Call& c) { return MinMaxAverage(c, 2); }}},

      // Texts; positions count UTF-16 units from 1.
      {L"len", {1, [](Call& c) { return c.Integer(c.Text(0).Utf16Length()); }}},
      {L"atoi", {1, [](Call& c) {
         const long long v = _wtoi64(c.Text(0));
         if (v < INT_MIN || v > INT_MAX) return c.WrongArgument();
         return c.Integer(v);
       }}},
      {L"atof", {1, [](Call& c) { return c.Real(_wtof(c.Text(0))); }}},
      {L"china", {2, [](Call& c) {
         int k = 0;
         if (!c.Int(0, k)) return kBadArgument;
         return c.Str(CQORString::GetChineseNumber(IndexOf(k), c.Bool(1)));
       }}},
      {L"alpha", {2, [](Call& c) {
         int k = 0;
         if (!c.Int(0, k)) return kBadArgument;
         return c.Str(CQORString::GetAlpha(IndexOf(k), c.Bool(1)));
       }}},
      {L"strindex", {2, [](Call& c) {
         int k = 0, width = 0;
         if (!c.Int(0, k) || !c.Int(1, width)) return kBadArgument;
         CString text = CQORString::GetFIntString(k);
         if (width > text.GetLength()) {
           if (!c.Fits(width)) return kBadArgument;
           text.Prepend(wxString(L'0', static_cast<size_t>(width - text.GetLength())));
         }
         return c.Str(text);
       }}},
      {L"left", {2, [](Call& c) {
         int k = 0;
         const std::u16string t = c.Units(0);
         if (!c.Int(1, k)) return kBadArgument;
         if (k < 0) return c.Fail(L"left函数第二个参数必须大于或等于0");
         return c.Str(t.substr(0, static_cast<size_t>(k)));
       }}},
      {L"lequ", {2, [](Call& c) { return c.Boolean(StartsWith(c.Text(0), c.Text(1))); }}},
      {L"right", {2, [](Call& c) {
         int k = 0;
         const std::u16string t = c.Units(0);
         if (!c.Int(1, k)) return kBadArgument;
         if (k < 0) return c.Fail(L"right函数的第二个参数必须大于或等于0");
         const size_t n = std::min(t.size(), static_cast<size_t>(k));
         return c.Str(t.substr(t.size() - n));
       }}},
      {L"requ", {2, [](Call& c) { return c.Boolean(EndsWith(c.Text(0), c.Text(1))); }}},
      {L"mid", {3, [](Call& c) {
         int start = 0, count = 0;
         const std::u16string t = c.Units(0);
         if (!c.Int(1, start) || !c.Int(2, count)) return kBadArgument;
         if (start < 1) return c.Fail(L"mid函数的第二个参数必须大于0");
         if (static_cast<size_t>(start) > t.size()) return c.Fail(L"mid函数的第二个参数必须小于或等于字符串长度");
         if (count < 0) return c.Fail(L"mid函数的第三个参数必须大于0");
         return c.Str(t.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
       }}},
      {L"mid2", {3, [](Call& c) {
         int from = 0, to = 0;
         const std::u16string t = c.Units(0);
         if (!c.Int(1, from) || !c.Int(2, to)) return kBadArgument;
         if (from < 1) return c.Fail(L"mid2函数的第二个参数必须大于0");
         if (static_cast<size_t>(from) > t.size()) return c.Fail(L"mid2函数的第二个参数必须小于或等于字符串长度");
         if (to < from || static_cast<size_t>(to) > t.size())
           return c.Fail(L"mid2函数的第三个参数必须大于第二个参数且小于或等于字符串长度");
         return c.Str(t.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)));
       }}},
      {L"mid3", {4, [](Call& c) {
         int k = 0;
         const std::u16string t = c.Units(0);
         if (!c.Int(3, k)) return kBadArgument;
         if (k < 1 && k != -1) return c.Fail(L"mid3函数的第4个参数必须大于0");
         if (k > 0 && static_cast<size_t>(k) > t.size()) return c.Fail(L"mid3函数的第4个参数必须小于或等于字符串长度");
         const Segment s = FindSegment(t, c.Units(1), c.Units(2), k);
         return c.Str(s.found ? t.substr(s.start, s.end - s.start) : std::u16string());
       }}},
      {L"find", {3, [](Call& c) {
         int start = 0;
         const std::u16string t = c.Units(0);
         if (!c.Int(2, start)) return kBadArgument;
         if (start < 1) return c.Fail(L"find函数的第3个参数必须大于0");
         const size_t at = CTextSearcher(c.Units(1)).Find(t, static_cast<size_t>(start - 1));
         return c.Integer(at == CTextSearcher::npos ? 0 : static_cast<long long>(at) + 1);
       }}},
      {L"find2", {4, [](Call& c) {
         int start = 0, k = 0;
         const std::u16string t = c.Units(0);
         if (!c.Int(2, start) || !c.Int(3, k)) return kBadArgument;
         if (start < 1) return c.Fail(L"find函数的第3个参数必须大于0");
         if (k < 1) return c.Fail(L"find函数的第4个参数必须大于0");
         const CTextSearcher search(c.Units(1));
         size_t at = search.Find(t, static_cast<size_t>(start - 1));
         // Each search goes on after the end of the previous occurrence (an
         // empty text is found again where it was).
         for (int i = 1; i < k && at != CTextSearcher::npos && search.Length() > 0; ++i)
           at = search.Find(t, at + search.Length());
         return c.Integer(at == CTextSearcher::npos ? 0 : static_cast<long long>(at) + 1);
       }}},
      {L"findr", {2, [](Call& c) {
         const size_t at = CTextSearcher(c.Units(1)).FindLast(c.Units(0));
         return c.Integer(at == CTextSearcher::npos ? 0 : static_cast<long long>(at) + 1);
       }}},
      {L"char", {1, [](Call& c) {
         int code = 0;
         if (!c.Int(0, code)) return kBadArgument;
         if (code < 1) return c.Fail(L"char函数的第一个参数必须大于0");
         // A UTF-16 code is 16 bits: a larger number keeps its low 16 bits.
         const char16_t unit = static_cast<char16_t>(code & 0xFFFF);
         return c.Str(unit == 0 ? std::u16string() : std::u16string(1, unit));
       }}},
      {L"upper", {1, [](Call& c) { return c.Str(c.Text(0).MakeUpper()); }}},
      {L"lower", {1, [](Call& c) { return c.Str(c.Text(0).MakeLower()); }}},
      {L"triml", {1, [](Call& c) { return c.Str(TrimWhiteLeft(c.Text(0))); }}},
      {L"trimr", {1, [](Call& c) { return c.Str(TrimWhiteRight(c.Text(0))); }}},
      {L"trimlr", {1, [](Call& c) { return c.Str(TrimWhite(c.Text(0))); }}},
      {L"exact", {2, [](Call& c) { return c.Boolean(c.Text(0) == c.Text(1)); }}},
      {L"exactl", {2, [](Call& c) { return c.Boolean(StartsWith(c.Text(0), c.Text(1))); }}},
      {L"exactr", {2, [](Call& c) { return c.Boolean(EndsWith(c.Text(0), c.Text(1))); }}},
      {L"proper", {1, [](Call& c) {
         CString text = c.Text(0).MakeLower();
         for (int i = 0; i < text.GetLength(); ++i)
           if (i == 0 || !IsLetter(text.GetAt(i - 1))) text.SetAt(i, afx::ToUpperChar(text.GetAt(i)));
         return c.Str(text);
       }}},
      {L"delete", {3, [](Call& c) {
         int start = 0, count = 0;
         std::u16string t = c.Units(0);
         if (!c.Int(1, start) || !c.Int(2, count)) return kBadArgument;
         if (start >= 1 && static_cast<size_t>(start) <= t.size() && count >= 1)
           t.erase(static_cast<size_t>(start - 1), static_cast<size_t>(count));
         return c.Str(t);
       }}},
      {L"replace", {4, [](Call& c) {
         int start = 0, count = 0;
         std::u16string t = c.Units(0);
         if (!c.Int(1, start) || !c.Int(2, count)) return kBadArgument;
         if (start >= 1 && static_cast<size_t>(start) <= t.size() && count >= 1) {
           t.erase(static_cast<size_t>(start - 1), static_cast<size_t>(count));
           t.insert(static_cast<size_t>(start - 1), c.Units(3));
         }
         return c.Str(t);
       }}},
      {L"replace2", {4, [](Call& c) {
         const std::u16string t = c.Units(0);
         const Segment s = FindSegment(t, c.Units(1), c.Units(2), 1);
         if (!s.found) return c.Str(t);
         return c.Str(t.substr(0, s.start) + c.Units(3) + t.substr(s.end));
       }}},
      {L"text", {2, [](Call& c) {
         int k = 0;
         const double x = c.Num(0);
         if (!c.Int(1, k)) return kBadArgument;
         return c.Str(CQORBaseStringAnalyse::GetDoubleString(x, k));
       }}},
      {L"rept", {2, [](Call& c) {
         int k = 0;
         const CString t = c.Text(0);
         if (!c.Int(1, k)) return kBadArgument;
         if (k < 0 || t.IsEmpty()) k = 0;  // an empty text repeated stays empty, at once
         if (!c.Fits(static_cast<long long>(t.Utf16Length()) * k)) return kBadArgument;
         CString result;
         result.reserve(t.length() * static_cast<size_t>(k));
         for (int i = 0; i < k; ++i) result += t;
         return c.Str(result);
       }}},
      {L"substitute", {3, [](Call& c) {
         const std::u16string t = c.Units(0), from = c.Units(1), to = c.Units(2);
         if (from.empty()) return c.Str(t);
         const CTextSearcher search(from);
         long long count = 0;
         for (size_t at = search.Find(t); at != CTextSearcher::npos; at = search.Find(t, at + from.size())) ++count;
         if (!c.Fits(static_cast<long long>(t.size()) + count * (static_cast<long long>(to.size()) -
                                                                 static_cast<long long>(from.size()))))
           return kBadArgument;
         std::u16string result;
         size_t done = 0;
         for (size_t at = search.Find(t); at != CTextSearcher::npos; at = search.Find(t, at + from.size())) {
           result.append(t, done, at - done);
           result += to;
           done = at + from.size();
         }
         result.append(t, done, std::u16string::npos);
         return c.Str(result);
       }}},
      {L"strcal", {1, [](Call& c) {
         const CString formula = c.Text(0);
         auto nested = c.NestedAnalyser();
         if (nested && Call::Evaluate(*nested, formula) == AEC_SUCCESS) return c.Str(nested->GetOutputString());
         return c.Str(formula);
       }}},
      {L"calreplace", {5, [](Call& c) {
         int k = 0;
         const std::u16string t = c.Units(0);
         if (!c.Int(4, k)) return kBadArgument;
         if (k < 1 && k != -1) return c.Fail(L"strcal函数的第5个参数必须大于0");
         if (k > 0 && static_cast<size_t>(k) > t.size()) return c.Fail(L"strcal函数的第5个参数必须小于或等于字符串长度");
         const Segment s = FindSegment(t, c.Units(1), c.Units(2), k);
         if (!s.found) return c.Str(t);
         auto nested = c.NestedAnalyser();
         if (!nested) return c.Str(t);
         Call::AddPreset(*nested, L"x", FromU16(t.substr(s.start, s.end - s.start)));
         if (Call::Evaluate(*nested, c.Text(3)) != AEC_SUCCESS) return c.Str(t);
         return c.Str(t.substr(0, s.start) + ToU16(nested->GetOutputString()) + t.substr(s.end));
       }}},

      // The clipboard.
      {L"clip", {0, [](Call& c) {
         CString text;
         CQORClipboardData::GetClipText(text);
         return c.Str(text);
       }}},
      {L"clipcount", {0, [](Call& c) { return c.Integer(static_cast<long long>(ClipItems().size())); }}},
      {L"clipindex", {1, [](Call& c) {
         int k = 0;
         if (!c.Int(0, k)) return kBadArgument;
         if (k < 1) return c.Str(CString());
         const std::vector<CString> items = ClipItems();
         return c.Str(TrimWhite(items[CyclicIndex(k, items.size())]));
       }}},

      // Reinforcing bars.
      {L"strd", {1, [](Call& c) {
         int diameter = 0;
         if (!c.Int(0, diameter)) return kBadArgument;
         return c.Boolean(CQORSteelPropInfo().IsStandRadio(diameter) != FALSE);
       }}},
      {L"stir", {1, [](Call& c) {
         return SteelValue(c, [](CQORSteelPropInfo& s, int d) { return s.GetIntRadio(d); });
       }}},
      {L"stor", {1, [](Call& c) {
         return SteelValue(c, [](CQORSteelPropInfo& s, int d) { return s.GetOutRadio(d); });
       }}},
      {L"stds", {1, [](Call& c) {
         return SteelValue(c, [](CQORSteelPropInfo& s, int d) { return s.GetDensity(d); });
       }}},
      {L"stin90", {2, [](Call& c) {
         return SteelGradeValue(c, [](const CQORSteelPropInfo& s, int g, int d) { return s.GetIncrease(g, d, 90.0); });
       }}},
      {L"stin135", {2, [](Call& c) {
         return SteelGradeValue(c, [](const CQORSteelPropInfo& s, int g, int d) { return s.GetIncrease(g, d, 135.0); });
       }}},
      {L"stin180", {2, [](Call& c) {
         return SteelGradeValue(c, [](const CQORSteelPropInfo& s, int g, int d) { return s.GetIncrease(g, d, 180.0); });
       }}},
      {L"stde45", {2, [](Call& c) {
         return SteelGradeValue(c, [](const CQORSteelPropInfo& s, int g, int d) { return s.GetDecrease(g, d, 45.0, 0); });
       }}},
      {L"stde90", {2, [](Call& c) {
         return SteelGradeValue(c, [](const CQORSteelPropInfo& s, int g, int d) { return s.GetDecrease(g, d, 90.0, 0); });
       }}},
      {L"stde90m", {2, [](Call& c) {
         return SteelGradeValue(c, [](const CQORSteelPropInfo& s, int g, int d) { return s.GetDecrease(g, d, 90.0, 1); });
       }}},

      // Files.
      {L"filename", {1, [](Call& c) { return c.Str(PathFileName(c.Text(0))); }}},
      {L"filepath", {1, [](Call& c) { return c.Str(PathFolder(c.Text(0))); }}},
      {L"pathname", {1, [](Call& c) { return c.Str(c.Text(0)); }}},
      {L"filetitle", {1, [](Call& c) {
         const CString name = PathFileName(c.Text(0));
         const size_t dot = name.rfind(L'.');
         return c.Str(dot == wxString::npos ? name : CString(name.substr(0, dot)));
       }}},
      {L"fileext", {1, [](Call& c) {
         const CString name = PathFileName(c.Text(0));
         const size_t dot = name.find(L'.');
         return c.Str(dot == wxString::npos ? name : CString(name.substr(dot + 1)));
       }}},
      {L"filetimec", {1, [](Call& c) { return FileTime(c, &FileTimes::created); }}},
      {L"filetimem", {1, [](Call& c) { return FileTime(c, &FileTimes::modified); }}},
      {L"filetimea", {1, [](Call& c) { return FileTime(c, &FileTimes::accessed); }}},
      {L"filesize", {1, [](Call& c) { return c.Integer(FileSizeBytes(c.Text(0))); }}},
      {L"filelinecount", {1, [](Call& c) { return c.Integer(CountFileLines(c.Text(0))); }}},
      {L"filelineindex", {2, [](Call& c) {
         int k = 0;
         const CString path = c.Text(0);
         if (!c.Int(1, k)) return kBadArgument;
         const long long count = k < 1 ? -1 : CountFileLines(path);
         if (count <= 0) return c.Str(CString());
         CString line, description;
         const auto limit = static_cast<size_t>(4 * CQORBaseStringAnalyse::kTextBudget);
         switch (ReadFileLine(path, static_cast<long long>(CyclicIndex(k, static_cast<size_t>(count))) + 1, limit,
                              line, &description)) {
           case LineResult::Ok:
             return c.Str(line);
           case LineResult::BadText:
             return c.Fail(CString(wxString::Format(L"函数%s读取的文件%s", c.Name(), description)));
           case LineResult::TooLong:
             return c.TooLong();
           default:
             return c.Str(CString());
         }
       }}},

      // Time values: seconds since 1970 UTC; fields in local time.
      {L"curtime", {0, [](Call& c) { return c.Integer(static_cast<long long>(std::time(nullptr))); }}},
      {L"year", {1, [](Call& c) { return TimeField(c, [](const std::tm& t) { return t.tm_year + 1900; }, 0); }}},
      {L"month", {1, [](Call& c) { return TimeField(c, [](const std::tm& t) { return t.tm_mon + 1; }, 0); }}},
      {L"day", {1, [](Call& c) { return TimeField(c, [](const std::tm& t) { return t.tm_mday; }, 0); }}},
      {L"hour", {1, [](Call& c) { return TimeField(c, [](const std::tm& t) { return t.tm_hour; }, -1); }}},
      {L"minute", {1, [](Call& c) { return TimeField(c, [](const std::tm& t) { return t.tm_min; }, -1); }}},
      {L"second", {1, [](Call& c) { return TimeField(c, [](const std::tm& t) { return t.tm_sec; }, -1); }}},
      {L"week", {1, [](Call& c) { return TimeField(c, [](const std::tm& t) { return t.tm_wday + 1; }, 0); }}},
      {L"timeformat", {2, [](Call& c) {
         int t = 0;
         if (!c.Int(0, t)) return kBadArgument;
         const CString format = c.Text(1);
         const std::time_t value = t;
         std::tm tm{};
         if (!localtime_r(&value, &tm) || format.IsEmpty()) return c.Str(CString());
         // wcsftime answers 0 both for an empty result and for one that
         // does not fit: a mark at the end tells them apart, and the buffer
         // grows up to the text budget, past which the result is too long.
         const std::wstring marked = format.ToStdWstring() + L'\x1';
         std::vector<wchar_t> buffer(128);
         for (;;) {
           const size_t n = std::wcsftime(buffer.data(), buffer.size(), marked.c_str(), &tm);
           if (n > 0) {
             if (!c.Fits(static_cast<long long>(n) - 1)) return kBadArgument;
             return c.Str(CString(buffer.data(), static_cast<int>(n - 1)));
           }
           if (buffer.size() > static_cast<size_t>(CQORBaseStringAnalyse::kTextBudget)) return c.TooLong();
           buffer.resize(buffer.size() * 2);
         }
       }}},
  };
  return table;
}

}  // namespace

int CallBuiltinFunction(CQORBaseStringAnalyse& analyser, CQOROperateVar& node) {
  const auto it = Table().find(node.m_strOperate.ToStdWstring());
  if (it == Table().end()) return AEC_NOFUNCTION;
  CFunctionCall call(analyser, node);
  const Builtin& builtin = it->second;
  if (!call.CheckCount(builtin.count)) return AEC_PARAMCOUNT;
  return builtin.fn(call);
}

}  // namespace qorformula
