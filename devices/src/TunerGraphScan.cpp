// CTunerGraph: the start of a scan and the scan thread's frame: the wait for
// the frame's go, the front end of the kind, the kind's procedure, the end,
// the cancel and the messages every procedure sends.
#include <cstring>

#include "TunerGraphInternal.h"
#include "app/ProgramRecord.h"
#include "devices/DeviceMessages.h"
#include "devices/ScanItem.h"
#include "devices/TunerGraph.h"
#include "win32/handle.h"
#include "win32/sync.h"
#include "win32/window.h"

using namespace devices::detail;

void CTunerGraph::StartScan(const int32_t* params, ScanItem* list) {
  if (scanKind_ != 6) ReleaseCaptureGraph();
  // A thread of an earlier scan is ended and joined, never left beside the new
  // one: one still waiting for its start returns quietly, a running one ends
  // at its next step.
  if (scanThread_) {
    scanAbandon_ = true;
    scanCancel_ = true;
    if (scanStartEvent_) SetEvent(scanStartEvent_);
    JoinGraphThread(&scanThread_);
  }
  scanAbandon_ = false;
  scanCancel_ = false;
  if (params)
    std::memcpy(scanParams_, params, sizeof scanParams_);
  else
    std::memset(scanParams_, 0, sizeof scanParams_);
  scanList_ = list;
  deviceState_ = kStateScanning;
  // The frame sets the event once its progress dialog is ready; it stays open
  // until the next scan, so the frame never signals a closed handle.
  if (scanStartEvent_) CloseHandle(scanStartEvent_);
  scanStartEvent_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  scanThread_ = StartGraphThread([this] { return ScanThread(); });
}

void CTunerGraph::SetAnalogScanChannels(int first, int last) {
  analogScanFirst_ = first;
  analogScanLast_ = last;
}

void CTunerGraph::RunScan() {
  HANDLE waits[2] = {scanStartEvent_, stopEvent_};
  const DWORD woke = WaitForMultipleObjects(stopEvent_ ? 2 : 1, waits, FALSE, INFINITE);
  if (scanAbandon_ || woke != WAIT_OBJECT_0) {
    // Replaced by a new scan, or the graph stops, before the scan began: nothing was scanned or sent.
    deviceState_ = kStateIdle;
    return;
  }
  lnbKnown_ = false;
  switch (scanKind_) {
    case 0: case 1: SelectFrontEndOfKind(kSourceTerrestrial, false); break;
    case 2: case 3: SelectFrontEndOfKind(kSourceCable, false); break;
    case 9: case 10: SelectFrontEndOfKind(kSourceCable, true); break;
    case 6: StopTuningGraph(); break;
    default: SelectFrontEndOfKind(kSourceSatellite, false); break;
  }
  switch (scanKind_) {
    case 0: ScanTerrestrialBand(); break;
    case 1: ScanTransponderList(); break;
    case 2: case 9: ScanCableBand(); break;
    case 3: ScanCableSymbolRates(); break;
    case 6: ScanAnalogChannels(); return;  // it ends without WM_SCAN_DONE
    case 10: ScanCableQam(); break;
    default: ScanSatelliteList(); break;
  }
  FinishScan();
}

int CTunerGraph::TakeScanCancel() { return scanCancel_.exchange(false) ? 1 : 0; }

bool CTunerGraph::ScanInterrupted() {
  return scanCancel_ || (stopEvent_ && WaitForSingleObject(stopEvent_, 0) == WAIT_OBJECT_0);
}

bool CTunerGraph::ScanPause(DWORD ms) { return !ScanInterrupted() && Pause(ms) && !scanCancel_; }

bool CTunerGraph::ScanStepEnds() {
  const bool cancelled = TakeScanCancel() != 0;
  return cancelled || ScanInterrupted();
}

void CTunerGraph::FinishScan() {
  // The thread's handle stays for the join of the next scan or of Stop.
  SendMessage(notifyWindow_, WM_SCAN_DONE, 0, 0);
  deviceState_ = kStateIdle;
}

void CTunerGraph::SendScanProgress(int step, LPARAM data) {
  SendMessage(notifyWindow_, WM_SCAN_PROGRESS, static_cast<WPARAM>(step), data);
}

void CTunerGraph::SendTuneStatus(int status) {
  SendMessage(notifyWindow_, WM_SCAN_TUNE_STATUS, static_cast<WPARAM>(deviceIndex_), status);
}

void CTunerGraph::ScanAnalogChannels() {
  analogScanCancelled_ = false;
  AutoScanAnalogTv();
  // A cancelled auto-scan has ended the scan with WM_SCAN_DONE itself.
  if (!analogScanCancelled_)
    SendMessage(notifyWindow_, WM_ANALOG_SCAN_DONE, static_cast<WPARAM>(GetAnalogScanChannelCount()), 0);
  deviceState_ = kStateIdle;
}
