// The satellite scan menu.
#include "satellite/SatelliteScanMenuDlg.h"

#include "app/MainFrame.h"
#include "satellite/Diseqc12Panel.h"
#include "satellite/SatellitePanel.h"

CSatelliteScanMenuDlg::CSatelliteScanMenuDlg(CWnd* parent) : CDialog(IDD, parent) {}

CSatelliteScanMenuDlg::~CSatelliteScanMenuDlg() { CSatelliteDatabase::FreeTransponderList(m_pTransponders); }

void CSatelliteScanMenuDlg::SetOwnerPanel(CSingleLnbPanel* panel) { m_pSingle = panel; }
void CSatelliteScanMenuDlg::SetOwnerPanel(CToneSwitchPanel* panel) { m_pTone = panel; }
void CSatelliteScanMenuDlg::SetOwnerPanel(CSimpleDiseqcPanel* panel) { m_pSimple = panel; }
void CSatelliteScanMenuDlg::SetOwnerPanel(CDiseqc10Panel* panel) { m_pDiseqc10 = panel; }
void CSatelliteScanMenuDlg::SetOwnerPanel(CDiseqc12Panel* panel) { m_pDiseqc12 = panel; }

void CSatelliteScanMenuDlg::ShowSignal(int, int) {}  // pending S3

void CSatelliteScanMenuDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }
BOOL CSatelliteScanMenuDlg::OnInitDialog() { return CDialog::OnInitDialog(); }  // pending S3
void CSatelliteScanMenuDlg::OnOK() { CDialog::OnOK(); }                        // pending S3
void CSatelliteScanMenuDlg::OnStartScan() {}                                   // pending S3
void CSatelliteScanMenuDlg::OnEdit() {}                                        // pending S3
void CSatelliteScanMenuDlg::OnAdd() {}                                         // pending S3
void CSatelliteScanMenuDlg::OnSelectAll() {}                                   // pending S3
void CSatelliteScanMenuDlg::OnUnselectAll() {}                                 // pending S3
void CSatelliteScanMenuDlg::OnSelectHorizontal() {}                            // pending S3
void CSatelliteScanMenuDlg::OnSelectVertical() {}                              // pending S3
void CSatelliteScanMenuDlg::OnListClick(NMHDR*, LRESULT*) {}                   // pending S3
LRESULT CSatelliteScanMenuDlg::OnPageScanItem(WPARAM, LPARAM) { return 0; }    // pending S3
LRESULT CSatelliteScanMenuDlg::OnPageScanFound(WPARAM, LPARAM) { return 0; }   // pending S3
LRESULT CSatelliteScanMenuDlg::OnPageScanEnd(WPARAM, LPARAM) { return 0; }     // pending S3
void CSatelliteScanMenuDlg::OnPaint() { CDialog::OnPaint(); }
void CSatelliteScanMenuDlg::OnClose() { CDialog::OnClose(); }
void CSatelliteScanMenuDlg::OnDestroy() { CDialog::OnDestroy(); }
CSatellitePanel* CSatelliteScanMenuDlg::Owner() const { return nullptr; }  // pending S3
void CSatelliteScanMenuDlg::RefillList() {}                               // pending S3
SatelliteScanParams CSatelliteScanMenuDlg::OwnerScanParams() const { return {}; }  // pending S3

BEGIN_MESSAGE_MAP(CSatelliteScanMenuDlg, CDialog)
END_MESSAGE_MAP()
