// Helpers the device manager's files share.
#pragma once

#include <cstdio>

#include "com/objbase.h"
#include "dshow/strmif.h"
#include "dshow/uuids.h"

namespace devicemanager {

// Copies a text into a fixed field, cut to fit.
inline void CopyText(char* dst, size_t size, const char* src) {
  if (dst && size > 0) std::snprintf(dst, size, "%s", src);
}

// The devices of a category from the system device enumerator; the enumerator's
// failure, or E_UNEXPECTED for a category that cannot be enumerated or is empty.
inline HRESULT EnumerateMonikers(REFGUID category, IEnumMoniker** out) {
  *out = nullptr;
  ICreateDevEnum* devices = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices));
  if (FAILED(hr)) return hr;
  hr = devices->CreateClassEnumerator(category, out, 0);
  devices->Release();
  if (hr == S_OK && *out) return S_OK;
  if (*out) (*out)->Release();
  *out = nullptr;
  return E_UNEXPECTED;
}

}  // namespace devicemanager
