// CTunerGraph: one receiver (or the file-playback graph) with its BDA tuning
// graph, its playback graph and its worker threads. The device manager creates
// it, hands it its record, windows and decoder kind, starts it and forwards
// every later request to it by device index.
#pragma once

#include "devices/DeviceRecord.h"
#include "win32/types.h"

struct IDvdBurnControl;

class CTunerGraph {
 public:
  CTunerGraph();
  virtual ~CTunerGraph();
  CTunerGraph(const CTunerGraph&) = delete;
  CTunerGraph& operator=(const CTunerGraph&) = delete;

  void SetDecoderKind(int kind);                      // 1..5: decoder and encoder set
  void SetDeviceInfo(const DeviceRecord* record);     // copy of the tuner's record
  void SetCaptureDeviceInfo(const DeviceRecord* record);  // copy of the paired capture device's record
  void SetGraphUse(int use);                          // 1 digital, 2 analog preview, 4 FM, 8 file playback
  BOOL Start();                                       // builds the graphs, starts the monitor; FALSE: unusable
  void Stop();                                        // ends the threads, releases the graphs
  void SetWindows(HWND videoOwner, HWND notify);      // video owner window and the window for messages
  HWND GetVideoOwnerWindow() const;
  void SetDeviceIndex(int index);                     // index in the device manager, passed in every message
  int GetDeviceIndex() const;
  DeviceRecord* GetDeviceRecord();                    // the graph's own copy (Start may refine kind and type)
  IDvdBurnControl* GetDvdBurnControl() const;         // the time-shift filter's disc recorder, or null
  HRESULT SetLnbPower(BOOL on);                       // satellite LNB power through the source filter
  int ReconnectTuningGraph();                         // rebuilds the tuning graph after a new record

 private:
  int decoderKind_ = 2;
  int graphUse_ = 1;
  int deviceIndex_ = 0;
  HWND videoOwnerWindow_ = nullptr;
  HWND notifyWindow_ = nullptr;
  DeviceRecord deviceRecord_;
  DeviceRecord captureRecord_;
};
