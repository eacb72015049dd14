// VARIANTs on the wire: {"t":<VARTYPE>,"v":<value>} in JSON; arrays (one
// dimension) carry their lower bound as "lb" and their elements in "v";
// objects travel as handles that the two sides map to objects.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "com/oleauto.h"
#include "json.h"

namespace com::wire {

// Sending side: the handle under which the receiver will know the object.
using ObjectOut = std::function<HRESULT(IDispatch* object, std::uint64_t* handle)>;
// Receiving side: a new reference to the object behind a handle (0 is the
// null object and never reaches the callback).
using ObjectIn = std::function<HRESULT(std::uint64_t handle, IDispatch** object)>;

// DISP_E_BADVARTYPE for a value that cannot travel (references, arrays of
// more than one dimension, VT_UNKNOWN, VT_CY …).
HRESULT AppendVariant(std::string* out, const VARIANT& v, const ObjectOut& objects);
// E_INVALIDARG for a malformed value; *out is VT_EMPTY then.
HRESULT ReadVariant(const json::Value& j, VARIANT* out, const ObjectIn& objects);

}  // namespace com::wire
