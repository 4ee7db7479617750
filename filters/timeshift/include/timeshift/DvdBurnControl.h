// IDvdBurnControl: the disc recorder inside "DVB Time-Shift", as the receiver
// layer and the frame call it. Methods in slot order; slots 3, 8 and 12 are
// the recorder's own and not called from outside.
#pragma once

#include "com/unknown.h"
#include "win32/types.h"

// {3AB2F36F-D0C2-40BA-9F3B-630AA95CEDEF}
DEFINE_GUID(IID_IDvdBurnControl, 0x3AB2F36F, 0xD0C2, 0x40BA, 0x9F, 0x3B, 0x63, 0x0A, 0xA9, 0x5C, 0xED, 0xEF);

struct IDvdBurnControl : public IUnknown {
  STDMETHOD(Reserved3)() PURE;
  // Window of the recorder's messages; the recorder is created anew.
  STDMETHOD(SetNotifyWindow)(HWND window) PURE;
  // E_FAIL unless the recorder is ready (state 2) and no recording runs.
  STDMETHOD(StartRecording)() PURE;
  STDMETHOD(StopRecording)() PURE;
  STDMETHOD(IsEnabled)(BYTE* enabled) PURE;
  STDMETHOD(Reserved8)() PURE;
  STDMETHOD(SetVolumeTitle)(const char* title) PURE;
  STDMETHOD(SetRecordType)(int type) PURE;  // 0..3
  // The disc type: 0 unknown, 1 CD-R, 2 CD-RW, 3 DVD-R, 4 DVD-RW, 5 DVD+R, 6 DVD+RW, 7 DVD-RAM.
  STDMETHOD(CheckMedia)(int* discType) PURE;
  STDMETHOD(Reserved12)() PURE;
  STDMETHOD(SetCurDevice)(int index) PURE;  // 0-based writer
  STDMETHOD(Reset)() PURE;
  STDMETHOD(GetDeviceName)(int index, char* name) PURE;  // 256 characters
  STDMETHOD(GetDeviceCnt)(int* count) PURE;
  STDMETHOD(GetRecordedSize)(LONGLONG* bytes) PURE;
  STDMETHOD(GetDiscFreeSpace)(LONGLONG* bytes) PURE;
  STDMETHOD(FinalizeDisc)(int a, int b) PURE;
  STDMETHOD(OpenTray)(int value) PURE;
};
