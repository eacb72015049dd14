// The MFC automation client classes: COleVariant, COleDispatchDriver,
// COleException, COleDispatchException and COleMessageFilter.
//
// Failed calls throw the exception classes by value (as CArchiveException
// does in this code base): catch (const COleDispatchException& e) for an
// error the object reported, catch (const COleException& e) for a call that
// failed as such (no such member, wrong arguments, server gone, call
// rejected and cancelled …).
//
// Timings of a call into another process (all on the calling thread):
// - A call the server rejects as busy is retried quietly for
//   CallTimings::busyDialogAfter (1 s); then the registered message filter's
//   OnBusyDialog decides: 2 retry now, 3 retry after the standard delay
//   (CallTimings::retryDelay, 1 s), -1 cancel the call (COleException with
//   RPC_E_CALL_REJECTED). After each answer the next second of rejections
//   reaches OnBusyDialog again. With no filter registered a rejected call
//   fails at once with RPC_E_CALL_REJECTED, as without a message filter.
// - When a call has waited CallTimings::notRespondingAfter (10 s) for its
//   answer, OnNotRespondingDialog is called once for that call; -1 cancels
//   the call (RPC_E_CALL_CANCELED), any other answer keeps waiting.
// - While any call waits (for an answer or for the next retry),
//   OnMessagePending is called about every CallTimings::pendingInterval
//   (100 ms), re-entrantly: it may run new calls of its own.
// - A server that dies or disconnects fails the call with RPC_E_DISCONNECTED
//   at once, never a hang.
// - CreateDispatch waits up to 60 s for the server it started to announce
//   itself in the running object table (OnMessagePending keeps being called
//   meanwhile); a server that ends or does not announce itself in time makes
//   it answer FALSE (CO_E_SERVER_EXEC_FAILURE).
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "afx/cstring.h"
#include "com/oleauto.h"

// ---------------------------------------------------------------- VTS_*
// Parameter-type strings for InvokeHelper, concatenated: VTS_BSTR VTS_I4.
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_DATE "\x07"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_I1 "\x10"
#define VTS_UI1 "\x11"
#define VTS_UI2 "\x12"
#define VTS_UI4 "\x13"
#define VTS_I8 "\x14"
#define VTS_UI8 "\x15"

// ---------------------------------------------------------------- exceptions
class COleException : public std::exception {
 public:
  explicit COleException(SCODE sc) : m_sc(sc) {}
  const char* what() const noexcept override;
  // The message of m_sc; FALSE when there is none.
  BOOL GetErrorMessage(LPTSTR text, UINT maxChars, UINT* helpContext = nullptr) const;
  // The SCODE behind any exception of this layer (E_UNEXPECTED for others).
  static SCODE Process(const std::exception& e);

  SCODE m_sc;

 private:
  mutable std::string m_what;
};

class COleDispatchException : public std::exception {
 public:
  COleDispatchException(const CString& description, UINT helpId, WORD code)
      : m_wCode(code), m_strDescription(description), m_dwHelpContext(helpId) {}
  const char* what() const noexcept override;
  BOOL GetErrorMessage(LPTSTR text, UINT maxChars, UINT* helpContext = nullptr) const;

  WORD m_wCode;
  CString m_strDescription;
  DWORD m_dwHelpContext;
  CString m_strHelpFile;
  CString m_strSource;
  SCODE m_scError = 0;

 private:
  mutable std::string m_what;
};

[[noreturn]] void AfxThrowOleException(SCODE sc);
[[noreturn]] void AfxThrowOleDispatchException(WORD code, LPCTSTR description, UINT helpId = 0);

// OLE start and end of the program. Nothing to set up here; kept so the
// program's start-up reads as designed.
BOOL AfxOleInit();
void AfxOleTerm(BOOL justRevoke = FALSE);

// ---------------------------------------------------------------- COleVariant
class COleVariant : public tagVARIANT {
 public:
  COleVariant();
  COleVariant(const VARIANT& src);
  COleVariant(LPCVARIANT src);
  COleVariant(const COleVariant& src);
  COleVariant(COleVariant&& src) noexcept;
  // vt VT_BSTR (default) stores a BSTR.
  COleVariant(LPCTSTR text, VARTYPE vt = VT_BSTR);
  COleVariant(const CString& text);
  COleVariant(BYTE value);
  // vt VT_I2 (default) or VT_BOOL.
  COleVariant(short value, VARTYPE vt = VT_I2);
  // vt VT_I4 (default), VT_ERROR or VT_BOOL.
  COleVariant(long value, VARTYPE vt = VT_I4);
  COleVariant(int value, VARTYPE vt = VT_I4);
  COleVariant(float value);
  COleVariant(double value);
  ~COleVariant();

  COleVariant& operator=(const COleVariant& src);
  COleVariant& operator=(COleVariant&& src) noexcept;
  COleVariant& operator=(const VARIANT& src);
  COleVariant& operator=(LPCTSTR text);
  COleVariant& operator=(const CString& text);
  COleVariant& operator=(short value);
  COleVariant& operator=(long value);
  COleVariant& operator=(int value);
  COleVariant& operator=(double value);

  bool operator==(const VARIANT& other) const;
  bool operator!=(const VARIANT& other) const { return !(*this == other); }
  // Two COleVariants: without it, C++20's reversed candidate of the VARIANT
  // form makes the comparison ambiguous (clang warns).
  bool operator==(const COleVariant& other) const { return *this == static_cast<const VARIANT&>(other); }

  void Clear();
  // Converts in place (or from src); throws COleException on failure.
  void ChangeType(VARTYPE vt, LPVARIANT src = nullptr);
  // Takes over src (which becomes VT_EMPTY).
  void Attach(VARIANT& src);
  VARIANT Detach();
  void SetString(LPCTSTR text, VARTYPE vt);

  operator LPVARIANT() { return this; }
  operator LPCVARIANT() const { return this; }
};

// ---------------------------------------------------------------- driver
namespace com {

// One argument of InvokeHelper as the caller passed it; InvokeHelper
// converts it to the VARIANT its VTS_* code asks for.
struct InvokeArg {
  enum Kind { Integer, Real, Text, Object, Variant, Null };
  Kind kind = Null;
  LONGLONG integer = 0;
  double real = 0;
  const wchar_t* text = nullptr;
  IDispatch* object = nullptr;
  const VARIANT* variant = nullptr;

  InvokeArg(std::nullptr_t) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
  InvokeArg(T v) : kind(Integer), integer(static_cast<LONGLONG>(v)) {}
  template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  InvokeArg(T v) : kind(Real), real(static_cast<double>(v)) {}
  InvokeArg(const wchar_t* t) : kind(Text), text(t) {}
  InvokeArg(const CString& t) : kind(Text), text(t.wc_str()) {}
  InvokeArg(IDispatch* o) : kind(Object), object(o) {}
  InvokeArg(const VARIANT* v) : kind(Variant), variant(v) {}
  InvokeArg(const VARIANT& v) : kind(Variant), variant(&v) {}
};

// Timings of calls into other processes (see the top of this file). The
// defaults are the platform's; tests may shorten them.
struct CallTimings {
  std::chrono::milliseconds busyDialogAfter{1000};
  std::chrono::milliseconds retryDelay{1000};
  std::chrono::milliseconds notRespondingAfter{10000};
  std::chrono::milliseconds pendingInterval{100};
};
const CallTimings& GetCallTimings();
void SetCallTimings(const CallTimings& timings);

}  // namespace com

class COleDispatchDriver {
 public:
  COleDispatchDriver();
  explicit COleDispatchDriver(LPDISPATCH dispatch, BOOL autoRelease = TRUE);
  COleDispatchDriver(const COleDispatchDriver& src);
  COleDispatchDriver& operator=(const COleDispatchDriver& src);
  virtual ~COleDispatchDriver();

  // Starts the class's server (its LocalServer32 command in the registry
  // store) and attaches to the object it serves. FALSE on any failure, with
  // the reason in *error when given.
  BOOL CreateDispatch(REFCLSID clsid, COleException* error = nullptr);
  BOOL CreateDispatch(LPCTSTR progId, COleException* error = nullptr);

  // Takes over the caller's reference (released by ReleaseDispatch when
  // autoRelease). A driver that holds an object lets go of it first.
  void AttachDispatch(LPDISPATCH dispatch, BOOL autoRelease = TRUE);
  // Hands the reference back to the caller; the driver is empty afterwards.
  LPDISPATCH DetachDispatch();
  void ReleaseDispatch();

  // Calls member dispid. result: VT_EMPTY (no result) or the type that
  // *resultOut receives: VT_I2 short, VT_I4 LONG, VT_R4 float, VT_R8 double,
  // VT_BOOL BOOL, VT_BSTR CString, VT_DISPATCH LPDISPATCH (a new
  // reference), VT_VARIANT VARIANT (the caller clears it), VT_ERROR SCODE.
  // paramInfo: the VTS_* codes of the arguments that follow. VTS_BSTR takes
  // a text, VTS_VARIANT a VARIANT (or a pointer to one), VTS_DISPATCH an
  // object, the numeric codes numbers. Throws on failure; a driver without
  // an object does nothing.
  template <typename... Args>
  void InvokeHelper(DISPID dispid, WORD flags, VARTYPE result, void* resultOut, const BYTE* paramInfo,
                    Args&&... args) {
    const com::InvokeArg list[] = {com::InvokeArg(std::forward<Args>(args))..., com::InvokeArg(nullptr)};
    InvokeHelperV(dispid, flags, result, resultOut, paramInfo, list, sizeof...(Args));
  }
  template <typename... Args>
  void InvokeHelper(DISPID dispid, WORD flags, VARTYPE result, void* resultOut, const char* paramInfo,
                    Args&&... args) {
    InvokeHelper(dispid, flags, result, resultOut, reinterpret_cast<const BYTE*>(paramInfo),
                 std::forward<Args>(args)...);
  }
  void InvokeHelperV(DISPID dispid, WORD flags, VARTYPE result, void* resultOut, const BYTE* paramInfo,
                     const com::InvokeArg* args, size_t count);

  void GetProperty(DISPID dispid, VARTYPE vt, void* value) const;
  template <typename T>
  void SetProperty(DISPID dispid, VARTYPE vt, T&& value) {
    const char info[2] = {static_cast<char>(vt), 0};
    InvokeHelper(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, info, std::forward<T>(value));
  }

  operator LPDISPATCH() const { return m_lpDispatch; }

  LPDISPATCH m_lpDispatch = nullptr;
  BOOL m_bAutoRelease = TRUE;
};

// ---------------------------------------------------------------- filter
using HTASK = void*;
struct MSG {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// The program's answer to busy and unanswered calls. One filter is
// registered per process at a time (the last Register wins).
class COleMessageFilter {
 public:
  COleMessageFilter();
  virtual ~COleMessageFilter();

  BOOL Register();
  void Revoke();

  // A call was rejected as busy for CallTimings::busyDialogAfter. Answer
  // 2 (retry now), 3 (retry after the standard delay) or -1 (cancel). The
  // base answers 3.
  virtual int OnBusyDialog(HTASK busyTask);
  // A call has waited CallTimings::notRespondingAfter for its answer. -1
  // cancels the call; anything else keeps waiting. The base answers 3.
  virtual int OnNotRespondingDialog(HTASK busyTask);
  // Called about every CallTimings::pendingInterval while a call waits. The
  // base runs the message pump installed with SetMessagePump (the GUI
  // installs one that paints and dispatches events) and answers FALSE.
  virtual BOOL OnMessagePending(const MSG* msg);

  // The pump the base OnMessagePending runs; empty for none.
  static void SetMessagePump(std::function<void()> pump);
  // The registered filter, or null.
  static COleMessageFilter* GetRegistered();
};
