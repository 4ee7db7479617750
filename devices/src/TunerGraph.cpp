// CTunerGraph: construction, Start and Stop, the video window and the front ends.
#include "devices/TunerGraph.h"

#include "TunerGraphInternal.h"
#include "com/objbase.h"
#include "dshow/amtvtuner.h"
#include "dshow/control.h"
#include "dshow/strmif.h"
#include "win32/handle.h"
#include "win32/sync.h"
#include "win32/window.h"

using devices::detail::SafeRelease;

CTunerGraph::CTunerGraph() = default;

CTunerGraph::~CTunerGraph() {
  // A graph deleted without Stop (a failed Start) still ends its threads.
  EndThreads();
  ReleasePlaybackGraph();
  ReleaseTuningGraph();
  ReleaseCaptureGraph();
  SafeRelease(deviceEnum_);
  SafeRelease(tvAudio_);
  if (deviceEvent_) CloseHandle(deviceEvent_);
  if (stopEvent_) CloseHandle(stopEvent_);
  if (scanStartEvent_) CloseHandle(scanStartEvent_);
  // Comes last because the releases above still need COM. Stop clears the flag, so a stopped graph
  // does not uninitialize twice.
  if (comInitialized_) CoUninitialize();
}

void CTunerGraph::SetDecoderKind(int kind) { decoderKind_ = kind; }

void CTunerGraph::SetGraphUse(int use) { graphUse_ = use; }

void CTunerGraph::SetWindows(HWND videoOwner, HWND notify) {
  videoOwnerWindow_ = videoOwner;
  notifyWindow_ = notify;
}

HWND CTunerGraph::GetVideoOwnerWindow() const { return videoOwnerWindow_; }

void CTunerGraph::SetDeviceIndex(int index) { deviceIndex_ = index; }

int CTunerGraph::GetDeviceIndex() const { return deviceIndex_; }

// Hands out the graph's own record, not a copy; Start reads the match string, device type and
// network kind from it.
DeviceRecord* CTunerGraph::GetDeviceRecord() { return &deviceRecord_; }

void CTunerGraph::SetWeakSignalLimits(int mode, int strengthLimit, int qualityLimit) {
  weakSignalMode_ = mode;
  strengthLimit_ = strengthLimit;
  qualityLimit_ = qualityLimit;
}

int CTunerGraph::UseCaptureDevicePath() {
  if (captureMatch_ != captureRecord_.matchString) captureMatch_ = captureRecord_.matchString;
  return 1;
}

void CTunerGraph::AttachVideoWindow(HWND owner) {
  if (!owner || !videoWindow_) return;
  PlaceVideoWindow(owner);
  videoWindow_->put_Visible(OATRUE);
}

void CTunerGraph::PlaceVideoWindow(HWND owner) {
  if (!owner || !videoWindow_) return;
  // Hidden first, so the change of owner and style is not seen. It stays hidden until
  // AttachVideoWindow shows it.
  videoWindow_->put_Visible(OAFALSE);
  videoWindow_->put_Owner(reinterpret_cast<OAHWND>(owner));
  videoWindow_->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  videoWindow_->put_MessageDrain(reinterpret_cast<OAHWND>(owner));
  RECT r{};
  GetClientRect(owner, &r);
  // As a child window its position is relative to the owner's client area, so 0, 0 with the client
  // size fills the owner.
  videoWindow_->SetWindowPosition(0, 0, r.right - r.left, r.bottom - r.top);
}

namespace {

// Type bit of a front end's BDA network kind; 0 for none.
int TypeOfNetworkKind(int kind) {
  switch (kind) {
    case 2: case 9: case 14: case 31: return 2;
    // 35 is the open-cable kind: the device-information rule gives it type
    // 128, and the tuning and signal code reach that front end only by it.
    case 3: case 17: case 18: case 29: case 35: return 128;
    case 4: case 32: return 4;
    case 5: case 19: case 20: case 21: case 22: case 23: case 30: case 37: return 8;
    case 6: case 33: case 38: return 32;
    case 7: case 39: return 16;
    case 25: case 34: return 256;
    case 24: case 26: case 27: case 36: case 40: return 64;
    // Kinds within 1 to 40 that have no case of their own give 1, for example 28; 0 and 41 give 0.
    default: return kind >= 1 && kind <= 40 ? 1 : 0;
  }
}

}  // namespace

// Front ends are numbered from 1 but stored from index 0. The types are single bits, so kinds 2
// and 24 store 2 and 64 and give the mask 66.
int CTunerGraph::QueryNetworkKinds() {
  if (!sourceTunerSelect_) return 0;
  int count = 0;
  if (FAILED(sourceTunerSelect_->GetFrontEndCount(&count)) || count < 1) {
    deviceTypeMask_ = 0;
    return 0;
  }
  if (count > 16) count = 16;
  int mask = 0;
  for (int i = 1; i <= count; ++i) {
    int kind = 0;
    // An unreadable front end keeps its slot with type 0, so later entries still match their front
    // end numbers.
    if (FAILED(sourceTunerSelect_->GetFrontEndKind(i, &kind))) kind = 0;
    const int type = TypeOfNetworkKind(kind);
    frontEndTypes_[i - 1] = type;
    mask |= type;
  }
  deviceTypeMask_ = mask;
  return count;
}

// The list ends at its first 0, and order matters. For family 0, {31, 25} returns 31 but {25, 31}
// returns 0, while 34 is accepted in either position. Family 2 likewise accepts 36 and 40 even
// after a 24.
int CTunerGraph::FindNetworkKind(int family) const {
  bool seen25 = false, seenSecondTerrestrial = false;
  for (int kind : networkKinds_) {
    if (kind == 0) return 0;
    switch (family) {
      case 0:
        if (kind == 25) seen25 = true;
        if (kind == 34 || ((kind == 28 || kind == 31) && !seen25)) return kind;
        break;
      case 1:
      case 5:
        if (kind == 29 || kind == 32 || kind == 35) return kind;
        break;
      case 2:
        if (kind == 24 || kind == 26 || kind == 27) seenSecondTerrestrial = true;
        if (kind == 36 || kind == 40) return kind;
        if ((kind == 30 || kind == 33 || kind == 37 || kind == 38) && !seenSecondTerrestrial) return kind;
        break;
      default:
        return 0;
    }
  }
  return 0;
}

int CTunerGraph::GetCurrentTunerType() {
  if (sourceTunerSelect_) {
    int index = 0;
    if (SUCCEEDED(sourceTunerSelect_->GetCurrentFrontEnd(&index)) && index > 0 && index <= frontEndCount_)
      currentFrontEndType_ = frontEndTypes_[index - 1];
  }
  // If the query fails or gives an index out of range, the last known type is the answer.
  return currentFrontEndType_;
}

void CTunerGraph::SelectTunerType(int type) {
  // Searches from the last front end down, so among duplicates the highest number wins: types {8,
  // 64, 64} select front end 3 for type 64.
  int index = frontEndCount_ < 16 ? frontEndCount_ : 16;
  while (index > 0 && frontEndTypes_[index - 1] != type) --index;
  // Without a match, both the selected front end and bdaActive_ stay as they were.
  if (index == 0) return;
  if (sourceTunerSelect_) sourceTunerSelect_->SelectFrontEnd(index);
  int family;
  switch (type) {
    case 1: case 2: case 256: family = 0; break;
    case 4: case 128: family = 1; break;
    case 8: case 32: case 64: family = 2; break;
    default: return;
  }
  // Decides whether the CI calls use the command channel or the source filter's interface. Type 16
  // has no family and leaves it unchanged.
  bdaActive_ = FindNetworkKind(family) != 0;
}

BOOL CTunerGraph::Start() {
  if (!comInitialized_) comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  tunerMatch_ = deviceRecord_.matchString;
  // The event is manual-reset, so a signal from an earlier run would last into this one if it were
  // not reset.
  if (stopEvent_)
    ResetEvent(stopEvent_);
  else
    stopEvent_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);

  // Analog use needs no tuning graph. The result is TRUE even if the playback graph fails; only
  // the monitor is then left out.
  if (graphUse_ == 8 || (deviceRecord_.deviceType & kAnalogTypes) != 0) {
    if (SUCCEEDED(BuildPlaybackGraph())) StartMonitor();
    return TRUE;
  }

  if (!deviceEvent_) deviceEvent_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(deviceEvent_);
  if (FAILED(BuildTuningGraph())) return FALSE;
  // A failure here is reported only at the end, so the tuner is still powered and its front end
  // chosen.
  const bool playbackBuilt = SUCCEEDED(BuildPlaybackGraph());
  if (bdaActive_) SyncDeviceKind();
  SetDeviceKindOnSource(deviceRecord_.networkKind);
  networkKinds_[0] = deviceRecord_.networkKind;
  if (sourceTunerSelect_) sourceTunerSelect_->SelectFrontEnd(1);
  // Must precede GetCurrentTunerType, which checks its index against this count and reads the
  // types stored by the query.
  frontEndCount_ = QueryNetworkKinds();
  GetCurrentTunerType();
  SetTunerPower(1);
  if (playbackBuilt) StartMonitor();
  // Type 64 is preferred to 256 when both are present. With neither, front end 1 stays selected.
  if (deviceTypeMask_ & 0x40)
    SelectTunerType(64);
  else if (deviceTypeMask_ & 0x100)
    SelectTunerType(256);
  return playbackBuilt ? TRUE : FALSE;
}

void CTunerGraph::Stop() {
  SetTunerPower(0);
  // The threads end before the graphs they may be using are released.
  EndThreads();
  ReleasePlaybackGraph();
  // The tuning graph's teardown unregisters the device event from the
  // driver, so the event is closed only after it.
  ReleaseTuningGraph();
  ReleaseCaptureGraph();
  if (deviceEvent_) {
    CloseHandle(deviceEvent_);
    // Cleared so that the next Start creates a new event; stopEvent_ is kept and only reset there.
    deviceEvent_ = nullptr;
  }
  if (comInitialized_) {
    CoUninitialize();
    comInitialized_ = false;
  }
}
