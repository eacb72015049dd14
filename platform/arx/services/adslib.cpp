#include "arx/services/adslib.h"

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "afx/crt.h"
#include "arx/services/editorhost.h"

namespace {

// One token of a pattern (everything but "*" matches exactly one
// character) at pat[p] against ch; next receives where the token ends.
bool MatchToken(const std::wstring& pat, size_t p, wchar_t ch, bool ignoreCase, size_t& next) {
  auto same = [ignoreCase](wchar_t a, wchar_t b) {
    return ignoreCase ? afx::ToUpperChar(a) == afx::ToUpperChar(b) : a == b;
  };
  next = p + 1;
  const wchar_t c = pat[p];
  switch (c) {
    case L'?': return true;
    case L'#': return std::iswdigit(static_cast<wint_t>(ch)) != 0;
    case L'@': return std::iswalpha(static_cast<wint_t>(ch)) != 0;
    case L'.': return !std::iswalnum(static_cast<wint_t>(ch));
    case L'`':
      if (p + 1 < pat.size()) ++next;
      return same(ch, pat[next - 1]);
    case L'[': {
      size_t q = p + 1;
      const bool negate = q < pat.size() && pat[q] == L'~';
      if (negate) ++q;
      bool found = false;
      bool first = true;
      while (q < pat.size() && (pat[q] != L']' || first)) {
        wchar_t lo = pat[q];
        if (lo == L'`' && q + 1 < pat.size()) lo = pat[++q];
        if (q + 2 < pat.size() && pat[q + 1] == L'-' && pat[q + 2] != L']') {
          const wchar_t hi = pat[q + 2];
          if (ignoreCase) {
            const wchar_t u = afx::ToUpperChar(ch);
            const wchar_t l = afx::ToLowerChar(ch);
            if ((u >= lo && u <= hi) || (l >= lo && l <= hi)) found = true;
          } else if (ch >= lo && ch <= hi) {
            found = true;
          }
          q += 3;
        } else {
          if (same(ch, lo)) found = true;
          ++q;
        }
        first = false;
      }
      // No closing bracket: the "[" is an ordinary character.
      if (q >= pat.size()) return same(ch, L'[');
      next = q + 1;
      return found != negate;
    }
    default: return same(ch, c);
  }
}

// One alternative of a pattern (no unescaped comma outside brackets)
// against the whole text. A mismatch goes back to the last "*" and lets it
// take one more character: every other token takes exactly one, so this
// finds a match whenever there is one, in time proportional to the product
// of the lengths (trying every split at every "*" would take exponential
// time on patterns such as "*a*a*a*a*b").
bool MatchOne(const std::wstring& text, const std::wstring& pat, size_t p, bool ignoreCase) {
  size_t t = 0;
  size_t starP = std::wstring::npos;
  size_t starT = 0;
  while (t < text.size()) {
    if (p < pat.size() && pat[p] == L'*') {
      starP = ++p;
      starT = t;
      continue;
    }
    size_t next = 0;
    if (p < pat.size() && MatchToken(pat, p, text[t], ignoreCase, next)) {
      p = next;
      ++t;
      continue;
    }
    if (starP == std::wstring::npos) return false;
    p = starP;
    t = ++starT;
  }
  while (p < pat.size() && pat[p] == L'*') ++p;
  return p == pat.size();
}

std::vector<std::wstring> SplitAlternatives(const std::wstring& pattern) {
  std::vector<std::wstring> parts(1);
  bool inBracket = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    wchar_t c = pattern[i];
    if (c == L'`' && i + 1 < pattern.size()) {
      parts.back() += c;
      parts.back() += pattern[++i];
      continue;
    }
    if (c == L'[') inBracket = true;
    if (c == L']') inBracket = false;
    if (c == L',' && !inBracket) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

}  // namespace

namespace qarx {

bool WildcardMatch(const wxString& text, const wxString& pattern, bool ignoreCase) {
  std::wstring t = text.ToStdWstring();
  for (const std::wstring& alternative : SplitAlternatives(pattern.ToStdWstring())) {
    bool negate = !alternative.empty() && alternative[0] == L'~';
    bool matched = MatchOne(t, alternative, negate ? 1 : 0, ignoreCase);
    if (matched != negate) return true;
  }
  return false;
}

wxString FormatWithoutArguments(const wxFormatString& format) {
  wxString text(format.InputAsString());
  text.Replace(L"%%", L"%");
  return text;
}

}  // namespace qarx

int acutWcMatch(const ACHAR* string, const ACHAR* pattern) { return acutWcMatchEx(string, pattern, false); }

int acutWcMatchEx(const ACHAR* string, const ACHAR* pattern, bool ignoreCase) {
  if (string == nullptr || pattern == nullptr) return RTERROR;
  return qarx::WildcardMatch(string, pattern, ignoreCase) ? RTNORM : RTERROR;
}
