// Playback of recorded files: play, pause, seek, volumes and the play list's
// replay and skip.
#include "app/MainFrame.h"

void CMainFrame::OnPause() {
  // pending A5
}

void CMainFrame::PlayAdjacentVolume(BOOL) {
  // pending A5
}

BOOL CMainFrame::PlayRecordedFile(const char*) {
  // pending A5
  return FALSE;
}

void CMainFrame::SeekToPercent(int) {
  // pending A5
}
