// The device manager's receiver services beyond the digital picture: analog
// TV and FM, the positioner, the CI module and the disc recorder.
#include "devices/DeviceManager.h"
#include "devices/TunerGraph.h"

// PrepareAnalogDevice runs before AnalogGraph is asked, here and in the other methods that use the
// analog graph, so the lookup sees the state the preparation leaves. Keep that order when adding a
// method.
HRESULT CDeviceManager::SelectAnalogInput(int a, int b, int c) {
  PrepareAnalogDevice();
  CTunerGraph* graph = AnalogGraph();
  return graph ? graph->SelectAnalogInput(a, b, c) : E_FAIL;
}

// Without an analog graph the answer is the value of analogDevice_; otherwise it is 0, and
// whatever the graph's tuning call answers is not passed on.
int CDeviceManager::TuneAnalogChannel(int mode, int country, int input, int standard) {
  PrepareAnalogDevice();
  CTunerGraph* graph = AnalogGraph();
  if (!graph) return analogDevice_;
  graph->TuneAnalogChannel(mode, country, input, standard);
  return 0;
}

// Analog playback is stopped before recording starts and is not restarted here when the start
// fails. The program arrives by value and the graph gets the address of this local copy, so the
// pointer is good only until this method returns.
HRESULT CDeviceManager::StartAnalogRecording(const char* fileName, Program program, int value, int index) {
  CTunerGraph* graph = GetGraph(index);
  if (!graph) return E_FAIL;
  graph->StopAnalogPlayback();
  const HRESULT hr = graph->StartAnalogRecording(fileName, &program, value);
  // Bit 0 of flags_ marks an analog recording, next to the time-shift bit that ControlTimeShift
  // keeps. Only a plain S_OK sets it; other success codes such as S_FALSE do not.
  if (hr == 0) flags_ |= 1;
  return hr;
}

HRESULT CDeviceManager::StopAnalogRecording(int index) {
  CTunerGraph* graph = GetGraph(index);
  if (!graph) return E_FAIL;
  const HRESULT hr = graph->StopAnalogRecording();
  // Cleared even when the graph reports a failed stop, and the time-shift bit is left alone: 3
  // becomes 2. Without a graph the method has already returned and the bit stands.
  flags_ &= ~1;
  return hr;
}

// Works on the current device without preparing the analog one, unlike the snapshot series and
// preview methods that follow.
int CDeviceManager::SaveAnalogSnapshot(const char* fileName) {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->SaveAnalogSnapshot(fileName) : 0;
}

void CDeviceManager::SaveAnalogSnapshotSeries() {
  PrepareAnalogDevice();
  if (CTunerGraph* graph = AnalogGraph()) graph->PrepareAnalogSnapshotSeries();
}

void CDeviceManager::EndAnalogPreviewCapture() {
  PrepareAnalogDevice();
  if (CTunerGraph* graph = AnalogGraph()) graph->EndAnalogPreviewCapture();
}

int CDeviceManager::CaptureChannelPreview(Program* program, const char* fileName) {
  PrepareAnalogDevice();
  CTunerGraph* graph = AnalogGraph();
  return graph ? graph->CaptureChannelPreview(program, fileName) : 0;
}

void CDeviceManager::SetAnalogTimeShiftOptionsAll(int a, int b) {
  // The values are captured by reference, so this relies on ForEveryGraph calling the lambda
  // before it returns. The other setters that go to every graph rely on the same.
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetAnalogTimeShiftOptions(a, b); });
}

void CDeviceManager::SetFmFrequencyAll(int hz) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetFmFrequency(hz); });
}

void CDeviceManager::SetFmStepAll(int hz) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetFmStep(hz); });
}

// Stepping moves a single graph, while the frequency and step size above are given to every graph.
// After a step the devices may therefore stand on different frequencies.
int CDeviceManager::StepFmDown(int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->StepFmDown() : 0;
}

int CDeviceManager::StepFmUp(int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->StepFmUp() : 0;
}

void CDeviceManager::SetReleaseOnFmStopAll(int flag) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetReleaseOnFmStop(flag); });
}

void CDeviceManager::SetFmRebuildFlagAll(int flag) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetFmRebuild(flag); });
}

void CDeviceManager::SetFmPageValuesAll(int a, int b) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetFmPageValues(a, b); });
}

// Remembers the last device used for the dish. After a call with index 2 that finds a graph, calls
// with -1 go to device 2 again; an index without a graph leaves the remembered one unchanged.
// Every positioner command goes through here except the reference drive for all devices.
CTunerGraph* CDeviceManager::PositionerGraph(int index) {
  if (index < 0) index = positionerDevice_;
  CTunerGraph* graph = RoleGraph(index);
  if (graph) positionerDevice_ = index;
  return graph;
}

int CDeviceManager::PositionerDriveEast(int steps, int index) {
  CTunerGraph* graph = PositionerGraph(index);
  return graph ? graph->PositionerDriveEast(steps) : 0;
}

int CDeviceManager::PositionerDriveWest(int steps, int index) {
  CTunerGraph* graph = PositionerGraph(index);
  return graph ? graph->PositionerDriveWest(steps) : 0;
}

int CDeviceManager::PositionerHalt(int index) {
  CTunerGraph* graph = PositionerGraph(index);
  return graph ? graph->PositionerHalt() : 0;
}

int CDeviceManager::PositionerSetEastLimit(int index) {
  CTunerGraph* graph = PositionerGraph(index);
  return graph ? graph->PositionerSetEastLimit() : 0;
}

int CDeviceManager::PositionerSetWestLimit(int index) {
  CTunerGraph* graph = PositionerGraph(index);
  return graph ? graph->PositionerSetWestLimit() : 0;
}

int CDeviceManager::PositionerDisableLimits(int index) {
  CTunerGraph* graph = PositionerGraph(index);
  return graph ? graph->PositionerDisableLimits() : 0;
}

int CDeviceManager::PositionerStoreZero(int index) {
  CTunerGraph* graph = PositionerGraph(index);
  return graph ? graph->PositionerStoreZero() : 0;
}

// Index -2 means all satellite receivers in this method alone; the other positioner commands treat
// it, like any negative index, as the remembered device. The drive for all does not change
// positionerDevice_.
int CDeviceManager::PositionerGotoReference(int index) {
  if (index != -2) {
    CTunerGraph* graph = PositionerGraph(index);
    return graph ? graph->PositionerGotoZero() : 0;
  }
  // Every satellite receiver turns its dish to the reference; the last answer counts.
  constexpr int32_t kSatelliteTypes = 1 | 2 | 256;
  // Stays 0 when no receiver matches. A later receiver's answer overwrites an earlier one, so a
  // failure in between is not seen by the caller.
  int result = 0;
  // The highest slot visited is deviceCount_ - 2: a count of 4 covers slots 0 to 2, a count of 1
  // none. Slots may be empty, hence the null test before the record is read.
  for (int i = 0; i <= deviceCount_ - 2 && i < kMaxDevices; ++i)
    if (graphs_[i] && (graphs_[i]->GetDeviceRecord()->deviceType & kSatelliteTypes) != 0)
      result = graphs_[i]->PositionerGotoZero();
  return result;
}

// Without a graph neither *angle nor *elevation is written, so the caller must not read them after
// a 0 unless it set them itself.
int CDeviceManager::PositionerGotoAngle(double satellite, double siteLongitude, double siteLatitude, double* angle,
                                        double* elevation, int index) {
  CTunerGraph* graph = PositionerGraph(index);
  return graph ? graph->PositionerGotoAngle(satellite, siteLongitude, siteLatitude, angle, elevation) : 0;
}

int CDeviceManager::PositionerStorePosition(int position, int index) {
  CTunerGraph* graph = PositionerGraph(index);
  return graph ? graph->PositionerStorePosition(position) : 0;
}

int CDeviceManager::PositionerGotoPosition(int position, int index) {
  CTunerGraph* graph = PositionerGraph(index);
  return graph ? graph->PositionerGotoPosition(position) : 0;
}

// Picks the device for the CI calls. A negative index means the first slot whose device type has
// one of the CI bits, not the current device. With types 1, 64 and 4 in slots 0 to 2 the answer is
// 2. If none matches, the negative index is returned as it came and goes on to RoleGraph.
int CDeviceManager::ResolveCi(int index) const {
  if (index >= 0) return index;
  constexpr int32_t kCiTypes = 2 | 4 | 32 | 0x40000;
  for (int i = 0; i <= deviceCount_ - 2 && i < kMaxDevices; ++i)
    if (graphs_[i] && (graphs_[i]->GetDeviceRecord()->deviceType & kCiTypes) != 0) return i;
  return index;
}

// The device is resolved anew on each CI call, and nothing is remembered as it is for the
// positioner. A menu session run with -1 therefore stays on one module only while the first
// matching slot stays the same.
int CDeviceManager::GetCiStatus(int* status, int* second, int index) {
  CTunerGraph* graph = RoleGraph(ResolveCi(index));
  return graph ? graph->GetCiStatus(status, second) : 0;
}

int CDeviceManager::GetCiInfo(BYTE* info, int index) {
  CTunerGraph* graph = RoleGraph(ResolveCi(index));
  return graph ? graph->GetCiInfo(info) : 0;
}

int CDeviceManager::EnterCiMenu(int index) {
  CTunerGraph* graph = RoleGraph(ResolveCi(index));
  return graph ? graph->EnterCiMenu() : 0;
}

int CDeviceManager::GetCiMenu(BYTE* record, int* value, int index) {
  CTunerGraph* graph = RoleGraph(ResolveCi(index));
  return graph ? graph->GetCiMenu(record, value) : 0;
}

int CDeviceManager::SendCiMenuAnswer(BYTE* record, int value, int index) {
  CTunerGraph* graph = RoleGraph(ResolveCi(index));
  return graph ? graph->SendCiMenuAnswer(record, value) : 0;
}

int CDeviceManager::CloseCiMenu(int index) {
  CTunerGraph* graph = RoleGraph(ResolveCi(index));
  return graph ? graph->CloseCiMenu() : 0;
}

// The disc methods all act on the current device. Those returning HRESULT answer E_FAIL without a
// graph; the count, size and status queries answer 0.
HRESULT CDeviceManager::StartDvdRecording() {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->StartDvdRecording() : E_FAIL;
}

HRESULT CDeviceManager::SetDvdVolumeTitle(const char* title) {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->SetDvdVolumeTitle(title) : E_FAIL;
}

HRESULT CDeviceManager::SetDvdBurnOption(int value) {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->SetDvdRecordType(value) : E_FAIL;
}

HRESULT CDeviceManager::SetDvdCurrentDevice(int writer) {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->SetDvdCurrentDevice(writer) : E_FAIL;
}

// Calls the graph's FinalizeDvd, so this acts on the disc and is not a mere setter.
HRESULT CDeviceManager::ApplyDvdRecordSetting() {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->FinalizeDvd() : E_FAIL;
}

// The value goes to OpenDvdTray; the record type is set through SetDvdBurnOption instead.
HRESULT CDeviceManager::SetDvdRecordMode(int value) {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->OpenDvdTray(value) : E_FAIL;
}

HRESULT CDeviceManager::GetDvdDeviceName(int writer, char* name) {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->GetDvdDeviceName(writer, name) : E_FAIL;
}

int CDeviceManager::GetDvdDeviceCount() {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->GetDvdDeviceCount() : 0;
}

// Returns the recorded size, while GetDvdStartValue returns the free space. Both are 64-bit
// because a disc can hold more than 4 GB, so don't narrow them.
LONGLONG CDeviceManager::GetDvdProgressValue() {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->GetDvdRecordedSize() : 0;
}

LONGLONG CDeviceManager::GetDvdStartValue() {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->GetDvdFreeSpace() : 0;
}

int CDeviceManager::GetDvdStatus() {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->GetDvdStatus() : 0;
}
