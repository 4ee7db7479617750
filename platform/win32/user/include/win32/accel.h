// Accelerator tables: key combinations that become WM_COMMAND.
#pragma once

#include "win32/message.h"
#include "win32/types.h"

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

#pragma pack(push, 2)
struct ACCEL {
  BYTE fVirt;  // F* flags
  WORD key;    // a virtual key with FVIRTKEY, else a character
  WORD cmd;
};
#pragma pack(pop)
typedef ACCEL* LPACCEL;
static_assert(sizeof(ACCEL) == 6);

HACCEL CreateAcceleratorTable(LPACCEL entries, int count);  // null with ERROR_INVALID_PARAMETER
BOOL DestroyAcceleratorTable(HACCEL table);
int CopyAcceleratorTable(HACCEL table, LPACCEL out, int count);  // entries copied, or the count when out is null
// For a key message that matches an entry: WM_COMMAND (HIWORD 1) to hwnd and TRUE.
// When the command is an item of hwnd's menu, WM_INITMENU/WM_INITMENUPOPUP come
// first and a disabled item eats the key without a command.
int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg);
// A table of the module's resource script (a new handle each time); null with
// ERROR_RESOURCE_NAME_NOT_FOUND.
HACCEL LoadAccelerators(HINSTANCE inst, LPCSTR name);
inline HACCEL LoadAcceleratorsA(HINSTANCE i, LPCSTR n) { return LoadAccelerators(i, n); }
inline int TranslateAcceleratorA(HWND h, HACCEL t, LPMSG m) { return TranslateAccelerator(h, t, m); }
