// The Stop command and the stop of one receiver: each takes a receiver back
// from recording, time shift, trick play, file playback or live play to live
// play or idle, and tidies the panel, captions, mixer and power policy around
// it. Also the end of trick play and the release of every receiver at close.
#include <utility>

#include "app/AppGlobals.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "app/PowerManager.h"
#include "app/RegistryKey.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"
#include "panels/ControlPanel.h"
#include "win32/clock.h"
#include "win32/folders.h"
#include "win32/msgbox.h"

namespace {

constexpr int kClassTuner = 1;
constexpr int kClassAnalog = 2;
constexpr int kClassFm = 4;
constexpr int kPositionSlider = 32793;
constexpr int kTimeShiftEnd = 2;        // ControlTimeShift: end the time shift, back to live
constexpr int kAudioMute = 1;           // ControlAudio: mute (value 1) or unmute (0)
constexpr int kAudioLeftLevel = 2;
constexpr int kAudioRightLevel = 5;
constexpr int kMixerMute = 4;           // SetMixerControl: a line's mute control
constexpr int kMixerSourceSelect = 24;  // SetMixerControl: the recording source line
constexpr int kMixerVolumeControl = 0x50030001;
// This value in a line setting means that no mixer line is chosen, so the mute calls are skipped.
constexpr int kNoLine = 100;
constexpr DWORD kPollMs = 10;

// State numbers as these tests divide them: 6 and 7 are time shift, 8 and 9 fast forward and
// backward inside a time shift, 10 and 11 the same in a played file.
bool IsTimeShift(int state) { return state == 6 || state == 7; }
bool IsFastForward(int state) { return state == 8 || state == 10; }
bool IsTrickPlay(int state) { return state >= 8 && state <= 11; }
bool IsTimeShiftTrickPlay(int state) { return state == 8 || state == 9; }

}  // namespace

// The Stop command also ends the FM auto scan and sets the release flag on the devices. Code that
// needs only the stop calls StopAndReturnToLive and leaves both alone.
void CMainFrame::OnStop() {
  m_bFmAutoScanForward = m_bFmAutoScanBackward = FALSE;
  if (m_pDeviceManager) m_pDeviceManager->SetReleaseOnFmStopAll(1);
  StopAndReturnToLive();
}

// One call usually takes one step, not the whole way: a time shift goes back to live, and a second
// call takes live to idle. Callers that need an idle device therefore loop and compare the state
// after each call.
void CMainFrame::StopAndReturnToLive() {
  m_bPlayListMode = m_bPlayListRepeat = FALSE;
  m_nPlayListIndex = 0;
  const int state = GetDeviceState(FALSE, -1);
  // True means the analog or FM path has dealt with the call, which includes a user who refused to
  // end an FM recording. Nothing more may be stopped then.
  if (StopByLastProgram(state)) return;
  if (m_pDeviceManager && m_pControlPanel) {
    const StopNext next = StopByState(state);
    // An abort, from a refused question or an unusable capture folder, leaves before the current
    // program is saved.
    if (next == StopNext::kAbort) return;
    if (next == StopNext::kLiveStop) StopLive();
  }
  SaveCurrentProgram(m_currentProgram);
  m_nSubtitleAvailable = 0;
  RepaintFrame();
}

// The choice rests on m_lastProgram, the record last started. False passes digital services on to
// StopByState, and also the analog and FM states without a branch here, such as an analog
// recording or fast play.
bool CMainFrame::StopByLastProgram(int state) {
  const int kind = m_lastProgram.kind;
  if (kind != kSourceAnalog && kind != kSourceFM) return false;
  if (state == 5) {  // a recorded file played after the analog or FM channel
    StopDeviceGraph(0, -1);
    m_strLastChannel = m_strPlayFilePath;
    ResetPanelPlayback(FALSE);
    RestorePowerWhenIdle();
    SaveCurrentProgram(m_currentProgram);
    RepaintFrame();
    return true;
  }
  if (IsTimeShift(state)) {
    KillProgramTimers();
    ResetPanelPlayback(TRUE);
    // The device is still live after this, so the power policy stays in force; the next Stop ends
    // the channel.
    StopTimeShiftOf(-1);
    if (kind == kSourceFM && m_bSubtitleRestore && IsMainDevice(-1)) {
      m_bSubtitleRestore = FALSE;
      OnSubTitle();
    }
    return true;
  }
  if (kind == kSourceAnalog && state == kStateLive) {
    KillProgramTimers();
    StopDeviceGraph(1, -1);
    SaveCurrentProgram(m_currentProgram);
    RepaintFrame();
    m_strLastChannel = m_currentProgram.name;
    RestorePowerWhenIdle();
    if (m_pDeviceManager) {
      m_pDeviceManager->OpenMixerForDevice(m_hWnd, -1, -1, kMixerVolumeControl, m_nAvAudioInput, -1);
      if (const int lines = m_pDeviceManager->GetMixerLineCount(); lines > 0) {
        const int line = m_nAvAudioSelect == lines - 1 ? m_nAvAudioSelect - 1 : lines - 1;
        m_pDeviceManager->SetMixerControl(kMixerSourceSelect, line, 0, -1);
      }
      // The AV line is muted because its picture has stopped. With the program's own mute on, or
      // no card or line chosen, there is nothing to do.
      if (m_nAvAudioInput != kNotChosen && !m_bMute && m_nAvAudioSelect != kNoLine) {
        m_pDeviceManager->OpenMixerForDevice(m_hWnd, -1, -1, kMixerVolumeControl, m_nAvAudioInput, -1);
        m_pDeviceManager->SetMixerControl(kMixerMute, 1, m_nAvAudioSelect, -1);
      }
    }
    UpdatePanelButtons();
    return true;
  }
  if (kind == kSourceFM && state == kStateLive) {
    KillProgramTimers();
    // TRUE stops the receiver in the FM role, while StopDevice passes FALSE to stop exactly the
    // receiver it was given.
    if (m_pDeviceManager) m_pDeviceManager->StopFmDevice(TRUE, -1);
    m_bFmRecordingStopped = FALSE;
    SaveCurrentProgram(m_currentProgram);
    RepaintFrame();
    m_strLastChannel = m_currentProgram.name;
    RestorePowerWhenIdle();
    if (m_pDeviceManager && m_nFmAudioCardId != kNotChosen && !m_bMute && m_nFmAudioSelect != kNoLine &&
        m_pDeviceManager->OpenMixerForDevice(m_hWnd, -1, -1, kMixerVolumeControl, m_nFmAudioCardId, -1))
      m_pDeviceManager->SetMixerControl(kMixerMute, 1, m_nFmAudioSelect, -1);
    return true;
  }
  if (kind == kSourceFM && state == kStateRecording) {
    // A refusal still returns true, so that the caller does not go on to StopByState and stop the
    // recording there.
    if (!ConfirmStopRecording()) return true;
    FinishRecording(-1);
    m_bFmRecordingStopped = TRUE;
    SetDeviceState(kStateLive, FALSE, -1);
    RepaintFrame();
    return true;
  }
  return false;
}

// The caller has checked that the device manager and the control panel exist, and this method uses
// both untested. kDone means the step is complete, kLiveStop asks the caller to run StopLive, and
// kAbort ends the command without saving the program.
CMainFrame::StopNext CMainFrame::StopByState(int state) {
  const int device = CurrentDeviceIndex();
  if (GetPlayMode(FALSE, -1) == kPlayNoSignal) {
    ShowSignalMessage(FALSE, 0);
    // The mode is cleared before the loop because StopAndReturnToLive comes back into this method;
    // with the mode still set it would enter this branch again without end.
    SetPlayMode(kPlayNothing, FALSE, -1);
    // Again until idle; a stop that changes nothing ends the loop rather than hanging the frame.
    while (GetDeviceState(FALSE, -1) != kStateIdle && CurrentDeviceIndex() == device) {
      const int before = GetDeviceState(FALSE, -1);
      StopAndReturnToLive();
      if (GetDeviceState(FALSE, -1) == before && CurrentDeviceIndex() == device) break;
    }
    WaitForChannelChange(false, device, kStopWaitPolls);
    SetVideoHidden(FALSE);
    RestorePowerWhenIdle();
    return StopNext::kDone;
  }
  if (state == 3 || state == 5) {
    KillProgressTimer(device);
    RestoreProcessorScheme();
    if (!CaptureFolderReady()) return StopNext::kAbort;
    // The caption setting itself is cleared here, not just the display, so a later RestoreCaptions
    // does not turn captions back on.
    if (m_bClosedCaptions && IsMainDevice(device)) {
      m_bClosedCaptions = FALSE;
      m_pDeviceManager->SetClosedCaptions(0, 0);
    }
    ResetPanelPlayback(TRUE);
    CloseSubtitleOverlays(m_pDeviceManager->GetMainDeviceIndex());
    StopDeviceGraph(0, -1);
    RepaintFrame();
    RestorePowerWhenIdle();
    return StopNext::kDone;
  }
  if (state == kStateRecording) {
    if (!ConfirmStopRecording()) return StopNext::kAbort;
    FinishRecording(-1);
    // Only the recording ends. The channel plays on as live, and another Stop is needed to reach
    // idle.
    SetDeviceState(kStateLive, FALSE, -1);
    RepaintFrame();
    return StopNext::kDone;
  }
  if (IsTimeShift(state)) {
    KillProgressTimer(device);
    ResetPanelPlayback(TRUE);
    m_pDeviceManager->ControlTimeShift(kTimeShiftEnd, -1);
    // The caption setting belongs to the main device; for any other device captions are switched
    // off.
    m_pDeviceManager->SetClosedCaptions(IsMainDevice(device) ? m_bClosedCaptions : 0, 0);
    RestoreAnalogLine(-1);
    LayoutTunerWindows(TRUE);
    SetDeviceState(kStateLive, FALSE, -1);
    m_bMainTickRefresh = TRUE;
    if (m_bSubtitleRestore && IsMainDevice(device)) {
      // Cleared before the call, so the remembered request is used once.
      m_bSubtitleRestore = FALSE;
      OnSubTitle();
    }
    return StopNext::kDone;
  }
  if (state == kStateLive) {
    RestoreProcessorScheme();
    CloseSubtitleOverlays(m_pDeviceManager->GetMainDeviceIndex());
    // The live graph is not stopped here; kLiveStop leaves that to StopLive, and only when the
    // capture folder can be used.
    return CaptureFolderReady() ? StopNext::kLiveStop : StopNext::kAbort;
  }
  if (IsTrickPlay(state)) {
    KillProgressTimer(device);
    if (IsFastForward(state))
      m_pDeviceManager->EndFastForward(0, -1);
    else
      m_pDeviceManager->EndFastBackward(0, -1);
    ResetPositionSlider(TRUE);
    m_pControlPanel->SetTimeShiftTime(0, 0, 0);
    // A fast push inside a time shift ends both the push and the time shift. A push in a file goes
    // on to kLiveStop below, which stops the file's graph.
    if (IsTimeShiftTrickPlay(state)) {
      m_pDeviceManager->ControlTimeShift(kTimeShiftEnd, -1);
      KeepMuted();
      RestoreAnalogLine(-1);
      LayoutTunerWindows(TRUE);
      // True also uses up the subtitle request remembered for the time shift, since the time shift
      // is over.
      RestoreCaptions(true);
      m_bMainTickRefresh = TRUE;
      return StopNext::kDone;
    }
    RestoreCaptions(false);
    return StopNext::kLiveStop;
  }
  ResetPositionSlider(TRUE);
  return StopNext::kLiveStop;
}

void CMainFrame::StopLive() {
  KillProgramTimers();
  CSkOSD& programText = m_osd[kOsdProgramInfo];
  if (programText.GetSafeHwnd() && programText.IsWindowVisible()) {
    // The text is emptied as well as hidden, so the window keeps no lines of the stopped channel.
    programText.ShowTextLines("", 0);
    programText.ShowWindow(SW_HIDE);
  }
  StopDeviceGraph(0, -1);
  // This waits for the channel-change thread, not for one device's busy flag, and for one poll
  // more than the no-signal stops do.
  WaitForChannelChange(true, -1, kStopWaitPolls + 1);
  m_strLastChannel = m_currentProgram.name;
  RestorePowerWhenIdle();
}

// Brings a device back to live, not idle. A negative index is passed on and means the current
// device.
void CMainFrame::StopTimeShiftOf(int device) {
  if (m_pDeviceManager) m_pDeviceManager->ControlTimeShift(kTimeShiftEnd, device);
  RestoreAnalogLine(device);
  LayoutTunerWindows(TRUE);
  SetDeviceState(kStateLive, FALSE, device);
  m_bMainTickRefresh = TRUE;
}

// Stops one receiver, with a negative index meaning the current one. The position slider and time
// are reset only when that receiver is the current one. A recording or time shift ends at live and
// returns early; file, live and no-signal play go on to idle.
void CMainFrame::StopDevice(int device) {
  if (!m_pDeviceManager) return;
  const int current = CurrentDeviceIndex();
  if (device < 0) device = current;
  const bool isCurrent = device == current;
  const bool currentAndMain = isCurrent && IsMainDevice(device);
  const int state = GetDeviceState(FALSE, device);
  switch (state) {
    case 3:
    case 5:
      // Checked before anything is touched, so an unusable folder leaves the file playing with its
      // progress timer.
      if (!CaptureFolderReady()) return;
      KillProgressTimer(device);
      StopDeviceGraph(0, device);
      SetDeviceState(kStateIdle, FALSE, device);
      SetPlayMode(kPlayNothing, FALSE, device);
      return;
    case kStateRecording:
      if (!ConfirmStopRecording()) return;
      FinishRecording(device);
      SetDeviceState(kStateLive, FALSE, device);
      return;
    case 6:
    case 7:
      KillProgressTimer(device);
      StopTimeShiftOf(device);
      if (isCurrent) ResetPanelPlayback(FALSE);
      if (IsMainDevice(current)) {
        m_pDeviceManager->SetClosedCaptions(m_bClosedCaptions, 0);
        if (std::exchange(m_bSubtitleRestore, FALSE)) OnSubTitle();
      }
      return;
    case 8:
    case 9:
    case 10:
    case 11:
      KillProgressTimer(device);
      if (isCurrent) ResetPanelPlayback(FALSE);
      if (IsFastForward(state))
        m_pDeviceManager->EndFastForward(0, device);
      else
        m_pDeviceManager->EndFastBackward(0, device);
      if (IsTimeShiftTrickPlay(state)) {
        m_pDeviceManager->ControlTimeShift(kTimeShiftEnd, device);
        if (isCurrent) KeepMuted();
        RestoreAnalogLine(device);
        LayoutTunerWindows(TRUE);
        m_bMainTickRefresh = TRUE;
        if (currentAndMain) RestoreCaptions(true);
        return;
      }
      if (currentAndMain)
        RestoreCaptions(false);
      else if (state == 11)
        m_pDeviceManager->SetClosedCaptions(0, 0);
      // A fast push in a file has only returned to normal speed here, so the code after the switch
      // still has to stop the graph.
      break;
    default:  // 0, 1, 2 and 12 go on to the stop of the graph
      break;
  }
  const int deviceClass = m_pDeviceManager->GetDeviceClass(device);
  if (deviceClass == kClassTuner && GetPlayMode(FALSE, device) == kPlayNoSignal) {
    ShowSignalMessage(FALSE, 0);
    // The no-signal mode goes first, as in StopByState, so that the repeated stop does not meet it
    // again.
    SetPlayMode(kPlayNothing, FALSE, device);
    StopDeviceUntilIdle(device);
    WaitForChannelChange(false, device, kStopWaitPolls);
    SetVideoHidden(FALSE);
  }
  // The state is read afresh because the no-signal stop above may already have brought the
  // receiver to idle.
  if (GetDeviceState(FALSE, device) != kStateIdle) {
    if (deviceClass == kClassAnalog) {
      StopDeviceGraph(1, device);
    } else if (deviceClass == kClassFm) {
      m_pDeviceManager->StopFmDevice(FALSE, device);  // the receiver asked for, not the FM role's
    } else {
      CloseSubtitleOverlays(device);
      StopDeviceGraph(0, device);
    }
  }
  if (isCurrent) ResetPanelPlayback(FALSE);
  if (IsMainDevice(device)) CloseSubtitleOverlays(current);
  SetDeviceState(kStateIdle, FALSE, device);
  SetPlayMode(kPlayNothing, FALSE, device);
}

// A value of 1 stops analog playback, 2 only closes the analog teletext window, and any other
// value stops the whole device. The teletext window closes in each case, even without a device
// manager.
void CMainFrame::StopDeviceGraph(int how, int device) {
  if (m_pAnalogTeletextDlg) {
    if (m_pAnalogTeletextDlg->GetSafeHwnd()) m_pAnalogTeletextDlg->DestroyWindow();
    // The exchange clears the member before the delete runs, so code called during destruction
    // does not find the dying window.
    delete std::exchange(m_pAnalogTeletextDlg, nullptr);
  }
  if (!m_pDeviceManager) return;
  if (device < 0) device = -1;
  if (how == 1)
    m_pDeviceManager->StopAnalogPlayback(device);
  else if (how != 2)
    m_pDeviceManager->StopDevice(device);
}

// Takes fast play back to normal speed without stopping it: 8 and 9 become time shift state 7, 10
// and 11 become file state 5. The stop paths end the push themselves because they go further.
void CMainFrame::EndTrickPlay() {
  if (!m_pDeviceManager) return;
  const int state = GetDeviceState(FALSE, -1);
  if (!IsTrickPlay(state)) return;  // nothing runs fast: no end to hand the graph
  const int device = CurrentDeviceIndex();
  // An index outside the activity table gives null, and then only the progress update is left out.
  DeviceActivity* block = device >= 0 && device < kDeviceActivityCount ? &m_deviceActivity[device] : nullptr;
  LONGLONG scale = 100;
  // While the time shift buffer is still filling, the slider covers only the filled part. With 40
  // percent filled and 300 of 600 bytes played the result is 40 * 300 / 600 = 20; a file at the
  // same point gives 50.
  if (IsTimeShiftTrickPlay(state) && block && block->bufferPercent < 100) scale = block->bufferPercent;
  LONGLONG total = 0, played = 0;
  m_pDeviceManager->GetTotalBytes(&total, -1);
  m_pDeviceManager->GetPlayedBytes(&played, -1);
  if (played < 0) played = 0;
  if (played > total) played = total;  // the slider stops at its end
  // The 128-bit product keeps the multiplication from overflowing on large byte counts, and the
  // test for a total above 0 prevents a division by zero.
  if (block && total > 0)
    block->progressTicks = static_cast<int32_t>(static_cast<__int128>(scale) * played / total);
  if (IsFastForward(state))
    m_pDeviceManager->EndFastForward(0, -1);
  else
    m_pDeviceManager->EndFastBackward(0, -1);
  SetDeviceState(IsTimeShiftTrickPlay(state) ? 7 : 5, FALSE, -1);
  // False keeps m_bSubtitleRestore for later, because a time shift may still be running and its
  // own end uses that flag.
  if (IsMainDevice(device)) RestoreCaptions(false);
  KeepMuted();
  LayoutTunerWindows(TRUE);
  m_bMainTickRefresh = TRUE;
}

int CMainFrame::GetWindowsVersionCode() { return CRegistryKey::GetWindowsVersion(); }

BOOL CMainFrame::AskToFinishRecording() {
  // The search returns the device index plus one, so that 0 can mean none: a result of 2 is device
  // 1, hence the subtraction below.
  const int recording = m_pDeviceManager ? m_pDeviceManager->FindDeviceInState(kStateRecording) : 0;
  if (!recording) return TRUE;
  CString question = GetLanguageText(g_strLanguageFile, "String93");
  if (MessageBox(question, nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return FALSE;
  FinishRecording(recording - 1);
  SetDeviceState(kStateLive, FALSE, recording - 1);  // filed: the stop after it does not ask again
  return TRUE;
}

// Stops the current device step by step to idle. A user who keeps the recording ends this before
// anything is stopped, so callers can't assume an idle device afterwards.
void CMainFrame::StopDevicesForSetup() {
  if (!m_pDeviceManager || m_pDeviceManager->AreAllDevicesInState(kStateIdle)) return;
  if (!AskToFinishRecording()) return;
  while (GetDeviceState(FALSE, -1) != kStateIdle) {
    const int state = GetDeviceState(FALSE, -1);
    const int device = CurrentDeviceIndex();
    m_bStopping = TRUE;
    StopAndReturnToLive();
    m_bStopping = FALSE;
    // A pass that changed neither the state nor the current device would repeat for ever, for
    // instance when the capture folder can't be used.
    if (GetDeviceState(FALSE, -1) == state && CurrentDeviceIndex() == device) break;
  }
}

// Only one device may hold a time shift. With device 0 in state 6 the answer is TRUE for device 0
// and FALSE for device 1; with no device in states 6 to 9 it is TRUE for either.
BOOL CMainFrame::CanStartTimeShift(int device) {
  if (!m_pDeviceManager) return FALSE;
  if (device < 0) device = CurrentDeviceIndex();
  if (GetPlayMode(FALSE, device) == 6) return FALSE;  // analog FM radio has no ring
  // A span of 0 blocks a start from live, but not a device that is already in time shift.
  if (GetDeviceState(FALSE, device) == kStateLive && m_nMaxTimeShiftSpan == 0) return FALSE;
  bool anyShifting = false;
  for (int i = 0; i <= m_pDeviceManager->GetLastDeviceIndex(); ++i) {
    const int s = GetDeviceState(FALSE, i);
    if (s >= 6 && s <= 9) {
      if (i == device) return TRUE;
      anyShifting = true;
    }
  }
  return anyShifting ? FALSE : TRUE;
}

void CMainFrame::OnSubTitle() {
  // Subtitle streams are chosen by the guide and subtitle commands; until they exist nothing switches.
}

void CMainFrame::RestoreSavedPowerPolicy() { CPowerManager().SetPowerMode(1, TRUE); }

void CMainFrame::ResetPanelPlayback(BOOL repaint) {
  if (!m_pControlPanel) return;
  m_pControlPanel->SetTimeShiftTime(0, 0, 0);
  ResetPositionSlider(repaint);
}

// Both position and range go to 0, so an old length does not remain. The panel is redrawn only on
// request and when it has a window.
void CMainFrame::ResetPositionSlider(BOOL repaint) {
  if (!m_pControlPanel) return;
  m_pControlPanel->SetSliderPos(kPositionSlider, 0);
  m_pControlPanel->SetSliderRange(kPositionSlider, 0, 0, 0);
  if (repaint && m_pControlPanel->GetSafeHwnd()) m_pControlPanel->Invalidate();
}

void CMainFrame::RestorePowerWhenIdle() {
  // Only a viewing policy that is in force is ended, so nested stops restore it once.
  if (!m_pDeviceManager || !m_pDeviceManager->AreAllDevicesInState(kStateIdle) || !m_nPowerMgr) return;
  RestoreSavedPowerPolicy();
  // FinishSwitchSettings sets this mark when a channel starts. Clearing and saving it makes the
  // next call return at the test above.
  m_nPowerMgr = 0;
  SaveSettings();
}

void CMainFrame::RestoreCaptions(bool subtitleMemoryToo) {
  if (!m_pDeviceManager || !IsMainDevice(CurrentDeviceIndex())) return;
  m_pDeviceManager->SetClosedCaptions(m_bClosedCaptions, 0);
  // Both memories ask for the same thing: subtitles on once, not toggled twice.
  bool on = std::exchange(m_bSubtitleOffForTrickPlay, FALSE);
  // The exchange stands left of the || on purpose: it must run and clear the flag even when on is
  // already true, or the leftover request would toggle the subtitles later.
  if (subtitleMemoryToo) on = std::exchange(m_bSubtitleRestore, FALSE) || on;
  if (on) OnSubTitle();
}

// Undoes the processor scheme that DigitalSwitch sets with TRUE. Both are tied to
// m_nMaxCpuPlayBack being 1, so a user without that option keeps the scheme untouched.
void CMainFrame::RestoreProcessorScheme() {
  if (m_nMaxCpuPlayBack != 1) return;
  switch (GetWindowsVersionCode()) {
    case kWin2000:
    case kWinXP:
    case kWin2003:
    case kWinVista:
      CPowerManager().SetProcessorPowerScheme(FALSE);
      break;
    default:
      break;
  }
}

bool CMainFrame::CaptureFolderReady() {
  const DWORD attributes = GetFileAttributesA(m_strCapturePath);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  // The added backslash matters: MakeSureDirectoryPathExists takes a last part without one for a
  // file name and would not create that folder.
  if (!m_strCapturePath.IsEmpty() && MakeSureDirectoryPathExists(m_strCapturePath + "\\")) return true;
  MessageBox(GetLanguageText(g_strLanguageFile, "String75"), nullptr, MB_OK | MB_ICONWARNING);
  return false;
}

bool CMainFrame::ConfirmStopRecording() {
  // A silent stop counts as a yes, so no question can hold it up.
  if (m_bSilentStop) return true;
  CString question = GetLanguageText(g_strLanguageFile, "String93");
  // No is the default button, so a stray Enter keeps the recording.
  return MessageBox(question, nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void CMainFrame::KillProgramTimers() {
  StopFrameTimer(TIMER_PROGRAM_INFO);
  StopFrameTimer(TIMER_EPG_RECORD_CHECK);
}

// Each device has its own timer, with the id TIMER_PROGRESS_BASE plus its index. The range test
// protects the table, and -1 does not stand for the current device here.
void CMainFrame::KillProgressTimer(int device) {
  if (device < 0 || device >= kDeviceActivityCount) return;
  if (m_hWnd) KillTimer(TIMER_PROGRESS_BASE + device);
  m_deviceActivity[device].progressTimer = 0;
}

// Applies an active mute again after the graph has changed. It never unmutes, because it does
// nothing when m_bMute is off.
void CMainFrame::KeepMuted() {
  if (m_bMute && m_pDeviceManager) m_pDeviceManager->ControlAudio(kAudioMute, 1, 0, -1);
}

// Blocks the calling thread for about 10 ms per poll. The flag is tested before each sleep, so a
// change that has already ended costs no wait.
void CMainFrame::WaitForChannelChange(bool thread, int device, int polls) {
  // The graph's own threads clear these flags; after the polls the stop goes on regardless.
  for (int i = 0; i < polls && m_pDeviceManager; ++i) {
    const int running =
        thread ? m_pDeviceManager->IsChannelChangeRunning() : m_pDeviceManager->IsChannelChangeBusy(device);
    if (!running) return;
    Sleep(kPollMs);
  }
}

void CMainFrame::RepaintFrame() {
  if (m_hWnd) Invalidate();
}

int CMainFrame::CurrentDeviceIndex() const {
  return m_pDeviceManager ? m_pDeviceManager->GetCurrentDevice() : m_nCurrentDevice;
}

// A negative index stands for the current device. Without a device manager no device is the main
// one.
bool CMainFrame::IsMainDevice(int device) const {
  if (!m_pDeviceManager) return false;
  return (device < 0 ? CurrentDeviceIndex() : device) == m_pDeviceManager->GetMainDeviceIndex();
}

// The order matters: levels and mute are put back while the devices and the mixer are still open,
// then the mixer closes, the devices are released and the manager is deleted. The null pointer at
// the end makes the methods that test it return early.
void CMainFrame::ReleaseDeviceManager() {
  if (!m_pDeviceManager) return;
  // The sound goes back to the system as it found it; the frame's own speaker and mute states stay.
  const int level = VolumeChannelLevel(m_nVolume);
  // Only a side whose speaker mode has changed its level needs the normal level back; mode 0 is
  // left alone.
  if (m_nLeftSpeakerMode != 0) m_pDeviceManager->ControlAudio(kAudioLeftLevel, level, 0, -1);
  if (m_nRightSpeakerMode != 0) m_pDeviceManager->ControlAudio(kAudioRightLevel, level, 0, -1);
  if (m_bMute) m_pDeviceManager->ControlAudio(kAudioMute, 0, 0, -1);
  m_pDeviceManager->CloseMixer();
  CloseSubtitleEvents();
  m_pDeviceManager->ReleaseDevices();
  delete m_pDeviceManager;
  m_pDeviceManager = nullptr;
}
