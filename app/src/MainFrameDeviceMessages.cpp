// Messages of the receiver layer about devices (current device, release,
// program started), the positioner's lock retry, the popups' close and the
// small messages and services of the frame.
#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "devices/DeviceManager.h"

void CMainFrame::OnCurrentDeviceChanged(int, int) {
  // pending A4
}

void CMainFrame::ActivateVideoWindow(CWnd*) {
  // pending A4
}
