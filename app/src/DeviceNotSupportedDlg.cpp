// The "DTV" dialog: no supported receiver or driver was found.
#include "app/DeviceNotSupportedDlg.h"

BOOL CDeviceNotSupportedDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_frame = AfxGetMainWnd();
  if (!m_frame || !m_frame->GetSafeHwnd()) return FALSE;
  CRect frame;
  m_frame->GetWindowRect(&frame);
  SetWindowPos(&wndTopMost, frame.Width() / 2, frame.Height() / 2, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  return TRUE;
}
