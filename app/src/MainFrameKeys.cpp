// Channel Up / Down, the number entry and the arrow keys.
#include "app/MainFrame.h"

void CMainFrame::SyncPanelSelection(int, const char*) {
  // pending A3
}

ProgramRecord* CMainFrame::FindProgramByNumber(int, int) {
  // pending A3
  return nullptr;
}

ProgramRecord* CMainFrame::FindProgramByIndex(int, int) {
  // pending A3
  return nullptr;
}

void CMainFrame::ProcessDigitKey(UINT) {
  // pending A3
}

bool CMainFrame::OnChannelKeyTimer(UINT_PTR) {
  // pending A3
  return false;
}
