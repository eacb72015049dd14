// COleVariant and the exception classes of the client.
#include <cstring>
#include <cwchar>

#include "com/afxdisp.h"

// ---------------------------------------------------------------- messages
namespace {

// Returns nullptr for a code without a text, which ScodeText turns into a bare number.
const char* KnownMessage(SCODE sc) {
  switch (sc) {
    case E_FAIL: return "unspecified error";
    case E_NOTIMPL: return "not implemented";
    case E_NOINTERFACE: return "no such interface";
    case E_POINTER: return "invalid pointer";
    case E_INVALIDARG: return "invalid argument";
    case E_OUTOFMEMORY: return "out of memory";
    case E_ACCESSDENIED: return "access denied";
    case E_UNEXPECTED: return "unexpected failure";
    case DISP_E_MEMBERNOTFOUND: return "member not found";
    case DISP_E_TYPEMISMATCH: return "type mismatch";
    case DISP_E_BADVARTYPE: return "bad variable type";
    case DISP_E_OVERFLOW: return "overflow";
    case DISP_E_BADINDEX: return "invalid index";
    case DISP_E_BADPARAMCOUNT: return "invalid number of parameters";
    case DISP_E_PARAMNOTOPTIONAL: return "parameter not optional";
    case DISP_E_NONAMEDARGS: return "named arguments not supported";
    case DISP_E_UNKNOWNNAME: return "unknown name";
    case DISP_E_EXCEPTION: return "exception occurred";
    case RPC_E_CALL_REJECTED: return "call was rejected by callee";
    case RPC_E_CALL_CANCELED: return "call was canceled by the message filter";
    case RPC_E_DISCONNECTED: return "the object invoked has disconnected from its clients";
    case RPC_E_SERVERFAULT: return "the server failed to process the call";
    case RPC_E_SERVERCALL_RETRYLATER: return "the application is busy";
    case REGDB_E_CLASSNOTREG: return "class not registered";
    case REGDB_E_READREGDB: return "could not read the registry";
    case CO_E_CLASSSTRING: return "invalid class string";
    case CO_E_APPNOTFOUND: return "application not found";
    case CO_E_SERVER_EXEC_FAILURE: return "server execution failed";
    case MK_E_UNAVAILABLE: return "operation unavailable";
    default: return nullptr;
  }
}

// E_FAIL gives "unspecified error (0x80004005)"; a code without a text gives "error 0x...". The
// longest hex form is 10 characters and a terminator, so 16 is enough.
std::string ScodeText(SCODE sc) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(sc));
  const char* known = KnownMessage(sc);
  return known ? std::string(known) + " (" + hex + ")" : std::string("error ") + hex;
}

// Cuts the text to fit and terminates it: with maxChars 5, "abcdefg" becomes "abcd". A null or
// zero-sized buffer is left alone and answers FALSE. Sizes are in wide characters, not bytes.
BOOL CopyMessage(const CString& text, LPTSTR out, UINT maxChars) {
  if (!out || maxChars == 0) return FALSE;
  const size_t n = std::min<size_t>(text.length(), maxChars - 1);
  std::wmemcpy(out, text.wc_str(), n);
  out[n] = 0;
  return TRUE;
}

}  // namespace

// The text is built on the first call and kept in the exception, so the returned pointer stays
// usable after the call. A change to m_sc after that no longer shows in it.
const char* COleException::what() const noexcept {
  if (m_what.empty()) m_what = "automation call failed: " + ScodeText(m_sc);
  return m_what.c_str();
}

BOOL COleException::GetErrorMessage(LPTSTR text, UINT maxChars, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  return CopyMessage(CString(ScodeText(m_sc)), text, maxChars);
}

// Reduces an exception to one status code. A dispatch exception whose m_scError is 0 carries the
// server's own wCode instead, so DISP_E_EXCEPTION stands for it.
SCODE COleException::Process(const std::exception& e) {
  if (auto* ole = dynamic_cast<const COleException*>(&e)) return ole->m_sc;
  if (auto* disp = dynamic_cast<const COleDispatchException*>(&e)) return disp->m_scError ? disp->m_scError : DISP_E_EXCEPTION;
  return E_UNEXPECTED;
}

const char* COleDispatchException::what() const noexcept {
  if (m_what.empty()) {
    m_what = "automation error";
    if (!m_strSource.empty()) m_what += " from " + m_strSource.ToUtf8String();
    m_what += ": " + m_strDescription.ToUtf8String();
  }
  return m_what.c_str();
}

BOOL COleDispatchException::GetErrorMessage(LPTSTR text, UINT maxChars, UINT* helpContext) const {
  if (helpContext) *helpContext = m_dwHelpContext;
  return CopyMessage(m_strDescription, text, maxChars);
}

void AfxThrowOleException(SCODE sc) { throw COleException(sc); }

void AfxThrowOleDispatchException(WORD code, LPCTSTR description, UINT helpId) {
  throw COleDispatchException(CString(description), helpId, code);
}

// There is no library state to set up, so this succeeds at once and AfxOleTerm has nothing to
// undo.
BOOL AfxOleInit() { return TRUE; }
void AfxOleTerm(BOOL) {}

// ---------------------------------------------------------------- COleVariant
namespace {
// Must come before VariantCopy or VariantClear on raw storage: both look at the old tag and would
// free whatever a stray one points to.
void Init(VARIANT* v) { VariantInit(v); }
void CheckCopy(HRESULT hr) {
  if (FAILED(hr)) AfxThrowOleException(hr);
}
}  // namespace

COleVariant::COleVariant() { Init(this); }
COleVariant::COleVariant(const VARIANT& src) {
  Init(this);
  CheckCopy(VariantCopy(this, &src));
}
// A null source is allowed and gives an empty variant.
COleVariant::COleVariant(LPCVARIANT src) {
  Init(this);
  if (src) CheckCopy(VariantCopy(this, src));
}
// The cast selects the VARIANT overload; without it the constructor would delegate to itself.
COleVariant::COleVariant(const COleVariant& src) : COleVariant(static_cast<const VARIANT&>(src)) {}
COleVariant::COleVariant(COleVariant&& src) noexcept {
  *static_cast<VARIANT*>(this) = src;
  // The plain struct copy has moved ownership of any string or interface. The source is only
  // re-initialised, not cleared, as clearing would free what this object now holds.
  Init(&src);
}
COleVariant::COleVariant(LPCTSTR text, VARTYPE vt) {
  Init(this);
  SetString(text, vt);
}
// Passes the length on, so embedded NUL characters survive; SetString, in contrast, stops at the
// first one.
COleVariant::COleVariant(const CString& text) {
  Init(this);
  this->vt = VT_BSTR;
  bstrVal = SysAllocStringLen(text.wc_str(), static_cast<UINT>(text.length()));
}
COleVariant::COleVariant(BYTE value) {
  Init(this);
  this->vt = VT_UI1;
  bVal = value;
}
// Only VT_BOOL changes the kind; any other vt gives VT_I2. Booleans are normalised, so 5 is stored
// as VARIANT_TRUE, which is -1.
COleVariant::COleVariant(short value, VARTYPE vt) {
  Init(this);
  if (vt == VT_BOOL) {
    this->vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  } else {
    this->vt = VT_I2;
    iVal = value;
  }
}
// Shares the int overload so that the choice between VT_BOOL, VT_ERROR and VT_I4 is made in one
// place.
COleVariant::COleVariant(long value, VARTYPE vt) : COleVariant(static_cast<int>(value), vt) {}
COleVariant::COleVariant(int value, VARTYPE vt) {
  Init(this);
  if (vt == VT_BOOL) {
    this->vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (vt == VT_ERROR) {
    // An error variant holds a status code and not a number; automation uses this form to pass an
    // omitted optional argument.
    this->vt = VT_ERROR;
    scode = value;
  } else {
    this->vt = VT_I4;
    lVal = value;
  }
}
COleVariant::COleVariant(float value) {
  Init(this);
  this->vt = VT_R4;
  fltVal = value;
}
COleVariant::COleVariant(double value) {
  Init(this);
  this->vt = VT_R8;
  dblVal = value;
}
COleVariant::~COleVariant() { VariantClear(this); }

COleVariant& COleVariant::operator=(const COleVariant& src) {
  CheckCopy(VariantCopy(this, &src));
  return *this;
}
COleVariant& COleVariant::operator=(COleVariant&& src) noexcept {
  // Without this test a self-move would clear the value and then copy the emptied variant.
  if (this != &src) {
    VariantClear(this);
    *static_cast<VARIANT*>(this) = src;
    Init(&src);
  }
  return *this;
}
COleVariant& COleVariant::operator=(const VARIANT& src) {
  CheckCopy(VariantCopy(this, &src));
  return *this;
}
COleVariant& COleVariant::operator=(LPCTSTR text) {
  SetString(text, VT_BSTR);
  return *this;
}
// Here and in the numeric assignments below, a temporary is built first and then moved in. The
// constructor alone chooses the tag, and the move assignment frees the old value.
COleVariant& COleVariant::operator=(const CString& text) {
  COleVariant v(text);
  return *this = std::move(v);
}
COleVariant& COleVariant::operator=(short value) {
  COleVariant v(value);
  return *this = std::move(v);
}
COleVariant& COleVariant::operator=(long value) {
  COleVariant v(value);
  return *this = std::move(v);
}
COleVariant& COleVariant::operator=(int value) {
  COleVariant v(value);
  return *this = std::move(v);
}
COleVariant& COleVariant::operator=(double value) {
  COleVariant v(value);
  return *this = std::move(v);
}

// Compares without conversion: the types must match first, so a VT_I2 of 5 differs from a VT_I4 of
// 5.
bool COleVariant::operator==(const VARIANT& other) const {
  if (vt != other.vt) return false;
  switch (vt) {
    case VT_EMPTY: case VT_NULL: return true;
    case VT_I1: return cVal == other.cVal;
    case VT_UI1: return bVal == other.bVal;
    case VT_I2: return iVal == other.iVal;
    case VT_UI2: return uiVal == other.uiVal;
    case VT_BOOL: return boolVal == other.boolVal;
    // An error code shares its storage with lVal in the union, so one comparison serves both.
    case VT_I4: case VT_ERROR: return lVal == other.lVal;
    case VT_UI4: return ulVal == other.ulVal;
    case VT_INT: return intVal == other.intVal;
    case VT_UINT: return uintVal == other.uintVal;
    case VT_I8: return llVal == other.llVal;
    case VT_UI8: return ullVal == other.ullVal;
    case VT_R4: return fltVal == other.fltVal;
    case VT_R8: case VT_DATE: return dblVal == other.dblVal;
    case VT_BSTR: {
      const UINT n = SysStringLen(bstrVal);
      // Lengths are compared first and the text by count, so embedded NULs take part. A null BSTR
      // has length 0 and equals an empty one; the n == 0 test keeps null out of wmemcmp.
      return n == SysStringLen(other.bstrVal) && (n == 0 || std::wmemcmp(bstrVal, other.bstrVal, n) == 0);
    }
    // Interfaces are equal only when the pointers are the same; no object is queried for its
    // identity.
    case VT_DISPATCH: case VT_UNKNOWN: return punkVal == other.punkVal;
    // Arrays compare by descriptor pointer, not by contents. Types not handled above are unequal
    // even to themselves.
    default: return vt & VT_ARRAY ? parray == other.parray : false;
  }
}

void COleVariant::Clear() { VariantClear(this); }

// Without a source the value is converted in place. A failed conversion is thrown as a
// COleException.
void COleVariant::ChangeType(VARTYPE vtNew, LPVARIANT src) {
  const HRESULT hr = VariantChangeType(this, src ? src : this, 0, vtNew);
  if (FAILED(hr)) AfxThrowOleException(hr);
}

// Takes over the contents without copying and leaves src empty, so src must be a different
// variant: the old value here is cleared first.
void COleVariant::Attach(VARIANT& src) {
  VariantClear(this);
  *static_cast<VARIANT*>(this) = src;
  VariantInit(&src);
}

// The caller becomes the owner and must clear the returned VARIANT; re-initialising keeps the
// destructor from freeing it as well.
VARIANT COleVariant::Detach() {
  VARIANT v = *this;
  Init(this);
  return v;
}

void COleVariant::SetString(LPCTSTR text, VARTYPE vtNew) {
  VariantClear(this);
  // VT_BSTR is the only text type here (VT_BSTRT of MFC is an ANSI BSTR).
  (void)vtNew;
  this->vt = VT_BSTR;
  // A null text becomes an empty BSTR, not a null one.
  bstrVal = SysAllocString(text ? text : L"");
}
