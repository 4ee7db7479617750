// Window aspect, video aspect, picture adjustment and the subtitle overlays.
#include "app/MainFrame.h"

BOOL CMainFrame::SetWindowAspect(int) {
  // pending A3
  return TRUE;
}

void CMainFrame::ApplyVideoAspect() {
  // pending A3
}

void CMainFrame::SetVideoWindowMode(int) {
  // pending A3
}

void CMainFrame::GetVideoAspect(int* code, int) {
  // pending A3
  if (code) *code = 0;
}

int CMainFrame::DetectSubtitleKind() {
  // pending A3
  return 0;
}

void CMainFrame::CloseSubtitleOverlays(int) {
  // pending A3
}

void CMainFrame::ExchangeVideoAdjustment(int, int*) {
  // pending A3
}

int CMainFrame::GetDeviceInstanceNumber(int) {
  // pending A3
  return 0;
}

COLORREF CMainFrame::DeviceColor(int) {
  // pending A3
  return RGB(128, 128, 255);
}
