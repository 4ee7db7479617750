// CTunerGraph's play modes: pausing live TV into the time-shift ring and
// back, playing a recorded file through the receive filter, seeking, and
// fast forward and backward in either.
#include <cstring>
#include <string>

#include "TunerGraphInternal.h"
#include "devices/DeviceMessages.h"
#include "devices/TunerGraph.h"
#include "dshow/control.h"
#include "dshow/strmif.h"
#include "receive/ReceiveInterfaces.h"
#include "timeshift/TimeShiftControl.h"
#include "win32/clock.h"
#include "win32/window.h"

using namespace devices::detail;

namespace {

bool IsTimeShiftMode(int mode) { return mode == kPlayLiveTv || mode == kPlayLiveRadio; }
bool IsFileMode(int mode) { return mode == kPlayFileTv || mode == kPlayFileRadio; }

}  // namespace

int CTunerGraph::ControlTimeShift(int operation) {
  switch (operation) {
    case 1: {
      // The analog capture graph has no time-shift encoder graph here: there
      // is nothing of this graph to pause.
      if (captureFilter_ || !timeShiftControl_) return 0;
      timeShiftControl_->SetReconnectDecoder(IsUsbDevice());
      timeShiftControl_->SetBasePath(timeShiftFolder_);
      char folder[260] = {};
      timeShiftControl_->GetBasePath(folder);
      LONGLONG room = 0;
      // A base path naming a file prefix is not a folder the drive answers
      // for: the folder holding the prefix is asked then.
      if (FAILED(timeShiftControl_->GetFreeSpace(folder, &room))) {
        std::string holder(folder);
        const size_t slash = holder.find_last_of("\\/");
        holder.resize(slash == std::string::npos ? 0 : slash);
        if (!holder.empty()) timeShiftControl_->GetFreeSpace(holder.c_str(), &room);
      }
      // A drive without room for a ring keeps live TV playing: the pause is refused.
      if (room <= 0 ||
          FAILED(timeShiftControl_->SetBufferSize(room)))
        return 0;
      [[fallthrough]];
    }
    case 7:
      if (mediaControl_) mediaControl_->Pause();
      deviceState_ = kStateTimeShiftPaused;
      return 1;
    case 2:
      if (timeShiftControl_) timeShiftControl_->RestartGraph();
      deviceState_ = kStateLive;
      return 1;
    case 6:
      if (mediaControl_) mediaControl_->Run();
      deviceState_ = kStateTimeShiftPlaying;
      return 1;
    default:
      return 0;
  }
}

int CTunerGraph::PlayFile(const char* name, int type, int keepAnalog) {
  if (captureFilter_ && !keepAnalog) ReleaseCaptureGraph();
  RemoveTimeShiftFilter();
  AddVideoDecoder();
  if (!receiveControl_ || !name || !*name) return 0;
  graphUse_ = 8;
  // A file the receive filter cannot load would still render its empty
  // output and be reported as playing.
  if (FAILED(receiveControl_->LoadFile(name))) return 0;
  if (receiveSettings_) receiveSettings_->SetFlag(type);
  if (!videoWindow_ || !mediaControl_ || !receivePin_) return 0;
  playbackGraph_->Render(receivePin_);

  if (HasOutput(splitterFilter_)) {
    if (rendererFlag_ || (overlayMixer_ && !HasFreeOutput(overlayMixer_))) {
      ConfigureVideoDecoderPins();
      SetClosedCaptions(0);
    }
    if (!rendererFlag_) SetOverlayKey(0x100010);
    PlaceVideoWindow(videoOwnerWindow_);
    ApplyDigitalCrop(cropEnabled_);
    mediaControl_->Run();
    videoWindow_->put_Visible(OATRUE);
    if (splitterSubtitle_) splitterSubtitle_->EnableOutput(1);
    if (type == 1) SendMessage(notifyWindow_, WM_CHANNEL_VIDEO_READY, 0, deviceIndex_);
    std::strncpy(playFileName_, name, sizeof playFileName_ - 1);
    playFileName_[sizeof playFileName_ - 1] = '\0';
    return 1;
  }
  StopPlayback();
  SendMessage(notifyWindow_, WM_CHANNEL_STATUS, static_cast<WPARAM>(deviceIndex_), 3);
  return 0;
}

BOOL CTunerGraph::Seek(DWORD low, DWORD high) {
  const LONGLONG position = static_cast<LONGLONG>((uint64_t{high} << 32) | low);
  const int mode = playMode_;
  if (!IsTimeShiftMode(mode) && !IsFileMode(mode)) return FALSE;
  if (splitterSubtitle_) splitterSubtitle_->EnableOutput(0);
  HRESULT hr = E_FAIL;
  if (IsTimeShiftMode(mode)) {
    Held<ITimeShiftControl> timeShift(pointerLock_, timeShiftControl_);
    if (timeShift) {
      timeShift->SetReconnectDecoder(IsUsbDevice());
      hr = timeShift->Seek(position);
    }
    Sleep(200);
  } else {
    Held<IReceiveControl> receive(pointerLock_, receiveControl_);
    if (receive) hr = receive->Seek(position);
  }
  if (splitterSubtitle_) splitterSubtitle_->EnableOutput(1);
  return hr == S_OK ? TRUE : FALSE;
}

void CTunerGraph::StopForTrickPlay() {
  if (!mediaControl_) return;
  mediaControl_->Pause();
  Sleep(100);
  if (splitterInPin_) {
    splitterInPin_->BeginFlush();
    splitterInPin_->EndFlush();
  }
  mediaControl_->Run();
}

void CTunerGraph::StartTrickPlay(bool forward) {
  const int mode = playMode_;
  if (IsTimeShiftMode(mode)) {
    Held<ITimeShiftControl> timeShift(pointerLock_, timeShiftControl_);
    if (!timeShift) return;
    timeShift->SetReconnectDecoder(IsUsbDevice());
    // The analog time shift's ring holds no extraction rule of its own.
    const LONG rule = captureFilter_ ? 0 : 1;
    if (forward)
      timeShift->StartPushForward(rule);
    else
      timeShift->StartPushBackward(rule);
    StopForTrickPlay();
    pushIdle_ = false;
  } else if (IsFileMode(mode)) {
    Held<IReceiveControl> receive(pointerLock_, receiveControl_);
    if (!receive) return;
    if (splitterSubtitle_) splitterSubtitle_->EnableOutput(0);
    if (forward)
      receive->StartFastForward();
    else
      receive->StartFastBackward();
    StopForTrickPlay();
  }
}

void CTunerGraph::EndTrickPlay(bool forward, int value) {
  const int mode = playMode_;
  if (IsTimeShiftMode(mode)) {
    Held<ITimeShiftControl> timeShift(pointerLock_, timeShiftControl_);
    if (!timeShift) return;
    timeShift->SetReconnectDecoder(IsUsbDevice());
    pushIdle_ = true;
    if (forward)
      timeShift->EndPushForward(value);
    else
      timeShift->EndPushBackward(value);
  } else if (IsFileMode(mode)) {
    Held<IReceiveControl> receive(pointerLock_, receiveControl_);
    if (!receive) return;
    if (forward) {
      receive->StopFastForward(value);
      if (splitterSubtitle_) splitterSubtitle_->EnableOutput(1);
    } else {
      // The subtitles stay off after a backward run.
      receive->StopFastBackward(value);
    }
  }
}

void CTunerGraph::StartFastForward() { StartTrickPlay(true); }
void CTunerGraph::StartFastBackward() { StartTrickPlay(false); }
void CTunerGraph::EndFastForward(int value) { EndTrickPlay(true, value); }
void CTunerGraph::EndFastBackward(int value) { EndTrickPlay(false, value); }

void CTunerGraph::SetPlaybackRate(int factor) {
  if (splitterRate_) splitterRate_->SetSpeed(factor);
}
