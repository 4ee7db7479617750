// "DVB Receive Filter": its class ids and the interfaces through which the
// receiver layer plays files and the disc recorders fill its memory ring.
#pragma once

#include "com/unknown.h"

// {0176AC1D-3B20-4EEF-8E81-1BF93440319E}
DEFINE_GUID(CLSID_ReceiveFilter, 0x0176AC1D, 0x3B20, 0x4EEF, 0x8E, 0x81, 0x1B, 0xF9, 0x34, 0x40, 0x31, 0x9E);
// {1DEA52E0-F092-46D6-9D6C-14D98CD6B5C2}: the filter's property page.
DEFINE_GUID(CLSID_ReceivePropertyPage, 0x1DEA52E0, 0xF092, 0x46D6, 0x9D, 0x6C, 0x14, 0xD9, 0x8C, 0xD6, 0xB5, 0xC2);
// {5EB68C1C-8377-4C93-A630-F1CDF7234439}
DEFINE_GUID(IID_IReceiveSettings, 0x5EB68C1C, 0x8377, 0x4C93, 0xA6, 0x30, 0xF1, 0xCD, 0xF7, 0x23, 0x44, 0x39);
// {D06C11F1-4789-44D0-A55C-2585E240AE1E}
DEFINE_GUID(IID_IReceiveControl, 0xD06C11F1, 0x4789, 0x44D0, 0xA5, 0x5C, 0x25, 0x85, 0xE2, 0x40, 0xAE, 0x1E);
// {E91DB13B-6193-4864-8C65-CD428D385DFB}
DEFINE_GUID(IID_IReceiveRecord, 0xE91DB13B, 0x6193, 0x4864, 0x8C, 0x65, 0xCD, 0x42, 0x8D, 0x38, 0x5D, 0xFB);
// {361C97FF-D4D8-4F7D-8067-8B9827ACCFF0}: of the driver's "DVB TS Splitter".
DEFINE_GUID(IID_ISplitterStreamInfo, 0x361C97FF, 0xD4D8, 0x4F7D, 0x80, 0x67, 0x8B, 0x98, 0x27, 0xAC, 0xCF, 0xF0);

// Size of the memory ring that GetValue hands out.
constexpr DWORD kReceiveRingSize = 0x200000;

// File playback. Positions and lengths are bytes of the loaded file.
struct IReceiveControl : public IUnknown {
  // Opens a recorded file for reading; E_FAIL when one is loaded, when it
  // cannot be opened, or when it holds 64 KiB or less.
  STDMETHOD(LoadFile)(const char* path) PURE;
  STDMETHOD(GetPosition)(LONGLONG* position) PURE;  // offset of the next byte to read
  // Plays on from position (restarting the graph); at or past the size less
  // 64 KiB, stops the graph and marks the end. E_FAIL without a file.
  STDMETHOD(Seek)(LONGLONG position) PURE;
  STDMETHOD(GetLength)(LONGLONG* length) PURE;  // size less 64 KiB; 0 and E_FAIL without a file
  STDMETHOD(GetState)(LONG* ended) PURE;        // 1 once the end (or the start, backward) was reached
  STDMETHOD(CloseFile)() PURE;                  // back to the memory ring; position and size 0
  STDMETHOD(StartFastForward)() PURE;           // reads deliver only I-frames, forward
  // Ends fast forward; reachedEnd 0 (and the file not at its end) restarts the graph from the position.
  STDMETHOD(StopFastForward)(LONG reachedEnd) PURE;
  STDMETHOD(StartFastBackward)() PURE;  // reads deliver I-frames, block by block backward
  STDMETHOD(StopFastBackward)(LONG reachedStart) PURE;  // as StopFastForward
};

// The memory ring and the graph around the filter.
struct IReceiveSettings : public IUnknown {
  // Fill index of the memory ring (bytes written so far modulo its size).
  STDMETHOD(SetValue)(LONG writeIndex) PURE;
  STDMETHOD(GetValue)(BYTE** ring) PURE;  // address of the 2 MiB ring; E_POINTER for null
  // 1: "Output" offers an MPEG-2 program stream; 0: MPEG-2 audio.
  STDMETHOD(SetFlag)(LONG video) PURE;
  // Hands value to "DVB TS Splitter" of the graph; E_FAIL when it or its interface is missing.
  STDMETHOD(NotifySplitter)(LONG value) PURE;
  // Stops the graph, disconnects every pin in it and empties the ring.
  STDMETHOD(StopAndDisconnect)() PURE;
};

// Writes the bytes served from the memory ring to a file.
struct IReceiveRecord : public IUnknown {
  // mode above 0: an MPEG-2 program stream; 0 or less: the PES packets as they
  // came. E_FAIL while recording or when the file cannot be created.
  STDMETHOD(StartRecord)(const char* path, LONG mode, LONG reserved) PURE;
  // Ends the recording and closes the file; E_FAIL when none runs.
  STDMETHOD(StopRecord)() PURE;
};

// What the receive filter calls of the splitter: its first method with the caller's value.
struct ISplitterStreamInfo : public IUnknown {
  STDMETHOD(SetStreamValue)(LONG value) PURE;
};
