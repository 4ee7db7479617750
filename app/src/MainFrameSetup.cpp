// The Configuration and Channel Scan sheets, the context menu of the video,
// the skin menu and help.
#include "app/MainFrame.h"

void CMainFrame::BuildSetupSheet() {}

void CMainFrame::OnChannelScan() {}

void CMainFrame::OpenChannelScan() { OnChannelScan(); }

void CMainFrame::SetScanPage(CWnd* page) {
  if (page) m_pScanPage = page;
}

void CMainFrame::ReopenChannelScanAfterEmptyScan() {}
