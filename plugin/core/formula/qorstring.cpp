/*
 * Turns a zero-based index into a label (letters, Chinese or Roman numerals, padded numbers, an
 * item of a comma list) and converts numbers to and from text. The label functions answer an empty
 * text beyond their upper limit. The conversions to text with decimals build on FormatFixed and
 * StripTrailingZeros, those from text on the platform's functions. Nothing is kept between calls.
 */
#include "formula/qorstring.h"

#include <cmath>
#include <cstdlib>

#include "afx/crt.h"
#include "formula/clipboarddata.h"
#include "formula/textutil.h"

namespace {

// Numerals 1 to 10 of both styles; 11 to 19 are 十/拾 followed by the unit.
const wchar_t* const kOrdinary[10] = {L"一", L"二", L"三", L"四", L"五", L"六", L"七", L"八", L"九", L"十"};
const wchar_t* const kFinancial[10] = {L"壹", L"贰", L"叁", L"肆", L"伍", L"陆", L"柒", L"捌", L"玖", L"拾"};

// v must be 1 to 19, as 0 would read before the table. 19 is table[9] followed by table[8], 十九.
CString Numeral(int v, int style) {
  const wchar_t* const* table = style == 0 ? kOrdinary : kFinancial;
  if (v <= 10) return table[v - 1];
  return CString(table[9]) + table[v - 11];
}

// 1 to 99.
CString BelowHundred(int v, int style) {
  // Up to 19 the ten stands without a count (十二); from 20 it takes one: 25 gives 二, 十, 五.
  if (v < 20) return Numeral(v, style);
  CString text = CString(Numeral(v / 10, style)) + Numeral(10, style);
  if (v % 10 != 0) text += Numeral(v % 10, style);
  return text;
}

}  // namespace

CString CQORString::GetAlpha(int index, int style) {
  const wchar_t base = style != 0 ? L'A' : L'a';
  CString text;
  // 26 one-letter, 676 two-letter and 17576 three-letter labels make 18278, so 18277 is the last,
  // "zzz" or "ZZZ".
  if (index < 0 || index > 18277) return text;
  if (index < 26) {
    text += static_cast<wchar_t>(base + index);
  } else if (index < 702) {
    const int i = index - 26;
    text += static_cast<wchar_t>(base + i / 26);
    text += static_cast<wchar_t>(base + i % 26);
  } else {
    // Taking off the 702 shorter labels restarts the count at "aaa". Index 731 leaves 29: 29/676 =
    // 0, 29/26%26 = 1, 29%26 = 3, hence "abd".
    const int i = index - 702;
    text += static_cast<wchar_t>(base + i / 676);
    text += static_cast<wchar_t>(base + i / 26 % 26);
    text += static_cast<wchar_t>(base + i % 26);
  }
  return text;
}

CString CQORString::GetChineseNumber(int index, int style) {
  if (index < 0 || index > 1000) return CString();
  const int v = index + 1;
  if (v < 100) return BelowHundred(v, style);
  // The hundreds rule would read 1000 as "十百"; a thousand has its own word.
  CString text;
  int rest = v;
  if (v >= 1000) {
    text = CString(Numeral(1, style)) + (style == 0 ? L"千" : L"仟");
    rest = v - 1000;
    if (rest == 0) return text;
    return text + L"零" + BelowHundred(rest, style);  // 1001: 一千零一
  }
  text = CString(Numeral(v / 100, style)) + (style == 0 ? L"百" : L"佰");
  rest = v % 100;
  if (rest == 0) return text;
  if (rest < 10) return text + L"零" + Numeral(rest, style);
  // After a hundred the ten keeps its count, 110 being 一百一十, so BelowHundred, which gives a bare 十
  // for 10, does not fit here.
  text += Numeral(rest / 10, style);
  text += Numeral(10, style);
  if (rest % 10 != 0) text += Numeral(rest % 10, style);
  return text;
}

CString CQORString::GetRomanNum(int index, int style) {
  if (index < 0 || index > 1000) return CString();
  const wchar_t one = style != 0 ? 0x2160 : 0x2170;  // Ⅰ or ⅰ; Ⅹ/ⅹ is one + 9
  const int v = index + 1;
  if (v <= 10) return CString(static_cast<wchar_t>(one + v - 1));
  // One ten sign for each ten, then the unit sign if any: 23 gives ⅩⅩ and Ⅲ.
  CString text(static_cast<wchar_t>(one + 9), v / 10);
  if (v % 10 != 0) text += static_cast<wchar_t>(one + v % 10 - 1);
  return text;
}

CString CQORString::GetNumber(int index, int width) {
  if (index > 10000) return CString();
  CString text;
  text.Format(L"%d", index + 1);
  // Index 4 with width 3 gives "005"; a number longer than width stays whole. The comparison keeps
  // a negative difference out of the unsigned cast.
  if (text.GetLength() < width) text.Prepend(wxString(L'0', static_cast<size_t>(width - text.GetLength())));
  return text;
}

// Skips index commas and takes the text up to the next one. An empty item and an index past the
// end look the same to the caller: "a,,c" gives an empty text for 1 and for 3.
CString CQORString::GetDefineString(int index, const CString& list) {
  if (index < 0) return CString();
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const size_t comma = list.find(L',', start);
    if (comma == wxString::npos) return CString();
    start = comma + 1;
  }
  const size_t end = list.find(L',', start);
  return CString(list.substr(start, end == wxString::npos ? wxString::npos : end - start));
}

CString CQORString::GetDoubleString(double value, int n) {
  // Widened before the sign change, as the smallest int has no positive counterpart. The sign only
  // decides about StripTrailingZeros: 7 and -7 both format seven decimals, and 10 is the most.
  const long long decimals = n < 0 ? -static_cast<long long>(n) : n;
  const CString text = qorformula::FormatFixed(value, static_cast<int>(decimals > 10 ? 10 : decimals));
  return n < 0 ? qorformula::StripTrailingZeros(text) : text;
}

namespace {
// A double's exact decimal expansion never needs more digits than this; a
// larger request would only pad with zeros.
constexpr long long kMaxDecimals = 1100;
int ClampDecimals(int n) {
  const long long d = n < 0 ? -static_cast<long long>(n) : n;
  return static_cast<int>(d > kMaxDecimals ? kMaxDecimals : d);
}
}  // namespace

CString CQORString::GetFDoubleString(double value, int minDecimals, int maxDecimals) {
  // Cut to the maximum first and padded to the minimum afterwards, so a larger minimum wins: 2.5
  // with minimum 3 and maximum 1 gives "2.5", then "2.500".
  CString text = qorformula::StripTrailingZeros(qorformula::FormatFixed(value, ClampDecimals(maxDecimals)));
  const int wanted = minDecimals <= 0 ? 0 : ClampDecimals(minDecimals);
  if (wanted == 0) return text;
  const size_t point = text.find(L'.');
  if (point == wxString::npos) {
    text += L'.';
    text += wxString(L'0', static_cast<size_t>(wanted));
  } else {
    const size_t have = text.length() - point - 1;
    if (have < static_cast<size_t>(wanted)) text += wxString(L'0', static_cast<size_t>(wanted) - have);
  }
  return text;
}

// Rounds by way of text: 1.236 with n = 2 becomes "1.24" and is read back.
double CQORString::FormatDoublePrev(double value, int n) { return _wtof(GetFDoubleString(value, n, n)); }

CString CQORString::GetFIntString(int value) {
  CString text;
  text.Format(L"%d", value);
  return text;
}

int CQORString::GetFIntValue(const CString& text, int absolute) {
  const int v = _wtoi(text);
  if (absolute == 0) return v;
  // Negating the smallest int would overflow, so its absolute value is held at 2147483647.
  return v < 0 ? (v == -2147483647 - 1 ? 2147483647 : -v) : v;
}

double CQORString::GetFDoubleValue(const CString& text, int absolute) {
  const double v = _wtof(text);
  return absolute != 0 ? std::fabs(v) : v;
}

BOOL CQORString::GetClipText(CString& text) { return CQORClipboardData::GetClipText(text); }
BOOL CQORString::SetClipText(const CString& text) { return CQORClipboardData::SetClipText(text); }
