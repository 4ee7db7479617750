// Recording on a receiver: the start, the disk check with its volumes, and
// the end that files the recording in the recordings list.
#include "app/MainFrame.h"

void CMainFrame::FinishRecording(int) {
  // pending A5
}

void CMainFrame::CheckRecordDisk() {
  // pending A5
}

void CMainFrame::BeginRecording() {
  // pending A5
}
