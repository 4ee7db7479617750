/*
 * Allocates length-prefixed strings and manages the ownership of variant contents. VariantClear
 * and VariantCopy handle strings and interface pointers; other types are plain values.
 */
#include "com/variant.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

// A BSTR points just after a 32-bit byte length and ends with a NUL.
BSTR SysAllocStringLen(const OLECHAR* text, UINT len) {
  // With 4-byte characters, a length of 9 takes 4 + 40 = 44 bytes and stores 36 as the prefix. A
  // null text gives zeroed characters.
  auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + (len + 1) * sizeof(OLECHAR)));
  if (!block) return nullptr;
  uint32_t bytes = len * sizeof(OLECHAR);
  std::memcpy(block, &bytes, sizeof bytes);
  BSTR s = reinterpret_cast<BSTR>(block + sizeof(uint32_t));
  if (text)
    std::memcpy(s, text, len * sizeof(OLECHAR));
  else
    std::memset(s, 0, len * sizeof(OLECHAR));
  s[len] = 0;
  return s;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

// The allocation begins at the prefix, so that address must be freed.
void SysFreeString(BSTR bstr) {
  if (bstr) std::free(reinterpret_cast<char*>(bstr) - sizeof(uint32_t));
}

UINT SysStringLen(BSTR bstr) {
  if (!bstr) return 0;
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<char*>(bstr) - sizeof(uint32_t), sizeof bytes);
  return bytes / sizeof(OLECHAR);
}

// Releases nothing, so it suits only variants that own nothing.
void VariantInit(VARIANT* v) {
  std::memset(v, 0, sizeof *v);
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
  if (v->vt == VT_UNKNOWN && v->punkVal) v->punkVal->Release();
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dst, const VARIANT* src) {
  if (!dst || !src) return E_INVALIDARG;
  // Without this check, clearing the target would destroy the source.
  if (dst == src) return S_OK;
  VariantClear(dst);
  *dst = *src;
  if (src->vt == VT_BSTR && src->bstrVal) {
    // Copying by stored length preserves embedded NULs. Until this assignment both variants share
    // one pointer.
    dst->bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
    if (!dst->bstrVal) {
      VariantInit(dst);
      return E_OUTOFMEMORY;
    }
  }
  if (src->vt == VT_UNKNOWN && src->punkVal) src->punkVal->AddRef();
  return S_OK;
}
