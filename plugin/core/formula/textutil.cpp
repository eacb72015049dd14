#include "formula/textutil.h"

#include <charconv>
#include <cmath>

namespace qorformula {

bool IsWhite(wchar_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

CString TrimWhiteLeft(const CString& text) {
  size_t i = 0;
  while (i < text.length() && IsWhite(static_cast<wchar_t>(text[i]))) ++i;
  return CString(text.substr(i));
}

CString TrimWhiteRight(const CString& text) {
  size_t n = text.length();
  while (n > 0 && IsWhite(static_cast<wchar_t>(text[n - 1]))) --n;
  return CString(text.substr(0, n));
}

CString TrimWhite(const CString& text) { return TrimWhiteLeft(TrimWhiteRight(text)); }

// Numbers are rounded as their shortest decimal form reads, halves away
// from zero: 5 × 10.93 is the double written 54.65 and gives 54.7 with one
// decimal, as the Windows C library wrote it and as the bar tables were
// made. Away from such a half this is the exact rounding.
CString FormatFixed(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) {
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    return CString(std::string(buffer, r.ptr));
  }
  // The shortest form in fixed notation: at most 17 significant digits, and
  // up to 309 integer or 324 fraction digits.
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string shortest(buffer, r.ptr);
  const bool negative = !shortest.empty() && shortest[0] == '-';
  if (negative) shortest.erase(0, 1);
  const size_t point = shortest.find('.');
  std::string digits = point == std::string::npos ? shortest : shortest.substr(0, point) + shortest.substr(point + 1);
  const size_t integerDigits = point == std::string::npos ? shortest.size() : point;
  const size_t keep = integerDigits + static_cast<size_t>(decimals);
  if (digits.size() > keep) {
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
      size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0)
        digits.insert(digits.begin(), '1');
      else
        ++digits[i - 1];
    }
  } else {
    digits.append(keep - digits.size(), '0');
  }
  const size_t whole = digits.size() - static_cast<size_t>(decimals);
  std::string text = negative ? "-" : "";
  text += whole == 0 ? "0" : digits.substr(0, whole);
  if (decimals > 0) text += "." + digits.substr(whole);
  return CString(text);
}

CString StripTrailingZeros(const CString& fixed) {
  if (fixed.find(L'.') == wxString::npos) return fixed;
  size_t n = fixed.length();
  while (n > 0 && fixed[n - 1] == L'0') --n;
  while (n > 0 && fixed[n - 1] == L'.') --n;
  return CString(fixed.substr(0, n));
}

CTextSearcher::CTextSearcher(std::u16string needle) : m_needle(std::move(needle)), m_fail(m_needle.size(), 0) {
  for (size_t i = 1, k = 0; i < m_needle.size(); ++i) {
    while (k > 0 && m_needle[i] != m_needle[k]) k = m_fail[k - 1];
    if (m_needle[i] == m_needle[k]) ++k;
    m_fail[i] = k;
  }
}

size_t CTextSearcher::Find(const std::u16string& text, size_t from) const {
  if (from > text.size()) return npos;
  if (m_needle.empty()) return from;
  for (size_t i = from, k = 0; i < text.size(); ++i) {
    while (k > 0 && text[i] != m_needle[k]) k = m_fail[k - 1];
    if (text[i] == m_needle[k]) ++k;
    if (k == m_needle.size()) return i + 1 - k;
  }
  return npos;
}

size_t CTextSearcher::FindLast(const std::u16string& text) const {
  if (m_needle.empty()) return text.size();
  size_t last = npos;
  for (size_t i = 0, k = 0; i < text.size(); ++i) {
    while (k > 0 && text[i] != m_needle[k]) k = m_fail[k - 1];
    if (text[i] == m_needle[k]) ++k;
    if (k == m_needle.size()) {
      last = i + 1 - k;
      k = m_fail[k - 1];
    }
  }
  return last;
}

namespace {
// The first UTF-16 unit of a code point: a supplementary character sorts by
// its high surrogate, below U+E000.
char32_t FirstUnit(char32_t cp) { return cp >= 0x10000 ? 0xD800 + ((cp - 0x10000) >> 10) : cp; }
}  // namespace

int CompareOrdinal(const CString& a, const CString& b) {
  const size_t n = std::min(a.length(), b.length());
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<char32_t>(static_cast<wchar_t>(a[i]));
    const auto cb = static_cast<char32_t>(static_cast<wchar_t>(b[i]));
    if (ca == cb) continue;
    const char32_t ua = FirstUnit(ca), ub = FirstUnit(cb);
    if (ua != ub) return ua < ub ? -1 : 1;
    return ca < cb ? -1 : 1;  // same high surrogate: the low ones order as the code points
  }
  if (a.length() == b.length()) return 0;
  return a.length() < b.length() ? -1 : 1;
}

}  // namespace qorformula
