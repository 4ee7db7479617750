// "DVB Time-Shift": its class id and ITimeShiftControl, the interface through
// which the receiver layer pauses, seeks, pushes and returns to live.
#pragma once

#include "com/unknown.h"

// {46B443C1-9674-11D6-83AD-00E04C4CC6B4}
DEFINE_GUID(CLSID_TimeShiftFilter, 0x46B443C1, 0x9674, 0x11D6, 0x83, 0xAD, 0x00, 0xE0, 0x4C, 0x4C, 0xC6, 0xB4);
// The filter's property pages: "Timeshift PropertyPage Status" and "Timeshift PropertyPage Setting".
DEFINE_GUID(CLSID_TimeShiftStatusPage, 0x065E3741, 0x9656, 0x11D6, 0x83, 0xC8, 0x00, 0xE0, 0x4C, 0x4C, 0xC6, 0xB4);
DEFINE_GUID(CLSID_TimeShiftSettingPage, 0xCDB768A1, 0x9644, 0x11D6, 0x83, 0xC9, 0x00, 0xE0, 0x4C, 0x4C, 0xC6, 0xB4);
// {657FFB61-9673-11D6-83C8-00E04C4CC6B4}
DEFINE_GUID(IID_ITimeShiftControl, 0x657FFB61, 0x9673, 0x11D6, 0x83, 0xC8, 0x00, 0xE0, 0x4C, 0x4C, 0xC6, 0xB4);

// Positions and lengths are bytes, measured from the oldest byte the buffer
// still holds; the buffer size is the ring's capacity less its 1 MiB margin.
struct ITimeShiftControl : public IUnknown {
  // Prefix of the ring's file names (at most 259 characters), used from the next start.
  STDMETHOD(SetBasePath)(const char* path) PURE;
  // Copies the prefix into a buffer of 260 characters; E_POINTER for null.
  STDMETHOD(GetBasePath)(char* buffer) PURE;
  // Free bytes of a fixed drive less 100 MiB (0 at 300 MiB or less); E_FAIL and 0 otherwise.
  STDMETHOD(GetFreeSpace)(const char* path, LONGLONG* freeBytes) PURE;
  // Moves the play position, restarting the graph; E_FAIL outside time-shift or
  // during a push, E_INVALIDARG for a negative position, S_OK (nothing done)
  // beyond the buffered length. Once started it stops, moves, renders and
  // restarts whatever each step answers, and answers the first failure.
  STDMETHOD(Seek)(LONGLONG position) PURE;
  STDMETHOD(GetPlayPosition)(LONGLONG* position) PURE;  // the play position, 0 when before the window
  STDMETHOD(GetBufferedLength)(LONGLONG* length) PURE;  // bytes held, at most the buffer size
  STDMETHOD(GetBufferSize)(LONGLONG* size) PURE;        // the buffer size now in effect
  // Sets the buffer size: at once while the ring allows it, else (S_FALSE)
  // from the next start of time-shift; E_INVALIDARG for a size of 0 or less.
  STDMETHOD(SetBufferSize)(LONGLONG size) PURE;
  STDMETHOD(GetState)(LONG* state) PURE;  // 1 while time-shifting
  // Ends time-shift and plays live again; E_FAIL when "Stream In" is not
  // connected, else the first failure of the stop, the render and the run.
  STDMETHOD(RestartGraph)() PURE;
  // Starts a fast forward; rule non-zero: forward extraction rule, 0: backward rule.
  STDMETHOD(StartPushForward)(LONG rule) PURE;
  STDMETHOD(SetDirectionForward)() PURE;  // fast forward without resetting the trick-play ring
  STDMETHOD(StartPushBackward)(LONG rule) PURE;  // starts a fast backward, rule as above
  STDMETHOD(SetDirectionBackward)() PURE;        // fast backward without resetting the ring
  // Ends a fast forward; 1 seeks to the live edge, else to the play position.
  STDMETHOD(EndPushForward)(LONG reachedEnd) PURE;
  // Ends a fast backward; 1 seeks to 0x10000, else to the play position.
  STDMETHOD(EndPushBackward)(LONG reachedStart) PURE;
  STDMETHOD(IsPushing)(LONG* pushing) PURE;         // 1 while a push runs
  STDMETHOD(SetReconnectDecoder)(LONG flag) PURE;   // also re-render the decoder's second output
};
