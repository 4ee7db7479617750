// The pins' property-set interface as the media graph calls it. Its public
// declaration (IKsPropertySet) is with the kernel-streaming interfaces in bda;
// here only its slots and id, for the pin category.
#pragma once

#include "com/unknown.h"

namespace dshow::detail {

DEFINE_GUID(kIID_KsPropertySet, 0x31EFAC30, 0x515C, 0x11D0, 0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93);
constexpr DWORD kSupportGet = 1;

struct KsPropertySet : public IUnknown {
  STDMETHOD(Set)(REFGUID set, DWORD id, LPVOID instance, DWORD instanceLength, LPVOID data, DWORD length) PURE;
  STDMETHOD(Get)(REFGUID set, DWORD id, LPVOID instance, DWORD instanceLength, LPVOID data, DWORD length,
                 DWORD* returned) PURE;
  STDMETHOD(QuerySupported)(REFGUID set, DWORD id, DWORD* support) PURE;
};

}  // namespace dshow::detail
