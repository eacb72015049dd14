#include "afx/crt.h"

#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <cstdlib>

namespace {

// Owns a locale object and frees it when this copy of the library goes away
// (a module that links it is unloaded and loaded again many times).
class OwnedLocale {
 public:
  OwnedLocale(int mask, const char* name) : m_loc(newlocale(mask, name, static_cast<locale_t>(nullptr))) {}
  ~OwnedLocale() {
    if (m_loc) freelocale(m_loc);
  }
  OwnedLocale(const OwnedLocale&) = delete;
  OwnedLocale& operator=(const OwnedLocale&) = delete;
  locale_t get() const { return m_loc; }

 private:
  locale_t m_loc;
};

locale_t CLocale() {
  static const OwnedLocale loc(LC_ALL_MASK, "C");
  return loc.get();
}

// C.UTF-8 gives towupper_l Unicode's simple case mapping; the plain C locale
// would fold ASCII only.
locale_t UnicodeCaseLocale() {
  static const OwnedLocale loc(LC_CTYPE_MASK, "C.UTF-8");
  return loc.get() ? loc.get() : CLocale();
}

}  // namespace

double WtofEx(const wchar_t* text, size_t* consumed) {
  if (consumed) *consumed = 0;
  if (!text) return 0.0;
  wchar_t* end = nullptr;
  const double v = wcstod_l(text, &end, CLocale());
  if (consumed) *consumed = static_cast<size_t>(end - text);
  return end == text ? 0.0 : v;
}

double _wtof(const wchar_t* text) { return WtofEx(text, nullptr); }

int _wtoi(const wchar_t* text) {
  if (!text) return 0;
  const long long v = wcstoll_l(text, nullptr, 10, CLocale());
  if (v > 2147483647LL) return 2147483647;
  if (v < -2147483648LL) return -2147483647 - 1;
  return static_cast<int>(v);
}

long long _wtoi64(const wchar_t* text) { return text ? wcstoll_l(text, nullptr, 10, CLocale()) : 0; }

namespace afx {
wchar_t ToUpperChar(wchar_t ch) { return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(ch), UnicodeCaseLocale())); }
wchar_t ToLowerChar(wchar_t ch) { return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(ch), UnicodeCaseLocale())); }
std::wstring ToUpper(std::wstring_view text) {
  std::wstring upper(text);
  for (wchar_t& ch : upper) ch = ToUpperChar(ch);
  return upper;
}
std::wstring ToLower(std::wstring_view text) {
  std::wstring lower(text);
  for (wchar_t& ch : lower) ch = ToLowerChar(ch);
  return lower;
}
}  // namespace afx

int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const wchar_t ca = afx::ToLowerChar(a[i]);
    const wchar_t cb = afx::ToLowerChar(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

int _wcsicmp(const wchar_t* a, const wchar_t* b) { return _wcsnicmp(a, b, static_cast<size_t>(-1)); }
