// The signal poll, the status monitor's loop and the CAM checks. The monitor
// thread only sends: everything it shows runs on the interface thread.
#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"

void CMainFrame::RunStatusMonitor() {
  // pending A4: the status-monitor loop, while s_monitorRun is set
}

LRESULT CMainFrame::OnScanTuneStatus(WPARAM, LPARAM) {
  // pending A4
  return 0;
}

LRESULT CMainFrame::OnCheckCam(WPARAM, LPARAM) {
  // pending A4
  return 0;
}

LRESULT CMainFrame::OnMonitorCamStatus(WPARAM, LPARAM) {
  // pending A4
  return 0;
}

void CMainFrame::SetVideoHidden(BOOL) {
  // pending A4
}
