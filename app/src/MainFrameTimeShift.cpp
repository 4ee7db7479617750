// Time shift and trick play: pause live TV into the time-shift ring and run it
// on, fast forward and backward in a time shift or a played file, and the
// control panel's extended shape.
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"
#include "mfc/time.h"
#include "panels/ControlPanel.h"
#include "win32/folders.h"

namespace {

constexpr UINT kCmdTimeShifting = 32874;
constexpr int kPositionSlider = 32793;
constexpr int kAudioMute = 1;      // ControlAudio: mute (value 1) or unmute (0)
constexpr int kMaxTrickSpeed = 16;

bool IsFastState(int state) { return state >= kStateTimeShiftForward && state <= kStateFileBackward; }
// Where the fast commands act: a file or a time shift that plays, or a fast run.
bool TakesFastCommand(int state) {
  return state == kStateFilePlaying || state == kStateTimeShiftPlaying || IsFastState(state);
}

CString SpeedText(int speed) {
  CString text;
  text.Format("%d X", speed);
  return text;
}

}  // namespace

bool CMainFrame::AnalogTimeShiftBusy() const {
  return m_currentProgram.kind == kSourceAnalog && m_pDeviceManager && m_pDeviceManager->GetFlags() != 0;
}

CString CMainFrame::TimeShiftBasePath() const {
  // pending A5: the recording's record folder (GetRecordFolder) takes this place
  CString folder = m_strRecordDirectory;
  if (folder.IsEmpty()) folder = m_strInstallPath.Right(1) == "\\" ? m_strInstallPath : m_strInstallPath + "\\";
  if (!m_strRecordDirectory.IsEmpty() && folder.Right(1) != "\\") folder += "\\";
  if (m_strRecordDirectory.IsEmpty()) folder += "Gallery\\";
  return folder + "timeshift";
}

void CMainFrame::OnTimeShifting() {
  if (!m_pDeviceManager || !CanStartTimeShift(-1)) return;
  const int state = GetDeviceState(FALSE, -1);
  switch (state) {
    case kStateLive:
      if (!BeginTimeShift()) return;
      break;
    case kStateTimeShiftPlaying:
      SendCommandOsd(kCmdTimeShifting);
      break;
    case kStateTimeShiftPaused: {
      const CString text = LangText("String193");
      ShowOsdMessage(text.IsEmpty() ? CString("Play timeshift") : text, 0);
      break;
    }
    default:
      return;
  }
  m_pDeviceManager->SetAnalogTimeShiftOptionsAll(m_nAvAudioInput, m_nAnaAudioInputType);
  m_pDeviceManager->SetAudioSourceIndex(m_nAvAudioInput == kNotChosen ? 0 : m_nAvAudioInput, -1);
  // The graph takes the state it had as the step: 1 starts the ring paused, 7 pauses, 6 runs on.
  if (!m_pDeviceManager->ControlTimeShift(state, -1) && state == kStateLive) UndoTimeShiftStart();
  UpdatePanelButtons();
  LayoutTunerWindows(TRUE);
  m_bMainTickRefresh = TRUE;
}

bool CMainFrame::BeginTimeShift() {
  if (m_currentProgram.kind == kSourceAnalog) {
    if (m_pDeviceManager->GetFlags() != 0) return false;
    m_bAnalogLineMuted = TRUE;  // RestoreAnalogLine gives the line back when the time shift ends
    if (!m_bMute) MuteAvLine(TRUE);
  }
  SendCommandOsd(kCmdTimeShifting);
  const int device = CurrentDeviceIndex();
  DeviceActivity* block = ActivityOf(device);
  if (block) block->playStart = CTime::GetCurrentTime().GetTime();
  if (!m_uTimerDiskCheck) StartFrameTimer(TIMER_DISK_CHECK, kDiskCheckMs);
  if (block) block->progressTicks = block->bufferPercent = 0;
  if (m_pControlPanel) {
    m_pControlPanel->SetSliderPos(kPositionSlider, 0);
    m_pControlPanel->SetPlaybackPosition(100, 0, 0);
    if (m_pControlPanel->GetSafeHwnd()) m_pControlPanel->Invalidate();
  }
  // 100 ticks over the span: the ring's fill and wrap are counted even without a panel.
  StartProgressTimer(device, static_cast<UINT>(m_nMaxTimeShiftSpan) * 60000u / 100u);
  const CString base = TimeShiftBasePath();
  // A new home has no record folder yet, and the ring's files cannot open without one.
  MakeSureDirectoryPathExists(base.Left(base.ReverseFind('\\') + 1));
  m_pDeviceManager->SetTimeShiftFolder(base);
  SendCommandOsd(kCmdTimeShifting);
  return true;
}

void CMainFrame::UndoTimeShiftStart() {
  // A drive without room for a ring, or a graph without one, keeps live play; it is not a time shift.
  KillProgressTimer(CurrentDeviceIndex());
  ResetPanelPlayback(TRUE);
  RestoreAnalogLine(-1);
  CString text = LangText("TimeShiftRefused");
  ShowStatusText(text.IsEmpty() ? CString("Time shift could not start.") : text);
}

void CMainFrame::OnUpdateTimeShifting(CCmdUI* cmd) {
  const int state = GetDeviceState(FALSE, -1);
  const int mode = GetPlayMode(FALSE, -1);
  const bool shiftState = state == kStateLive || state == kStateTimeShiftPaused || state == kStateTimeShiftPlaying;
  cmd->Enable(shiftState && mode != kPlayNoSignal && mode != kPlayFm && !(state == kStateLive && AnalogTimeShiftBusy()));
}

void CMainFrame::OnTimeShiftPause() {
  if (m_bFmRecordingStopped) return;
  const int state = GetDeviceState(FALSE, -1);
  if (state == kStateFilePlaying || state == kStateFilePaused)
    OnPause();
  else
    OnTimeShifting();
}

void CMainFrame::OnUpdateTimeShiftPause(CCmdUI* cmd) {
  const int state = GetDeviceState(FALSE, -1);
  const int mode = GetPlayMode(FALSE, -1);
  const bool pauseState = state == kStateLive || state == kStateFilePaused || state == kStateFilePlaying ||
                          state == kStateTimeShiftPaused || state == kStateTimeShiftPlaying;
  cmd->Enable(pauseState && mode != kPlayNoSignal && mode != kPlayFm && !(mode == kPlayLiveTv && AnalogTimeShiftBusy()));
}

void CMainFrame::OnFastForward() { StepTrickPlay(true); }

void CMainFrame::OnFastBackward() { StepTrickPlay(false); }

void CMainFrame::StepTrickPlay(bool forward) {
  if (!m_pDeviceManager) return;
  int state = GetDeviceState(FALSE, -1);
  // Elsewhere (live, idle, paused) there is no stream to run fast: a press through another
  // way than the enabled button must not leave the receiver in a trick state.
  if (!TakesFastCommand(state)) return;
  int& speed = forward ? m_nFastForwardSpeed : m_nFastBackwardSpeed;
  int& otherSpeed = forward ? m_nFastBackwardSpeed : m_nFastForwardSpeed;
  const int fileRun = forward ? kStateFileForward : kStateFileBackward;
  const int shiftRun = forward ? kStateTimeShiftForward : kStateTimeShiftBackward;
  if (state == kStateFilePlaying || state == kStateTimeShiftPlaying) speed = 2;

  // The other direction ends first, muted so its end is not heard.
  bool mutedHere = false;
  if (IsFastState(state) && state != fileRun && state != shiftRun) {
    if (!m_bMute) {
      m_pDeviceManager->ControlAudio(kAudioMute, 1, 0, -1);
      mutedHere = true;
    }
    EndTrickPlay();
    speed = otherSpeed = 2;
    WaitMs(1000);
    m_bMainTickRefresh = TRUE;
    state = GetDeviceState(FALSE, -1);
  }

  if (state != fileRun && state != shiftRun) {
    ShowOsdMessage(SpeedText(speed), 0);
    SetDeviceState(state == kStateFilePlaying ? fileRun : shiftRun, FALSE, -1);
    if (IsMainDevice(-1)) {
      if (m_bClosedCaptions) m_pDeviceManager->SetClosedCaptions(0, 0);
      if (SubtitleWindowShown()) {
        m_bSubtitleOffForTrickPlay = TRUE;
        OnSubTitle();
      }
    }
    WaitMs(200);
    m_pDeviceManager->SetPlaybackRate(speed, -1);
    if (forward)
      m_pDeviceManager->StartFastForward(-1);
    else
      m_pDeviceManager->StartFastBackward(-1);
    m_bMainTickRefresh = TRUE;
    if (mutedHere) m_pDeviceManager->ControlAudio(kAudioMute, 0, 0, -1);
    return;
  }

  // The same direction runs: the next speed, and past the last one normal play.
  speed *= 2;
  if (speed > kMaxTrickSpeed) {
    ShowOsdMessage(LangText("String153"), 0);
    speed = 2;
    EndTrickPlay();
    return;
  }
  WaitMs(200);
  otherSpeed = speed;
  m_pDeviceManager->SetPlaybackRate(speed, -1);
  m_bMainTickRefresh = TRUE;
  ShowOsdMessage(SpeedText(speed), 0);
}

void CMainFrame::OnUpdateFastForwardBackward(CCmdUI* cmd) {
  const int state = GetDeviceState(FALSE, -1);
  const int mode = GetPlayMode(FALSE, -1);
  const bool radioOrFm = mode == kPlayLiveRadio || mode == kPlayFileRadio || mode == kPlayNoSignal || mode == kPlayFm;
  cmd->Enable(TakesFastCommand(state) && !radioOrFm && m_pDeviceManager && m_pDeviceManager->IsH264Decoder(-1) != 1);
}

void CMainFrame::OnFmAndFastForward() {
  const int state = GetDeviceState(FALSE, -1);
  if (TakesFastCommand(state) && m_bPushEndOnDevice) {
    OnFastForward();
    return;
  }
  // Otherwise, with an analog capture record and FM stopped or the receiver idle, the key is the
  // FM step scan backward (command 33146): the FM radio commands are not built yet.
}

void CMainFrame::OnFmAndFastBackward() {
  const int state = GetDeviceState(FALSE, -1);
  if (TakesFastCommand(state) && m_bPushEndOnDevice) {
    OnFastBackward();
    return;
  }
  // Otherwise, under the same condition, the FM step scan forward (command 33148; the FM
  // directions are crossed): the FM radio commands are not built yet.
}

void CMainFrame::OnExtendPanel() {
  if (m_pControlPanel) m_pControlPanel->ToggleExtendedShape();
}
