// The device manager's tuning services: tuning and signal, the source's
// channel-preview streams, device facts, and what scans store and read.
#include "devices/DeviceManager.h"
#include "devices/TunerGraph.h"

namespace {

// The models whose set-up page shows one large Scan button.
constexpr int kBasicScanRows[] = {15, 16, 14, 17, 25, 26, 8, 9, 10, 1, 6, 5};

}  // namespace

// For a negative index a running scan takes precedence, so the meter follows the device being
// scanned and returns to the current one when the scan state ends. An index of 0 or more is used
// as given.
int CDeviceManager::GetSignalStatus(int* strength, int* quality, BYTE* locked, int index) {
  if (index < 0) {
    const CTunerGraph* scanning = ScanningGraph();
    // A scanning graph alone is not enough: it must also be in the scanning state, or
    // currentDevice_ is read.
    index = scanning && scanning->GetDeviceState() == kStateScanning ? scanningDevice_ : currentDevice_;
  }
  CTunerGraph* graph = GetGraph(index);
  // The graph takes locked first, then strength and quality. The last two are both int pointers,
  // so the compiler would not notice if they were swapped.
  return graph ? graph->GetSignalStatus(locked, strength, quality) : 0;
}

// Acts on the given index, while the LNB, power and retry settings below always go to the current
// device. To set up another device for tuning, it must be made current first.
HRESULT CDeviceManager::TuneAndWait(int frequency, int rate, int polarisation, int switchInput, int switchPort,
                                    int modulation, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->TuneAndWait(frequency, rate, polarisation, switchInput, switchPort, modulation) : E_FAIL;
}

int CDeviceManager::TuneProgram(Program* program, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->TuneProgram(program) : 0;
}

HRESULT CDeviceManager::SetSourceLnb(int lnbType, int lowMHz, int highMHz) {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->SetSourceLnb(lnbType, lowMHz, highMHz) : E_FAIL;
}

void CDeviceManager::SetStreamPids(BYTE* serviceBlock, const char* pictureBase, int n) {
  if (CTunerGraph* graph = GetGraph(-1)) graph->SetStreamPids(serviceBlock, pictureBase, n);
}

// Leaves *ready and *n alone when there is no current graph, so give them values before the call.
void CDeviceManager::GetStreamPids(int* ready, int* n) {
  if (CTunerGraph* graph = GetGraph(-1)) graph->GetStreamPids(ready, n);
}

void CDeviceManager::ResetStreamSelection() {
  if (CTunerGraph* graph = GetGraph(-1)) graph->ResetStreamSelection();
}

HRESULT CDeviceManager::RunTuningGraph() {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->RunTuningGraph() : E_FAIL;
}

HRESULT CDeviceManager::StopTuningGraph() {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->StopTuningGraph() : E_FAIL;
}

int CDeviceManager::SetLnbPower(BOOL on) {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->SetLnbPower(on) : 0;
}

void CDeviceManager::SetTunerPower(BOOL on) {
  if (CTunerGraph* graph = GetGraph(-1)) graph->SetTunerPower(on);
}

// A BOOL is an int that may hold any nonzero value; the comparison makes 2 as true as 1 before it
// is passed on.
void CDeviceManager::SetTuneRetry(BOOL flag) {
  if (CTunerGraph* graph = GetGraph(-1)) graph->SetTuneRetry(flag != 0);
}

BOOL CDeviceManager::GetDeviceInfo(kxsdk::DeviceInfo* info, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetDeviceInfo(info) : FALSE;
}

BOOL CDeviceManager::GetDeviceInfo2(kxsdk::DriverInfo* info, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetDeviceInfo2(info) : FALSE;
}

BOOL CDeviceManager::HasEventDevice(int index) const {
  const CTunerGraph* graph = GetGraph(index);
  return graph ? graph->HasEventDevice() : FALSE;
}

// The type is a set of bits, which the dish and CI searches test with masks. A missing graph gives
// 0, which passes no such test. A graph must have a device record, as it is read directly.
int CDeviceManager::GetDeviceType(int index) const {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetDeviceRecord()->deviceType : 0;
}

int CDeviceManager::IsBasicScanModel(int index) const {
  // The count comes from the array itself, so a model is added or removed by editing
  // kBasicScanRows alone.
  return GraphHasRow(index, kBasicScanRows, static_cast<int>(std::size(kBasicScanRows))) ? 1 : 0;
}

// Null when no graph is scanning, so test the handle before waiting on it: a wait on a null handle
// fails at once instead of blocking.
HANDLE CDeviceManager::GetScanEvent() const {
  const CTunerGraph* graph = ScanningGraph();
  return graph ? graph->GetScanEvent() : nullptr;
}

// Passes the value on as it is, 0 included, and does not check the scanning state as
// GetSignalStatus does.
void CDeviceManager::CancelScan(int value) {
  if (CTunerGraph* graph = ScanningGraph()) graph->SetScanCancel(value);
}

// Hands a list in and gives back the one the graph returns. Without a scanning graph the list is
// not taken, so it remains the caller's, and null comes back.
ScanItem* CDeviceManager::ExchangeScanResults(ScanItem* list) {
  CTunerGraph* graph = ScanningGraph();
  return graph ? graph->ExchangeScanList(list) : nullptr;
}

int CDeviceManager::ExchangeScanTotal(const int* value) {
  CTunerGraph* graph = ScanningGraph();
  return graph ? graph->ExchangeScanTotal(value) : 0;
}

// Every graph is given the same array and count, so values must hold at least count numbers until
// the call returns.
void CDeviceManager::SetScanParameters(const int* values, int count) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetScanParameters(values, count); });
}

void CDeviceManager::ResetScanStreams() {
  if (CTunerGraph* graph = ScanningGraph()) graph->ResetScanStreams();
}

void CDeviceManager::SetOffsetSearchAll(BOOL on) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetOffsetSearch(on != 0); });
}

// Arrives at the graph as SetScanServiceOption, with any nonzero BOOL turned into true.
void CDeviceManager::SetServiceFilterAll(BOOL on) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetScanServiceOption(on != 0); });
}

void CDeviceManager::SetWeakSignalLimitsAll(int mode, int strengthLimit, int qualityLimit) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetWeakSignalLimits(mode, strengthLimit, qualityLimit); });
}

int CDeviceManager::GetAnalogScanChannelCount() const {
  const CTunerGraph* graph = ScanningGraph();
  return graph ? graph->GetAnalogScanChannelCount() : 0;
}

void CDeviceManager::StopAutoScanAll() {
  ForEveryGraph([](CTunerGraph& graph) { graph.StopAutoScan(); });
}

void CDeviceManager::SetAutoScanRunningAll(int flag) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetAutoScanRunning(flag); });
}

// Calls the same graph method as SetAutoScanRunningAll, so a change to SetAutoScanRunning affects
// both entry points.
void CDeviceManager::SetAutoScanFlagAll(int flag) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetAutoScanRunning(flag); });
}
