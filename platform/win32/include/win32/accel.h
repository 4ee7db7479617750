// Accelerator tables: key combinations that become WM_COMMAND. The resource
// layer fills a vector of ACCEL from a script and calls CreateAcceleratorTable.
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
inline int TranslateAcceleratorA(HWND h, HACCEL t, LPMSG m) { return TranslateAccelerator(h, t, m); }
