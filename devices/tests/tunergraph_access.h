// Test seam of CTunerGraph: sets the interfaces and flags that the graph
// building code would set, and starts the worker threads directly.
#pragma once

#include <cstring>
#include <mutex>

#include "bda/bdaiface.h"
#include "bda/ks.h"
#include "devices/ScanItem.h"
#include "devices/TunerGraph.h"
#include "dshow/amtvtuner.h"
#include "dshow/strmif.h"
#include "receive/ReceiveInterfaces.h"
#include "timeshift/DvdBurnControl.h"
#include "timeshift/TimeShiftControl.h"
#include "win32/handle.h"
#include "win32/sync.h"
#include "win32/thread.h"

// Holds no state of its own: each function is static and works on the graph passed in. The
// interface getters hand out the graph's own pointer without adding a reference, so a test must
// not release it or use it once the graph has let it go.
struct TunerGraphTestAccess {
  // Each setter takes a reference of its own; the graph releases it.
  template <class T>
  static void Put(T** field, T* value) {
    // The new value gains its reference before the old one is released. In the other order,
    // putting back the object already in the field could destroy it if the field held its last
    // reference. A null value just empties the field.
    if (value) value->AddRef();
    if (*field) (*field)->Release();
    *field = value;
  }
  // These setters write the field without the pointer lock, so call them while no worker thread is
  // using the same field.
  static void SetCommandPort(CTunerGraph& g, IKsPropertySet* port) { Put(&g.commandPort_, port); }
  static void SetTunerSelect(CTunerGraph& g, IDvbSourceTunerSelect* s) { Put(&g.sourceTunerSelect_, s); }
  static void SetSourceControl(CTunerGraph& g, IDvbSourceControl* c) { Put(&g.sourceControl_, c); }
  static void SetSourcePower(CTunerGraph& g, IDvbSourcePower* p) { Put(&g.sourcePower_, p); }
  // The monitor polls these and a positioner worker drives through the last:
  // they change under the graph's pointer lock.
  static void SetTimeShift(CTunerGraph& g, ITimeShiftControl* t) {
    // The old interface is released inside Put, thus with the lock held. std::mutex is not
    // recursive: an object whose last release calls back into something that takes pointerLock_
    // would deadlock here.
    std::lock_guard<std::mutex> l(g.pointerLock_);
    Put(&g.timeShiftControl_, t);
  }
  static void SetReceive(CTunerGraph& g, IReceiveControl* r) {
    std::lock_guard<std::mutex> l(g.pointerLock_);
    Put(&g.receiveControl_, r);
  }
  static void SetSourcePositioner(CTunerGraph& g, IDvbSourcePositioner* p) {
    std::lock_guard<std::mutex> l(g.pointerLock_);
    Put(&g.sourcePositioner_, p);
  }
  static void RemoveSourceFilter(CTunerGraph& g) { g.RemoveSourceFilter(); }
  static void SetDvdBurn(CTunerGraph& g, IDvdBurnControl* d) { Put(&g.dvdBurnControl_, d); }
  static void SetSplitterSubtitle(CTunerGraph& g, ISplitterSubtitle* s) { Put(&g.splitterSubtitle_, s); }
  static bool PushIdle(const CTunerGraph& g) { return g.pushIdle_; }
  static void SetCaptureFilter(CTunerGraph& g, IBaseFilter* f) { Put(&g.captureFilter_, f); }
  static void SetTvAudio(CTunerGraph& g, IAMTVAudio* a) { Put(&g.tvAudio_, a); }
  static void SetTunerMatch(CTunerGraph& g, const std::wstring& m) { g.tunerMatch_ = m; }
  static const std::wstring& CaptureMatch(const CTunerGraph& g) { return g.captureMatch_; }
  static IGraphBuilder* PlaybackGraph(const CTunerGraph& g) { return g.playbackGraph_; }
  static IVideoWindow* VideoWindow(const CTunerGraph& g) { return g.videoWindow_; }
  static void SetBdaActive(CTunerGraph& g, bool on) { g.bdaActive_ = on; }
  static void SetPushIdle(CTunerGraph& g, bool idle) { g.pushIdle_ = idle; }
  // Replaces the whole list: the table is zeroed first, so a short list such as {36} leaves 36
  // followed by zeros and nothing of an earlier list. The copy has no bound check, so the list
  // must not be longer than networkKinds_.
  static void SetNetworkKinds(CTunerGraph& g, std::initializer_list<int> kinds) {
    int i = 0;
    for (int& k : g.networkKinds_) k = 0;
    for (int k : kinds) g.networkKinds_[i++] = k;
  }
  // Sets the count alone and leaves the type table as it is. A test that selects by type has to
  // fill that table first, which QueryNetworkKinds does, and can pass its result here.
  static void SetFrontEndCount(CTunerGraph& g, int n) { g.frontEndCount_ = n; }
  static const int* FrontEndTypes(const CTunerGraph& g) { return g.frontEndTypes_; }
  // The pointer is stored as it is, without a copy, so the program must stay alive for as long as
  // the graph may read it.
  static void SetProgram(CTunerGraph& g, GraphProgram* p) { g.programSource_ = p; }
  static bool ChannelChangeBusy(const CTunerGraph& g) { return g.channelChangeBusy_; }
  // The BDA tuning graph as its build left it.
  static IGraphBuilder* TuningGraph(const CTunerGraph& g) { return g.tuningGraph_; }
  static IBaseFilter* TunerFilter(const CTunerGraph& g) { return g.tunerFilter_; }
  static IBaseFilter* ReceiverFilter(const CTunerGraph& g) { return g.receiverFilter_; }
  static IBDA_FrequencyFilter* FrequencyFilter(const CTunerGraph& g) { return g.frequencyFilter_; }
  static IBDA_DigitalDemodulator* Demodulator(const CTunerGraph& g) { return g.demodulator_; }
  static IBDA_LNBInfo* LnbInfo(const CTunerGraph& g) { return g.lnbInfo_; }
  static void SetSignalStatistics(CTunerGraph& g, IBDA_SignalStatistics* s) { Put(&g.signalStatistics_, s); }
  static bool TuningGraphRunning(const CTunerGraph& g) { return g.tuningGraphRunning_; }
  static int TuneResult(const CTunerGraph& g) { return g.tuneResult_; }
  static int CurrentNetworkKind(const CTunerGraph& g) { return g.currentNetworkKind_; }
  // Every interface the tuning graph holds is released.
  static bool TuningGraphReleased(const CTunerGraph& g) {
    // Null pointers alone are not enough: the BDA flag must be off too, so a graph that dropped
    // its interfaces but still counts as BDA active gives false.
    return !g.tuningGraph_ && !g.tuningControl_ && !g.networkProvider_ && !g.tunerFilter_ && !g.receiverFilter_ &&
           !g.tsDumpFilter_ && !g.tsDumpControl_ && !g.commandPort_ && !g.outputPort_ && !g.deviceControl_ &&
           !g.frequencyFilter_ && !g.demodulator_ && !g.lnbInfo_ && !g.signalStatistics_ && !g.bdaActive_;
  }
  // Start the threads as the graph's own operations do; Stop joins them.
  static void StartChannelChange(CTunerGraph& g) {
    // The thread refers to the graph by reference, so the graph must outlive it. Keeping the
    // thread in the graph's own member is what lets Stop find and join it.
    g.channelThread_ = win32::StartThread([&g] { return g.ChannelChangeThread(); });
  }
  static void StartDvdStop(CTunerGraph& g) {
    g.dvdStopThread_ = win32::StartThread([&g] { return g.DvdRecordStopThread(); });
  }
  // The digital playback graph's operations and what they hold.
  static HRESULT Build(CTunerGraph& g) { return g.BuildPlaybackGraph(); }
  static void Release(CTunerGraph& g) { g.ReleasePlaybackGraph(); }
  static void EnsureFilters(CTunerGraph& g) { g.EnsurePlaybackFilters(); }
  static IPin* SourcePin(const CTunerGraph& g) { return g.sourcePin_; }
  static IDvbSourceControl* SourceControl(const CTunerGraph& g) { return g.sourceControl_; }
  static IDvbSourceCiData* SourceCiData(const CTunerGraph& g) { return g.sourceCiData_; }
  static IMediaControl* Control(const CTunerGraph& g) { return g.mediaControl_; }
  static IDvdBurnControl* DvdBurn(const CTunerGraph& g) { return g.dvdBurnControl_; }
  static void SetRendererFlag(CTunerGraph& g, int flag) { g.rendererFlag_ = flag; }
  // The CI data pump's body on the caller's thread, and what it delivered.
  static void SetSourceCiData(CTunerGraph& g, IDvbSourceCiData* c) { Put(&g.sourceCiData_, c); }
  static void RunCiPump(CTunerGraph& g) {
    // The run flag is raised here because the pump's body is entered directly. The call comes back
    // only when PumpCiData returns.
    g.ciPumpRun_ = true;
    g.PumpCiData();
  }
  static bool CiDelivered(const CTunerGraph& g) { return g.ciDelivered_; }
  // The scan: its source streams, and its thread's body run on the caller's
  // thread with the start already given.
  static void SetSourceStreams(CTunerGraph& g, IDvbSourceStreams* s) { Put(&g.sourceStreams_, s); }
  // The scan works on the caller's list through the stored pointer, so the list must live until
  // the graph no longer uses it. When this returns, RunScan has returned too.
  static void RunScanHere(CTunerGraph& g, const int32_t* params, ScanItem* list) {
    // The size is that of the graph's own table, so params must point to at least as many values
    // as scanParams_ holds.
    std::memcpy(g.scanParams_, params, sizeof g.scanParams_);
    g.scanList_ = list;
    // An event left from an earlier start is closed first, since overwriting the handle would leak
    // it.
    if (g.scanStartEvent_) CloseHandle(g.scanStartEvent_);
    // Manual reset and signalled from the beginning: a wait on this event passes at once, however
    // often it is made. An unsignalled event could block for good, as the scan runs on the very
    // thread that would have to set it.
    g.scanStartEvent_ = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    g.RunScan();
  }
  static const int32_t* ScanParams(const CTunerGraph& g) { return g.scanParams_; }
  static const int* ScanSymbolRates(const CTunerGraph& g) { return g.scanSymbolRates_; }
  static int TakeScanCancel(CTunerGraph& g) { return g.TakeScanCancel(); }
  static HRESULT AddOverlayMixer(CTunerGraph& g) { return g.AddOverlayMixer(); }
};
