// The halves of one physical receiver: tuner with analog capture, second front
// end with capture or tuner; the capability tests built on them and the switch
// of a dual-front-end receiver between its two front ends.
#include <iterator>

#include "devices/DeviceManager.h"
#include "devices/TunerGraph.h"

namespace {

// Relates the setup rows that belong to one physical receiver and uses that to answer capability
// questions and to change front ends. A device is recognised by comparing its match string with
// the string of a numbered row. SwitchDevice first looks for a receiver that already serves the
// program and falls back on ReplaceTunerRecord, which gives a graph the other half's record and
// reconnects it. PlayProgram calls SwitchDevice before it chooses a device, so the choice sees the
// record then in place.
constexpr int kPairAnalogTv = 1, kPairFrontEndCapture = 2, kPairFrontEndTuner = 3;

// Each entry is directional: row is sought in the record, partner in the other string. A new pair
// needs its own entry here, and the capability lists below are kept separately.
constexpr struct {
  int row, partner, kind;
  bool findsTuner;  // FindTunerForCapture takes it
} kPairs[] = {
    {1, 36, kPairAnalogTv, true},        {5, 37, kPairAnalogTv, true},        {6, 38, kPairAnalogTv, true},
    {14, 40, kPairAnalogTv, true},       {17, 41, kPairAnalogTv, true},       {15, 44, kPairAnalogTv, true},
    {16, 45, kPairAnalogTv, true},       {8, 38, kPairAnalogTv, true},        {9, 39, kPairAnalogTv, true},
    {10, 39, kPairAnalogTv, true},       {32, 47, kPairAnalogTv, false},      {25, 42, kPairAnalogTv, true},
    {26, 43, kPairAnalogTv, true},       {35, 45, kPairFrontEndCapture, false}, {34, 39, kPairFrontEndCapture, false},
    {35, 16, kPairFrontEndTuner, false}, {34, 10, kPairFrontEndTuner, false},
};

constexpr int kAnalogTvRows[] = {1, 5, 6, 14, 17, 15, 16, 35, 8, 9, 10, 34, 32};
constexpr int kFmRows[] = {1, 5, 14, 17, 16, 35};
constexpr int kOpenCableRows[] = {10, 16};

constexpr int kProgramTerrestrial = 3, kProgramOpenCable = 5;
constexpr int kStateIdleDevice = 2;

bool IsRow(const std::wstring& matchString, int row) { return SameMatchString(matchString, DeviceTableString(row)); }

}  // namespace

// Pair kind 0 accepts any kind. Rows 1 and 36 match for kind 0 or 1, but not for 2 or 3. For the
// third kind the second string is a tuner's rather than a capture's.
BOOL CDeviceManager::IsPairedDevice(const DeviceRecord* record, const std::wstring& captureString, int pairKind) {
  if (!record || record->matchString.empty() || captureString.empty()) return FALSE;
  for (const auto& p : kPairs) {
    if (pairKind != 0 && pairKind != p.kind) continue;
    if (IsRow(record->matchString, p.row) && IsRow(captureString, p.partner)) return TRUE;
  }
  return FALSE;
}

// Returns a graph index, not a record index, or -1. The search ends at the first empty slot, so it
// relies on graphs being placed without gaps.
int CDeviceManager::FindTunerForCapture(const DeviceRecord* capture) const {
  if (!capture || capture->matchString.empty()) return -1;
  for (int i = 0; i < kMaxDevices && graphs_[i]; ++i) {
    const DeviceRecord* record = graphs_[i]->GetDeviceRecord();
    for (const auto& p : kPairs)
      if (p.findsTuner && IsRow(record->matchString, p.row) && IsRow(capture->matchString, p.partner)) return i;
  }
  return -1;
}

// The graph's present record is tested, so the answer can change after ReplaceTunerRecord has
// swapped it.
bool CDeviceManager::GraphHasRow(int index, const int* rows, int count) const {
  index = Resolve(index);
  if (!ValidIndex(index) || !graphs_[index]) return false;
  const std::wstring& match = graphs_[index]->GetDeviceRecord()->matchString;
  if (match.empty()) return false;
  for (int k = 0; k < count; ++k)
    if (IsRow(match, rows[k])) return true;
  return false;
}

BOOL CDeviceManager::HasAnalogTv(int index) const {
  return GraphHasRow(index, kAnalogTvRows, static_cast<int>(std::size(kAnalogTvRows)));
}

BOOL CDeviceManager::HasFmRadio(int index) const {
  return GraphHasRow(index, kFmRows, static_cast<int>(std::size(kFmRows)));
}

BOOL CDeviceManager::HasOpenCable(int index) const {
  return GraphHasRow(index, kOpenCableRows, static_cast<int>(std::size(kOpenCableRows)));
}

// One common bit is enough; the device need not have all the requested types.
bool CDeviceManager::GraphHasType(int index, int32_t types) const {
  index = Resolve(index);
  return ValidIndex(index) && graphs_[index] && (graphs_[index]->GetDeviceRecord()->deviceType & types) != 0;
}

// The result serves as the ordinal of a record about to join that row: two other graphs on row 10
// give ordinal 2. The excepted index is the graph being switched.
int CDeviceManager::CountGraphsWithRow(int row, int except) const {
  int count = 0;
  for (int i = 0; i < kMaxDevices; ++i)
    if (i != except && graphs_[i] && IsRow(graphs_[i]->GetDeviceRecord()->matchString, row)) ++count;
  return count;
}

// Empty slots are passed over, so a manager without graphs counts as idle.
bool CDeviceManager::AllDevicesIdle() const {
  for (const auto& graph : graphs_)
    if (graph && graph->GetDeviceState() != kStateIdleDevice) return false;
  return true;
}

// Only devices 0..3 have a row in the tuner-input table.
bool CDeviceManager::ServesTunerInput(int index, int input) const {
  index = Resolve(index);
  if (index < 0 || index >= static_cast<int>(std::size(tunerInputs_))) return false;
  return tunerInputs_[index][0] == input || tunerInputs_[index][1] == input;
}

// TRUE means the graph already had a fitting front end. A swap still returns FALSE, and
// PlayProgram ignores the result and looks at the devices afresh.
BOOL CDeviceManager::ReplaceTunerRecord(int programType, int index) {
  index = Resolve(index);
  if (!ValidIndex(index) || !graphs_[index]) return FALSE;
  CTunerGraph* graph = graphs_[index].get();
  const DeviceRecord* current = graph->GetDeviceRecord();
  if (programType == kProgramTerrestrial) {
    if (current->deviceType & kTerrestrialTypes) return TRUE;
    const bool row34 = IsRow(current->matchString, 34);
    if (row34 || IsRow(current->matchString, 35)) {
      // graphRecord_ leads back to the record the graph was started with, since the graph itself
      // now holds the second front end's.
      DeviceRecord& tuner = tunerRecords_[graphRecord_[index]];
      tuner.ordinal = CountGraphsWithRow(row34 ? 10 : 16, index);
      // The new record must be in the graph before it reconnects, and its ordinal must be set
      // before that.
      graph->SetDeviceInfo(&tuner);
      graph->ReconnectTuningGraph();
    }
    return FALSE;
  }
  if (programType == kProgramOpenCable) {
    if (current->deviceType & kOpenCableTypes) return TRUE;
    const bool row10 = IsRow(current->matchString, 10);
    if (!row10 && !IsRow(current->matchString, 16)) return FALSE;
    // Row 10 goes over to row 34 and row 16 to row 35, the reverse of the terrestrial case above.
    const int partner = row10 ? 34 : 35;
    const int count = CountGraphsWithRow(partner, index);
    for (DeviceRecord& frontEnd : frontEndRecords_) {
      if (!frontEnd.Used() || !IsRow(frontEnd.matchString, partner)) continue;
      frontEnd.ordinal = count;
      graph->SetDeviceInfo(&frontEnd);
      graph->ReconnectTuningGraph();
      // One matching front end is enough; going on would reconnect the graph again for each
      // further match.
      break;
    }
    return FALSE;
  }
  return FALSE;
}

// Program types 1 and 2 need no front-end change and succeed at once.
BOOL CDeviceManager::SwitchDevice(int input, int index, int programType) {
  if (programType == 1 || programType == 2) return TRUE;
  index = Resolve(index);
  // The playback graph comes last and is left out: deviceCount_ 3 gives receivers 0 and 1.
  const int receivers = std::min(deviceCount_ - 1, kMaxDevices);
  if (programType == kProgramTerrestrial) {
    // The current device takes precedence only while some device is in use; with all idle, the
    // requested index is tried first.
    if (!AllDevicesIdle() && GraphHasType(currentDevice_, kTerrestrialTypes)) return TRUE;
    if (!ValidIndex(index) || !graphs_[index]) return FALSE;
    if (GraphHasType(index, kTerrestrialTypes)) return TRUE;
    // Another receiver that already fits is preferred to a swap, which would reconnect the
    // requested graph.
    for (int d = 0; d < receivers; ++d)
      if (GraphHasType(d, kTerrestrialTypes)) return TRUE;
    return ReplaceTunerRecord(kProgramTerrestrial, index);
  }
  if (programType == kProgramOpenCable) {
    // Inputs are passed from 0 but stored from 1, so input 0 looks for a 1 in the device's row.
    const int n = input + 1;
    auto servesOpenCable = [&](int d) { return GraphHasType(d, kOpenCableTypes) && ServesTunerInput(d, n); };
    if (!AllDevicesIdle() && servesOpenCable(currentDevice_)) return TRUE;
    if (!ValidIndex(index) || !graphs_[index]) return FALSE;
    if (servesOpenCable(index)) return TRUE;
    for (int d = 0; d < receivers; ++d)
      if (servesOpenCable(d)) return TRUE;
    return ReplaceTunerRecord(kProgramOpenCable, index);
  }
  return FALSE;
}
