// The transponder editor of the satellite scan menu.
#include "satellite/SatelliteEditDlg.h"

#include "satellite/SatelliteScanMenuDlg.h"

CSatelliteEditDlg::CSatelliteEditDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CSatelliteEditDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }
BOOL CSatelliteEditDlg::OnInitDialog() { return CDialog::OnInitDialog(); }  // pending S3
void CSatelliteEditDlg::OnOK() { CDialog::OnOK(); }                        // pending S3
void CSatelliteEditDlg::OnDelete() {}                                      // pending S3

BEGIN_MESSAGE_MAP(CSatelliteEditDlg, CDialog)
END_MESSAGE_MAP()
