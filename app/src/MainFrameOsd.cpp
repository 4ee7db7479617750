// The frame's on-screen messages.
#include "app/MainFrame.h"

void CMainFrame::SendCommandOsd(UINT) {
  // pending A3
}

void CMainFrame::ShowOsdMessage(const CString&, int) {
  // pending A3
}

void CMainFrame::ShowStatusText(const CString&) {
  // pending A3
}

void CMainFrame::ShowSignalMessage(BOOL, int) {
  // pending A3
}

bool CMainFrame::OnOsdTimer(UINT_PTR) {
  // pending A3
  return false;
}
