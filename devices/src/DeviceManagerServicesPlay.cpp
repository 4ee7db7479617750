// The device manager's play-mode services: file playback, time shift, trick
// play, recording of the source and snapshots, each on a device's graph.
#include "devices/DeviceManager.h"
#include "devices/TunerGraph.h"
#include "win32/window.h"

// Plays on the playback device whatever index is current. A null file name skips the graph lookup
// and returns 0, as a missing graph does; otherwise the result is what PlayFile answers. Running
// trick play and playback are ended first, then the device is placed among the others, and the
// window is arranged only once the file plays.
int CDeviceManager::PlayRecordedFile(const char* fileName, int kind, int flag) {
  const int p = playbackDevice_;
  CTunerGraph* graph = fileName ? RoleGraph(p) : nullptr;
  if (!graph) return 0;
  // The state is kept in a local because the lines below test it again after the EndFast calls,
  // which work on the same graph and may change its state. A device found in fast backward is put
  // to file playing and so still reaches StopPlayback.
  const int state = graph->GetDeviceState();
  if (state == kStateFileBackward) graph->EndFastBackward(0);
  if (state == kStateFileForward) graph->EndFastForward(0);
  if (state == kStateFileBackward || state == kStateFileForward) graph->SetDeviceState(kStateFilePlaying);
  if (graph->GetDeviceState() != kStateIdle) graph->StopPlayback();
  if (!OthersActive(p)) {
    MakeCurrent(p, 0, true);
  } else {
    // With another device active the current device stays as it is, and p is muted unless it is
    // that device.
    if (p != currentDevice_) MuteDevice(p);
    graph->SetDeviceState(kStateFilePlaying);
  }
  // Read once: the file device becomes the main one when it started while every device was idle.
  const bool allIdle = AllDevicesIdle();
  if (allIdle) PrepareRenderer(p);
  const int result = graph->PlayFile(fileName, kind, flag);
  if (!result) return 0;
  // Set only after PlayFile succeeded, so a file that fails to open leaves mainDevice_ as it was.
  if (allIdle) mainDevice_ = p;
  graph->SetDeviceState(kStateFilePlaying);
  // Only kind 1 counts as television; any other value gives the radio play mode.
  graph->SetPlayMode(kind == 1 ? kPlayFileTv : kPlayFileRadio);
  // A video window in a popup frame of its own fills that frame, which is shown.
  HWND video = graph->GetVideoOwnerWindow();
  HWND parent = video ? GetParent(video) : nullptr;
  const CTunerGraph* current = GetGraph(currentDevice_);
  // The parent is left alone when it is the main notify window or the current device's own video
  // window, as a picture placed inside those must not be stretched over them.
  if (parent && parent != notifyWindow_ && !(current && parent == current->GetVideoOwnerWindow())) {
    RECT client{};
    GetClientRect(parent, &client);
    // A client rectangle starts at 0,0, so a frame with a client area of 640 by 480 gives the
    // video exactly that size.
    MoveWindow(video, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
    SetVideoPosition(&client, p, FALSE);
    ShowWindow(parent, SW_SHOW);
  }
  if (video && !IsWindowVisible(video)) ShowWindow(video, SW_SHOW);
  return result;
}

// Toggles by the current state: playing pauses, paused runs. In any other state nothing happens,
// yet the answer is still 1; 0 means only that there is no graph.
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

int CDeviceManager::ControlTimeShift(int operation, int index) {
  CTunerGraph* graph = GetGraph(index);
  if (!graph) return 0;
  const int result = graph->ControlTimeShift(operation);
  // An analog graph's time shift is the manager's flag bit 1; a refused start is none, and a
  // flag left standing would grey out the analog time shift and recording for good.
  if (graph->GetGraphUse() == 2) {
    if (operation == 1 && result) flags_ |= 2;
    // A stop clears the flag whatever the graph answered, while a start needs a nonzero result.
    // With a recording already marked, flags_ goes from 1 to 3 on start and back to 1 on stop, so
    // the recording bit is kept.
    if (operation == 2) flags_ &= ~2;
  }
  return result;
}

HRESULT CDeviceManager::StartSourceRecording(const char* fileName, int a, int b, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->StartSourceRecording(fileName, a, b) : E_FAIL;
}

// An index of 0 or more stops that graph without looking at its state; a negative one searches for
// recording devices. The answer is 0 on every path, so it tells nothing about success.
int CDeviceManager::StopSourceRecording(int index) {
  if (index >= 0) {
    if (CTunerGraph* graph = GetGraph(index)) graph->StopSourceRecording();
    return 0;
  }
  // The current device when it records, else every recording device.
  if (CTunerGraph* current = GetGraph(-1); current && current->GetDeviceState() == kStateRecording) {
    current->StopSourceRecording();
    return 0;
  }
  ForEveryGraph([](CTunerGraph& graph) {
    if (graph.GetDeviceState() == kStateRecording) graph.StopSourceRecording();
  });
  return 0;
}

// The position is one 64-bit value in two halves, handed on unjoined; LimitTimeShiftBuffer joins
// its halves here instead.
BOOL CDeviceManager::Seek(DWORD low, DWORD high, int index) {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->Seek(low, high) : FALSE;
}

// Without a graph *bytes is not written, so the caller should set it beforehand. GetTotalBytes
// behaves the same way.
void CDeviceManager::GetPlayedBytes(LONGLONG* bytes, int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->GetPlayedBytes(bytes);
}

void CDeviceManager::GetTotalBytes(LONGLONG* bytes, int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->GetTotalBytes(bytes);
}

void CDeviceManager::LimitTimeShiftBuffer(DWORD low, DWORD high, int index) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 5 give 4294967301.
  const auto bytes = static_cast<LONGLONG>(static_cast<ULONGLONG>(high) << 32 | low);
  if (CTunerGraph* graph = GetGraph(index)) graph->LimitTimeShiftBuffer(bytes);
}

void CDeviceManager::StartFastForward(int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->StartFastForward();
}

void CDeviceManager::EndFastForward(int flag, int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->EndFastForward(flag);
}

void CDeviceManager::StartFastBackward(int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->StartFastBackward();
}

void CDeviceManager::EndFastBackward(int flag, int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->EndFastBackward(flag);
}

void CDeviceManager::SetPlaybackRate(int rate, int index) {
  if (CTunerGraph* graph = GetGraph(index)) graph->SetPlaybackRate(rate);
}

void CDeviceManager::SetTimeShiftFolder(const char* path) {
  if (CTunerGraph* graph = GetGraph(-1)) graph->SetTimeShiftFolder(path);
}

int CDeviceManager::SaveSnapshot(const char* fileName) {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->SaveSnapshot(fileName) : 0;
}

void CDeviceManager::SetSnapshotSizeMode(int mode) {
  if (CTunerGraph* graph = GetGraph(-1)) graph->SetSnapshotSizeMode(mode);
}

// Asks the current device only, whereas IsChannelChangeBusy takes an index and asks the graph a
// different question. Both turn the answer into 1 or 0, with 0 for a missing graph.
int CDeviceManager::IsChannelChangeRunning() const {
  const CTunerGraph* graph = GetGraph(-1);
  return graph && graph->IsChannelThreadRunning() ? 1 : 0;
}

int CDeviceManager::IsChannelChangeBusy(int index) const {
  const CTunerGraph* graph = GetGraph(index);
  return graph && graph->IsChannelChangeBusy() ? 1 : 0;
}

// A missing graph also answers 0, so the caller can't tell that case from a program index of 0.
int CDeviceManager::GetDeviceProgramIndex(int index) const {
  const CTunerGraph* graph = GetGraph(index);
  return graph ? graph->GetProgramIndex() : 0;
}
