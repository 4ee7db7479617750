// The device manager's receiver services beyond the digital picture: analog
// TV and FM, the positioner, the CI module and the disc recorder.
#include "devices/DeviceManager.h"
#include "devices/TunerGraph.h"

HRESULT CDeviceManager::SelectAnalogInput(int, int, int) {
  if (!AnalogGraph()) return E_FAIL;
  return E_FAIL;  // pending D3
}

int CDeviceManager::TuneAnalogChannel(int, int, int, int) {
  if (!AnalogGraph()) return analogDevice_;
  return 0;  // pending D3
}

HRESULT CDeviceManager::StartAnalogRecording(const char*, Program, int, int index) {
  if (!GetGraph(index)) return E_FAIL;
  return E_FAIL;  // pending D3
}

HRESULT CDeviceManager::StopAnalogRecording(int index) {
  if (!GetGraph(index)) return E_FAIL;
  flags_ &= ~1;
  return E_FAIL;  // pending D3
}

int CDeviceManager::SaveAnalogSnapshot(const char*) {
  return 0;  // pending D3
}

void CDeviceManager::SaveAnalogSnapshotSeries() {
  // pending D3
}

void CDeviceManager::EndAnalogPreviewCapture() {
  // pending D3
}

int CDeviceManager::CaptureChannelPreview(Program*, const char*) {
  return 0;  // pending D3
}

void CDeviceManager::SetAnalogTimeShiftOptionsAll(int a, int b) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetAnalogTimeShiftOptions(a, b); });
}

void CDeviceManager::SetFmFrequencyAll(int hz) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetFmFrequency(hz); });
}

void CDeviceManager::SetFmStepAll(int hz) {
  ForEveryGraph([&](CTunerGraph& graph) { graph.SetFmStep(hz); });
}

int CDeviceManager::StepFmDown(int) {
  return 0;  // pending D3
}

int CDeviceManager::StepFmUp(int) {
  return 0;  // pending D3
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

int CDeviceManager::ResolvePositioner(int index) {
  if (index < 0) return positionerDevice_;
  positionerDevice_ = index;
  return index;
}

int CDeviceManager::PositionerDriveEast(int, int) {
  return 0;  // pending D3
}

int CDeviceManager::PositionerDriveWest(int, int) {
  return 0;  // pending D3
}

int CDeviceManager::PositionerHalt(int) {
  return 0;  // pending D3
}

int CDeviceManager::PositionerSetEastLimit(int) {
  return 0;  // pending D3
}

int CDeviceManager::PositionerSetWestLimit(int) {
  return 0;  // pending D3
}

int CDeviceManager::PositionerDisableLimits(int) {
  return 0;  // pending D3
}

int CDeviceManager::PositionerStoreZero(int) {
  return 0;  // pending D3
}

int CDeviceManager::PositionerGotoReference(int) {
  return 0;  // pending D3
}

int CDeviceManager::PositionerGotoAngle(double, double, double, double*, double*, int) {
  return 0;  // pending D3
}

int CDeviceManager::PositionerStorePosition(int, int) {
  return 0;  // pending D3
}

int CDeviceManager::PositionerGotoPosition(int, int) {
  return 0;  // pending D3
}

int CDeviceManager::ResolveCi(int index) const {
  if (index >= 0) return index;
  constexpr int32_t kCiTypes = 2 | 4 | 32 | 0x40000;
  for (int i = 0; i <= deviceCount_ - 2 && i < kMaxDevices; ++i)
    if (graphs_[i] && (graphs_[i]->GetDeviceRecord()->deviceType & kCiTypes) != 0) return i;
  return index;
}

int CDeviceManager::GetCiStatus(int*, int*, int) {
  return 0;  // pending D3
}

int CDeviceManager::GetCiInfo(BYTE*, int) {
  return 0;  // pending D3
}

int CDeviceManager::EnterCiMenu(int) {
  return 0;  // pending D3
}

int CDeviceManager::GetCiMenu(BYTE*, int*, int) {
  return 0;  // pending D3
}

int CDeviceManager::SendCiMenuAnswer(BYTE*, int, int) {
  return 0;  // pending D3
}

int CDeviceManager::CloseCiMenu(int) {
  return 0;  // pending D3
}

HRESULT CDeviceManager::StartDvdRecording() {
  if (!GetGraph(-1)) return E_FAIL;
  return 0;  // pending D3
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

HRESULT CDeviceManager::ApplyDvdRecordSetting() {
  if (!GetGraph(-1)) return E_FAIL;
  return 0;  // pending D3
}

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

LONGLONG CDeviceManager::GetDvdProgressValue() {
  return 0;  // pending D3
}

LONGLONG CDeviceManager::GetDvdStartValue() {
  return 0;  // pending D3
}

int CDeviceManager::GetDvdStatus() {
  return 0;  // pending D3
}
