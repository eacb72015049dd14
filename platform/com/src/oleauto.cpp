/*
 * Implements the basic automation values: GUIDs and their text form, length-prefixed BSTR strings,
 * and the clearing and copying of VARIANTs. The VARIANT functions look at vt to decide who owns
 * the content, then use the BSTR functions, the SAFEARRAY functions or the object's reference
 * count. A VARIANT must therefore be initialised before it is cleared or used as a copy's
 * destination.
 */
#include "com/oleauto.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "afx/hex.h"

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_NULL = GUID_NULL;
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool operator==(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

namespace {

// Reads `digits` hex digits at text[pos]; false when one is missing.
bool ReadHex(const wchar_t* text, size_t pos, int digits, unsigned long long* out) {
  unsigned long long v = 0;
  for (int i = 0; i < digits; ++i) {
    const int h = afx::HexValue(text[pos + i]);
    if (h < 0) return false;
    // Each digit shifts the earlier ones up by four bits: "0C8F" gives 0, 0xC, 0xC8 and then
    // 0xC8F.
    v = v * 16 + static_cast<unsigned>(h);
  }
  *out = v;
  return true;
}

}  // namespace

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (!clsid) return E_INVALIDARG;
  // 38 is 32 digits, four dashes and two braces. The length is tested before any fixed position is
  // read, so the indices here and below stay inside the text.
  if (!text || std::wcslen(text) != 38 || text[0] != L'{' || text[37] != L'}' || text[9] != L'-' ||
      text[14] != L'-' || text[19] != L'-' || text[24] != L'-')
    return CO_E_CLASSSTRING;
  // Filled in a local, so the caller's clsid is unchanged when a later digit turns out bad.
  GUID g{};
  unsigned long long v = 0;
  if (!ReadHex(text, 1, 8, &v)) return CO_E_CLASSSTRING;
  g.Data1 = static_cast<DWORD>(v);
  if (!ReadHex(text, 10, 4, &v)) return CO_E_CLASSSTRING;
  g.Data2 = static_cast<WORD>(v);
  if (!ReadHex(text, 15, 4, &v)) return CO_E_CLASSSTRING;
  g.Data3 = static_cast<WORD>(v);
  // Two bytes stand before the dash at 24, the other six follow it from 25 on.
  static const size_t kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text, kBytePos[i], 2, &v)) return CO_E_CLASSSTRING;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  *clsid = g;
  return S_OK;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid) { return CLSIDFromString(text, iid); }

int StringFromGUID2(REFGUID g, LPOLESTR buffer, int size) {
  // 38 characters and the terminating zero; a smaller buffer is left untouched.
  if (!buffer || size < 39) return 0;
  std::swprintf(buffer, static_cast<size_t>(size), L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return 39;
}

// ---------------------------------------------------------------- BSTR
// Layout as on Windows: the byte count sits in the four bytes before the
// first character; the block starts 8 bytes before it to keep alignment.
namespace {
constexpr size_t kBstrHeader = 8;

UINT& ByteCount(BSTR b) { return *reinterpret_cast<UINT*>(reinterpret_cast<char*>(b) - sizeof(UINT)); }
}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  const size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
  // The limit also keeps the byte count within the 32-bit field of the header.
  if (bytes / sizeof(OLECHAR) != length || bytes > 0x7FFFFFF0u) return nullptr;
  char* block = static_cast<char*>(std::malloc(kBstrHeader + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  BSTR b = reinterpret_cast<BSTR>(block + kBstrHeader);
  // The count leaves out the terminator: with a four-byte OLECHAR, three characters store 12 in a
  // block of 8 + 12 + 4 bytes.
  ByteCount(b) = static_cast<UINT>(bytes);
  if (text)
    std::memcpy(b, text, bytes);
  else
    std::memset(b, 0, bytes);
  b[length] = 0;
  return b;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

int SysReAllocString(BSTR* bstr, const OLECHAR* text) {
  if (!bstr) return FALSE;
  // Copied before the old string is freed, so text may point into *bstr, and a failed allocation
  // leaves the old string in place.
  BSTR fresh = SysAllocString(text ? text : L"");
  if (!fresh) return FALSE;
  SysFreeString(*bstr);
  *bstr = fresh;
  return TRUE;
}

void SysFreeString(BSTR bstr) {
  // The pointer handed out lies past the header, so free needs the start of the block.
  if (bstr) std::free(reinterpret_cast<char*>(bstr) - kBstrHeader);
}

UINT SysStringByteLen(BSTR bstr) { return bstr ? ByteCount(bstr) : 0; }
UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / sizeof(OLECHAR); }

// ---------------------------------------------------------------- VARIANT
void VariantInit(VARIANT* v) {
  if (!v) return;
  std::memset(v, 0, sizeof *v);
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  // A by-reference VARIANT only points at someone else's value, so nothing is released for it.
  if (!(v->vt & VT_BYREF)) {
    if (v->vt & VT_ARRAY) {
      if (v->parray) {
        const HRESULT hr = SafeArrayDestroy(v->parray);
        // A locked array refuses to be destroyed; the VARIANT then keeps it, and the caller can
        // clear again after unlocking.
        if (FAILED(hr)) return hr;
      }
    } else {
      switch (v->vt) {
        case VT_BSTR:
          SysFreeString(v->bstrVal);
          break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
          if (v->punkVal) v->punkVal->Release();
          break;
        default:
          break;
      }
    }
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (dest == src) return S_OK;
  // The new value is completed in a local first, so a failed copy leaves dest as it was.
  VARIANT copy = *src;
  if (!(src->vt & VT_BYREF)) {
    if (src->vt & VT_ARRAY) {
      copy.parray = nullptr;
      if (src->parray) {
        const HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
        if (FAILED(hr)) return hr;
      }
    } else if (src->vt == VT_BSTR) {
      if (src->bstrVal) {
        // Copied by its stored length, because a BSTR may hold zeros in the middle.
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
      }
    } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal) {
      // Taken before dest is cleared: dest may hold the last other reference to the same object.
      src->punkVal->AddRef();
    }
  }
  VariantClear(dest);
  *dest = copy;
  return S_OK;
}
