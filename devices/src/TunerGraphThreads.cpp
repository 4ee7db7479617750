// CTunerGraph's worker threads: the play-state monitor, the channel change,
// the scan, the CI data pump and the disc-recording stop, and how Stop ends them.
#include <cstring>

#include "TunerGraphInternal.h"
#include "devices/DeviceMessages.h"
#include "devices/TunerGraph.h"
#include "dshow/control.h"
#include "dshow/strmif.h"
#include "receive/ReceiveInterfaces.h"
#include "timeshift/DvdBurnControl.h"
#include "timeshift/TimeShiftControl.h"
#include "win32/clock.h"
#include "win32/handle.h"
#include "win32/sync.h"
#include "win32/thread.h"
#include "win32/window.h"

using namespace devices::detail;

// One value shared by all CTunerGraph objects; it is atomic because each object's channel thread
// may write it.
std::atomic<int> CTunerGraph::lastTunedFrequency_{0};

namespace devices::detail {

HANDLE StartGraphThread(std::function<DWORD()> body) { return win32::StartThread(std::move(body)); }

// Waits for the thread while still serving sent messages. The workers use SendMessage to the
// notify window, so a plain wait on the thread owning that window would block both sides for ever.
// A thread must not join itself this way.
void JoinGraphThread(HANDLE* thread) {
  if (!*thread) return;
  for (;;) {
    // With one handle, WAIT_OBJECT_0 means the thread has ended and WAIT_OBJECT_0 + 1 that a sent
    // message is pending. Any other result falls back to a plain wait below.
    const DWORD r = MsgWaitForMultipleObjects(1, thread, FALSE, INFINITE, QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0 + 1) {
      MSG m;
      PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // handles the sent messages
      continue;
    }
    if (r != WAIT_OBJECT_0) WaitForSingleObject(*thread, INFINITE);
    break;
  }
  // Clearing the handle makes a second join return at once and lets StartMonitor start a new
  // thread.
  CloseHandle(*thread);
  *thread = nullptr;
}

bool HasFreeOutput(IBaseFilter* filter) {
  IPin* pin = nullptr;
  return filter && SUCCEEDED(CTunerGraph::FindPin(filter, nullptr, PINDIR_OUTPUT, &pin)) && pin;
}

bool HasOutput(IBaseFilter* filter) {
  IPin* pin = nullptr;
  return filter && SUCCEEDED(CTunerGraph::FindNthPin(filter, nullptr, PINDIR_OUTPUT, &pin, 1)) && pin;
}

}  // namespace devices::detail


// Returns true when the time has passed undisturbed. False means that the stop event ended the
// wait, and the worker should leave. Without an event the full time is slept.
bool CTunerGraph::Pause(DWORD ms) {
  if (!stopEvent_) {
    Sleep(ms);
    return true;
  }
  return WaitForSingleObject(stopEvent_, ms) == WAIT_TIMEOUT;
}

void CTunerGraph::StartMonitor() {
  if (monitorThread_) return;
  // Set before the thread runs, so a Stop right after Start is not missed.
  monitorRun_ = true;
  monitorThread_ = StartGraphThread([this] { return PlayStateMonitorThread(); });
}

// All run flags drop before the event is set, so a worker woken from Pause already sees them. The
// joins come last.
void CTunerGraph::EndThreads() {
  monitorRun_ = false;
  ciPumpRun_ = false;
  // Ends the channel thread's weak-signal wait and makes it discard a render in progress.
  cancellable_ = false;
  if (stopEvent_) SetEvent(stopEvent_);
  JoinGraphThread(&monitorThread_);
  {
    std::lock_guard<std::recursive_mutex> l(channelLock_);
    JoinGraphThread(&channelThread_);
  }
  // A scan still waiting for its start returns quietly, a running one ends at its next step.
  scanAbandon_ = true;
  scanCancel_ = true;
  if (scanStartEvent_) SetEvent(scanStartEvent_);
  JoinGraphThread(&scanThread_);
  // Joined after the channel thread, because that thread may still start a pump and store its
  // handle here.
  JoinGraphThread(&ciPumpThread_);
  JoinGraphThread(&dvdStopThread_);
}

// Polls every 50 ms for two ends: a played file that has run out, and a fast motion in the time
// shift that has stopped pushing. Without an event interface the thread ends after a short pause.
DWORD CTunerGraph::PlayStateMonitorThread() {
  for (;;) {
    if (!Held<IMediaEventEx>(pointerLock_, mediaEvents_)) {
      Pause(200);
      return 0;
    }
    const int mode = playMode_;
    Held<IReceiveControl> receive(pointerLock_, receiveControl_);
    Held<ITimeShiftControl> timeShift(pointerLock_, timeShiftControl_);
    if ((mode == kPlayFileTv || mode == kPlayFileRadio) && receive) {
      LONG ended = 0;
      if (SUCCEEDED(receive->GetState(&ended)) && ended) {
        // The window is told 10 for an end reached in normal or fast forward play and 11 for one
        // reached backwards.
        LPARAM code = 10;
        if (deviceState_ == kStateFileForward) {
          EndFastForward(1);
        } else if (deviceState_ == kStateFileBackward) {
          EndFastBackward(1);
          code = 11;
        }
        if (!Pause(1000)) return 1;
        // The state is read after the fast motion has ended, held at transition while the file is
        // closed, and restored before the window is told.
        const int remembered = deviceState_.exchange(kStateTransition);
        StopPlayback();
        Pause(100);
        receive->CloseFile();
        deviceState_ = remembered;
        SendMessage(notifyWindow_, WM_PLAYBACK_END, static_cast<WPARAM>(deviceIndex_), code);
      }
    } else if ((mode == kPlayLiveTv || mode == kPlayLiveRadio) && timeShift) {
      LONG pushing = 0;
      // Kept in a local because deviceState_ is overwritten below, while the choice of direction
      // and the second message still need the old state.
      const int state = deviceState_;
      if (SUCCEEDED(timeShift->IsPushing(&pushing)) && !pushing && !pushIdle_ &&
          (state == kStateTimeShiftForward || state == kStateTimeShiftBackward)) {
        deviceState_ = kStateTimeShiftPlaying;
        SendMessage(notifyWindow_, WM_TIMESHIFT_PUSH_END, 0, 100);
        if (state == kStateTimeShiftForward)
          EndFastForward(1);
        else
          EndFastBackward(1);
        SendMessage(notifyWindow_, WM_TIMESHIFT_PUSH_END, static_cast<WPARAM>(state), deviceIndex_);
      }
    }
    if (!Pause(50) || !monitorRun_) return 1;
  }
}

// The id is cleared before the busy flag; the other way round, a new change could take the flag
// and then have its own id wiped.
void CTunerGraph::FinishChannelChange() {
  channelThreadId_ = 0;
  channelChangeBusy_ = false;
}

// Tunes programSource_, sets up its streams, renders the source pin and starts the graph,
// reporting to the notify window on the way. Only a running picture or radio service returns 1.
// The record is used through its pointer throughout, so it must stay valid until the thread ends.
DWORD CTunerGraph::ChannelChangeThread() {
  const bool another = channelChangeBusy_.exchange(true);
  // Cleared only after the busy flag is set, so there is no moment in which neither flag shows a
  // change under way.
  changeStarting_ = false;
  if (another) return 0;
  channelThreadId_ = GetCurrentThreadId();
  GraphProgram* record = programSource_;
  if (!record) {
    FinishChannelChange();
    return 0;
  }
  // The exit for a stop or cancel before rendering; it sends no window message of its own.
  auto abandon = [this] {
    FinishChannelChange();
    StopPlayback();
    channelChanging_ = false;
    tuneRetry_ = false;
    return DWORD{0};
  };

  bool analogReleased = false;
  if (captureFilter_) {
    ReleaseCaptureGraph();
    if (!Pause(1000)) return abandon();
    analogReleased = true;
  }
  if (sourceStreams_) {
    sourceStreams_->SetStreamOption(1);
    sourceStreams_->SetStreamOption(2);
  }
  EnsurePlaybackFilters();

  // The tune's outcome is the result it records (1 locked, 2 no lock, 3 no LNB), not its return.
  TuneProgram(record);
  int result = tuneResult_;
  // At most three tunes in all, with two seconds after each failed repeat. With outcomes 2, 2, 1
  // the wait comes once, after the second tune.
  if (result == 2 && tuneRetry_) {
    for (int attempt = 0; attempt < 2 && result == 2; ++attempt) {
      TuneProgram(record);
      result = tuneResult_;
      if (result != 1 && !Pause(2000)) return abandon();
    }
  }
  if (result != 1 && result != 2) {
    SendMessage(notifyWindow_, WM_CHANNEL_STATUS, static_cast<WPARAM>(deviceIndex_), 1);
    SendMessage(notifyWindow_, WM_CHANNEL_CHANGED, 0, deviceIndex_);
    FinishChannelChange();
    tuneResult_ = 0;
    // Posted, not sent, so the thread can end without waiting for the handler.
    if (tuneRetry_.exchange(false)) PostMessage(notifyWindow_, WM_MOTOR_WAIT, 1, deviceIndex_);
    return 0;
  }
  bool failed = result == 2;
  tuneRetry_ = false;
  tuneResult_ = 0;
  // A lambda because the streams are set again once a weak signal has finally locked.
  auto setUpStreams = [this, record] {
    if (sourceControl_)
      sourceControl_->SetStream(0, record->videoPid, record->audioPids[0], record->ciService, record->streamValue1,
                                record->streamValue2, 0, 0);
  };
  setUpStreams();
  channelChanging_ = true;
  cancellable_ = false;

  if (failed && ProgramKind(*record) == 3 && record->ciService == 0 && weakSignalMode_ != 0) {
    // Cancellable before the frame hears of the wait, so a stop it answers with ends it.
    cancellable_ = true;
    SendMessage(notifyWindow_, WM_CHANNEL_CHANGED, 10, deviceIndex_);
    for (;;) {
      // Checked on both sides of the tune, since a cancel may arrive while it waits for a lock.
      if (!cancellable_) return abandon();
      const bool locked = SUCCEEDED(TuneAndWait(record->tuning[kFrequency], record->tuning[kSymbolRate],
                                                record->tuning[kPolarisation], record->tuning[kSwitchInput],
                                                record->tuning[kSwitchPort], record->tuning[kModulation]));
      if (!cancellable_ || !Pause(100)) return abandon();
      if (locked) break;
    }
    setUpStreams();
    failed = false;
  }
  cancellable_ = false;
  channelChanging_ = false;

  if (failed) {
    SendMessage(notifyWindow_, WM_CHANNEL_STATUS, static_cast<WPARAM>(deviceIndex_), 1);
    SendMessage(notifyWindow_, WM_CHANNEL_CHANGED, 0, deviceIndex_);
    FinishChannelChange();
    return 0;
  }

  if (record->ciService) {
    JoinGraphThread(&ciPumpThread_);  // the previous channel's pump, ended by StopPlayback
    // Raised only after the old pump is joined, as both use the same flag.
    ciPumpRun_ = true;
    ciPumpThread_ = StartGraphThread([this] { return CiPumpThread(); });
  }
  lastTunedFrequency_ = record->tuning[kFrequency];
  if (analogReleased && splitterInfo_) splitterInfo_->SetTimingValue(1500);

  cancellable_ = true;
  // Another thread cancels by clearing cancellable_ during this call; the result is then ignored
  // and playback stopped.
  const HRESULT rendered = playbackGraph_ && sourcePin_ ? playbackGraph_->Render(sourcePin_) : E_FAIL;
  if (!cancellable_) {
    FinishChannelChange();
    StopPlayback();
    channelChanging_ = false;
    return 0;
  }
  cancellable_ = false;

  // The render result counts only if the splitter has an output. Status 3 reports a failed render,
  // 2 a splitter without output and 1 a failed tune.
  if (HasOutput(splitterFilter_)) {
    if (FAILED(rendered)) {
      StopPlayback();
      SendMessage(notifyWindow_, WM_CHANNEL_STATUS, static_cast<WPARAM>(deviceIndex_), 3);
      SendMessage(notifyWindow_, WM_CHANNEL_CHANGED, 0, deviceIndex_);
      FinishChannelChange();
      return 0;
    }
    if (record->videoPid > 0 && IsUsbDevice() &&
        (rendererFlag_ || (overlayMixer_ && !HasFreeOutput(overlayMixer_)))) {
      ConfigureVideoDecoderPins();
      SetClosedCaptions(0);
    }
    if (!rendererFlag_) SetOverlayKey(0x100010);
    if (muted_) ControlAudio(1, 1, 0);
    SendMessage(notifyWindow_, WM_CHANNEL_VIDEO_READY, 0, deviceIndex_);
    // A recording in progress keeps its state across the change.
    if (deviceState_ != kStateRecording) deviceState_ = kStateLive;
    playMode_ = record->tv < 1 ? kPlayLiveRadio : kPlayLiveTv;
    PlaceVideoWindow(videoOwnerWindow_);
    ApplyDigitalCrop(cropEnabled_);
    if (mediaControl_) mediaControl_->Run();
    if (videoWindow_) videoWindow_->put_Visible(OATRUE);
    SendMessage(notifyWindow_, WM_CHANNEL_CHANGED, 0, deviceIndex_);
    FinishChannelChange();
    return 1;
  }

  // For this kind of unscrambled service without CI, the window gets code 11 and playback is left
  // as it is, unlike the case below, which stops it.
  if (ProgramKind(*record) == 3 && record->ciService == 0 && record->scrambled == 0) {
    SendMessage(notifyWindow_, WM_CHANNEL_CHANGED, 11, deviceIndex_);
    FinishChannelChange();
    return 0;
  }
  SendMessage(notifyWindow_, WM_CHANNEL_STATUS, static_cast<WPARAM>(deviceIndex_), 2);
  StopPlayback();
  SendMessage(notifyWindow_, WM_CHANNEL_STATUS, static_cast<WPARAM>(deviceIndex_), 2);
  SendMessage(notifyWindow_, WM_CHANNEL_CHANGED, 0, deviceIndex_);
  FinishChannelChange();
  return 0;
}

DWORD CTunerGraph::ScanThread() {
  RunScan();
  return 0;
}

DWORD CTunerGraph::CiPumpThread() {
  PumpCiData();
  return 0;
}

DWORD CTunerGraph::DvdRecordStopThread() {
  if (dvdBurnControl_) {
    dvdBurnControl_->StopRecording();
    SendMessage(notifyWindow_, WM_DEVICE_NOTIFY, 0, 0);
  }
  return 0;
}
