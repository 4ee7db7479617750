// IKsPropertySet: property sets of filters and pins (pin categories, tuner
// status, drivers' private channels).
#pragma once

#include "com/unknown.h"

DEFINE_GUID(IID_IKsPropertySet, 0x31EFAC30, 0x515C, 0x11D0, 0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93);
// Pin property set: AMPROPERTY_PIN_CATEGORY answers the pin's category GUID.
DEFINE_GUID(AMPROPSETID_Pin, 0x9B00F101, 0x1567, 0x11D1, 0xB3, 0xF1, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5);

enum AMPROPERTY_PIN { AMPROPERTY_PIN_CATEGORY = 0, AMPROPERTY_PIN_MEDIUM = 1 };

#define KSPROPERTY_SUPPORT_GET 1
#define KSPROPERTY_SUPPORT_SET 2

struct IKsPropertySet : public IUnknown {
  STDMETHOD(Set)(REFGUID propSet, DWORD id, LPVOID instance, DWORD instanceLength, LPVOID data,
                 DWORD dataLength) PURE;
  // Copies the property into data; *returned gets its size.
  STDMETHOD(Get)(REFGUID propSet, DWORD id, LPVOID instance, DWORD instanceLength, LPVOID data, DWORD dataLength,
                 DWORD* returned) PURE;
  // KSPROPERTY_SUPPORT_GET/SET bits; E_PROP_SET_UNSUPPORTED / E_PROP_ID_UNSUPPORTED.
  STDMETHOD(QuerySupported)(REFGUID propSet, DWORD id, DWORD* support) PURE;
};

#define E_PROP_ID_UNSUPPORTED HRESULT_FROM_WIN32(1168L)
#define E_PROP_SET_UNSUPPORTED HRESULT_FROM_WIN32(1170L)
