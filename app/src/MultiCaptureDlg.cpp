// The picture series' progress dialog.
#include "app/MultiCaptureDlg.h"

#include "app/FrameMessages.h"
#include "app/MainFrame.h"
#include "mfc/ddx.h"

void CMultiCaptureDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kProgressId, m_progress);
  DDX_Text(dx, kIntervalTextId, m_intervalText);
  DDX_Text(dx, kFileTextId, m_fileText);
}

BOOL CMultiCaptureDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_mainFrame = dynamic_cast<CMainFrame*>(GetParent());
  return m_mainFrame != nullptr;
}

void CMultiCaptureDlg::OnCancel() {
  if (!m_mainFrame) return;
  // Cleared at once, so a tick that comes before the posted message takes no further picture.
  m_mainFrame->m_bMultiCaptureActive = FALSE;
  // Posted rather than sent: the frame's handler deletes this dialog, so OnCancel has to return
  // first.
  m_mainFrame->PostMessage(WM_MULTI_CAPTURE_CLOSED, 0, 0);
  CDialog::OnCancel();
}
