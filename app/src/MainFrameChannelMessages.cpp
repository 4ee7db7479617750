// Messages of the channel change, the file playback and the play list, the
// time-shift pushes and the disc recorder. Device indices come from the
// receiver layer's threads: each is checked before it names a device or a block.
#include <algorithm>

#include "app/AppGlobals.h"
#include "app/FrameMessages.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "app/VideoWnd.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceStates.h"
#include "mfc/dialog.h"
#include "panels/ControlPanel.h"

namespace {

constexpr int kChangeNoSignal = 10;   // WM_CHANNEL_CHANGED: no signal (the receiver waits for a lock)
constexpr int kChangeWeak = 11;       // WM_CHANNEL_CHANGED: signal too weak or not decodable
constexpr int kStatusNoLock = 1;      // WM_CHANNEL_STATUS reasons
constexpr int kStatusNoOutput = 2;
constexpr int kStatusRenderFailed = 3;
constexpr int kPlayAgain = 11;        // WM_PLAYBACK_END: the file ended in fast backward
constexpr int kPushLiveEnd = 8;       // WM_TIMESHIFT_PUSH_END: fast forward reached the live end
constexpr int kPushStart = 9;         // fast backward reached the start
constexpr int kPushNoDevice = 100;    // the push end's first notice names no device
constexpr int kDriverWarning = 10;    // WM_DEVICE_NOTIFY: a receiver lacks one of its driver parts
constexpr int kDiscEventFinalised = 3;
constexpr int kMaxDiscEventChanges = 5;
constexpr int kNoPictureLines = 6;     // "String73" as a block, a line per sentence
constexpr UINT kTimerFollowMs = 3000;  // TIMER_PROGRAM_INFO and TIMER_EPG_RECORD_CHECK

}  // namespace

bool CMainFrame::IsDeviceIndex(int device) const {
  return m_pDeviceManager && device >= 0 && device <= m_pDeviceManager->GetLastDeviceIndex();
}

bool CMainFrame::SubtitleWindowShown() const {
  return m_pSubtitleDlg && m_pSubtitleDlg->GetSafeHwnd() && m_pSubtitleDlg->IsWindowVisible();
}

void CMainFrame::StopOtherDevice(int device) {
  if (m_pDvbTeletextDlg) {
    if (m_pDvbTeletextDlg->GetSafeHwnd()) m_pDvbTeletextDlg->DestroyWindow();
    delete m_pDvbTeletextDlg;
    m_pDvbTeletextDlg = nullptr;
  }
  m_pDeviceManager->StopDevice(device);
}

LRESULT CMainFrame::OnChannelStatus(WPARAM wParam, LPARAM reason) {
  const int device = static_cast<int>(wParam);
  // Only the device that could not play is stopped and has its recording finished: a
  // second picture's failure leaves what the current device records alone.
  if (m_pDeviceManager) {
    const int current = CurrentDeviceIndex();
    if (device == current) {
      if (GetDeviceState(FALSE, current) == kStateRecording) FinishRecording(current);
      StopAndReturnToLive();
    } else if (IsDeviceIndex(device)) {
      if (GetDeviceState(FALSE, device) == kStateRecording) FinishRecording(device);
      StopOtherDevice(device);
    }
  }
  if (m_nOsd) {
    CString text;
    int lines = 1;
    if (reason == kStatusNoLock) {
      text = LangText("String73");
      text.Replace("!", "!\n");
      lines = kNoPictureLines;
    } else if (reason == kStatusNoOutput) {
      text = LangText("String74");
    } else if (reason == kStatusRenderFailed) {
      text = LangText("String72");
    }
    if (!text.IsEmpty()) {
      m_bOsdBusy = TRUE;
      ShowStatusText(text, lines);
    }
  }
  m_bChannelReady = true;
  m_bChannelChangeRunning = FALSE;
  return 1;
}

void CMainFrame::EndChannelWithoutPicture(int device, int signalKind) {
  // The receiver stays live (or goes on recording) with the signal text over its picture.
  m_bNoSignal = TRUE;
  ShowSignalMessage(TRUE, signalKind);
  if (IsDeviceIndex(device)) {
    SetDeviceState(m_nChannelChangePhase == 4 ? kStateRecording : kStateLive, FALSE, device);
    SetPlayMode(kPlayNoSignal, FALSE, device);
  }
  RepaintFrame();
  m_bChannelReady = true;
}

LRESULT CMainFrame::OnChannelChanged(WPARAM wParam, LPARAM lParam) {
  const int result = static_cast<int>(wParam);
  const int device = static_cast<int>(lParam);
  const bool known = IsDeviceIndex(device);
  if (result == kChangeNoSignal) {
    EndChannelWithoutPicture(device, 1);
    return 0;
  }
  if (result == kChangeWeak) {
    if (m_nSignalQuality < m_nQualityLimit) {
      EndChannelWithoutPicture(device, 2);
      return 0;
    }
    // Good reception without a picture ends as a failed channel. A recording on the device is
    // filed before its stop, not lost with it.
    if (known) {
      if (GetDeviceState(FALSE, device) == kStateRecording) FinishRecording(device);
      StopOtherDevice(device);
    }
    OnChannelStatus(static_cast<WPARAM>(device), kStatusNoOutput);
  }

  m_bNoSignal = FALSE;
  ShowSignalMessage(FALSE, 0);
  if (m_dwDeviceTypeWord & kTerrestrialListTypes) {
    m_nAtuFrequent = m_currentProgram.tuning.frequency;
    m_nAtuBandWidth = m_currentProgram.tuning.symbolRate;
  }
  if (m_nChannelChangePhase == 4) {
    if (known) SetDeviceState(kStateRecording, FALSE, device);
    m_nChannelChangePhase = 2;
  }
  UpdatePanelButtons();
  m_bChannelReady = true;
  m_bChannelChangeRunning = FALSE;
  m_nChannelSettle = 1;
  if (known && m_nAutoTimeShift == 1 && GetDeviceState(FALSE, device) == kStateLive && CanStartTimeShift(device)) {
    if (device != CurrentDeviceIndex()) OnCurrentDeviceChanged(device, 0);
    AutoTimeShift();
  }
  if (!GetSafeHwnd() || !IsIconic()) LayoutTunerWindows(TRUE);
  // A digital teletext window of this device will follow the new service here once it exists.
  if (known && device == CurrentDeviceIndex())
    if (const GraphProgram* playing = m_pDeviceManager->GetCurrentProgram(device))
      m_pendingProgram = *reinterpret_cast<const ProgramRecord*>(playing);
  return 1;
}

LRESULT CMainFrame::OnChannelVideoReady(WPARAM noVideo, LPARAM lParam) {
  const int device = static_cast<int>(lParam);
  if (!IsDeviceIndex(device)) return 0;
  m_nEpgRecordDevice = device;
  const bool shown = GetSafeHwnd() != nullptr;
  if (device == CurrentDeviceIndex()) {
    if (shown && IsZoomed() && m_nShowPanelFullScreen == 1 && m_pControlPanel && m_pControlPanel->GetSafeHwnd())
      m_pControlPanel->ShowWindow(SW_SHOW);
    if (noVideo == 1) {
      m_pDeviceManager->ShowVideo(FALSE);
      return 0;
    }
    ApplyVideoAspect();
    StartFrameTimer(TIMER_PROGRAM_INFO, kTimerFollowMs);
    UpdatePanelButtons();
    return 0;
  }
  if (IsSecondPictureOn() && device < kVideoSlots && m_pVideoWnd[device] && m_pVideoWnd[device]->GetSafeHwnd()) {
    if (!shown || !IsIconic()) SizeVideoToAspect(device, PipAspectCode(device));
    StartFrameTimer(TIMER_EPG_RECORD_CHECK, kTimerFollowMs);
  }
  return 0;
}

// --- The play list ---

LRESULT CMainFrame::OnPlayRecordedFile(WPARAM, LPARAM repeat) {
  m_bPlayListMode = TRUE;
  m_nPlayListIndex = 0;
  m_bPlayListRepeat = repeat != 0;
  PlayNextListFile();
  return 0;
}

void CMainFrame::PlayNextListFile() {
  const int count = m_playList.GetCount();
  // An entry that does not play is passed over; a list none of whose entries plays ends.
  for (int tried = 0; tried < count; ++tried) {
    if (m_nPlayListIndex < 0 || m_nPlayListIndex >= count) {
      if (!m_bPlayListRepeat) break;
      m_nPlayListIndex = 0;
    }
    if (PlayListEntry(m_nPlayListIndex)) return;
  }
  m_bPlayListMode = FALSE;
  m_nPlayListIndex = 0;
}

LRESULT CMainFrame::OnPlaybackEnd(WPARAM wParam, LPARAM reason) {
  const int device = static_cast<int>(wParam);
  if (!IsDeviceIndex(device)) return 0;
  // The state the file ended in: a replay below must not hide a fast backward.
  const int endedIn = GetDeviceState(FALSE, device);
  const bool current = device == CurrentDeviceIndex();
  CloseSubtitleOverlays(device);
  if (reason == kPlayAgain) PlayKeepingList(m_strPlayFilePath);
  if (m_bPlayListMode && endedIn == kStateFileBackward && m_nPlayListIndex > 0) --m_nPlayListIndex;
  if (!current && IsSecondPictureOn() && !m_pDeviceManager->AreAllDevicesInState(kStateIdle)) {
    // A second picture's file ends there: its list goes on once, not again below.
    StopDevice(device);
    if (m_bPlayListMode) PlayNextListFile();
    KillProgressTimer(device);
    UpdatePanelButtons();
    return 0;
  }
  if (current) ResetPositionSlider(FALSE);
  KillProgressTimer(device);
  if (endedIn != kStateFileBackward) PlayAdjacentVolume(TRUE);
  RepaintFrame();
  if (current && m_pControlPanel) {
    m_pControlPanel->SetTimeShiftTime(0, 0, 0);
    if (m_pControlPanel->GetSafeHwnd()) m_pControlPanel->Invalidate();
  }
  if (m_bPlayListMode) {
    if (GetDeviceState(FALSE, device) == kStateIdle)
      PlayNextListFile();
    else
      ++m_nPlayListIndex;
  }
  UpdatePanelButtons();
  return 0;
}

// --- Time shift and the disc recorder ---

LRESULT CMainFrame::OnTimeShiftPushEnd(WPARAM end, LPARAM lParam) {
  if (DeviceActivity* activity = ActivityOf(static_cast<int>(lParam))) {
    const int filled = activity->bufferPercent;
    const int span = m_nMaxTimeShiftSpan;
    if (end == kPushLiveEnd) {
      activity->progressTicks = std::min(filled, 100);
      activity->playSeconds = span * filled * 60 / 100;
    } else if (end == kPushStart) {
      activity->progressTicks = 0;
      activity->playSeconds = filled > 100 ? (filled - 100) * span * 60 / 100 : 0;
    }
  }
  if (m_pDeviceManager && m_pDeviceManager->GetMainDeviceIndex() == CurrentDeviceIndex()) {
    m_pDeviceManager->SetClosedCaptions(m_bClosedCaptions, 0);
    if (SubtitleWindowShown()) OnSubTitle();
  }
  m_bPushEndOnDevice = lParam != kPushNoDevice;
  UpdatePanelButtons();
  LayoutTunerWindows(TRUE);
  m_bMainTickRefresh = TRUE;
  return 0;
}

LRESULT CMainFrame::OnDeviceNotify(WPARAM, LPARAM what) {
  if (what == kDriverWarning) {
    RestartDriverWarning();
    return 0;
  }
  // A graph event ended the disc recording or the analog time shift.
  m_bDiscRecording = FALSE;
  if (m_pDeviceManager) m_pDeviceManager->StopAnalogTimeShift();
  return 0;
}

LRESULT CMainFrame::OnDvdRecordFinished(WPARAM showMessage, LPARAM) {
  m_bDiscRecordEnded = TRUE;
  if (showMessage == 1) MessageBox(LangText("String105"), nullptr, MB_OK);
  return 0;
}

LRESULT CMainFrame::OnDvdRecordEvent(WPARAM event, LPARAM value) {
  const int kind = static_cast<int>(event);
  if (kind == kDiscEventFinalised) m_bDiscRecordEnded = TRUE;
  m_nDiscEventValue = static_cast<int>(value);
  if (kind != m_nDiscEvent) m_nDiscEventChanges = std::min(m_nDiscEventChanges + 1, kMaxDiscEventChanges);
  m_nDiscEvent = kind;
  return 0;
}

LRESULT CMainFrame::OnStopInfo(WPARAM, LPARAM) {
  if (m_pRecordStatusDlg && m_pRecordStatusDlg->GetSafeHwnd()) m_pRecordStatusDlg->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  if (m_pDeviceManager) m_pDeviceManager->SetDvdRecordMode(m_nRecordDrive);
  return 0;
}

LRESULT CMainFrame::OnShowFormatInfo(WPARAM, LPARAM) {
  ShowVideoInfo();
  return 1;
}

void CMainFrame::ShowVideoInfo() {
  // The programme-information work will put the video size and the audio format here.
}
