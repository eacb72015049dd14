// Text helpers shared by the formula language, the numeric evaluator and the
// templates. Internal to plugin/core/formula.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "afx/cstring.h"

namespace qorformula {

// The formula languages know the ASCII letters and digits only; a Chinese
// character is neither.
inline bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
inline bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// White space as Unicode defines it, so that the full-width blank of Chinese
// text is trimmed like an ASCII one.
bool IsWhite(wchar_t c);
CString TrimWhite(const CString& text);
CString TrimWhiteLeft(const CString& text);
CString TrimWhiteRight(const CString& text);

// "%.<decimals>f" in the C locale, whatever locale the process runs in; a
// value exactly halfway rounds away from zero.
CString FormatFixed(double value, int decimals);
// Removes trailing "0" characters and then trailing "." characters from a
// fixed-point text; a text without a point (an integer) is left alone.
CString StripTrailingZeros(const CString& fixed);

// Texts as UTF-16 units: where the languages count characters, they count
// these. A surrogate half left alone by a cut becomes U+FFFD.
inline std::u16string ToU16(const CString& text) { return text.ToUtf16(); }
inline CString FromU16(const std::u16string& units) { return CString::FromUtf16(units); }
inline CString FromU16(const std::u16string& units, size_t pos, size_t count) {
  if (pos >= units.size()) return CString();
  return CString::FromUtf16(units.data() + pos, std::min(count, units.size() - pos));
}

// Substring search in linear time (Knuth-Morris-Pratt), so that long texts
// built by a formula cannot make a search quadratic. An empty needle is
// found at the start position.
class CTextSearcher {
 public:
  explicit CTextSearcher(std::u16string needle);
  // First occurrence at or after from; npos when none.
  size_t Find(const std::u16string& text, size_t from = 0) const;
  // Last occurrence (occurrences may overlap); npos when none.
  size_t FindLast(const std::u16string& text) const;
  size_t Length() const { return m_needle.size(); }
  static constexpr size_t npos = std::u16string::npos;

 private:
  std::u16string m_needle;
  std::vector<size_t> m_fail;
};

// Ordinal comparison by UTF-16 code units: <0, 0 or >0.
int CompareOrdinal(const CString& a, const CString& b);

}  // namespace qorformula
