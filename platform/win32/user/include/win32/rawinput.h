// Raw input from HID devices (remote controls): programs register for usage
// pages, tests or the display backend inject reports, which arrive as WM_INPUT.
#pragma once

#include <vector>

#include "win32/types.h"

#define RIM_INPUT 0
#define RIM_INPUTSINK 1
#define RIM_TYPEMOUSE 0
#define RIM_TYPEKEYBOARD 1
#define RIM_TYPEHID 2
#define RID_INPUT 0x10000003
#define RID_HEADER 0x10000005
#define RIDEV_REMOVE 0x00000001
#define RIDEV_EXCLUDE 0x00000010
#define RIDEV_PAGEONLY 0x00000020
#define RIDEV_NOLEGACY 0x00000030
#define RIDEV_INPUTSINK 0x00000100
#define RIDEV_DEVNOTIFY 0x00002000
#define GET_RAWINPUT_CODE_WPARAM(w) ((w) & 0xff)

struct RAWINPUTDEVICE {
  USHORT usUsagePage;
  USHORT usUsage;
  DWORD dwFlags;
  HWND hwndTarget;
};
typedef RAWINPUTDEVICE* PRAWINPUTDEVICE;
typedef const RAWINPUTDEVICE* PCRAWINPUTDEVICE;

struct RAWINPUTHEADER {
  DWORD dwType;
  DWORD dwSize;
  HANDLE hDevice;
  WPARAM wParam;
};

struct RAWMOUSE {
  USHORT usFlags;
  union {
    ULONG ulButtons;
    struct {
      USHORT usButtonFlags;
      USHORT usButtonData;
    };
  };
  ULONG ulRawButtons;
  LONG lLastX;
  LONG lLastY;
  ULONG ulExtraInformation;
};

struct RAWKEYBOARD {
  USHORT MakeCode;
  USHORT Flags;
  USHORT Reserved;
  USHORT VKey;
  UINT Message;
  ULONG ExtraInformation;
};

struct RAWHID {
  DWORD dwSizeHid;  // bytes of one report
  DWORD dwCount;    // reports in bRawData
  BYTE bRawData[1];
};

struct RAWINPUT {
  RAWINPUTHEADER header;
  union {
    RAWMOUSE mouse;
    RAWKEYBOARD keyboard;
    RAWHID hid;
  } data;
};
typedef RAWINPUT* PRAWINPUT;
static_assert(sizeof(RAWINPUTHEADER) == 24);

// FALSE with ERROR_INVALID_PARAMETER for a bad size or a target of another process.
BOOL RegisterRawInputDevices(PCRAWINPUTDEVICE devices, UINT count, UINT size);
UINT GetRegisteredRawInputDevices(PRAWINPUTDEVICE devices, PUINT count, UINT size);
// Size query with data null; bytes copied; (UINT)-1 with ERROR_INSUFFICIENT_BUFFER
// or ERROR_INVALID_HANDLE.
UINT GetRawInputData(HRAWINPUT input, UINT command, LPVOID data, PUINT size, UINT headerSize);

namespace win32 {

// Makes RegisterRawInputDevices and GetRawInputData exports of the built-in
// "User32.dll", for code that finds them with GetProcAddress.
void RegisterRawInputLibrary();

// A HID report from a device of that usage page and usage, to each registered
// window (or the focus when the registration names none), as WM_INPUT.
// Answers how many windows got it.
int InjectHidReport(USHORT usagePage, USHORT usage, const std::vector<BYTE>& report,
                    HANDLE device = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x4D00)));

}  // namespace win32
