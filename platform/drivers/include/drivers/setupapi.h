// SetupAPI device rows of the simulated hardware: one MEDIA-class row per
// installed receiver (description, UI number, location, instance id matching
// its device paths) beside a few rows of other classes.
#pragma once

#include <string>

#include "com/guid.h"
#include "win32/types.h"

typedef PVOID HDEVINFO;

#ifndef ERROR_INVALID_DATA
#define ERROR_INVALID_DATA 13L
#endif
#ifndef ERROR_INVALID_USER_BUFFER
#define ERROR_INVALID_USER_BUFFER 1784L
#endif

struct SP_DEVINFO_DATA {
  DWORD cbSize;  // sizeof(SP_DEVINFO_DATA)
  GUID ClassGuid;
  DWORD DevInst;
  ULONG_PTR Reserved;
};
typedef SP_DEVINFO_DATA* PSP_DEVINFO_DATA;

#define DIGCF_DEFAULT 0x00000001
#define DIGCF_PRESENT 0x00000002
#define DIGCF_ALLCLASSES 0x00000004
#define DIGCF_PROFILE 0x00000008
#define DIGCF_DEVICEINTERFACE 0x00000010

#define SPDRP_DEVICEDESC 0x00000000
#define SPDRP_HARDWAREID 0x00000001
#define SPDRP_CLASS 0x00000007
#define SPDRP_CLASSGUID 0x00000008
#define SPDRP_DRIVER 0x00000009
#define SPDRP_MFG 0x0000000B
#define SPDRP_FRIENDLYNAME 0x0000000C
#define SPDRP_LOCATION_INFORMATION 0x0000000D
#define SPDRP_UI_NUMBER 0x00000010
#define SPDRP_BUSNUMBER 0x00000015
#define SPDRP_ADDRESS 0x0000001C

// The device rows of a class (all classes with DIGCF_ALLCLASSES);
// INVALID_HANDLE_VALUE with ERROR_INVALID_PARAMETER without either.
HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, PCSTR enumerator, HWND parent, DWORD flags);
HDEVINFO SetupDiGetClassDevs(const GUID* classGuid, PCSTR enumerator, HWND parent, DWORD flags);
// Row index of a list; FALSE with ERROR_NO_MORE_ITEMS past the end,
// ERROR_INVALID_USER_BUFFER for a wrong cbSize, ERROR_INVALID_HANDLE.
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data);
// A property of a row: REG_SZ texts, REG_DWORD numbers; ERROR_INSUFFICIENT_BUFFER
// with *requiredSize, ERROR_INVALID_DATA for a property the row does not have.
BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD property, PDWORD regType,
                                       PBYTE buffer, DWORD size, PDWORD requiredSize);
BOOL SetupDiGetDeviceRegistryProperty(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD property, PDWORD regType,
                                      PBYTE buffer, DWORD size, PDWORD requiredSize);
// "PCI\VEN_...\TOKEN"; ERROR_INSUFFICIENT_BUFFER with *requiredSize (with the NUL).
BOOL SetupDiGetDeviceInstanceIdA(HDEVINFO set, PSP_DEVINFO_DATA data, PSTR id, DWORD size, PDWORD requiredSize);
BOOL SetupDiGetDeviceInstanceId(HDEVINFO set, PSP_DEVINFO_DATA data, PSTR id, DWORD size, PDWORD requiredSize);
// Frees a list; FALSE with ERROR_INVALID_HANDLE for an unknown one.
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);

namespace drivers {

// The MEDIA setup class of the receivers.
DEFINE_GUID(GUID_DEVCLASS_MEDIA, 0x4D36E96C, 0xE325, 0x11CE, 0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18);

// Number of open device-info lists (tests look for leaks with it).
size_t OpenDeviceInfoLists();

}  // namespace drivers
