// Strings: joining, cutting, case, wildcards, numbers to text and back, the
// vl-string and vl-filename functions.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "afx/crt.h"
#include "afx/filename.h"
#include "arx/services/adslib.h"
#include "machine.h"

namespace lisp {

namespace {

// Longer texts end the evaluation rather than the program's memory.
constexpr size_t kMaxText = 1u << 24;

Value CheckedStr(std::wstring text) {
  if (text.size() > kMaxText) Fail(L"string too long");
  return MakeStr(std::move(text));
}

std::int32_t VarInt(Machine& m, const wchar_t* name, std::int32_t fallback) {
  Value v;
  if (m.host().GetVar(name, v) && v.type() == Type::Int) return v.Int();
  return fallback;
}

Value Strcat(Machine&, Args& a) {
  size_t total = 0;
  for (const Value& v : a) total += StrArg(v).size();
  if (total > kMaxText) Fail(L"string too long");
  std::wstring out;
  out.reserve(total);
  for (const Value& v : a) out += v.As<Str>()->text;
  return MakeStr(std::move(out));
}

Value Strlen(Machine&, Args& a) {
  size_t n = 0;
  for (const Value& v : a) n += StrArg(v).size();
  return Value::Int(static_cast<std::int32_t>(n));
}

Value Substr(Machine&, Args& a) {
  const std::wstring& s = StrArg(a[0]);
  const std::int32_t start = IntArg(a[1]);
  if (start < 1) FailArgValue(L"positive " + std::to_wstring(start));
  size_t count = std::wstring::npos;
  if (a.size() > 2) {
    const std::int32_t n = IntArg(a[2]);
    if (n < 0) FailArgValue(L"non-negative " + std::to_wstring(n));
    count = static_cast<size_t>(n);
  }
  const auto from = static_cast<size_t>(start - 1);
  if (from >= s.size()) return MakeStr(std::wstring());
  return MakeStr(s.substr(from, count));
}

Value Strcase(Machine&, Args& a) {
  const std::wstring& s = StrArg(a[0]);
  return MakeStr(a.size() > 1 && !a[1].IsNil() ? afx::ToLower(s) : afx::ToUpper(s));
}

Value Wcmatch(Machine& m, Args& a) {
  const std::wstring& s = StrArg(a[0]);
  const std::wstring& pattern = StrArg(a[1]);
  return qarx::WildcardMatch(wxString(s), wxString(pattern), false) ? m.True() : Value();
}

// ---- numbers and text -----------------------------------------------------------------------------

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string Fixed(double v, int precision) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", precision, v);
  return buf;
}

// DIMZIN 8 drops trailing zeros (and a point left alone), 4 a leading one.
std::string ApplyZeros(std::string s, std::int32_t dimzin) {
  if ((dimzin & 8) && s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (dimzin & 4) {
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  }
  return s;
}

// A whole and a fraction of 1/2^precision, reduced ("9/16").
std::string Fraction(double v, int precision, long long& whole) {
  const long long den = 1LL << std::clamp(precision, 0, 8);
  long long units = std::llround(v * static_cast<double>(den));
  whole = units / den;
  long long num = units % den;
  if (num == 0) return std::string();
  long long d = den;
  while (num % 2 == 0 && d % 2 == 0) num /= 2, d /= 2;
  return std::to_string(num) + "/" + std::to_string(d);
}

std::string Rtos(double v, int mode, int precision, std::int32_t dimzin) {
  if (!std::isfinite(v)) return Fixed(v, precision);
  const bool negative = v < 0;
  const double x = std::fabs(v);
  std::string body;
  switch (mode) {
    case 1: {
      char buf[512];
      std::snprintf(buf, sizeof buf, "%.*E", precision, x);
      body = buf;
      break;
    }
    case 3: {
      const double feet = std::floor(x / 12);
      body = Fixed(feet, 0) + "'-" + ApplyZeros(Fixed(x - feet * 12, precision), dimzin) + "\"";
      break;
    }
    case 4: {
      const double feet = std::floor(x / 12);
      long long inches = 0;
      std::string frac = Fraction(x - feet * 12, precision, inches);
      body = Fixed(feet, 0) + "'-" + std::to_string(inches) + (frac.empty() ? "" : " " + frac) + "\"";
      break;
    }
    case 5: {
      long long whole = 0;
      std::string frac = Fraction(x, precision, whole);
      body = frac.empty() ? std::to_string(whole) : (whole ? std::to_string(whole) + " " + frac : frac);
      break;
    }
    default: body = ApplyZeros(Fixed(x, precision), dimzin); break;
  }
  return negative && body.find_first_not_of("0.'-\" /E+") != std::string::npos ? "-" + body : body;
}

Value RtosFn(Machine& m, Args& a) {
  const double v = NumArg(a[0]);
  const std::int32_t mode = a.size() > 1 && !a[1].IsNil() ? IntArg(a[1]) : VarInt(m, L"LUNITS", 2);
  const std::int32_t precision = a.size() > 2 && !a[2].IsNil() ? IntArg(a[2]) : VarInt(m, L"LUPREC", 4);
  if (mode < 1 || mode > 5) FailArgValue(std::to_wstring(mode));
  if (precision < 0 || precision > 15) FailArgValue(std::to_wstring(precision));
  return MakeStr(Widen(Rtos(v, mode, precision, VarInt(m, L"DIMZIN", 0))));
}

Value AngtosFn(Machine& m, Args& a) {
  const double rad = NumArg(a[0]);
  const std::int32_t mode = a.size() > 1 && !a[1].IsNil() ? IntArg(a[1]) : VarInt(m, L"AUNITS", 0);
  const std::int32_t precision = a.size() > 2 && !a[2].IsNil() ? IntArg(a[2]) : VarInt(m, L"AUPREC", 0);
  if (precision < 0 || precision > 15) FailArgValue(std::to_wstring(precision));
  double r = std::fmod(rad, 2 * M_PI);
  if (r < 0) r += 2 * M_PI;
  const double deg = r * 180.0 / M_PI;
  std::string s;
  switch (mode) {
    case 1: {
      const double d = std::floor(deg);
      const double minutes = (deg - d) * 60;
      const double mm = std::floor(minutes);
      s = Fixed(d, 0) + "d" + Fixed(mm, 0) + "'" + Fixed((minutes - mm) * 60, std::max(0, precision - 4)) + "\"";
      break;
    }
    case 2: s = Fixed(r * 200.0 / M_PI, precision) + "g"; break;
    case 3: s = Fixed(r, precision) + "r"; break;
    default: s = Fixed(deg, precision); break;
  }
  return MakeStr(Widen(s));
}

// The number at the start of a text, as atof and atoi read it.
std::string LeadingAscii(const std::wstring& s) {
  std::string out;
  size_t i = 0;
  while (i < s.size() && (s[i] == L' ' || s[i] == L'\t')) ++i;
  for (; i < s.size() && s[i] < 0x80 && out.size() < 400; ++i) out.push_back(static_cast<char>(s[i]));
  return out;
}

Value Atof(Machine&, Args& a) {
  std::string s = LeadingAscii(StrArg(a[0]));
  const char* b = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
  double d = 0;
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), d);
  if (ec != std::errc() || p == b) d = 0;
  return Value::Real(d);
}

Value Atoi(Machine&, Args& a) {
  std::string s = LeadingAscii(StrArg(a[0]));
  const char* b = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
  if (ec == std::errc::result_out_of_range) v = (!s.empty() && s[0] == '-') ? INT32_MIN : INT32_MAX;
  else if (ec != std::errc()) v = 0;
  return Value::Int(static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)));
}

Value Itoa(Machine&, Args& a) { return MakeStr(std::to_wstring(IntArg(a[0]))); }

Value Distof(Machine&, Args& a) {
  const std::wstring& s = StrArg(a[0]);
  const size_t b = s.find_first_not_of(L" \t");
  if (b == std::wstring::npos) return Value();
  const size_t e = s.find_last_not_of(L" \t") + 1;
  std::string ascii;
  for (size_t i = b; i < e; ++i) {
    if (s[i] > 0x7F) return Value();
    ascii.push_back(static_cast<char>(s[i]));
  }
  const char* first = ascii.data() + (ascii[0] == '+' ? 1 : 0);
  const char* last = ascii.data() + ascii.size();
  double d = 0;
  auto [p, ec] = std::from_chars(first, last, d);
  if (ec != std::errc() || p != last) return Value();
  return Value::Real(d);
}

Value Ascii(Machine&, Args& a) {
  const std::wstring& s = StrArg(a[0]);
  return Value::Int(s.empty() ? 0 : static_cast<std::int32_t>(s[0]));
}

Value Chr(Machine&, Args& a) {
  const std::int32_t c = IntArg(a[0]);
  if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) FailArgValue(std::to_wstring(c));
  return MakeStr(c == 0 ? std::wstring() : std::wstring(1, static_cast<wchar_t>(c)));
}

// ---- vl-string -------------------------------------------------------------------------------------

size_t StartArg(const Args& a, size_t index) {
  if (a.size() <= index || a[index].IsNil()) return 0;
  const std::int32_t v = IntArg(a[index]);
  if (v < 0) FailArgValue(L"non-negative " + std::to_wstring(v));
  return static_cast<size_t>(v);
}

Value VlStringSubst(Machine&, Args& a) {
  const std::wstring& with = StrArg(a[0]);
  const std::wstring& pattern = StrArg(a[1]);
  std::wstring s = StrArg(a[2]);
  const size_t at = s.find(pattern, std::min(StartArg(a, 3), s.size()));
  if (at == std::wstring::npos) return MakeStr(std::move(s));
  s.replace(at, pattern.size(), with);
  return CheckedStr(std::move(s));
}

Value VlStringSearch(Machine&, Args& a) {
  const std::wstring& pattern = StrArg(a[0]);
  const std::wstring& s = StrArg(a[1]);
  const size_t start = StartArg(a, 2);
  if (start > s.size()) return Value();
  const size_t at = s.find(pattern, start);
  return at == std::wstring::npos ? Value() : Value::Int(static_cast<std::int32_t>(at));
}

Value Trim(Args& a, bool left, bool right) {
  const std::wstring& chars = StrArg(a[0]);
  const std::wstring& s = StrArg(a[1]);
  size_t b = 0;
  size_t e = s.size();
  if (left)
    while (b < e && chars.find(s[b]) != std::wstring::npos) ++b;
  if (right)
    while (e > b && chars.find(s[e - 1]) != std::wstring::npos) --e;
  return MakeStr(s.substr(b, e - b));
}
Value VlStringTrim(Machine&, Args& a) { return Trim(a, true, true); }
Value VlStringLeftTrim(Machine&, Args& a) { return Trim(a, true, false); }
Value VlStringRightTrim(Machine&, Args& a) { return Trim(a, false, true); }

Value VlStringTranslate(Machine&, Args& a) {
  const std::wstring& from = StrArg(a[0]);
  const std::wstring& to = StrArg(a[1]);
  std::wstring s = StrArg(a[2]);
  for (wchar_t& c : s) {
    const size_t k = from.find(c);
    if (k != std::wstring::npos && k < to.size()) c = to[k];
  }
  return MakeStr(std::move(s));
}

Value VlStringToList(Machine&, Args& a) {
  std::vector<Value> codes;
  for (wchar_t c : StrArg(a[0])) codes.push_back(Value::Int(static_cast<std::int32_t>(c)));
  return MakeList(codes);
}

Value VlListToString(Machine&, Args& a) {
  std::vector<Value> codes;
  if (!a[0].IsList() || !ListToVector(a[0], codes)) FailArgType(L"listp", a[0]);
  std::wstring s;
  for (const Value& c : codes) {
    const std::int32_t v = IntArg(c);
    if (v < 0 || v > 0x10FFFF) FailArgValue(std::to_wstring(v));
    s.push_back(static_cast<wchar_t>(v));
  }
  return CheckedStr(std::move(s));
}

Value VlStringPosition(Machine&, Args& a) {
  const std::int32_t code = IntArg(a[0]);
  const std::wstring& s = StrArg(a[1]);
  const size_t start = StartArg(a, 2);
  const bool fromEnd = a.size() > 3 && !a[3].IsNil();
  if (fromEnd) {
    for (size_t i = s.size(); i-- > start;)
      if (static_cast<std::int32_t>(s[i]) == code) return Value::Int(static_cast<std::int32_t>(i));
    return Value();
  }
  for (size_t i = start; i < s.size(); ++i)
    if (static_cast<std::int32_t>(s[i]) == code) return Value::Int(static_cast<std::int32_t>(i));
  return Value();
}

Value VlStringElt(Machine&, Args& a) {
  const std::wstring& s = StrArg(a[0]);
  const std::int32_t i = IntArg(a[1]);
  if (i < 0 || static_cast<size_t>(i) >= s.size()) FailArgValue(std::to_wstring(i));
  return Value::Int(static_cast<std::int32_t>(s[static_cast<size_t>(i)]));
}

Value Prin1ToString(Machine&, Args& a) { return CheckedStr(PrintValue(a[0], true)); }
Value PrincToString(Machine&, Args& a) { return CheckedStr(PrintValue(a[0], false)); }

// ---- file names ---------------------------------------------------------------------------------------

Value FilenameBase(Machine&, Args& a) {
  const std::wstring& s = StrArg(a[0]);
  const size_t sep = afx::LastPathSeparator(s);
  std::wstring name = sep == std::wstring::npos ? s : s.substr(sep + 1);
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0) name.resize(dot);
  return MakeStr(std::move(name));
}

Value FilenameDirectory(Machine&, Args& a) {
  const std::wstring& s = StrArg(a[0]);
  const size_t sep = afx::LastPathSeparator(s);
  return MakeStr(sep == std::wstring::npos ? std::wstring() : s.substr(0, sep));
}

Value FilenameExtension(Machine&, Args& a) {
  const std::wstring& s = StrArg(a[0]);
  const size_t sep = afx::LastPathSeparator(s);
  const size_t dot = s.rfind(L'.');
  if (dot == std::wstring::npos || (sep != std::wstring::npos && dot < sep) || dot == (sep == std::wstring::npos ? 0 : sep + 1))
    return Value();
  return MakeStr(s.substr(dot));
}


const Builtin kStrings[] = {
    LISP_PLAIN(L"strcat", Strcat, 0, -1),
    LISP_PLAIN(L"strlen", Strlen, 0, -1),
    LISP_PLAIN(L"substr", Substr, 2, 3),
    LISP_PLAIN(L"strcase", Strcase, 1, 2),
    LISP_PLAIN(L"wcmatch", Wcmatch, 2, 2),
    LISP_PLAIN(L"rtos", RtosFn, 1, 3),
    LISP_PLAIN(L"angtos", AngtosFn, 1, 3),
    LISP_PLAIN(L"atof", Atof, 1, 1),
    LISP_PLAIN(L"atoi", Atoi, 1, 1),
    LISP_PLAIN(L"itoa", Itoa, 1, 1),
    LISP_PLAIN(L"distof", Distof, 1, 2),
    LISP_PLAIN(L"ascii", Ascii, 1, 1),
    LISP_PLAIN(L"chr", Chr, 1, 1),
    LISP_PLAIN(L"vl-string-subst", VlStringSubst, 3, 4),
    LISP_PLAIN(L"vl-string-search", VlStringSearch, 2, 3),
    LISP_PLAIN(L"vl-string-trim", VlStringTrim, 2, 2),
    LISP_PLAIN(L"vl-string-left-trim", VlStringLeftTrim, 2, 2),
    LISP_PLAIN(L"vl-string-right-trim", VlStringRightTrim, 2, 2),
    LISP_PLAIN(L"vl-string-translate", VlStringTranslate, 3, 3),
    LISP_PLAIN(L"vl-string->list", VlStringToList, 1, 1),
    LISP_PLAIN(L"vl-list->string", VlListToString, 1, 1),
    LISP_PLAIN(L"vl-string-position", VlStringPosition, 2, 4),
    LISP_PLAIN(L"vl-string-elt", VlStringElt, 2, 2),
    LISP_PLAIN(L"vl-prin1-to-string", Prin1ToString, 1, 1),
    LISP_PLAIN(L"vl-princ-to-string", PrincToString, 1, 1),
    LISP_PLAIN(L"vl-filename-base", FilenameBase, 1, 1),
    LISP_PLAIN(L"vl-filename-directory", FilenameDirectory, 1, 1),
    LISP_PLAIN(L"vl-filename-extension", FilenameExtension, 1, 1),
};

}  // namespace

BuiltinTable StringBuiltins() { return BuiltinTable{kStrings, sizeof kStrings / sizeof kStrings[0]}; }

}  // namespace lisp
