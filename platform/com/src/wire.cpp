/*
 * Turns VARIANTs into JSON text and back. A value travels as an object with its type number in "t"
 * and its content in "v"; an array adds its lower bound in "lb", so a VT_I4 of 5 is {"t":3,"v":5}
 * and a VT_I4 array of 1 and 2 from bound 0 is {"t":8195,"lb":0,"v":[1,2]}. The writing and
 * reading halves mirror each other and must change together. In both, the variant function handles
 * the envelope and arrays, the scalar function handles one value, and they call each other for
 * VARIANT elements. Interface pointers cross as numeric handles that the caller's callbacks
 * translate.
 */
#include "wire.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace com::wire {
namespace {

// The outermost value has depth 0 and each VARIANT element adds one, so eight levels below the top
// are accepted. The limit bounds the recursion in both directions.
constexpr int kMaxNesting = 8;  // arrays of VARIANTs holding arrays …

bool ScalarTravels(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT: case VT_R4: case VT_R8:
    case VT_DATE: case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL:
      return true;
    default:
      return false;
  }
}

// VT_EMPTY and VT_NULL are no element types of their own, but an element of a VT_VARIANT array may
// hold them.
bool ElementTravels(VARTYPE vt) { return vt == VT_VARIANT || (ScalarTravels(vt) && vt != VT_EMPTY && vt != VT_NULL); }

void AppendRealValue(std::string* out, double r) {
  // JSON has no numbers for these, so they travel as strings that ReadReal knows.
  if (std::isnan(r)) *out += "\"nan\"";
  else if (std::isinf(r)) *out += r > 0 ? "\"inf\"" : "\"-inf\"";
  else json::AppendReal(out, r);
}

HRESULT AppendVariantAt(std::string* out, const VARIANT& v, const ObjectOut& objects, int depth);

// The "v" part of a scalar of type vt held in v.
HRESULT AppendScalarValue(std::string* out, VARTYPE vt, const VARIANT& v, const ObjectOut& objects, int depth) {
  // The switch goes by the vt argument and not by v.vt, because array elements arrive in a view
  // whose own vt stays VT_EMPTY.
  switch (vt) {
    case VT_EMPTY: case VT_NULL: *out += "null"; return S_OK;
    case VT_I1: json::AppendInt(out, v.cVal); return S_OK;
    case VT_I2: json::AppendInt(out, v.iVal); return S_OK;
    case VT_I4: json::AppendInt(out, v.lVal); return S_OK;
    case VT_INT: json::AppendInt(out, v.intVal); return S_OK;
    case VT_I8: json::AppendInt(out, v.llVal); return S_OK;
    case VT_ERROR: json::AppendInt(out, v.scode); return S_OK;
    case VT_UI1: json::AppendInt(out, v.bVal); return S_OK;
    case VT_UI2: json::AppendInt(out, v.uiVal); return S_OK;
    case VT_UI4: json::AppendInt(out, v.ulVal); return S_OK;
    case VT_UINT: json::AppendInt(out, v.uintVal); return S_OK;
    case VT_UI8:
      // Values above the signed range travel as text.
      if (v.ullVal > static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max())) {
        json::AppendString(out, std::to_string(v.ullVal));
      } else {
        json::AppendInt(out, static_cast<std::int64_t>(v.ullVal));
      }
      return S_OK;
    case VT_R4: AppendRealValue(out, v.fltVal); return S_OK;
    case VT_R8: case VT_DATE: AppendRealValue(out, v.dblVal); return S_OK;
    case VT_BOOL: *out += v.boolVal ? "true" : "false"; return S_OK;
    case VT_BSTR:
      // The explicit length keeps embedded nulls. A null BSTR is written as an empty string, so it
      // reads back as an allocated empty one.
      json::AppendString(out, v.bstrVal ? v.bstrVal : L"", SysStringLen(v.bstrVal));
      return S_OK;
    case VT_DISPATCH: {
      // Handle 0 stands for a null object, which needs no callback. Other handles must stay within
      // the signed 64-bit range, since ReadInteger refuses a negative number for an unsigned type.
      std::uint64_t handle = 0;
      if (v.pdispVal) {
        const HRESULT hr = objects ? objects(v.pdispVal, &handle) : DISP_E_BADVARTYPE;
        if (FAILED(hr)) return hr;
      }
      json::AppendInt(out, static_cast<std::int64_t>(handle));
      return S_OK;
    }
    case VT_VARIANT: return AppendVariantAt(out, *v.pvarVal, objects, depth + 1);
    default: return DISP_E_BADVARTYPE;
  }
}

HRESULT AppendVariantAt(std::string* out, const VARIANT& v, const ObjectOut& objects, int depth) {
  if (depth > kMaxNesting) return DISP_E_BADVARTYPE;
  *out += "{\"t\":";
  json::AppendInt(out, v.vt);
  // The text has been started by now, so after a failure the caller must discard what was appended
  // to out.
  if (v.vt & VT_BYREF) return DISP_E_BADVARTYPE;
  if (v.vt & VT_ARRAY) {
    const VARTYPE elem = v.vt & VT_TYPEMASK;
    if ((v.vt & ~(VT_ARRAY | VT_TYPEMASK)) || !ElementTravels(elem)) return DISP_E_BADVARTYPE;
    SAFEARRAY* psa = v.parray;
    if (!psa) {
      *out += ",\"v\":null}";
      return S_OK;
    }
    // Starts as a type that ElementTravels refuses, so if the call leaves it unset the comparison
    // below fails. The stored type has to match because the elements are copied by their stored
    // size and then read as elem.
    VARTYPE stored = VT_EMPTY;
    SafeArrayGetVartype(psa, &stored);
    if (psa->cDims != 1 || stored != elem) return DISP_E_BADVARTYPE;
    *out += ",\"lb\":";
    json::AppendInt(out, psa->rgsabound[0].lLbound);
    *out += ",\"v\":[";
    for (ULONG k = 0; k < psa->rgsabound[0].cElements; ++k) {
      if (k) out->push_back(',');
      const char* slot = static_cast<const char*>(psa->pvData) + static_cast<size_t>(k) * psa->cbElements;
      VARIANT view;  // borrows the element's bits, owns nothing
      VariantInit(&view);
      // A VARIANT element is pointed to in place. Other elements are copied to the start of the
      // union, where its members all begin, so AppendScalarValue finds the value under the member
      // for elem.
      if (elem == VT_VARIANT)
        view.pvarVal = reinterpret_cast<VARIANT*>(const_cast<char*>(slot));
      else
        std::memcpy(&view.llVal, slot, psa->cbElements);
      const HRESULT hr = AppendScalarValue(out, elem, view, objects, depth);
      if (FAILED(hr)) return hr;
    }
    *out += "]}";
    return S_OK;
  }
  if (!ScalarTravels(v.vt)) return DISP_E_BADVARTYPE;
  // VT_EMPTY is written without "v", as {"t":0}; ReadVariantAt treats the missing value as null.
  if (v.vt == VT_EMPTY) {
    out->push_back('}');
    return S_OK;
  }
  *out += ",\"v\":";
  const HRESULT hr = AppendScalarValue(out, v.vt, v, objects, depth);
  if (FAILED(hr)) return hr;
  out->push_back('}');
  return S_OK;
}

// Reads a whole number only if it fits T. The upper limit is compared as unsigned because the
// maximum of a 64-bit unsigned T would turn into -1 as a signed number; the j.i > 0 test keeps
// negatives out of that comparison. For VARTYPE, 65535 passes and 65536 is refused.
template <typename T>
bool ReadInteger(const json::Value& j, T* out) {
  if (j.type != json::Value::Int) return false;
  if (j.i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
      (j.i > 0 && static_cast<std::uint64_t>(j.i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
    return false;
  *out = static_cast<T>(j.i);
  return true;
}

bool ReadReal(const json::Value& j, double* out) {
  if (j.IsNumber()) {
    *out = j.AsReal();
    return true;
  }
  if (j.type != json::Value::String) return false;
  if (j.s == "nan") *out = std::numeric_limits<double>::quiet_NaN();
  else if (j.s == "inf") *out = std::numeric_limits<double>::infinity();
  else if (j.s == "-inf") *out = -std::numeric_limits<double>::infinity();
  else return false;
  return true;
}

HRESULT ReadVariantAt(const json::Value& j, VARIANT* out, const ObjectIn& objects, int depth);

// Reads a scalar of type vt from its "v" value into out (owned).
HRESULT ReadScalarValue(const json::Value& j, VARTYPE vt, VARIANT* out, const ObjectIn& objects, int depth) {
  // The vt is set only at the end, so after a failure out is still VT_EMPTY and owns nothing.
  VariantInit(out);
  bool ok = true;
  switch (vt) {
    case VT_EMPTY: case VT_NULL: ok = j.type == json::Value::Null; break;
    case VT_I1: ok = ReadInteger(j, &out->cVal); break;
    case VT_I2: ok = ReadInteger(j, &out->iVal); break;
    case VT_I4: ok = ReadInteger(j, &out->lVal); break;
    case VT_INT: ok = ReadInteger(j, &out->intVal); break;
    case VT_I8: ok = ReadInteger(j, &out->llVal); break;
    case VT_ERROR: ok = ReadInteger(j, &out->scode); break;
    case VT_UI1: ok = ReadInteger(j, &out->bVal); break;
    case VT_UI2: ok = ReadInteger(j, &out->uiVal); break;
    case VT_UI4: ok = ReadInteger(j, &out->ulVal); break;
    case VT_UINT: ok = ReadInteger(j, &out->uintVal); break;
    case VT_UI8:
      if (j.type == json::Value::String) {
        char* end = nullptr;
        // strtoull sets errno on overflow but does not reset it on success, so an old value would
        // look like a failure.
        errno = 0;
        out->ullVal = std::strtoull(j.s.c_str(), &end, 10);
        // The whole text must be used up. A leading minus is refused because strtoull would accept
        // "-1" and wrap it to the largest value.
        ok = !j.s.empty() && *end == 0 && errno == 0 && j.s[0] != '-';
      } else {
        ok = ReadInteger(j, &out->ullVal);
      }
      break;
    case VT_R4: {
      double r = 0;
      ok = ReadReal(j, &r);
      out->fltVal = static_cast<float>(r);
      break;
    }
    case VT_R8: case VT_DATE: ok = ReadReal(j, &out->dblVal); break;
    case VT_BOOL:
      ok = j.type == json::Value::Bool;
      out->boolVal = j.b ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case VT_BSTR: {
      if (j.type != json::Value::String) return E_INVALIDARG;
      const std::wstring w = json::Widen(j.s);
      out->bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
      if (!out->bstrVal) return E_OUTOFMEMORY;
      break;
    }
    case VT_DISPATCH: {
      std::uint64_t handle = 0;
      if (!ReadInteger(j, &handle)) return E_INVALIDARG;
      if (handle) {
        if (!objects) return E_INVALIDARG;
        IDispatch* object = nullptr;
        const HRESULT hr = objects(handle, &object);
        if (FAILED(hr)) return hr;
        // No AddRef is made here, so the callback must hand over a reference of its own; clearing
        // the VARIANT later releases it.
        out->pdispVal = object;
      }
      break;
    }
    // The nested call fills in out completely, its own vt included, so the vt assignment below
    // must not run.
    case VT_VARIANT: return ReadVariantAt(j, out, objects, depth + 1);
    default: return E_INVALIDARG;
  }
  if (!ok) {
    // A plain reset is enough: the cases that allocate or take a reference return directly on
    // failure and never clear ok.
    VariantInit(out);
    return E_INVALIDARG;
  }
  out->vt = vt;
  return S_OK;
}

HRESULT ReadVariantAt(const json::Value& j, VARIANT* out, const ObjectIn& objects, int depth) {
  VariantInit(out);
  if (depth > kMaxNesting || j.type != json::Value::Object) return E_INVALIDARG;
  const json::Value* t = j.Find("t");
  VARTYPE vt = 0;
  if (!t || !ReadInteger(*t, &vt)) return E_INVALIDARG;
  const json::Value* value = j.Find("v");
  static const json::Value kNull;
  if (!value) value = &kNull;
  if (vt & VT_ARRAY) {
    const VARTYPE elem = vt & VT_TYPEMASK;
    if ((vt & ~(VT_ARRAY | VT_TYPEMASK)) || !ElementTravels(elem)) return E_INVALIDARG;
    if (value->type == json::Value::Null) {
      out->vt = vt;
      return S_OK;
    }
    const json::Value* lbValue = j.Find("lb");
    LONG lb = 0;
    if (value->type != json::Value::Array || (lbValue && !ReadInteger(*lbValue, &lb))) return E_INVALIDARG;
    // Keeps the casts of the size to ULONG and of each index to LONG exact.
    if (value->items.size() > std::numeric_limits<LONG>::max()) return E_INVALIDARG;
    SAFEARRAY* psa = SafeArrayCreateVector(elem, lb, static_cast<ULONG>(value->items.size()));
    if (!psa) return E_OUTOFMEMORY;
    for (size_t k = 0; k < value->items.size(); ++k) {
      VARIANT item;
      HRESULT hr = ReadScalarValue(value->items[k], elem, &item, objects, depth);
      if (SUCCEEDED(hr)) {
        LONG index = lb + static_cast<LONG>(k);
        // SafeArrayPutElement expects the pointer itself for a BSTR or an interface, and the
        // address of the value for other types. For VT_VARIANT the value is the whole item.
        void* arg = elem == VT_VARIANT ? static_cast<void*>(&item)
                    : elem == VT_BSTR ? static_cast<void*>(item.bstrVal)
                    : elem == VT_DISPATCH ? static_cast<void*>(item.pdispVal)
                                          : static_cast<void*>(&item.llVal);
        hr = SafeArrayPutElement(psa, &index, arg);
        // The array has made its own copy or taken its own reference, so the item is released
        // whether or not the put succeeded.
        VariantClear(&item);
      }
      if (FAILED(hr)) {
        // Also frees the elements stored so far; out has not been given the array yet and stays
        // VT_EMPTY.
        SafeArrayDestroy(psa);
        return hr;
      }
    }
    out->vt = vt;
    out->parray = psa;
    return S_OK;
  }
  // A type with VT_BYREF or other flag bits matches no case there and is refused, as is a bare
  // VT_VARIANT.
  if (!ScalarTravels(vt)) return E_INVALIDARG;
  return ReadScalarValue(*value, vt, out, objects, depth);
}

}  // namespace

HRESULT AppendVariant(std::string* out, const VARIANT& v, const ObjectOut& objects) {
  return AppendVariantAt(out, v, objects, 0);
}

HRESULT ReadVariant(const json::Value& j, VARIANT* out, const ObjectIn& objects) {
  return ReadVariantAt(j, out, objects, 0);
}

}  // namespace com::wire
