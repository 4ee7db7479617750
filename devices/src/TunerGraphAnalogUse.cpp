// CTunerGraph: the analog TV and FM uses of a receiver's capture half. The
// capture half's own graphs (preview, FM tuner, encoders) are not built, so
// each operation answers as it does while a graph has no analog graph: nothing
// plays or records, and the manager reports the device as not started.
#include "devices/TunerGraph.h"

BOOL CTunerGraph::PlayAnalogProgram(GraphProgram*, BOOL) { return FALSE; }

HRESULT CTunerGraph::StopAnalogPlayback() { return E_FAIL; }

HRESULT CTunerGraph::ChangeAnalogChannel(GraphProgram* program, int apply) {
  if (apply) return E_FAIL;  // no TV tuner to put the channel on
  if (program) analogProgram_ = *program;
  return S_OK;
}

BOOL CTunerGraph::PlayFmChannel(GraphProgram*) { return FALSE; }

void CTunerGraph::StopFm() {}

HRESULT CTunerGraph::StartFmRecording(const char*, GraphProgram*) { return E_FAIL; }

void CTunerGraph::StopFmRecording() {}

HANDLE CTunerGraph::StartAutoScan(int) { return nullptr; }

HRESULT CTunerGraph::AutoScanAnalogTv() { return E_FAIL; }  // no TV tuner to scan with

HRESULT CTunerGraph::SelectVideoInput(int, int, int) { return E_FAIL; }  // no crossbar

BOOL CTunerGraph::StartAnalogTimeShift() { return TRUE; }

BOOL CTunerGraph::StopAnalogTimeShiftGraph() { return TRUE; }
