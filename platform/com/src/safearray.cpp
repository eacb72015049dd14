// SAFEARRAY: a block of elements with bounds per dimension. The element
// type lives in a header just before the descriptor, as on Windows.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "com/oleauto.h"

namespace {

struct Block {
  VARTYPE vt;
  SAFEARRAY sa;  // followed by cDims - 1 further bounds
};

Block* BlockOf(SAFEARRAY* psa) {
  return reinterpret_cast<Block*>(reinterpret_cast<char*>(psa) - offsetof(Block, sa));
}

ULONG ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_DATE: return 8;
    case VT_BSTR: return sizeof(BSTR);
    case VT_DISPATCH: case VT_UNKNOWN: return sizeof(IUnknown*);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
  }
}

USHORT FeaturesOf(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR: return FADF_BSTR | FADF_HAVEVARTYPE;
    case VT_VARIANT: return FADF_VARIANT | FADF_HAVEVARTYPE;
    case VT_DISPATCH: return FADF_DISPATCH | FADF_HAVEVARTYPE;
    case VT_UNKNOWN: return FADF_UNKNOWN | FADF_HAVEVARTYPE;
    default: return FADF_HAVEVARTYPE;
  }
}

size_t ElementCount(const SAFEARRAY* psa) {
  size_t n = 1;
  for (USHORT i = 0; i < psa->cDims; ++i) n *= psa->rgsabound[i].cElements;
  return n;
}

// Frees what the elements own and zeroes them.
void ClearElements(SAFEARRAY* psa, VARTYPE vt) {
  const size_t n = ElementCount(psa);
  if (!psa->pvData) return;
  for (size_t i = 0; i < n; ++i) {
    void* e = static_cast<char*>(psa->pvData) + i * psa->cbElements;
    switch (vt) {
      case VT_BSTR: SysFreeString(*static_cast<BSTR*>(e)); break;
      case VT_VARIANT: VariantClear(static_cast<VARIANT*>(e)); break;
      case VT_DISPATCH:
      case VT_UNKNOWN:
        if (IUnknown* p = *static_cast<IUnknown**>(e)) p->Release();
        break;
      default: break;
    }
  }
  std::memset(psa->pvData, 0, n * psa->cbElements);
}

// Offset of an element; indices leftmost dimension first (the bounds are
// stored rightmost first, as on Windows).
HRESULT ElementPointer(SAFEARRAY* psa, const LONG* indices, void** out) {
  if (!psa || !indices) return E_INVALIDARG;
  size_t offset = 0;
  for (USHORT d = 0; d < psa->cDims; ++d) {
    const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - 1 - d];
    const long long i = static_cast<long long>(indices[d]) - b.lLbound;
    if (i < 0 || i >= static_cast<long long>(b.cElements)) return DISP_E_BADINDEX;
    offset = offset * b.cElements + static_cast<size_t>(i);
  }
  *out = static_cast<char*>(psa->pvData) + offset * psa->cbElements;
  return S_OK;
}

HRESULT CopyElementIn(VARTYPE vt, void* slot, const void* value, size_t size) {
  switch (vt) {
    case VT_BSTR: {
      const BSTR src = *static_cast<const BSTR*>(value);
      BSTR copy = src ? SysAllocStringLen(src, SysStringLen(src)) : nullptr;
      if (src && !copy) return E_OUTOFMEMORY;
      SysFreeString(*static_cast<BSTR*>(slot));
      *static_cast<BSTR*>(slot) = copy;
      return S_OK;
    }
    case VT_VARIANT: return VariantCopy(static_cast<VARIANT*>(slot), static_cast<const VARIANT*>(value));
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      IUnknown* p = *static_cast<IUnknown* const*>(value);
      if (p) p->AddRef();
      if (IUnknown* old = *static_cast<IUnknown**>(slot)) old->Release();
      *static_cast<IUnknown**>(slot) = p;
      return S_OK;
    }
    default: std::memcpy(slot, value, size); return S_OK;
  }
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds) {
  const ULONG size = ElementSize(vt);
  if (size == 0 || dims == 0 || dims > 60 || !bounds) return nullptr;
  size_t count = 1;
  for (UINT d = 0; d < dims; ++d) {
    if (bounds[d].cElements && count > (size_t(1) << 40) / bounds[d].cElements) return nullptr;
    count *= bounds[d].cElements;
  }
  const size_t bytes = sizeof(Block) + (dims - 1) * sizeof(SAFEARRAYBOUND);
  Block* block = static_cast<Block*>(std::calloc(1, bytes));
  if (!block) return nullptr;
  block->vt = vt;
  SAFEARRAY* psa = &block->sa;
  psa->cDims = static_cast<USHORT>(dims);
  psa->fFeatures = FeaturesOf(vt);
  psa->cbElements = size;
  for (UINT d = 0; d < dims; ++d) psa->rgsabound[dims - 1 - d] = bounds[d];
  if (count) {
    psa->pvData = std::calloc(count, size);
    if (!psa->pvData) {
      std::free(block);
      return nullptr;
    }
    if (vt == VT_VARIANT)
      for (size_t i = 0; i < count; ++i) VariantInit(static_cast<VARIANT*>(psa->pvData) + i);
  }
  return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
  SAFEARRAYBOUND b{elements, lowerBound};
  return SafeArrayCreate(vt, 1, &b);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  ClearElements(psa, BlockOf(psa)->vt);
  std::free(psa->pvData);
  std::free(BlockOf(psa));
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out) {
  if (!psa || !out) return E_INVALIDARG;
  const VARTYPE vt = BlockOf(psa)->vt;
  SAFEARRAYBOUND bounds[60];
  for (USHORT d = 0; d < psa->cDims; ++d) bounds[d] = psa->rgsabound[psa->cDims - 1 - d];
  SAFEARRAY* copy = SafeArrayCreate(vt, psa->cDims, bounds);
  if (!copy) return E_OUTOFMEMORY;
  const size_t n = ElementCount(psa);
  for (size_t i = 0; i < n; ++i) {
    const HRESULT hr = CopyElementIn(vt, static_cast<char*>(copy->pvData) + i * psa->cbElements,
                                     static_cast<char*>(psa->pvData) + i * psa->cbElements, psa->cbElements);
    if (FAILED(hr)) {
      SafeArrayDestroy(copy);
      return hr;
    }
  }
  *out = copy;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt) {
  if (!psa || !vt) return E_INVALIDARG;
  *vt = BlockOf(psa)->vt;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* lower) {
  if (!psa || !lower) return E_INVALIDARG;
  if (dim < 1 || dim > psa->cDims) return DISP_E_BADINDEX;
  *lower = psa->rgsabound[psa->cDims - dim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* upper) {
  if (!psa || !upper) return E_INVALIDARG;
  if (dim < 1 || dim > psa->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - dim];
  *upper = static_cast<LONG>(static_cast<long long>(b.lLbound) + b.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* indices, void* value) {
  if (!value) return E_INVALIDARG;
  void* slot = nullptr;
  HRESULT hr = ElementPointer(psa, indices, &slot);
  if (FAILED(hr)) return hr;
  const VARTYPE vt = BlockOf(psa)->vt;
  // The out value is uninitialised memory of the caller: start it empty.
  if (vt == VT_BSTR) *static_cast<BSTR*>(value) = nullptr;
  if (vt == VT_VARIANT) VariantInit(static_cast<VARIANT*>(value));
  if (vt == VT_DISPATCH || vt == VT_UNKNOWN) *static_cast<IUnknown**>(value) = nullptr;
  return CopyElementIn(vt, value, slot, psa->cbElements);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* indices, void* value) {
  if (!psa) return E_INVALIDARG;
  const VARTYPE vt = BlockOf(psa)->vt;
  // As on Windows, a text or an object is passed as itself (the BSTR or the
  // interface pointer, null allowed), every other type by its address.
  const bool byValue = vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN;
  if (!value && !byValue) return E_INVALIDARG;
  void* slot = nullptr;
  const HRESULT hr = ElementPointer(psa, indices, &slot);
  if (FAILED(hr)) return hr;
  return CopyElementIn(vt, slot, byValue ? static_cast<const void*>(&value) : value, psa->cbElements);
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data) {
  if (!psa || !data) return E_INVALIDARG;
  SafeArrayLock(psa);
  *data = psa->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }
