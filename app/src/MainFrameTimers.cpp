// The frame's timers: OnTimer's dispatch and the work only the timers do (the
// progress of playback and time shift, the recording length, the free space of
// a disc recording, the picture series, the FM hold, the driver warning).
#include <algorithm>

#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "app/MultiCaptureDlg.h"
#include "devices/DeviceManager.h"
#include "mfc/time.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListPanel.h"
#include "win32/input.h"
#include "win32/window.h"

namespace {

// Ties a timer id to the frame member that keeps its handle, so starting, stopping and killing
// timers all work from one table instead of a switch per timer.
struct TimerSlotRow {
  UINT_PTR id;
  UINT_PTR CMainFrame::*slot;
};

// Every frame timer with a slot; TIMER_DIGIT_END, TIMER_LOCK_RETRY and the progress timers have none.
constexpr TimerSlotRow kTimerSlots[] = {
    {TIMER_DRIVER_WARNING, &CMainFrame::m_uTimerDriverWarning},
    {TIMER_INFO_BANNER, &CMainFrame::m_uTimerInfoBanner},
    {TIMER_OSD_CLEAR, &CMainFrame::m_uTimerOsdClear},
    {TIMER_BUSY_FLAG, &CMainFrame::m_uTimerBusyFlag},
    {TIMER_DIGIT_PLAY, &CMainFrame::m_uTimerDigitPlay},
    {TIMER_PROGRAM_INFO, &CMainFrame::m_uTimerProgramInfo},
    {TIMER_EPG_RECORD_CHECK, &CMainFrame::m_uTimerEpgRecordCheck},
    {TIMER_CHANNEL_CHANGE, &CMainFrame::m_uTimerChannelChange},
    {TIMER_DEVICE_RETRY, &CMainFrame::m_uTimerDeviceRetry},
    {TIMER_CAPTURE_POOL, &CMainFrame::m_uTimerCapturePool},
    {TIMER_RECORD_LENGTH, &CMainFrame::m_uTimerRecordLength},
    {TIMER_MAIN_TICK, &CMainFrame::m_uTimerMainTick},
    {TIMER_DISK_CHECK, &CMainFrame::m_uTimerDiskCheck},
    {TIMER_HIDE_CURSOR, &CMainFrame::m_uCursorTimer},
    {TIMER_FREE_SPACE, &CMainFrame::m_uTimerFreeSpace},
    {TIMER_MULTI_CAPTURE, &CMainFrame::m_uTimerMultiCapture},
    {TIMER_STARTUP_PLAY, &CMainFrame::m_uTimerStartupPlay},
    {TIMER_FM_STEP, &CMainFrame::m_uTimerFmStep},
};

constexpr char kDriverWarning[] =
    "Warning: the driver \n is not installed completely,\n please check the driver \n install in Device Manager!";
constexpr int kDriverWarningLines = 6;
constexpr int kPlaybackSlider = 32793;
constexpr LONGLONG kRingMargin = 0x100000;   // the ring is limited a MiB above what it holds
constexpr LONGLONG kDiscReserveMiB = 500;    // a disc recording stops this close to a full disc

bool In(int value, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), value) != set.end(); }

}  // namespace

// ---- Slots.

UINT_PTR* CMainFrame::TimerSlot(UINT_PTR id) {
  // An id that is not in the table gives nullptr, and the two overloads called below receive that
  // null slot along with the id.
  for (const TimerSlotRow& row : kTimerSlots)
    if (row.id == id) return &(this->*row.slot);
  return nullptr;
}

UINT_PTR CMainFrame::StartFrameTimer(UINT_PTR id, UINT periodMs) {
  return RestartFrameTimer(TimerSlot(id), id, periodMs);
}

void CMainFrame::StopFrameTimer(UINT_PTR id) { StopFrameTimer(TimerSlot(id), id); }

// The table covers the timers with a slot. The two without one are named by hand and the progress
// timers go by device, so a new timer without a slot must be added here too.
void CMainFrame::KillFrameTimers() {
  for (const TimerSlotRow& row : kTimerSlots) StopFrameTimer(row.id);
  StopFrameTimer(TIMER_DIGIT_END);
  StopFrameTimer(TIMER_LOCK_RETRY);
  for (int device = 0; device < kDeviceActivityCount; ++device) KillProgressTimer(device);
}

// ---- The dispatch.

void CMainFrame::OnTimer(UINT_PTR id) {
  // A false from either group ends the message here: the progress timers and CFrameWnd::OnTimer
  // are then not reached. The second group is not asked once the first has said false.
  if (!OnOneShotTimer(id) || !OnChainTimer(id)) return;
  for (int device = 0; device < kDeviceActivityCount; ++device) {
    // A handle of 0 means that the device has no progress timer, so it must not be compared with
    // the id.
    const UINT_PTR handle = m_deviceActivity[device].progressTimer;
    if (handle && id == handle) OnProgressTimer(device);
  }
  CFrameWnd::OnTimer(id);
}

// Tests the id against one slot after another rather than in an else chain. Each slot is read when
// its test is reached, so a handler that stops or restarts a timer changes what the later tests
// see.
bool CMainFrame::OnOneShotTimer(UINT_PTR id) {
  const auto fired = [id](UINT_PTR slot) { return slot != 0 && id == slot; };
  if (fired(m_uTimerDriverWarning)) ShowDriverWarning();
  if (fired(m_uTimerOsdClear)) OnOsdTimer(id);
  if (fired(m_uTimerDeviceRetry)) RetryDeviceManager();
  if (id == TIMER_LOCK_RETRY) {
    StopFrameTimer(TIMER_LOCK_RETRY);
    // The positioner goes back to the satellite it aimed at.
    if (m_pDeviceManager) m_pDeviceManager->PositionerGotoPosition(m_nPositionerSlot, -1);
  }
  if (fired(m_uTimerFmStep)) OnFmStepTimer();
  if (fired(m_uTimerBusyFlag)) {
    // A Windows timer repeats until it is killed, so the one-shot timers are stopped here before
    // their work is done.
    StopFrameTimer(TIMER_BUSY_FLAG);
    m_bPlaybackStarting = FALSE;
  }
  if (fired(m_uTimerStartupPlay)) {
    StopFrameTimer(TIMER_STARTUP_PLAY);
    ProgramRecord record = m_currentProgram;  // the switch rewrites the current record
    PlayChannel(&record);
  }
  if (fired(m_uTimerInfoBanner)) {
    StopFrameTimer(TIMER_INFO_BANNER);
    UpdateInfoBanner();
  }
  // The channel keys' timers; a typed number that found nothing ends the dispatch.
  if (id != TIMER_DIGIT_END && !OnChannelKeyTimer(id)) return false;
  if (fired(m_uTimerCapturePool)) {
    StopFrameTimer(TIMER_CAPTURE_POOL);
    m_bCapturePool = FALSE;
  }
  if (fired(m_uTimerRecordLength)) StopElapsedRecordings();
  if (fired(m_uCursorTimer)) OnHideCursorTimer();
  if (fired(m_uTimerEpgRecordCheck)) {
    StopFrameTimer(TIMER_EPG_RECORD_CHECK);
    UpdateEpgRecord(m_nEpgRecordDevice);
  }
  if (fired(m_uTimerProgramInfo)) {
    StopFrameTimer(TIMER_PROGRAM_INFO);
    if (In(GetDeviceState(FALSE, -1), {1, 4, 6, 7})) ShowProgramInfoOsd();
  }
  // The end of a typed number is kept out of the test above and handled last. Its result is
  // ignored, so the dispatch goes on whatever the number found.
  if (id == TIMER_DIGIT_END) OnChannelKeyTimer(id);
  return true;
}

// At most one branch runs per message. The main tick and the picture series pass on their own
// result, and a false from them ends OnTimer; the other two let it continue.
bool CMainFrame::OnChainTimer(UINT_PTR id) {
  const auto fired = [id](UINT_PTR slot) { return slot != 0 && id == slot; };
  if (fired(m_uTimerDiskCheck)) CheckRecordDisk();
  else if (fired(m_uTimerMainTick)) return RunMainTick();
  else if (fired(m_uTimerMultiCapture)) return OnMultiCaptureTimer();
  else if (fired(m_uTimerFreeSpace)) OnFreeSpaceTimer();
  return true;
}

// ---- Group A's work.

void CMainFrame::RestartDriverWarning() { StartFrameTimer(TIMER_DRIVER_WARNING, kDriverWarningMs); }

void CMainFrame::ShowDriverWarning() {
  StopFrameTimer(TIMER_DRIVER_WARNING);
  m_osd[kOsdMessage].ShowText("");
  m_bOsdBusy = TRUE;
  // Nothing here takes the warning down again: the clear timer does, when OnOneShotTimer hands it
  // to OnOsdTimer.
  StartFrameTimer(TIMER_OSD_CLEAR, kOsdClearMs);
  m_osd[kOsdStatus].ShowTextLines(kDriverWarning, kDriverWarningLines);
}

void CMainFrame::OnHideCursorTimer() {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  HWND under = ::WindowFromPoint(cursor);
  if (!under) return;
  // GA_ROOT climbs through parents and GA_ROOTOWNER through owners as well, so a popup owned by
  // the frame counts as the frame's own window.
  const bool ours = ::GetAncestor(under, GA_ROOT) == m_hWnd || ::GetAncestor(under, GA_ROOTOWNER) == m_hWnd;
  // Returning without stopping the timer means that the next tick tries again, once the cursor is
  // back over the frame or the frame is active.
  if (!ours || ::GetActiveWindow() != m_hWnd) return;
  if (m_pControlPanel && m_pControlPanel->GetSafeHwnd()) m_pControlPanel->ShowWindow(SW_HIDE);
  m_nShowPanelFullScreen = 0;
  // ShowCursor returns the new display count, and the cursor disappears only below 0. From a count
  // of 1 the calls return 0 and then -1, which ends the loop.
  while (::ShowCursor(FALSE) >= 0) {
  }
  StopFrameTimer(TIMER_HIDE_CURSOR);
}

void CMainFrame::StopElapsedRecordings() {
  for (int device = 0; device < kDeviceActivityCount; ++device) {
    const DeviceActivity& activity = m_deviceActivity[device];
    // A recording without a set length (0) has nothing to elapse.
    if (activity.recordMinutes <= 0 || activity.recordSeconds < activity.recordMinutes * 60) continue;
    if (GetDeviceState(FALSE, device) != 4) continue;
    FinishRecording(device);
    WaitMs(1000);
    // The activity is held by reference, so recordMode is read after FinishRecording and the wait;
    // a change made to it in the meantime decides whether the device is stopped.
    if (m_bStopAfterLength && activity.recordMode != 0) {
      // Only the current device takes the frame back to live; another one is stopped without
      // touching what is being watched.
      if (device == CurrentDeviceIndex()) StopAndReturnToLive();
      else StopDevice(device);
    }
  }
  // A running channel change keeps the timer alive even when no recording is found at this moment.
  // Without a device manager both flags are false and the timer stops.
  const bool changing = m_pDeviceManager && m_pDeviceManager->IsChannelChangeRunning();
  const bool recording = m_pDeviceManager && m_pDeviceManager->FindDeviceInState(4) != 0;
  if (!changing && !recording) StopFrameTimer(TIMER_RECORD_LENGTH);
}

// ---- Group B's work.

void CMainFrame::OnFreeSpaceTimer() {
  if (!m_pDeviceManager) return;
  const LONGLONG writtenMiB = m_pDeviceManager->GetDvdProgressValue() >> 20;
  // The free space is made signed before the reserve is taken off. With less than 500 MiB free the
  // limit below turns negative and the first tick stops the recording, where an unsigned
  // difference would wrap to a huge one.
  const LONGLONG freeMiB = static_cast<LONGLONG>(m_ullDiscFreeSpace >> 20);
  // With 4480 MiB free the limit is 3980: the recording goes on at 3980 MiB written and stops at
  // 3981.
  if (writtenMiB <= freeMiB - kDiscReserveMiB) return;
  StopFrameTimer(TIMER_FREE_SPACE);
  // Stopped without the question: a No, the default, would write on past the disc's room.
  m_bSilentStop = TRUE;
  StopAndReturnToLive();
}

bool CMainFrame::OnMultiCaptureTimer() {
  if (!m_bMultiCaptureActive) return false;
  const bool capturable =
      In(GetDeviceState(FALSE, -1), {1, 3, 4, 5, 6, 7}) && !In(GetPlayMode(FALSE, -1), {2, 4, 6});
  // While the device is in a state or play mode that gives no picture, neither branch runs: the
  // series waits with its counters unchanged and resumes later.
  if (m_nEnableMultiCapture == 1 && capturable && m_nMultiCaptureRemaining > 0) {
    // Nine ticks, with the counter at 0 to 8, only count; the tenth takes the picture and starts
    // again from 0.
    if (m_nMultiCaptureTicks <= 8) {
      ++m_nMultiCaptureTicks;
      return true;
    }
    m_nMultiCaptureTicks = 0;
    m_bMultiCaptureClosed = FALSE;
    if (!m_pMultiCaptureDlg) OpenMultiCaptureDialog();
    // Read after the dialog is opened, because opening sets the total. In a series of 5 the
    // remaining count runs from 5 to 1 and the picture number from 1 to 5.
    const int picture = m_nMultiCaptureTotal - m_nMultiCaptureRemaining + 1;
    if (m_pMultiCaptureDlg) {
      m_pMultiCaptureDlg->m_progress.SetPos(picture);
      m_pMultiCaptureDlg->UpdateData(FALSE);
    }
    // The name still carries the number of the picture before, so it is cut at the underscore
    // first: base_1 becomes base_2, not base_1_2. The first picture finds no underscore and uses
    // the whole name.
    const int cut = m_strSeriesPictureName.Find('_');
    const CString base = cut < 0 ? m_strSeriesPictureName : m_strSeriesPictureName.Left(cut);
    m_strSeriesPictureName.Format("%s_%d", static_cast<const char*>(base), picture);
    TakeSnapshot(TRUE);
    --m_nMultiCaptureRemaining;
  } else if (m_pMultiCaptureDlg && m_nMultiCaptureRemaining == 0) {
    // Reached on the tick after the last picture, so the dialog shows the full bar for one more
    // period before it closes.
    StopFrameTimer(TIMER_MULTI_CAPTURE);
    m_bMultiCaptureClosed = TRUE;
    CloseMultiCaptureDialog();
  }
  return true;
}

void CMainFrame::OpenMultiCaptureDialog() {
  const CString base = CTime::GetCurrentTime().Format("%d%m%y%H%M%S");
  m_strSeriesPictureName = base;
  // Fixes the length of the series, since the remaining count falls with each picture while the
  // numbering needs the starting value.
  m_nMultiCaptureTotal = m_nMultiCaptureRemaining;
  if (!m_hWnd) return;
  auto* dialog = new CMultiCaptureDlg(this);
  if (!dialog->Create(CMultiCaptureDlg::IDD, this)) {
    delete dialog;
    return;
  }
  // The pointer is set only once the window exists. From here the frame owns the dialog, and
  // CloseMultiCaptureDialog deletes it.
  m_pMultiCaptureDlg = dialog;
  m_bMultiCaptureRunning = TRUE;  // the panel holds Stop and the channel keys while it shows
  dialog->m_intervalText.Format("Capture for every %d seconds.", m_nMultiCaptureTime);
  CString first, last;
  first.Format("%s_1", static_cast<const char*>(base));
  last.Format("%s_%d", static_cast<const char*>(base), m_nMultiCaptureRemaining);
  dialog->m_fileText.Format("File Name:%s.bmp\n\n\t- %s.bmp", static_cast<const char*>(first),
                            static_cast<const char*>(last));
  dialog->m_progress.SetRange32(0, m_nMultiCaptureRemaining);
  dialog->UpdateData(FALSE);
  dialog->ShowWindow(SW_SHOW);
  dialog->UpdateWindow();
}

void CMainFrame::CloseMultiCaptureDialog() {
  // The member is emptied before the window is destroyed, so a second close arriving meanwhile
  // finds null and cannot delete the dialog twice.
  if (CMultiCaptureDlg* dialog = std::exchange(m_pMultiCaptureDlg, nullptr)) {
    if (dialog->GetSafeHwnd()) dialog->DestroyWindow();
    delete dialog;
  }
  m_bMultiCaptureRunning = FALSE;
}

// Handles the message that the dialog's OnCancel posts. With the dialog gone and the remaining
// count at 0, OnMultiCaptureTimer has neither a picture to take nor a dialog to close.
LRESULT CMainFrame::OnMultiCaptureClosed(WPARAM, LPARAM) {
  CloseMultiCaptureDialog();
  m_nMultiCaptureRemaining = 0;
  StopFrameTimer(TIMER_MULTI_CAPTURE);  // a cancelled series has nothing left to tick for
  return 0;
}

// ---- Group C: the progress of a device.

void CMainFrame::StartProgressTimer(int device, UINT periodMs) {
  DeviceActivity* activity = ActivityOf(device);
  if (!activity) return;
  // No slot is passed, since the handle is kept in the device's activity as 32 bits; OnTimer
  // compares the message's id with that copy.
  const UINT_PTR handle = RestartFrameTimer(nullptr, TIMER_PROGRESS_BASE + device, periodMs);
  activity->progressTimer = static_cast<uint32_t>(handle);
}

void CMainFrame::OnProgressTimer(int device) {
  DeviceActivity* activity = ActivityOf(device);
  if (!activity || !m_pDeviceManager) return;
  DeviceActivity& a = *activity;
  const int state = GetDeviceState(FALSE, device);
  const bool current = device == CurrentDeviceIndex();
  // For a device other than the current one the panel stays null: its counters still advance, but
  // nothing is drawn for it.
  CControlPanel* panel = current ? m_pControlPanel : nullptr;

  if (state == 5) {
    ++a.progressTicks;
    if (!panel) return;
    int low = 0, high = 0;
    panel->GetPlaybackRange(&low, &high);
    // An empty range means that the panel has not been set up for this file yet. The length is
    // then shown as hours, minutes and seconds: 3725 becomes 1, 2 and 5.
    if (low == high) {
      panel->SetPlaybackPosition(100, 100, 0);
      const int length = m_nPlayFileSeconds;
      panel->SetTimeShiftTime(length / 3600, length / 60 % 60, length % 60);
    }
    panel->SetSliderPos(kPlaybackSlider, a.progressTicks);
    return;
  }
  if (state < 6 || state > 11) return;

  // While the buffer is still filling in states 8 and 9, the position is scaled to the filled
  // part: at 40 percent filled, with half of the bytes played, it is 20. Otherwise it is scaled to
  // 100.
  const LONGLONG percent = (state == 8 || state == 9) && a.bufferPercent < 100 ? a.bufferPercent : 100;
  LONGLONG total = 0;
  m_pDeviceManager->GetTotalBytes(&total, device);
  // Guards the division; without a total the position keeps its last value.
  if (total > 0) {
    LONGLONG played = 0;
    m_pDeviceManager->GetPlayedBytes(&played, device);
    a.progressTicks = static_cast<int32_t>(percent * std::max<LONGLONG>(played, 0) / total);
  }
  if (state == 7 && a.bufferPercent < 100) ++a.progressTicks;

  if (state <= 9) {
    if (panel) {
      const time_t now = CTime::GetCurrentTime().GetTime();
      // Until the buffer is full the time shown is the start of play. After that the oldest point
      // moves along with the clock: with a span of 30 minutes it is half an hour ago.
      const CTime shown(a.bufferPercent > 100 ? now - static_cast<time_t>(m_nMaxTimeShiftSpan) * 60 : a.playStart);
      panel->SetTimeShiftTime(shown.GetHour(), shown.GetMinute(), shown.GetSecond());
    }
    // The counter runs on past 100, so the equality holds for one tick and the limit is set once;
    // later tests read a value above 100 as a full buffer.
    if (++a.bufferPercent == 100) {
      // The ring of this device, which need not be the current one, stops growing.
      const ULONGLONG limit = static_cast<ULONGLONG>(total) + kRingMargin;
      // The 64-bit limit goes over in two halves, low first: 0x100100000 is passed as 0x00100000
      // and 1.
      m_pDeviceManager->LimitTimeShiftBuffer(static_cast<DWORD>(limit), static_cast<DWORD>(limit >> 32), device);
    }
    // A pause ends by itself once the ring has overwritten the paused point.
    if (a.bufferPercent > 100 && state == 6) {
      if (a.progressTicks > 0) {
        --a.progressTicks;
      } else {
        m_pDeviceManager->ControlTimeShift(6, device);
        UpdatePanelButtons();
        LayoutTunerWindows(TRUE);
        m_bMainTickRefresh = TRUE;
      }
    }
    if (panel) panel->SetPlaybackPosition(100, std::min<int32_t>(a.bufferPercent, 100), a.progressTicks);
    return;
  }
  if (panel) panel->SetSliderPos(kPlaybackSlider, a.progressTicks);
}

// ---- The FM hold.

void CMainFrame::StartFmStepHold(int kind) {
  // Starting again while a hold is being counted begins the count anew with the new kind.
  StopFrameTimer(TIMER_FM_STEP);
  m_nFmStepTicks = 0;
  m_nFmHoldKind = kind;
  StartFrameTimer(TIMER_FM_STEP, kFmStepMs);
}

void CMainFrame::OnFmStepTimer() {
  if (++m_nFmStepTicks >= kFmHoldTicks) StartFmHoldScan();
}

void CMainFrame::StartFmHoldScan() {
  // Stopped first, so that further ticks cannot start the scan a second time.
  StopFrameTimer(TIMER_FM_STEP);
  m_nFmStepTicks = 0;
  StopAndReturnToLive();
  if (m_pDeviceManager) m_pDeviceManager->StartAutoScan(m_nFmHoldKind, -1);
  // Cleared only after StartAutoScan has been given the kind.
  m_nFmHoldKind = 0;
}

// Ending the hold before kFmHoldTicks is reached means that StartFmHoldScan is not called by the
// timer.
void CMainFrame::StopFmStepHold() {
  StopFrameTimer(TIMER_FM_STEP);
  m_nFmStepTicks = 0;
  if (m_pDeviceManager) m_pDeviceManager->SetAutoScanRunningAll(FALSE);
}

void CMainFrame::StopAutoScan() {
  if (m_pDeviceManager) m_pDeviceManager->StopAutoScanAll();
}

void CMainFrame::SelectFmPanelRow(int number) {
  // The visibility test has to stay first, as the panel pointer is used right after it without a
  // null check of its own.
  if (IsProgramListVisible() && m_pProgramListPanel->GetCurrentCategory() == programlist::kFmCategory)
    m_pProgramListPanel->SelectFmChannel(number);
}
