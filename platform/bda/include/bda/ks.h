// Kernel-streaming interfaces of driver filters and pins: property sets
// (IKsPropertySet, IKsControl), the property identifier, the BDA and KS
// categories and data formats.
#pragma once

#include "com/unknown.h"

#define KSPROPERTY_TYPE_GET 0x00000001
#define KSPROPERTY_TYPE_SET 0x00000002
#define KSPROPERTY_TYPE_BASICSUPPORT 0x00000200
#define KSPROPERTY_SUPPORT_GET 1
#define KSPROPERTY_SUPPORT_SET 2

// ERROR_SET_NOT_FOUND and ERROR_NOT_FOUND as results: the set or the id is not offered.
#define E_PROP_SET_UNSUPPORTED _HRESULT_TYPEDEF_(0x80070492u)
#define E_PROP_ID_UNSUPPORTED _HRESULT_TYPEDEF_(0x80070490u)

DEFINE_GUID(IID_IKsPropertySet, 0x31EFAC30, 0x515C, 0x11D0, 0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93);
DEFINE_GUID(IID_IKsControl, 0x28F54685, 0x06FD, 0x11D2, 0xB2, 0x7A, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);

// Device categories of the system device enumerator.
DEFINE_GUID(KSCATEGORY_BDA_NETWORK_TUNER, 0x71985F48, 0x1CA1, 0x11D3, 0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0);
DEFINE_GUID(KSCATEGORY_BDA_RECEIVER_COMPONENT, 0xFD0A5AF4, 0xB41D, 0x11D2, 0x9C, 0x95, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0);
DEFINE_GUID(KSCATEGORY_BDA_NETWORK_PROVIDER, 0x71985F4B, 0x1CA1, 0x11D3, 0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0);
DEFINE_GUID(KSCATEGORY_BDA_TRANSPORT_INFORMATION, 0xA2E3074F, 0x6C3D, 0x11D3, 0xB6, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0x49, 0x8E);
DEFINE_GUID(KSCATEGORY_CAPTURE, 0x65E8773D, 0x8F56, 0x11D0, 0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);
DEFINE_GUID(KSCATEGORY_CROSSBAR, 0xA799A801, 0xA46D, 0x11D0, 0xA1, 0x8C, 0x00, 0xA0, 0x24, 0x01, 0xDC, 0xD4);
DEFINE_GUID(KSCATEGORY_TVTUNER, 0xA799A800, 0xA46D, 0x11D0, 0xA1, 0x8C, 0x00, 0xA0, 0x24, 0x01, 0xDC, 0xD4);
DEFINE_GUID(KSCATEGORY_TVAUDIO, 0xA799A802, 0xA46D, 0x11D0, 0xA1, 0x8C, 0x00, 0xA0, 0x24, 0x01, 0xDC, 0xD4);

// The filter object that stands for a kernel-streaming device (the CLSID of its device rows).
DEFINE_GUID(CLSID_Proxy, 0x17CCA71B, 0xECD7, 0x11D0, 0xB9, 0x08, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96);

// Data formats of BDA pins.
DEFINE_GUID(KSDATAFORMAT_TYPE_BDA_ANTENNA, 0x71985F41, 0x1CA1, 0x11D3, 0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0);
DEFINE_GUID(KSDATAFORMAT_SUBTYPE_BDA_MPEG2_TRANSPORT, 0xF4AEB342, 0x0329, 0x4FDD, 0xA8, 0xFD, 0x4A, 0xFF, 0x49, 0x26, 0xC9, 0x78);
DEFINE_GUID(KSDATAFORMAT_SPECIFIER_BDA_TRANSPORT, 0x8DEDA6FD, 0xAC5F, 0x4334, 0x8E, 0xCF, 0xA4, 0xBA, 0x8F, 0xA7, 0xD0, 0xF0);
DEFINE_GUID(MEDIASUBTYPE_None, 0xE436EB8E, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);

// Set, id and flags of a property (24 bytes; KSP_NODE-style blocks append to it).
struct KSIDENTIFIER {
  GUID Set;
  ULONG Id;
  ULONG Flags;  // KSPROPERTY_TYPE_*
};
typedef KSIDENTIFIER KSPROPERTY, *PKSPROPERTY, KSMETHOD, *PKSMETHOD, KSEVENT, *PKSEVENT;
static_assert(sizeof(KSPROPERTY) == 24);

struct KSP_NODE {
  KSPROPERTY Property;
  ULONG NodeId;
  ULONG Reserved;
};
static_assert(sizeof(KSP_NODE) == 32);

struct IKsPropertySet : public IUnknown {
  // Sets a property; E_PROP_SET_UNSUPPORTED / E_PROP_ID_UNSUPPORTED when not offered.
  STDMETHOD(Set)(REFGUID propSet, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                 DWORD dataLength) PURE;
  // Reads a property into propertyData; *returned gets the bytes written.
  STDMETHOD(Get)(REFGUID propSet, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                 DWORD dataLength, DWORD* returned) PURE;
  // KSPROPERTY_SUPPORT_GET / _SET bits of a property.
  STDMETHOD(QuerySupported)(REFGUID propSet, DWORD id, DWORD* typeSupport) PURE;
};

struct IKsControl : public IUnknown {
  // A property request: the identifier block (KSPROPERTY or longer) and its data.
  STDMETHOD(KsProperty)(PKSPROPERTY property, ULONG propertyLength, LPVOID propertyData, ULONG dataLength,
                        ULONG* bytesReturned) PURE;
  STDMETHOD(KsMethod)(PKSMETHOD method, ULONG methodLength, LPVOID methodData, ULONG dataLength,
                      ULONG* bytesReturned) PURE;
  STDMETHOD(KsEvent)(PKSEVENT event, ULONG eventLength, LPVOID eventData, ULONG dataLength,
                     ULONG* bytesReturned) PURE;
};
