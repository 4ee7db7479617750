// Picture-in-picture and picture-outside-picture layouts of the video windows.
#include "app/MainFrame.h"

void CMainFrame::LayoutTunerWindows(BOOL) {
  // pending A3
}

void CMainFrame::LayoutPip() {
  // pending A3
}

void CMainFrame::LayoutPop() {
  // pending A3
}

void CMainFrame::RepositionPipWindows() {
  // pending A3
}

void CMainFrame::SavePipLayout() {
  // pending A3
}

BOOL CMainFrame::IsPassiveVideoWindow(CWnd*) {
  // pending A3
  return TRUE;
}
