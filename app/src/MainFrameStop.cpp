// The Stop command and the stop of one receiver.
#include "app/MainFrame.h"

void CMainFrame::StopAndReturnToLive() {
  // pending A3
}

void CMainFrame::StopDevice(int) {
  // pending A3
}

void CMainFrame::StopDeviceGraph(int, int) {
  // pending A3
}

void CMainFrame::EndTrickPlay() {
  // pending A3
}

int CMainFrame::GetWindowsVersionCode() {
  // pending A3
  return 0;
}

void CMainFrame::StopDevicesForSetup() {
  // pending A3
}

BOOL CMainFrame::CanStartTimeShift(int) {
  // pending A3
  return FALSE;
}
