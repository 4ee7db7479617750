#include <cstring>

#include "dshow/capture.h"
#include "ksprop.h"

namespace dshow {

namespace {

const HRESULT kSetUnsupported = _HRESULT_TYPEDEF_(0x80070492u);
const HRESULT kIdUnsupported = _HRESULT_TYPEDEF_(0x80070490u);

}  // namespace

HRESULT GetPinCategoryProperty(REFGUID category, REFGUID set, DWORD id, LPVOID data, DWORD length, DWORD* returned) {
  if (set != AMPROPSETID_Pin) return kSetUnsupported;
  if (id != AMPROPERTY_PIN_CATEGORY) return kIdUnsupported;
  if (!data && !returned) return E_POINTER;
  if (returned) *returned = sizeof(GUID);
  if (!data) return S_OK;  // the caller asks for the size
  if (length < sizeof(GUID)) return E_UNEXPECTED;
  std::memcpy(data, &category, sizeof(GUID));
  return S_OK;
}

HRESULT QueryPinCategorySupport(REFGUID set, DWORD id, DWORD* support) {
  if (set != AMPROPSETID_Pin) return kSetUnsupported;
  if (id != AMPROPERTY_PIN_CATEGORY) return kIdUnsupported;
  if (support) *support = detail::kSupportGet;
  return S_OK;
}

// The pin's object implements the interface under its own declaration (bda's
// IKsPropertySet), so the call goes through the same slots of another type.
__attribute__((no_sanitize("vptr"))) bool PinCategory(IPin* pin, GUID* category) {
  detail::KsPropertySet* ks = nullptr;
  if (!pin || FAILED(pin->QueryInterface(detail::kIID_KsPropertySet, reinterpret_cast<void**>(&ks)))) return false;
  DWORD returned = 0;
  GUID g = GUID_NULL;
  HRESULT hr = ks->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &g, sizeof g, &returned);
  ks->Release();
  if (FAILED(hr) || returned != sizeof g) return false;
  *category = g;
  return true;
}

}  // namespace dshow
