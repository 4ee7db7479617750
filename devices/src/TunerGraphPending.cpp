// CTunerGraph's graph operations that later work builds out; each keeps the
// program running with the least it needs.
#include "TunerGraphInternal.h"
#include "bda/ks.h"
#include "com/objbase.h"
#include "devices/TunerGraph.h"
#include "dshow/control.h"
#include "dshow/devenum.h"
#include "dshow/strmif.h"
#include "dshow/uuids.h"
#include "receive/ReceiveInterfaces.h"
#include "timeshift/DvdBurnControl.h"
#include "timeshift/TimeShiftControl.h"

using devices::detail::SafeRelease;

HRESULT CTunerGraph::BuildTuningGraph() {
  return S_OK;  // pending D2
}

HRESULT CTunerGraph::StopTuningGraph() {
  return S_OK;  // pending D2
}

void CTunerGraph::ReleaseTunerFilters() {
  // pending D2
  SafeRelease(commandPort_);
  SafeRelease(outputPort_);
  SafeRelease(receiverFilter_);
  SafeRelease(tunerFilter_);
}

HRESULT CTunerGraph::ReleaseTuningGraph() {
  // pending D2
  ReleaseTunerFilters();
  SafeRelease(tsDumpFilter_);
  SafeRelease(networkProvider_);
  SafeRelease(tuningControl_);
  SafeRelease(tuningGraph_);
  bdaActive_ = false;
  tuningGraphRunning_ = false;
  tuningGraphReleased_ = true;
  return S_OK;
}

void CTunerGraph::SyncDeviceKind() {
  // pending D2
}

int CTunerGraph::TuneProgram(GraphProgram*) {
  tuneResult_ = 0;  // pending D2
  return tuneResult_;
}

BOOL CTunerGraph::TuneAndWait(int, int, int, int, int, int) {
  return FALSE;  // pending D2
}

HRESULT CTunerGraph::SetLnbPower(BOOL) {
  return S_OK;  // pending D2
}

void CTunerGraph::StopPlayback() {
  // pending D3
}

void CTunerGraph::EndFastForward(int) {
  // pending D3
}

void CTunerGraph::EndFastBackward(int) {
  // pending D3
}

void CTunerGraph::RunScan() {
  // pending S1
}

void CTunerGraph::PumpCiData() {
  // pending D3
}
