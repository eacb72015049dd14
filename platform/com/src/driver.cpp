// COleDispatchDriver, class lookup and the start of servers.
#include <chrono>
#include <cstring>
#include <thread>

#include "afx/filename.h"
#include "channel.h"
#include "com/afxdisp.h"
#include "classes.h"
#include "rot.h"
#include "startcmd.h"

namespace com {
namespace {

using Clock = std::chrono::steady_clock;

// How long CreateDispatch waits for a started server to announce itself.
constexpr std::chrono::seconds kServerStartTimeout{60};
// The pause between two looks at the running object table, and so roughly the longest delay in
// noticing a server that is ready.
constexpr std::chrono::milliseconds kAnnouncePoll{20};

// Builds CLSID\{...}, with \sub added when sub is given. The braced GUID is 38 characters and a
// terminator, so the buffer of 40 holds it.
CString ClsidKeyPath(REFCLSID clsid, const wchar_t* sub) {
  wchar_t text[40];
  StringFromGUID2(clsid, text, 40);
  CString path = L"CLSID\\";
  path += text;
  if (sub) {
    path += L"\\";
    path += sub;
  }
  return path;
}

// MK_E_UNAVAILABLE here means that no channel could be opened; any other failure comes from the
// server's answer. CreateServerObject relies on that difference.
HRESULT ConnectToEntry(const rot::Entry& entry, REFCLSID clsid, IDispatch** object) {
  auto channel = Channel::Connect(entry.socketPath);
  if (!channel) return MK_E_UNAVAILABLE;
  return channel->GetClassObject(clsid, object);
}

}  // namespace

// Reads the class's LocalServer32 command, starts it as a detached process and polls the running
// object table until that process announces the class. On success the caller owns the object.
// Every call starts a new process, even when the class is already running; GetActiveObject is the
// way to reach an existing one.
HRESULT CreateServerObject(REFCLSID clsid, IDispatch** object) {
  *object = nullptr;
  CString command;
  if (!ReadClassesRootDefault(ClsidKeyPath(clsid, L"LocalServer32"), &command))
    return REGDB_E_CLASSNOTREG;
  // By its bytes (afx/filename.h): the server may be installed in a folder
  // named in GBK.
  const std::vector<std::string> argv = SplitStartCommand(afx::FileNameToBytes(command));
  // The key exists but its command is blank, which is reported differently from a class that is
  // not registered.
  if (argv.empty()) return CO_E_APPNOTFOUND;
  const int pid = SpawnDetached(argv);
  if (pid < 0) return CO_E_SERVER_EXEC_FAILURE;
  // Wait for that very process to announce the class; keep the program's
  // messages flowing meanwhile, as a blocked call would.
  const auto deadline = Clock::now() + kServerStartTimeout;
  auto nextPending = Clock::now() + GetCallTimings().pendingInterval;
  while (Clock::now() < deadline) {
    for (const rot::Entry& e : rot::Live(clsid)) {
      // Other instances of the same class may be listed too; connecting to one of them would hand
      // the caller somebody else's server.
      if (e.pid != pid) continue;
      const HRESULT hr = ConnectToEntry(e, clsid, object);
      // The process announced itself but cannot be reached, so this counts as a failed start.
      // Errors from the server itself pass through unchanged.
      return hr == MK_E_UNAVAILABLE ? CO_E_SERVER_EXEC_FAILURE : hr;
    }
    // Ends the wait early for a program that quits without announcing itself, instead of sitting
    // out the full 60 s.
    if (SpawnedProcessEnded(pid)) return CO_E_SERVER_EXEC_FAILURE;
    std::this_thread::sleep_for(kAnnouncePoll);
    if (Clock::now() >= nextPending) {
      // Without a registered filter the wait simply blocks, and no messages are handled meanwhile.
      if (COleMessageFilter* filter = COleMessageFilter::GetRegistered()) {
        MSG msg;
        filter->OnMessagePending(&msg);
      }
      // Counted from the end of the callback, so a slow message pump is not followed by a burst of
      // overdue calls.
      nextPending = Clock::now() + GetCallTimings().pendingInterval;
    }
  }
  return CO_E_SERVER_EXEC_FAILURE;
}

}  // namespace com

// ---------------------------------------------------------------- classes
HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  // A backslash would lead the lookup into a subkey: "A\B" would read A\B\CLSID, which is not a
  // ProgID's key.
  if (!*progId || std::wcschr(progId, L'\\')) return CO_E_CLASSSTRING;
  CString path = progId;
  path += L"\\CLSID";
  CString text;
  if (!com::ReadClassesRootDefault(path, &text)) return REGDB_E_CLASSNOTREG;
  // Blanks around the stored text would otherwise make the CLSID unreadable.
  text.Trim();
  return FAILED(CLSIDFromString(text.wc_str(), clsid)) ? CO_E_CLASSSTRING : S_OK;
}

// Tries the live entries in the order of rot::Live and returns the first that connects, so one
// unreachable server does not hide the others. Each failure is dropped; MK_E_UNAVAILABLE is the
// only answer when none works. The caller owns the returned reference.
HRESULT GetActiveObject(REFCLSID clsid, void*, IUnknown** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const com::rot::Entry& e : com::rot::Live(clsid)) {
    IDispatch* dispatch = nullptr;
    if (SUCCEEDED(com::ConnectToEntry(e, clsid, &dispatch))) {
      *object = dispatch;
      return S_OK;
    }
  }
  return MK_E_UNAVAILABLE;
}

// Only looks at the table and does not connect, so a later GetActiveObject can still fail.
bool com::IsClassRunning(REFCLSID clsid) { return !com::rot::Live(clsid).empty(); }

// ---------------------------------------------------------------- driver
COleDispatchDriver::COleDispatchDriver() = default;

// Takes over the caller's reference without AddRef. With autoRelease FALSE the driver only borrows
// the pointer.
COleDispatchDriver::COleDispatchDriver(LPDISPATCH dispatch, BOOL autoRelease)
    : m_lpDispatch(dispatch), m_bAutoRelease(autoRelease) {}

// The copy adds a reference of its own, so it must release it whatever the source's setting is.
COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& src)
    : m_lpDispatch(src.m_lpDispatch), m_bAutoRelease(TRUE) {
  if (m_lpDispatch) m_lpDispatch->AddRef();
}

COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& src) {
  if (this != &src) {
    LPDISPATCH other = src.m_lpDispatch;
    // The new reference is taken before the old one is dropped. If both drivers hold the same
    // object, releasing first could destroy it.
    if (other) other->AddRef();
    ReleaseDispatch();
    m_lpDispatch = other;
    m_bAutoRelease = TRUE;
  }
  return *this;
}

COleDispatchDriver::~COleDispatchDriver() { ReleaseDispatch(); }

// On failure the driver keeps the object it had, and error, if given, receives the code. On
// success the new object replaces the old one, which is released by AttachDispatch.
BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid, COleException* error) {
  IDispatch* object = nullptr;
  const HRESULT hr = com::CreateServerObject(clsid, &object);
  if (FAILED(hr)) {
    if (error) error->m_sc = hr;
    return FALSE;
  }
  AttachDispatch(object, TRUE);
  return TRUE;
}

BOOL COleDispatchDriver::CreateDispatch(LPCTSTR progId, COleException* error) {
  CLSID clsid{};
  const HRESULT hr = CLSIDFromProgID(progId, &clsid);
  if (FAILED(hr)) {
    if (error) error->m_sc = hr;
    return FALSE;
  }
  return CreateDispatch(clsid, error);
}

// Releases the current object first, under its old m_bAutoRelease setting. Attaching the pointer
// already held therefore needs an extra reference from the caller.
void COleDispatchDriver::AttachDispatch(LPDISPATCH dispatch, BOOL autoRelease) {
  ReleaseDispatch();
  m_lpDispatch = dispatch;
  m_bAutoRelease = autoRelease;
}

// Hands the reference to the caller without releasing it; the driver is empty afterwards.
LPDISPATCH COleDispatchDriver::DetachDispatch() {
  LPDISPATCH d = m_lpDispatch;
  m_lpDispatch = nullptr;
  return d;
}

void COleDispatchDriver::ReleaseDispatch() {
  if (m_lpDispatch) {
    if (m_bAutoRelease) m_lpDispatch->Release();
    // Cleared also when nothing was released, so a second call or the destructor finds nothing to
    // do.
    m_lpDispatch = nullptr;
  }
}

namespace {

// One argument as the VARIANT its VTS_* code asks for. Texts are borrowed
// into a new BSTR that the caller frees (owned = true).
HRESULT MakeArgument(BYTE code, const com::InvokeArg& a, VARIANT* v, bool* owned) {
  using K = com::InvokeArg;
  VariantInit(v);
  *owned = false;
  const VARTYPE vt = code;
  switch (vt) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8:
    case VT_R4: case VT_R8: case VT_DATE: case VT_ERROR: case VT_BOOL: {
      VARIANT src;
      // Numbers start as the widest integer or real and are then converted to the wanted type, so
      // VariantChangeType does the range checks: 70000 for VT_I2 is an overflow.
      VariantInit(&src);
      if (a.kind == K::Integer) {
        src.vt = VT_I8;
        src.llVal = a.integer;
      } else if (a.kind == K::Real) {
        src.vt = VT_R8;
        src.dblVal = a.real;
      } else {
        return DISP_E_TYPEMISMATCH;
      }
      // Status codes and booleans bypass the conversion: a code is stored as it is and must come
      // as an integer, while any nonzero number becomes VARIANT_TRUE.
      if (vt == VT_ERROR) {
        v->vt = VT_ERROR;
        v->scode = static_cast<SCODE>(a.integer);
        return a.kind == K::Integer ? S_OK : DISP_E_TYPEMISMATCH;
      }
      if (vt == VT_BOOL) {
        v->vt = VT_BOOL;
        v->boolVal = (a.kind == K::Integer ? a.integer != 0 : a.real != 0) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      }
      return VariantChangeType(v, &src, 0, vt);
    }
    case VT_BSTR:
      if (a.kind != K::Text && a.kind != K::Null) return DISP_E_TYPEMISMATCH;
      v->vt = VT_BSTR;
      v->bstrVal = a.text ? SysAllocString(a.text) : nullptr;
      *owned = true;
      return S_OK;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      // A literal 0 passed for an object means a null pointer. InvokeHelperV supplies zeroed
      // VARIANTs, so the pointer field needs no assignment.
      if (a.kind == K::Integer && a.integer == 0) {
        v->vt = vt;
        return S_OK;
      }
      if (a.kind != K::Object && a.kind != K::Null) return DISP_E_TYPEMISMATCH;
      v->vt = vt;
      // Borrowed without AddRef: owned stays false, so the reference remains the caller's.
      v->pdispVal = a.object;
      return S_OK;
    case VT_VARIANT:
      // The caller's VARIANT is passed as it is; plain values are wrapped.
      switch (a.kind) {
        case K::Variant:
          if (!a.variant) return E_INVALIDARG;
          *v = *a.variant;
          return S_OK;
        case K::Integer:
          v->vt = VT_I4;
          // A wrapped integer is sent as VT_I4, so 3000000000 is refused instead of being cut to
          // 32 bits.
          if (a.integer < INT32_MIN || a.integer > INT32_MAX) return DISP_E_OVERFLOW;
          v->lVal = static_cast<LONG>(a.integer);
          return S_OK;
        case K::Real:
          v->vt = VT_R8;
          v->dblVal = a.real;
          return S_OK;
        case K::Text:
          v->vt = VT_BSTR;
          v->bstrVal = SysAllocString(a.text);
          *owned = true;
          return S_OK;
        case K::Object:
          v->vt = VT_DISPATCH;
          v->pdispVal = a.object;
          return S_OK;
        case K::Null:
          // Leaves the variant as VariantInit made it: VT_EMPTY.
          return S_OK;
      }
      return E_INVALIDARG;
    default:
      return DISP_E_BADVARTYPE;
  }
}

// Turns the server's EXCEPINFO into a COleDispatchException and frees its strings, which belong to
// the receiver of the structure.
[[noreturn]] void ThrowDispatchError(EXCEPINFO& e) {
  // A server may postpone filling in the details; this must run before any field is read.
  if (e.pfnDeferredFillIn) e.pfnDeferredFillIn(&e);
  COleDispatchException x(CString(e.bstrDescription ? e.bstrDescription : L""), e.dwHelpContext, e.wCode);
  x.m_strSource = CString(e.bstrSource ? e.bstrSource : L"");
  x.m_strHelpFile = CString(e.bstrHelpFile ? e.bstrHelpFile : L"");
  // A server gives either wCode or scode. With a wCode this stays 0, which COleException::Process
  // reports as DISP_E_EXCEPTION.
  x.m_scError = e.wCode ? 0 : e.scode;
  SysFreeString(e.bstrSource);
  SysFreeString(e.bstrDescription);
  SysFreeString(e.bstrHelpFile);
  throw x;
}

// Stores the result in the caller's variable of the requested type.
void StoreResult(VARIANT& result, VARTYPE vt, void* out) {
  // VT_VARIANT accepts whatever came back; every other type is converted in place first, so the
  // switch reads the matching union field.
  if (vt != VT_VARIANT && result.vt != vt) {
    const HRESULT hr = VariantChangeType(&result, &result, 0, vt);
    if (FAILED(hr)) {
      VariantClear(&result);
      AfxThrowOleException(hr);
    }
  }
  switch (vt) {
    case VT_I1: *static_cast<CHAR*>(out) = result.cVal; break;
    case VT_UI1: *static_cast<BYTE*>(out) = result.bVal; break;
    case VT_I2: *static_cast<SHORT*>(out) = result.iVal; break;
    case VT_UI2: *static_cast<USHORT*>(out) = result.uiVal; break;
    case VT_I4: *static_cast<LONG*>(out) = result.lVal; break;
    case VT_UI4: *static_cast<ULONG*>(out) = result.ulVal; break;
    case VT_I8: *static_cast<LONGLONG*>(out) = result.llVal; break;
    case VT_UI8: *static_cast<ULONGLONG*>(out) = result.ullVal; break;
    case VT_R4: *static_cast<FLOAT*>(out) = result.fltVal; break;
    case VT_R8: case VT_DATE: *static_cast<DOUBLE*>(out) = result.dblVal; break;
    case VT_ERROR: *static_cast<SCODE*>(out) = result.scode; break;
    // The caller's variable is a BOOL, not a VARIANT_BOOL: -1 arrives as TRUE.
    case VT_BOOL: *static_cast<BOOL*>(out) = result.boolVal != 0 ? TRUE : FALSE; break;
    case VT_BSTR:
      *static_cast<CString*>(out) = CString(result.bstrVal ? result.bstrVal : L"",
                                            static_cast<int>(SysStringLen(result.bstrVal)));
      // The CString has its own copy of the text, so the BSTR must be freed here; the object and
      // VARIANT cases skip this because ownership moves to the caller.
      VariantClear(&result);
      break;
    case VT_DISPATCH: case VT_UNKNOWN:
      *static_cast<IUnknown**>(out) = result.punkVal;  // the caller owns the reference
      break;
    case VT_VARIANT:
      *static_cast<VARIANT*>(out) = result;  // the caller owns the value
      break;
    default:
      VariantClear(&result);
      AfxThrowOleException(DISP_E_BADVARTYPE);
  }
}

}  // namespace

// Checks the arguments against their type codes, converts them, calls Invoke and stores the
// result. Every failure leaves as an exception, after the converted texts have been freed.
void COleDispatchDriver::InvokeHelperV(DISPID dispid, WORD flags, VARTYPE resultType, void* resultOut,
                                       const BYTE* paramInfo, const com::InvokeArg* args, size_t count) {
  // As MFC: a driver without an object does nothing.
  if (!m_lpDispatch) return;
  // paramInfo is a zero-terminated string with one type byte per argument, so its length must
  // equal count.
  const size_t codes = paramInfo ? std::strlen(reinterpret_cast<const char*>(paramInfo)) : 0;
  if (codes != count) AfxThrowOleException(DISP_E_BADPARAMCOUNT);
  if (resultType != VT_EMPTY && !resultOut) AfxThrowOleException(E_POINTER);

  std::vector<VARIANT> reversed(count);
  std::vector<bool> owned(count, false);
  // Frees only the texts that MakeArgument allocated. Clearing the rest would release objects and
  // variants that still belong to the caller.
  const auto freeArgs = [&] {
    for (size_t k = 0; k < count; ++k) {
      bool isOwned = owned[k];
      if (isOwned) VariantClear(&reversed[k]);
    }
  };
  for (size_t k = 0; k < count; ++k) {
    bool isOwned = false;
    // DISPPARAMS wants the arguments last to first: of three, args[0] goes to reversed[2].
    const HRESULT hr = MakeArgument(paramInfo[k], args[k], &reversed[count - 1 - k], &isOwned);
    owned[count - 1 - k] = isOwned;
    if (FAILED(hr)) {
      freeArgs();
      AfxThrowOleException(hr);
    }
  }
  // A property put must name its new value DISPID_PROPERTYPUT. Named arguments come first in the
  // array, and the value, passed last, is already at reversed[0].
  DISPID named = DISPID_PROPERTYPUT;
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  DISPPARAMS params{reversed.data(), put ? &named : nullptr, static_cast<UINT>(count), put ? 1u : 0u};
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO excep{};
  UINT argErr = 0;
  const HRESULT hr = m_lpDispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                          resultType == VT_EMPTY ? nullptr : &result, &excep, &argErr);
  // Must run before the error checks below, since those throw and would leak the texts.
  freeArgs();
  if (FAILED(hr)) {
    VariantClear(&result);
    if (hr == DISP_E_EXCEPTION) ThrowDispatchError(excep);
    AfxThrowOleException(hr);
  }
  if (resultType != VT_EMPTY) StoreResult(result, resultType, resultOut);
}

void COleDispatchDriver::GetProperty(DISPID dispid, VARTYPE vt, void* value) const {
  const_cast<COleDispatchDriver*>(this)->InvokeHelper(dispid, DISPATCH_PROPERTYGET, vt, value, VTS_NONE);
}
