// Device selection and program dispatch: the device a digital program plays
// on, the frame's release of a device busy with something else, the stop of a
// device and the device a scan runs on.
#include <algorithm>
#include <cctype>
#include <functional>
#include <initializer_list>

#include "DeviceManagerInternal.h"
#include "TunerGraphInternal.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceMessages.h"
#include "devices/TunerGraph.h"
#include "win32/window.h"

using devices::detail::ProgramDeviceIndex;
using devices::detail::ProgramKind;
using devices::detail::ProgramTunerInput;
using devices::detail::kFrequency;
using devices::detail::kPolarisation;
using devices::detail::kSymbolRate;

using devicemanager::FamilyTypes;
using devicemanager::HoldsRecording;

namespace {

// Names compare without regard to the case of A..Z, within the record's 256-byte field.
bool SameName(const char* a, const char* b, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
    if (!x) return true;
  }
  return true;
}

bool SameProgram(const GraphProgram& a, const GraphProgram& b) {
  return a.serviceKey1 == b.serviceKey1 && a.serviceKey2 == b.serviceKey2 && a.serviceKey3 == b.serviceKey3 &&
         SameName(a.name, b.name, sizeof a.name);
}

bool SameTransponder(const GraphProgram& a, const GraphProgram& b) {
  return a.tuning[kFrequency] == b.tuning[kFrequency] && a.tuning[kSymbolRate] == b.tuning[kSymbolRate] &&
         a.tuning[kPolarisation] == b.tuning[kPolarisation];
}

}  // namespace

int CDeviceManager::Receivers() const { return std::clamp(deviceCount_ - 1, 0, static_cast<int>(kMaxDevices)); }

bool CDeviceManager::IsFree(int index) const {
  const int state = GetDeviceState(index);
  return state == kStateIdle || state == kStateTransition;
}

bool CDeviceManager::OthersActive(int except) const {
  for (int i = 0; i < deviceCount_ && i < kMaxDevices; ++i)
    if (i != except && graphs_[i] && !IsFree(i)) return true;
  return false;
}

// Satellite, cable and open cable also need the program's tuner input in the device's row.
bool CDeviceManager::Fits(int index, int kind, int input) const {
  if (index < 0 || !GraphHasType(index, FamilyTypes(kind))) return false;
  return kind == 3 || ServesTunerInput(index, input + 1);
}

void CDeviceManager::SendToFrame(UINT message, WPARAM wParam, LPARAM lParam) {
  if (notifyWindow_) SendMessage(notifyWindow_, message, wParam, lParam);
}

bool CDeviceManager::FrameKeeps(int device, int reason) {
  const int before = GetDeviceState(device);
  SendToFrame(WM_DEVICE_RELEASE, static_cast<WPARAM>(device), reason);
  return before != kStateIdle && GetDeviceState(device) == before;
}

void CDeviceManager::MakeCurrent(int device, LPARAM hide, bool applyAudio) {
  currentDevice_ = device;
  SendToFrame(WM_CURRENT_DEVICE_CHANGED, static_cast<WPARAM>(device), hide);
  if (applyAudio) ApplyAudioSettings(device);
}

void CDeviceManager::PassCurrentRole() {
  for (int i = 0; i < deviceCount_ && i < kMaxDevices; ++i)
    if (graphs_[i] && !IsFree(i)) return MakeCurrent(i, 0, true);
}

void CDeviceManager::PrepareRenderer(int device) {
  if (rendererFlag_) {
    if (CTunerGraph* graph = GetGraph(device)) graph->SetRendererFlag(1);
    return;
  }
  for (auto& graph : graphs_)
    if (graph) graph->RemoveOverlayMixer();
  if (CTunerGraph* graph = GetGraph(device)) graph->AddOverlayMixer();
}

void CDeviceManager::ShowDeviceVideo(int device, const char* name) {
  CTunerGraph* graph = GetGraph(device);
  CTunerGraph* current = GetGraph(currentDevice_);
  HWND video = graph ? graph->GetVideoOwnerWindow() : nullptr;
  if (!video) return;
  // A device shown beside the current one (picture in picture) has a popup frame of its own.
  HWND parent = GetParent(video);
  if (parent && parent != notifyWindow_ && !(current && parent == current->GetVideoOwnerWindow())) {
    ShowWindow(parent, SW_SHOW);
    SetWindowText(parent, FormatDeviceTitle(device, name));
  }
  if (!IsWindowVisible(video)) ShowWindow(video, SW_SHOW);
}

void CDeviceManager::HideDeviceVideo(int device, bool keepEpgWindow) {
  CTunerGraph* graph = GetGraph(device);
  CTunerGraph* current = GetGraph(currentDevice_);
  HWND video = graph ? graph->GetVideoOwnerWindow() : nullptr;
  if (!video) return;
  HWND parent = GetParent(video);
  if (parent && current && parent == current->GetVideoOwnerWindow())
    ShowWindow(video, SW_HIDE);
  else if (parent && parent != notifyWindow_ && !(keepEpgWindow && parent == epgVideoWindow_))
    ShowWindow(parent, SW_HIDE);
}

int CDeviceManager::ChooseProgramDevice(const GraphProgram& program) const {
  const int kind = ProgramKind(program), input = ProgramTunerInput(program);
  const int found = ProgramDeviceIndex(program);
  const int32_t family = FamilyTypes(kind);
  const int receivers = Receivers();
  int b = -1;
  if (Fits(currentDevice_, kind, input) && !AllDevicesIdle()) {
    b = currentDevice_;
  } else if (Fits(found, kind, input)) {
    b = found;
  } else {
    // A program whose finder has no graph now (fewer receivers than when it was found) goes on
    // to the other devices instead of failing while one of them serves it.
    for (int i = 0; i < receivers && b < 0; ++i)
      if (Fits(i, kind, input)) b = i;
  }
  if (b >= 0) {
    // Busy rule: a free device that serves the program is taken; the current device holding a
    // recording or time shift gives way to one that holds none.
    const bool mayReplace = kind == 3 || input >= 1;
    const int chosen = b;
    if (!IsFree(b)) {
      for (int i = 0; i < receivers; ++i) {
        if (i == chosen || !Fits(i, kind, input)) continue;
        const bool sameCard = kind != 2 || graphs_[i]->GetDeviceRecord()->matchString.find(
                                               graphs_[b]->GetDeviceRecord()->matchString) != std::wstring::npos;
        if (sameCard && IsFree(i)) return i;
        if (b == currentDevice_ && HoldsRecording(GetDeviceState(b)) && !HoldsRecording(GetDeviceState(i)) &&
            mayReplace)
          b = i;
      }
    }
    return b;
  }
  if (GraphHasType(found, family)) return found;  // its own finder, busy or not
  int last = -1, firstFree = -1, position = 0, positioned = -1;
  for (int i = 0; i < receivers; ++i) {
    if (!GraphHasType(i, family)) continue;
    if (firstFree < 0 && IsFree(i)) firstFree = i;
    if (kind == 2 && position++ == found) positioned = i;
    last = i;
  }
  if (kind == 2) return positioned >= 0 ? positioned : last;
  return firstFree >= 0 ? firstFree : last;
}

BOOL CDeviceManager::PlayProgram(GraphProgram* program) {
  if (!program) return FALSE;
  const int kind = ProgramKind(*program);
  if (!FamilyTypes(kind)) return FALSE;
  const int input = ProgramTunerInput(*program), found = ProgramDeviceIndex(*program);
  SwitchDevice(input, found, kind);

  const int b = ChooseProgramDevice(*program);
  if (!GraphHasType(b, FamilyTypes(kind))) return FALSE;
  CTunerGraph* graph = graphs_[b].get();

  // A capture use of the receiver (analog preview, FM) ends first.
  bool paired = false;
  for (int i = 0; i < kMaxDevices && captureRecords_[i].Used() && !paired; ++i)
    paired = IsPairedDevice(graph->GetDeviceRecord(), captureRecords_[i].matchString, 0);
  const int use = graph->GetGraphUse();
  if (use == 2 || use == 4) {
    const int state = graph->GetDeviceState();
    if (state != kStateIdle && state != kStateLive && FrameKeeps(b, 0)) return TRUE;
    if (graph->GetDeviceState() != kStateIdle) {
      if (use == 2) {
        graph->StopAnalogPlayback();
        SendToFrame(WM_DEVICE_RELEASE, static_cast<WPARAM>(b), 2);
      } else {
        graph->StopFm();
      }
      graph->SetDeviceState(kStateIdle);
    }
  }

  const int state = graph->GetDeviceState();
  const bool timeShift = state == kStateTimeShiftPaused || state == kStateTimeShiftPlaying;
  const GraphProgram* playing = graph->GetCurrentProgram();
  if (playing && SameProgram(*playing, *program)) {
    if (timeShift) {
      SendToFrame(WM_DEVICE_RELEASE, static_cast<WPARAM>(b), 3);
      return TRUE;
    }
    if (state == kStateLive) return TRUE;
  } else if (timeShift && FrameKeeps(b, 3)) {
    return TRUE;
  }

  if (state == kStateRecording && playing && SameTransponder(*playing, *program)) {
    // The recording goes on; only the picture and sound of the old service end.
    graph->StopPlayback();
    if (b != currentDevice_) {
      MuteDevice(b);
      if (graph->GetDeviceState() != kStateRecording) graph->SetDeviceState(kStateLive);
    }
  } else {
    if (FrameKeeps(b, 0)) return TRUE;
    if (graph->GetDeviceState() != kStateIdle) graph->StopPlayback();
    if (AllDevicesIdle()) {
      mainDevice_ = b;
      PrepareRenderer(b);
    }
    if (!OthersActive(b)) {
      MakeCurrent(b, 0, true);
      SendToFrame(WM_DEVICE_RELEASE, static_cast<WPARAM>(b), 1);
    } else if (b == currentDevice_) {
      if (paired) SendToFrame(WM_CURRENT_DEVICE_CHANGED, static_cast<WPARAM>(b), 0);
      SendToFrame(WM_DEVICE_RELEASE, static_cast<WPARAM>(b), 1);
    } else {
      MuteDevice(b);
      graph->SetDeviceState(kStateLive);
    }
  }

  lastStartedDevice_ = b;
  ShowDeviceVideo(b, program->name);
  if (b == currentDevice_) SendToFrame(WM_PROGRAM_STARTED, reinterpret_cast<WPARAM>(program), 0);
  AssignDeviceInput(input, found, b, 0);
  graph->SetProgramIndex(pendingProgramIndex_);
  graph->SetPlayMode(program->tv >= 1 ? kPlayLiveTv : kPlayLiveRadio);
  return graph->StartChannelChange(program) ? TRUE : FALSE;
}

bool CDeviceManager::EndDeviceUse(int device, bool keepEpgWindow, const std::function<void(CTunerGraph&)>& stop) {
  CTunerGraph* graph = RoleGraph(device);
  if (!graph) return false;
  HideDeviceVideo(device, keepEpgWindow);
  stop(*graph);
  graph->SetDeviceState(kStateIdle);
  graph->SetPlayMode(kPlayNothing);
  return true;
}

int CDeviceManager::StopDevice(int index) {
  // Only a stop of "the current device" hands its role on; an explicit index keeps it.
  if (EndDeviceUse(Resolve(index), true, [](CTunerGraph& graph) { graph.StopPlayback(); }) && index < 0)
    PassCurrentRole();
  return 0;
}

// The device of a scan kind: the preferred device when it is of the kind's
// network, else the first device that is, else the preferred device when one
// of its front ends is of the family (a hybrid receiver, which the scan
// switches over); -1 when none is, as no other receiver can scan the carriers.
int CDeviceManager::FindScanDevice(int scanKind) {
  auto first = [this](auto&& of, int32_t frontEndTypes) {
    if (preferredDevice_ >= 0 && of(preferredDevice_)) return preferredDevice_;
    for (int i = 0; i < deviceCount_ && i < kMaxDevices; ++i)
      if (graphs_[i] && of(i)) return i;
    const CTunerGraph* preferred = preferredDevice_ >= 0 ? GetGraph(preferredDevice_) : nullptr;
    return preferred && (preferred->GetDeviceTypeFlags() & frontEndTypes) ? preferredDevice_ : -1;
  };
  auto kindIn = [this](int i, std::initializer_list<int> kinds) {
    CTunerGraph* graph = GetGraph(i);
    return graph && std::find(kinds.begin(), kinds.end(), graph->GetDeviceRecord()->networkKind) != kinds.end();
  };
  switch (scanKind) {
    case 2: case 3: return first([&](int i) { return kindIn(i, {29, 32, 35}); }, kCableTypes);
    case 4: case 5: return first([&](int i) { return kindIn(i, {28, 31, 34}); }, kSatelliteTypes);
    case 9: case 10: return first([this](int i) { return GraphHasType(i, kOpenCableTypes); }, kCableTypes);
    case 6: case 7: {
      auto analog = [&](int i) { return kindIn(i, {512, 1024, 2048, 4096, 8192, 0x4000, 0x8000, 0x10000}); };
      int i = 0;
      while (i < deviceCount_ && i < kMaxDevices && !analog(i)) ++i;
      if (i > 0 && i < deviceCount_ && i < kMaxDevices) return i;
      // None, or the only one at index 0: the analog half is prepared first.
      return PrepareAnalogDevice() ? analogDevice_ : -1;
    }
    default: return first([&](int i) { return kindIn(i, {30, 33, 36, 37, 38, 39, 40}); }, kTerrestrialTypes);
  }
}

void CDeviceManager::StartScan(const int32_t* params, ScanItem* list) {
  const int device = scanKind_ > 10 ? -1 : FindScanDevice(scanKind_);
  CTunerGraph* graph = device >= 0 ? GetGraph(device) : nullptr;
  if (!graph) {
    // No scan runs: an earlier scan's device and start event must not stand for this one.
    scanningDevice_ = -1;
    return;
  }
  if (scanKind_ == 6 || scanKind_ == 7) graph->SetAnalogScanChannels(analogScanFirst_, analogScanLast_);
  scanningDevice_ = device;
  graph->SetDeviceState(kStateScanning);
  graph->SetScanKind(scanKind_);
  graph->StartScan(params, list);
}
