// CTunerGraph: one receiver (or the file-playback graph) with its BDA tuning
// graph, its playback graph and its worker threads. The device manager creates
// it, hands it its record, windows and decoder kind, starts it and forwards
// every later request to it by device index.
#pragma once

#include "devices/DeviceRecord.h"
#include "dshow/strmif.h"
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

  // Filters and pins found by the device enumerator, by name, direction or position.
  // Filters come with a new reference the caller owns; pins are borrowed (valid
  // while their filter stays in the graph). Ids and display names compare
  // lower-cased, pin and friendly names as they are.
  // The first device of the category, or with an id the first whose display
  // name contains it (and whose friendly name contains friendlyPart when given).
  static HRESULT FindDeviceFilter(IBaseFilter** filter, LPCWSTR id, REFCLSID category, LPCWSTR friendlyPart);
  // This receiver's device of the category: by the capture record's match
  // string, or by the chain GUIDs of a capture kind's match string; the
  // record's ordinal picks among equal devices. *filter stays untouched on E_FAIL.
  HRESULT FindCaptureFilter(REFCLSID category, IBaseFilter** filter, LPCWSTR match);
  static HRESULT AddFilterByClsid(IGraphBuilder* graph, REFCLSID clsid, LPCWSTR name, IBaseFilter** filter);
  // With namePart the first pin whose name contains it (S_OK and no pin when
  // none); without, the first unconnected pin of the direction (E_FAIL).
  static HRESULT FindPin(IBaseFilter* filter, LPCWSTR namePart, PIN_DIRECTION direction, IPin** pin);
  // The pin of that id, else pin n (from 1) of the direction, connected or not.
  static HRESULT FindNthPin(IBaseFilter* filter, LPCWSTR id, PIN_DIRECTION direction, IPin** pin, int n);
  // Intelligent connect of the source's output to the target's input (each
  // found as FindPin finds it); E_POINTER for a missing object or pin.
  static HRESULT ConnectPinsByName(IGraphBuilder* graph, IBaseFilter* source, LPCWSTR outputPart, IBaseFilter* target,
                                   LPCWSTR inputPart);
  static HRESULT ConnectPinToFilter(IGraphBuilder* graph, IPin* output, IBaseFilter* target, LPCWSTR inputPart);
  // The first device of the category whose friendly name starts with name.
  static HRESULT FindFilterByFriendlyName(REFCLSID category, LPCWSTR name, IBaseFilter** filter);

 private:
  int decoderKind_ = 2;
  int graphUse_ = 1;
  int deviceIndex_ = 0;
  HWND videoOwnerWindow_ = nullptr;
  HWND notifyWindow_ = nullptr;
  DeviceRecord deviceRecord_;
  DeviceRecord captureRecord_;
};
