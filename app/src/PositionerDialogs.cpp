// The positioner's "Driving Motor" and "Lock Fail" dialogs.
#include "app/PositionerDialogs.h"

CDrivingMotorDlg::CDrivingMotorDlg(CWnd* parent, int distance) : CDialog(IDD, parent), m_nDistance(distance) {}

CDrivingMotorDlg::~CDrivingMotorDlg() {
  if (m_worker.joinable()) m_worker.join();
}

BOOL CDrivingMotorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  EndDialog(0);  // pending S3: the count-down and the tune
  return TRUE;
}

BOOL CDrivingMotorDlg::PreTranslateMessage(MSG* msg) { return CDialog::PreTranslateMessage(msg); }  // pending S3
void CDrivingMotorDlg::OnTimer(UINT_PTR) {}  // pending S3
void CDrivingMotorDlg::OnClose() { CDialog::OnClose(); }
void CDrivingMotorDlg::OnDestroy() { CDialog::OnDestroy(); }

BEGIN_MESSAGE_MAP(CDrivingMotorDlg, CDialog)
END_MESSAGE_MAP()

CLockFailDlg::CLockFailDlg(CWnd* parent) : CDialog(IDD, parent) {}
BOOL CLockFailDlg::OnInitDialog() { return CDialog::OnInitDialog(); }  // pending S3
void CLockFailDlg::OnRetry() {}          // pending S3
void CLockFailDlg::OnGotoZeroRetry() {}  // pending S3

BEGIN_MESSAGE_MAP(CLockFailDlg, CDialog)
END_MESSAGE_MAP()
