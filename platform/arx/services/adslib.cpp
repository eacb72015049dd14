#include "arx/services/adslib.h"

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "arx/services/editorhost.h"

namespace {

// One alternative of a pattern (no unescaped comma outside brackets) against
// text from position t, pattern from position p.
bool MatchOne(const std::wstring& text, size_t t, const std::wstring& pat, size_t p, bool ignoreCase) {
  auto same = [ignoreCase](wchar_t a, wchar_t b) {
    return ignoreCase ? std::towupper(static_cast<wint_t>(a)) == std::towupper(static_cast<wint_t>(b)) : a == b;
  };
  while (p < pat.size()) {
    wchar_t c = pat[p];
    if (c == L'*') {
      while (p < pat.size() && pat[p] == L'*') ++p;
      if (p == pat.size()) return true;
      for (size_t k = t; k <= text.size(); ++k) {
        if (MatchOne(text, k, pat, p, ignoreCase)) return true;
      }
      return false;
    }
    if (t >= text.size()) return false;
    wchar_t ch = text[t];
    switch (c) {
      case L'?': break;
      case L'#':
        if (!std::iswdigit(static_cast<wint_t>(ch))) return false;
        break;
      case L'@':
        if (!std::iswalpha(static_cast<wint_t>(ch))) return false;
        break;
      case L'.':
        if (std::iswalnum(static_cast<wint_t>(ch))) return false;
        break;
      case L'`':
        if (p + 1 < pat.size()) ++p;
        if (!same(ch, pat[p])) return false;
        break;
      case L'[': {
        size_t q = p + 1;
        bool negate = q < pat.size() && pat[q] == L'~';
        if (negate) ++q;
        bool found = false;
        bool first = true;
        while (q < pat.size() && (pat[q] != L']' || first)) {
          wchar_t lo = pat[q];
          if (lo == L'`' && q + 1 < pat.size()) lo = pat[++q];
          if (q + 2 < pat.size() && pat[q + 1] == L'-' && pat[q + 2] != L']') {
            wchar_t hi = pat[q + 2];
            wchar_t v = ch;
            if (ignoreCase) {
              wchar_t u = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
              wchar_t l = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
              if ((u >= lo && u <= hi) || (l >= lo && l <= hi)) found = true;
            } else if (v >= lo && v <= hi) {
              found = true;
            }
            q += 3;
          } else {
            if (same(ch, lo)) found = true;
            ++q;
          }
          first = false;
        }
        if (q >= pat.size()) {
          // No closing bracket: the "[" is an ordinary character.
          if (!same(ch, L'[')) return false;
          break;
        }
        if (found == negate) return false;
        p = q;
        break;
      }
      default:
        if (!same(ch, c)) return false;
        break;
    }
    ++p;
    ++t;
  }
  return t == text.size();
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
    bool matched = MatchOne(t, 0, alternative, negate ? 1 : 0, ignoreCase);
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
