// Analog TV and FM on the capture half of a receiver: the device made ready
// for them (its tuner half let go), the play and stop of a channel or
// station, FM recording and auto-scan, and the analog time shift.
#include "DeviceManagerInternal.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceMessages.h"
#include "devices/TunerGraph.h"
#include "win32/window.h"

namespace {

constexpr int kGraphTuner = 1, kGraphFm = 4;
constexpr int32_t kFmCaptureTypes = 512 | 1024 | 2048 | 4096;  // capture records that count as an FM half

}  // namespace

// The tuner half lets go before the capture half plays: the frame is asked
// (about a live device too unless askLive is false), then the playback and
// the tuning graph stop.
void CDeviceManager::FreeTunerForCapture(int device, bool askLive) {
  CTunerGraph* graph = RoleGraph(device);
  if (!graph || graph->GetGraphUse() != kGraphTuner) return;
  const int state = graph->GetDeviceState();
  if (state != kStateIdle && (askLive || state != kStateLive))
    SendToFrame(WM_DEVICE_RELEASE, static_cast<WPARAM>(device), 0);
  if (graph->GetDeviceState() != kStateIdle) {
    graph->StopPlayback();
    graph->SetDeviceState(kStateIdle);
  }
  graph->StopTuningGraph();
}

// The capture record of the device's position among the analog-capable devices.
void CDeviceManager::HandCaptureRecord(int device, bool needsFm) {
  CTunerGraph* graph = GetGraph(device);
  if (!graph || (needsFm && !(HasAnalogTv(device) && HasFmRadio(device)))) return;
  int k = 0;
  for (int j = 0; j < device; ++j)
    if (HasAnalogTv(j)) ++k;
  if (k >= kMaxDevices) return;
  graph->SetCaptureDeviceInfo(&captureRecords_[k]);
  graph->UseCaptureDevicePath();
}

int CDeviceManager::PrepareCaptureDevice(int* role, bool fm) {
  if (preferredDevice_ >= 0) {
    const int preferred = preferredDevice_;
    if (preferred == *role) return fm ? TRUE : HasAnalogTv(preferred);
    // A machine without the capture half keeps its tuners playing: nothing is stopped for a use
    // no device has.
    bool capable = false;
    for (int i = 0; i < deviceCount_ && i < kMaxDevices && !capable; ++i) capable = fm ? HasFmRadio(i) : HasAnalogTv(i);
    if (!capable || !GetGraph(preferred)) return FALSE;
    FreeTunerForCapture(preferred, true);
    *role = preferred;
    HandCaptureRecord(preferred, fm);
    return TRUE;
  }
  if (!captureRecords_[0].Used()) return FALSE;
  const int tuner = FindTunerForCapture(&captureRecords_[0]);
  if (tuner >= 0) {
    FreeTunerForCapture(tuner, true);
    *role = tuner;
    HandCaptureRecord(tuner, fm);
    return TRUE;
  }
  const int32_t present = fm ? kFmCaptureTypes : kAnalogTypes;
  for (int i = 0; i < deviceCount_ && i < kMaxDevices; ++i) {
    if (!graphs_[i] || !(graphs_[i]->GetDeviceRecord()->deviceType & present)) continue;
    // The capture graph made earlier serves again; a role not yet set takes it.
    if (*role < 0) *role = i;
    return TRUE;
  }
  // A capture device of its own: a graph after the others.
  const int slot = deviceCount_;
  if (slot >= kMaxDevices || !StartGraph(captureRecords_[0], slot, kGraphTuner)) return FALSE;
  captureRecords_[0].networkKind = graphs_[slot]->GetDeviceRecord()->networkKind;
  captureRecords_[0].deviceType = graphs_[slot]->GetDeviceRecord()->deviceType;
  deviceCount_ = slot + 1;
  *role = slot;
  return TRUE;
}

BOOL CDeviceManager::PrepareAnalogDevice() { return PrepareCaptureDevice(&analogDevice_, false); }

BOOL CDeviceManager::PrepareFmDevice() { return PrepareCaptureDevice(&fmDevice_, true); }

int CDeviceManager::PairedTuner() const {
  return preferredDevice_ >= 0 ? preferredDevice_ : FindTunerForCapture(&captureRecords_[0]);
}

// After the capture half started to play: it is live, and current unless another device
// plays; beside another it starts muted (the frame only hears of it when its tuner was current).
void CDeviceManager::AnnounceCapturePlay(int device, int tuner, bool others, BOOL keepAudio, int mode,
                                         const char* name) {
  CTunerGraph* graph = GetGraph(device);
  if (AllDevicesIdle()) mainDevice_ = device;
  graph->SetDeviceState(kStateLive);
  graph->SetPlayMode(mode);
  if (!others)
    MakeCurrent(device, keepAudio, !keepAudio);
  else if (tuner == currentDevice_)
    SendToFrame(WM_CURRENT_DEVICE_CHANGED, static_cast<WPARAM>(device), keepAudio);
  else
    MuteDevice(device);
  lastStartedDevice_ = device;
  ShowDeviceVideo(device, name);
  if (device != currentDevice_) SendToFrame(WM_CHANNEL_VIDEO_READY, 0, device);
}

BOOL CDeviceManager::PlayAnalogProgram(GraphProgram program, BOOL keepAudio) {
  if (!PrepareAnalogDevice()) return FALSE;
  const int tuner = PairedTuner();
  FreeTunerForCapture(tuner, false);

  const int a = analogDevice_;
  CTunerGraph* graph = RoleGraph(a);
  if (!graph) return FALSE;
  const int state = graph->GetDeviceState();
  const int use = graph->GetGraphUse();
  if (use == kGraphTuner || use == kGraphFm) {
    if (state != kStateIdle) {
      if (state != kStateLive) SendToFrame(WM_DEVICE_RELEASE, static_cast<WPARAM>(a), 0);
      if (use == kGraphTuner)
        graph->StopPlayback();
      else
        graph->StopFm();
      graph->SetDeviceState(kStateIdle);
    }
  } else {
    if (state == kStateTimeShiftPaused || state == kStateTimeShiftPlaying) {
      SendToFrame(WM_DEVICE_RELEASE, static_cast<WPARAM>(tuner), 4);
      if (graph->GetDeviceState() == state) return TRUE;
    }
    const int before = graph->GetDeviceState();
    if (before != kStateIdle) {
      // A running capture graph that the frame keeps is tuned by the frame itself.
      if (before != kStateLive) SendToFrame(WM_DEVICE_RELEASE, static_cast<WPARAM>(a), 0);
      if (graph->GetDeviceState() == before) return TRUE;
    }
  }

  const bool others = OthersActive(a);
  graph->SetProgramIndex(pendingProgramIndex_);
  if (!graph->PlayAnalogProgram(&program, keepAudio)) return FALSE;
  AnnounceCapturePlay(a, tuner, others, keepAudio, kPlayLiveTv, program.name);
  return TRUE;
}

HRESULT CDeviceManager::ChangeAnalogChannel(GraphProgram program, int apply) {
  CTunerGraph* graph = AnalogGraph();
  if (!graph) return E_FAIL;
  if (analogDevice_ == currentDevice_) {
    SendToFrame(WM_PROGRAM_STARTED, reinterpret_cast<WPARAM>(&program), 0);
  } else if (HWND video = graph->GetVideoOwnerWindow()) {
    if (HWND parent = GetParent(video)) SetWindowText(parent, FormatDeviceTitle(analogDevice_, program.name));
  }
  return graph->ChangeAnalogChannel(&program, apply);
}

void CDeviceManager::StopAnalogPlayback(int index) {
  if (EndDeviceUse(Resolve(index), false, [](CTunerGraph& graph) { graph.StopAnalogPlayback(); }) && index < 0)
    PassCurrentRole();
}

BOOL CDeviceManager::PlayFmProgram(GraphProgram* program) {
  if (!program || !PrepareFmDevice()) return FALSE;
  const int tuner = PairedTuner();
  FreeTunerForCapture(tuner, true);

  const int f = fmDevice_;
  CTunerGraph* graph = RoleGraph(f);
  if (!graph) return FALSE;
  if (graph->GetDeviceState() != kStateIdle) {
    // The frame is asked twice; it keeps the device when the state stays as it was.
    for (int ask = 0; ask < 2; ++ask) {
      const int before = graph->GetDeviceState();
      SendToFrame(WM_DEVICE_RELEASE, static_cast<WPARAM>(tuner), 0);
      if (graph->GetDeviceState() == before) return TRUE;
    }
  }

  const bool others = OthersActive(f);
  graph->SetProgramIndex(pendingProgramIndex_);
  if (!graph->PlayFmChannel(program)) return FALSE;
  AnnounceCapturePlay(f, tuner, others, FALSE, kPlayFm, program->name);
  return TRUE;
}

void CDeviceManager::StopFmDevice(BOOL makeOtherCurrent, int index) {
  if (EndDeviceUse(index < 0 ? fmDevice_ : index, false, [](CTunerGraph& graph) { graph.StopFm(); }) &&
      makeOtherCurrent)
    PassCurrentRole();
}

HRESULT CDeviceManager::StartFmRecording(const char* fileName, GraphProgram program) {
  CTunerGraph* graph = RoleGraph(fmDevice_);
  if (!graph) return E_FAIL;
  graph->StopFm();
  return graph->StartFmRecording(fileName, &program);
}

HRESULT CDeviceManager::StopFmRecording(GraphProgram) {
  CTunerGraph* graph = RoleGraph(fmDevice_);
  if (!graph) return E_FAIL;
  graph->StopFmRecording();
  return S_OK;
}

HANDLE CDeviceManager::StartAutoScan(int kind, int index) {
  PrepareFmDevice();
  CTunerGraph* graph = GetGraph(index);
  return graph ? graph->StartAutoScan(kind) : nullptr;
}

HRESULT CDeviceManager::SelectFmVideoInput(int physicalType, int connect, int force) {
  if (!PrepareFmDevice()) return E_FAIL;
  CTunerGraph* graph = RoleGraph(fmDevice_);
  return graph ? graph->SelectVideoInput(physicalType, connect, force) : E_FAIL;
}

int CDeviceManager::StartAnalogTimeShift() {
  CTunerGraph* graph = AnalogGraph();
  if (!graph) return 0;
  const BOOL started = graph->StartAnalogTimeShift();
  if (started) flags_ |= 2;
  return started;
}

int CDeviceManager::StopAnalogTimeShift() {
  flags_ &= ~2;
  CTunerGraph* graph = AnalogGraph();
  return graph ? graph->StopAnalogTimeShiftGraph() : 0;
}
