// The device manager's play-mode services: file playback, time shift, trick
// play, recording of the source and snapshots, each on a device's graph.
#include "devices/DeviceManager.h"
#include "devices/TunerGraph.h"

int CDeviceManager::PlayRecordedFile(const char* fileName, int, int) {
  if (!fileName || !RoleGraph(playbackDevice_)) return 0;
  return 0;  // pending D3
}

int CDeviceManager::PauseOrRun() {
  CTunerGraph* graph = GetGraph(-1);
  if (!graph) return 0;
  const int state = graph->GetDeviceState();
  if (state == kStateFilePlaying)
    graph->PauseOrRunGraph(true);
  else if (state == kStateFilePaused)
    graph->PauseOrRunGraph(false);
  return 1;
}

int CDeviceManager::ControlTimeShift(int, int index) {
  if (!GetGraph(index)) return 0;
  return 0;  // pending D3
}

HRESULT CDeviceManager::StartSourceRecording(const char*, int, int, int index) {
  if (!GetGraph(index)) return E_FAIL;
  return E_FAIL;  // pending D3
}

int CDeviceManager::StopSourceRecording(int) {
  return 0;  // pending D3
}

BOOL CDeviceManager::Seek(DWORD, DWORD, int index) {
  if (!GetGraph(index)) return FALSE;
  return FALSE;  // pending D3
}

void CDeviceManager::GetPlayedBytes(LONGLONG*, int) {
  // pending D3
}

void CDeviceManager::GetTotalBytes(LONGLONG*, int) {
  // pending D3
}

void CDeviceManager::LimitTimeShiftBuffer(DWORD, DWORD, int) {
  // pending D3
}

void CDeviceManager::StartFastForward(int) {
  // pending D3
}

void CDeviceManager::EndFastForward(int, int) {
  // pending D3
}

void CDeviceManager::StartFastBackward(int) {
  // pending D3
}

void CDeviceManager::EndFastBackward(int, int) {
  // pending D3
}

void CDeviceManager::SetPlaybackRate(int, int) {
  // pending D3
}

void CDeviceManager::SetTimeShiftFolder(const char* path) {
  if (CTunerGraph* graph = GetGraph(-1)) graph->SetTimeShiftFolder(path);
}

int CDeviceManager::SaveSnapshot(const char*) {
  if (!GetGraph(-1)) return 0;
  return 0;  // pending D3
}

void CDeviceManager::SetSnapshotSizeMode(int mode) {
  if (CTunerGraph* graph = GetGraph(-1)) graph->SetSnapshotSizeMode(mode);
}

int CDeviceManager::IsChannelChangeRunning() const {
  const CTunerGraph* graph = GetGraph(-1);
  return graph && graph->HasChannelThread() ? 1 : 0;
}

int CDeviceManager::IsChannelChangeBusy(int index) const {
  const CTunerGraph* graph = GetGraph(index);
  return graph && graph->IsChannelChangeBusy() ? 1 : 0;
}

int CDeviceManager::GetDeviceProgramIndex(int index) const {
  const CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetProgramIndex() : 0;
}
