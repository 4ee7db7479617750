// The device manager's state queries: each reads what a device's graph object
// keeps (device state, play mode) or what the manager itself keeps.
#include "devices/DeviceManager.h"
#include "devices/TunerGraph.h"

// Answers questions about device state by asking the graph in the resolved slot, with a neutral
// value when the slot is empty. The single-device calls on state and play mode resolve their index
// through ResolveWithLast, while the others give it straight to GetGraph. The searches walk the
// counted slots, playback graph included, and skip empty ones.
int CDeviceManager::GetDeviceState(int index) const {
  const CTunerGraph* graph = GetGraph(ResolveWithLast(index));
  return graph ? graph->GetDeviceState() : 0;
}

void CDeviceManager::SetDeviceState(int state, int index) {
  if (CTunerGraph* graph = GetGraph(ResolveWithLast(index))) graph->SetDeviceState(state);
}

int CDeviceManager::GetPlayMode(int index) const {
  const CTunerGraph* graph = GetGraph(ResolveWithLast(index));
  return graph ? graph->GetPlayMode() : 0;
}

void CDeviceManager::SetPlayMode(int mode, int index) {
  if (CTunerGraph* graph = GetGraph(ResolveWithLast(index))) graph->SetPlayMode(mode);
}

// The result counts from 1 so that 0 can mean none: a match in slot 0 returns 1. Subtract 1 before
// using it as an index.
int CDeviceManager::FindDeviceInState(int state) const {
  for (int i = 0; i < deviceCount_ && i < kMaxDevices; ++i)
    if (graphs_[i] && graphs_[i]->GetDeviceState() == state) return i + 1;
  return 0;
}

int CDeviceManager::FindDeviceInPlayMode(int mode) const {
  for (int i = 0; i < deviceCount_ && i < kMaxDevices; ++i)
    if (graphs_[i] && graphs_[i]->GetPlayMode() == mode) return i + 1;
  return 0;
}

// With no graphs at all the answer is TRUE.
BOOL CDeviceManager::AreAllDevicesInState(int state) const {
  for (int i = 0; i < deviceCount_ && i < kMaxDevices; ++i)
    if (graphs_[i] && graphs_[i]->GetDeviceState() != state) return FALSE;
  return TRUE;
}

int CDeviceManager::FeatureFlags(int state, int kind) {
  // This overrides the state passed in: kind 10 while recording yields 2097, not 8194.
  if (kind == 10) state = kStateIdle;  // an FM program allows what an idle device allows
  switch (state) {
    // The two values differ by 4096, a single bit that kind 4 lacks.
    case kStateLive: return kind == 4 ? 9274 : 13370;
    case kStateIdle: return 2097;
    case kStateFilePaused: return 8199;
    case kStateRecording: return 8194;
    case kStateFilePlaying: return 107270;
    case kStateTimeShiftPaused: return 9219;
    case kStateTimeShiftPlaying: return 9411;
    case kStateTimeShiftForward:
    case kStateTimeShiftBackward:
    case kStateFileForward:
    case kStateFileBackward: return 195;
    case kStateScanning: return 2;
    default: return 0;
  }
}

int CDeviceManager::GetPictureModeCode(int state, int kind) const {
  // The graph is only checked for existence; state and kind come from the caller.
  return GetGraph(-1) ? FeatureFlags(state, kind) : 0;
}

int CDeviceManager::IsH264Decoder(int index) const {
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->IsH264Decoder() : 0;
}

int CDeviceManager::GetPlaybackRate() const {
  CTunerGraph* graph = GetGraph(-1);
  return graph ? graph->GetPlaybackRate() : 0;
}

int CDeviceManager::GetTvAudioModes(int index) const {
  CTunerGraph* graph = GetGraph(index);
  // Without a graph the answer is 1, unlike the 0 of the other queries.
  return graph ? graph->GetTvAudioModes() : 1;
}
