// The frame's timers: OnTimer's dispatch and the work only the timers do (the
// progress of playback and time shift, the recording length, the FM hold).
#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id == TIMER_DEVICE_RETRY && m_uTimerDeviceRetry) RetryDeviceManager();
  if (OnChannelKeyTimer(id) || OnOsdTimer(id)) return;
  // pending A4: the other timers of the frame
  if (id == TIMER_MAIN_TICK && !RunMainTick()) return;
  CFrameWnd::OnTimer(id);
}

void CMainFrame::StartProgressTimer(int, UINT) {
  // pending A4
}

void CMainFrame::OnProgressTimer(int) {
  // pending A4
}

void CMainFrame::StopElapsedRecordings() {
  // pending A4
}

void CMainFrame::RestartDriverWarning() {
  // pending A4
}

void CMainFrame::StartFmHoldScan() {
  // pending A4
}

void CMainFrame::StartFmStepHold(int) {
  // pending A4
}

void CMainFrame::StopFmStepHold() {
  // pending A4
}
