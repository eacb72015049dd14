// VariantChangeType: automation's coercions among numbers, booleans and
// texts, with texts in the C locale.
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <limits>
#include <string>

#include "afx/crt.h"
#include "com/oleauto.h"

namespace {

// A source value reduced to one of a few kinds.
struct Scalar {
  // The kind says which field below holds the value; the others keep their defaults. The text is
  // borrowed from the source VARIANT and may hold embedded nulls, hence the separate length.
  enum Kind { Empty, Signed, Unsigned, Real, Bool, Text } kind = Empty;
  LONGLONG s = 0;
  ULONGLONG u = 0;
  double r = 0;
  bool b = false;
  const OLECHAR* text = nullptr;
  UINT textLength = 0;
};

// Dereferences VT_BYREF values of the scalar types.
HRESULT ReadScalar(const VARIANT& v, Scalar* out) {
  const bool ref = (v.vt & VT_BYREF) != 0;
  // By-reference values are read through this pointer, so null is refused before the switch.
  if (ref && !v.byref) return E_INVALIDARG;
  switch (v.vt & ~VT_BYREF) {
    case VT_EMPTY:
      if (ref) return DISP_E_BADVARTYPE;
      out->kind = Scalar::Empty;
      return S_OK;
    case VT_I1: out->kind = Scalar::Signed; out->s = ref ? *static_cast<CHAR*>(v.byref) : v.cVal; return S_OK;
    case VT_I2: out->kind = Scalar::Signed; out->s = ref ? *v.piVal : v.iVal; return S_OK;
    case VT_I4: out->kind = Scalar::Signed; out->s = ref ? *v.plVal : v.lVal; return S_OK;
    case VT_INT: out->kind = Scalar::Signed; out->s = ref ? *static_cast<INT*>(v.byref) : v.intVal; return S_OK;
    case VT_I8: out->kind = Scalar::Signed; out->s = ref ? *static_cast<LONGLONG*>(v.byref) : v.llVal; return S_OK;
    case VT_UI1: out->kind = Scalar::Unsigned; out->u = ref ? *v.pbVal : v.bVal; return S_OK;
    case VT_UI2: out->kind = Scalar::Unsigned; out->u = ref ? *static_cast<USHORT*>(v.byref) : v.uiVal; return S_OK;
    case VT_UI4: out->kind = Scalar::Unsigned; out->u = ref ? *static_cast<ULONG*>(v.byref) : v.ulVal; return S_OK;
    case VT_UINT: out->kind = Scalar::Unsigned; out->u = ref ? *static_cast<UINT*>(v.byref) : v.uintVal; return S_OK;
    case VT_UI8: out->kind = Scalar::Unsigned; out->u = ref ? *static_cast<ULONGLONG*>(v.byref) : v.ullVal; return S_OK;
    case VT_R4: out->kind = Scalar::Real; out->r = ref ? *static_cast<FLOAT*>(v.byref) : v.fltVal; return S_OK;
    case VT_R8:
    case VT_DATE: out->kind = Scalar::Real; out->r = ref ? *v.pdblVal : v.dblVal; return S_OK;
    case VT_BOOL: out->kind = Scalar::Bool; out->b = (ref ? *v.pboolVal : v.boolVal) != 0; return S_OK;
    case VT_BSTR: {
      const BSTR b = ref ? *v.pbstrVal : v.bstrVal;
      out->kind = Scalar::Text;
      // A null BSTR counts as an empty text, so the readers of the Scalar get a usable pointer;
      // SysStringLen gives 0 for it.
      out->text = b ? b : L"";
      out->textLength = SysStringLen(b);
      return S_OK;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

bool EqualsNoCase(const std::wstring& a, const wchar_t* b) {
  // The lengths are compared first because _wcsicmp stops at the first null: "true" followed by a
  // null and more characters must not match.
  return a.size() == std::wcslen(b) && _wcsicmp(a.c_str(), b) == 0;
}

// Text to a number: an integer when it is one (exact for 64-bit values),
// else a real. Leading and trailing blanks are allowed.
HRESULT ParseNumber(const Scalar& in, Scalar* out) {
  std::wstring w(in.text, in.textLength);
  const auto notSpace = [](wchar_t c) { return !std::iswspace(static_cast<wint_t>(c)); };
  size_t first = 0;
  while (first < w.size() && !notSpace(w[first])) ++first;
  size_t last = w.size();
  while (last > first && !notSpace(w[last - 1])) --last;
  std::string s;
  for (size_t i = first; i < last; ++i) {
    // The cast below would cut a character outside ASCII down to a different one.
    if (w[i] > 0x7F) return DISP_E_TYPEMISMATCH;
    s.push_back(static_cast<char>(w[i]));
  }
  // std::from_chars takes a leading minus but no plus.
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty()) return DISP_E_TYPEMISMATCH;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  LONGLONG iv = 0;
  auto ri = std::from_chars(b, e, iv);
  // The integer counts only if it uses up the whole text. "42" ends here as Signed; "1.5" stops at
  // the point and "9223372036854775808" is out of range, so both go on to be read as reals.
  if (ri.ec == std::errc() && ri.ptr == e) {
    out->kind = Scalar::Signed;
    out->s = iv;
    return S_OK;
  }
  double dv = 0;
  auto rd = std::from_chars(b, e, dv, std::chars_format::general);
  if (rd.ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  // Left-over characters, as in "12abc", are a mismatch. from_chars also reads "inf" and "nan",
  // which isfinite turns away.
  if (rd.ec != std::errc() || rd.ptr != e || !std::isfinite(dv)) return DISP_E_TYPEMISMATCH;
  out->kind = Scalar::Real;
  out->r = dv;
  return S_OK;
}

// Numeric source to a signed/unsigned integer within [lo, hi].
template <typename T>
HRESULT ToInteger(const Scalar& in, T* out) {
  using L = std::numeric_limits<T>;
  switch (in.kind) {
    case Scalar::Empty: *out = 0; return S_OK;
    // True is -1, so it fits signed targets, while an unsigned target accepts only false. The
    // value written on failure is discarded by VariantChangeType.
    case Scalar::Bool: *out = static_cast<T>(in.b ? -1 : 0); return (!in.b || L::is_signed) ? S_OK : DISP_E_OVERFLOW;
    case Scalar::Signed:
      // For an unsigned T the sign is tested first: -1 cast to ULONGLONG equals the largest 64-bit
      // value and would pass the upper limit of VT_UI8.
      if (L::is_signed ? (in.s < static_cast<LONGLONG>(L::min()) || in.s > static_cast<LONGLONG>(L::max()))
                       : (in.s < 0 || static_cast<ULONGLONG>(in.s) > static_cast<ULONGLONG>(L::max())))
        return DISP_E_OVERFLOW;
      *out = static_cast<T>(in.s);
      return S_OK;
    case Scalar::Unsigned:
      if (in.u > static_cast<ULONGLONG>(L::max())) return DISP_E_OVERFLOW;
      *out = static_cast<T>(in.u);
      return S_OK;
    case Scalar::Real: {
      if (!std::isfinite(in.r)) return DISP_E_OVERFLOW;
      const double r = std::nearbyint(in.r);  // round half to even
      // The range is tested after rounding, against an exclusive max + 1. For VT_UI1, 255.4 rounds
      // to 255 and fits, while 255.5 rounds to 256 and overflows. For VT_I8 the max as a double is
      // already 2^63, and the exclusive test keeps that value from reaching the cast.
      if (r < static_cast<double>(L::min()) || r >= static_cast<double>(L::max()) + 1.0) return DISP_E_OVERFLOW;
      *out = static_cast<T>(r);
      return S_OK;
    }
    case Scalar::Text: {
      // ParseNumber yields only Signed or Real, so the recursion goes one level deep. "2.5"
      // becomes 2 and "3.5" becomes 4.
      Scalar n;
      const HRESULT hr = ParseNumber(in, &n);
      return FAILED(hr) ? hr : ToInteger(n, out);
    }
  }
  return DISP_E_TYPEMISMATCH;
}

// Integers beyond 2^53 may be rounded here, as a double has 53 significant bits. The narrower
// range of VT_R4 is left to the caller.
HRESULT ToReal(const Scalar& in, double* out) {
  switch (in.kind) {
    case Scalar::Empty: *out = 0; return S_OK;
    case Scalar::Bool: *out = in.b ? -1.0 : 0.0; return S_OK;
    case Scalar::Signed: *out = static_cast<double>(in.s); return S_OK;
    case Scalar::Unsigned: *out = static_cast<double>(in.u); return S_OK;
    case Scalar::Real: *out = in.r; return S_OK;
    case Scalar::Text: {
      Scalar n;
      const HRESULT hr = ParseNumber(in, &n);
      return FAILED(hr) ? hr : ToReal(n, out);
    }
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT ToBool(const Scalar& in, bool* out) {
  switch (in.kind) {
    case Scalar::Empty: *out = false; return S_OK;
    case Scalar::Bool: *out = in.b; return S_OK;
    case Scalar::Signed: *out = in.s != 0; return S_OK;
    case Scalar::Unsigned: *out = in.u != 0; return S_OK;
    case Scalar::Real: *out = in.r != 0; return S_OK;
    // The words are matched in any letter case after trimming. Other text must be a number, so
    // "0.5" is true, "0" is false and an empty text is a mismatch.
    case Scalar::Text: {
      std::wstring w(in.text, in.textLength);
      while (!w.empty() && std::iswspace(static_cast<wint_t>(w.back()))) w.pop_back();
      while (!w.empty() && std::iswspace(static_cast<wint_t>(w.front()))) w.erase(0, 1);
      if (EqualsNoCase(w, L"true")) { *out = true; return S_OK; }
      if (EqualsNoCase(w, L"false")) { *out = false; return S_OK; }
      Scalar n;
      const HRESULT hr = ParseNumber(in, &n);
      return FAILED(hr) ? hr : ToBool(n, out);
    }
  }
  return DISP_E_TYPEMISMATCH;
}

std::string RealText(double r, int digits) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::general, digits);
  std::string s(buf, res.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

HRESULT ToText(const Scalar& in, VARTYPE srcType, WORD flags, BSTR* out) {
  std::string s;
  switch (in.kind) {
    case Scalar::Empty: break;
    case Scalar::Bool: s = (flags & VARIANT_ALPHABOOL) ? (in.b ? "True" : "False") : (in.b ? "-1" : "0"); break;
    case Scalar::Signed: s = std::to_string(in.s); break;
    case Scalar::Unsigned: s = std::to_string(in.u); break;
    case Scalar::Real:
      if (!std::isfinite(in.r)) return DISP_E_OVERFLOW;
      // A float widened to double shows its binary error past about 7 digits: 0.1f would print as
      // 0.100000001490116 with 15. The mask makes a by-reference float count as VT_R4 too.
      s = RealText(in.r, (srcType & VT_TYPEMASK) == VT_R4 ? 7 : 15);
      break;
    // Only a by-reference BSTR gets here, since VariantChangeType copies equal types. Copying by
    // length keeps embedded nulls.
    case Scalar::Text:
      *out = SysAllocStringLen(in.text, in.textLength);
      return *out ? S_OK : E_OUTOFMEMORY;
  }
  std::wstring w(s.begin(), s.end());
  *out = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// Types with rules of their own are settled first; the rest are reduced to a Scalar and converted
// by target type. The new value is built in a local result and dest is replaced last, so dest may
// be src, and a failed conversion leaves it as it was.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, WORD flags, VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  if (vt & VT_BYREF) return DISP_E_BADVARTYPE;
  // This also lets arrays and VT_NULL be copied to their own type, which the checks further down
  // would refuse.
  if (src->vt == vt) {
    if (dest == src) return S_OK;
    return VariantCopy(dest, src);
  }
  VARIANT result;
  VariantInit(&result);
  result.vt = vt;
  const VARTYPE from = src->vt & ~VT_BYREF;
  // Must come before the next check, so that VT_NULL and arrays can be turned into VT_EMPTY as
  // well.
  if (vt == VT_EMPTY) return VariantClear(dest);
  if ((vt & VT_ARRAY) || (from & VT_ARRAY) || vt == VT_NULL || from == VT_NULL) return DISP_E_TYPEMISMATCH;
  if ((vt == VT_DISPATCH || vt == VT_UNKNOWN) && from == VT_EMPTY) {
    // Nothing is the null object (a call that found no object answers so).
    VariantClear(dest);
    *dest = result;
    return S_OK;
  }
  if (vt == VT_DISPATCH || vt == VT_UNKNOWN || from == VT_DISPATCH || from == VT_UNKNOWN) {
    // Objects convert only between the two interface kinds.
    if ((vt == VT_DISPATCH || vt == VT_UNKNOWN) && (from == VT_DISPATCH || from == VT_UNKNOWN)) {
      IUnknown* p = (src->vt & VT_BYREF) ? *reinterpret_cast<IUnknown**>(src->byref) : src->punkVal;
      // The reference is taken before dest is cleared: when dest is src, the clear could drop the
      // last one and destroy the object.
      if (p) p->AddRef();
      result.punkVal = p;
      VariantClear(dest);
      *dest = result;
      return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
  }
  if (vt == VT_ERROR || from == VT_ERROR) {
    if (vt == VT_ERROR && from == VT_ERROR) {
      result.scode = (src->vt & VT_BYREF) ? *static_cast<SCODE*>(src->byref) : src->scode;
      VariantClear(dest);
      *dest = result;
      return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
  }
  Scalar in;
  HRESULT hr = ReadScalar(*src, &in);
  if (FAILED(hr)) return hr;
  // ToInteger takes its limits from the type of the field it is given, so each union member must
  // match its vt.
  switch (vt) {
    case VT_I1: hr = ToInteger(in, &result.cVal); break;
    case VT_I2: hr = ToInteger(in, &result.iVal); break;
    case VT_I4: hr = ToInteger(in, &result.lVal); break;
    case VT_INT: hr = ToInteger(in, &result.intVal); break;
    case VT_I8: hr = ToInteger(in, &result.llVal); break;
    case VT_UI1: hr = ToInteger(in, &result.bVal); break;
    case VT_UI2: hr = ToInteger(in, &result.uiVal); break;
    case VT_UI4: hr = ToInteger(in, &result.ulVal); break;
    case VT_UINT: hr = ToInteger(in, &result.uintVal); break;
    case VT_UI8: hr = ToInteger(in, &result.ullVal); break;
    case VT_R4: {
      double r = 0;
      hr = ToReal(in, &r);
      // Tested before the narrowing cast. 1e39 is above the float limit of about 3.4e38 and
      // overflows, as does infinity; a NaN compares false and passes.
      if (SUCCEEDED(hr) && std::fabs(r) > std::numeric_limits<float>::max()) hr = DISP_E_OVERFLOW;
      result.fltVal = static_cast<float>(r);
      break;
    }
    case VT_R8:
    case VT_DATE: hr = ToReal(in, &result.dblVal); break;
    case VT_BOOL: {
      bool b = false;
      hr = ToBool(in, &b);
      result.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    }
    case VT_BSTR: hr = ToText(in, src->vt, flags, &result.bstrVal); break;
    default: return DISP_E_BADVARTYPE;
  }
  if (FAILED(hr)) return hr;
  // The source text (when dest == src) is read before it is freed here.
  VariantClear(dest);
  *dest = result;
  return S_OK;
}
