#include <cstring>

#include "dshow/capture.h"

namespace dshow {

HRESULT GetPinCategoryProperty(REFGUID category, REFGUID set, DWORD id, LPVOID data, DWORD length, DWORD* returned) {
  if (set != AMPROPSETID_Pin) return E_PROP_SET_UNSUPPORTED;
  if (id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
  if (!data && !returned) return E_POINTER;
  if (returned) *returned = sizeof(GUID);
  if (!data) return S_OK;  // the caller asks for the size
  if (length < sizeof(GUID)) return E_UNEXPECTED;
  std::memcpy(data, &category, sizeof(GUID));
  return S_OK;
}

HRESULT QueryPinCategorySupport(REFGUID set, DWORD id, DWORD* support) {
  if (set != AMPROPSETID_Pin) return E_PROP_SET_UNSUPPORTED;
  if (id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
  if (support) *support = KSPROPERTY_SUPPORT_GET;
  return S_OK;
}

bool PinCategory(IPin* pin, GUID* category) {
  IKsPropertySet* ks = nullptr;
  if (!pin || FAILED(pin->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&ks)))) return false;
  DWORD returned = 0;
  GUID g = GUID_NULL;
  HRESULT hr = ks->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &g, sizeof g, &returned);
  ks->Release();
  if (FAILED(hr) || returned != sizeof g) return false;
  *category = g;
  return true;
}

}  // namespace dshow
