// The satellite page of the Channel Scan sheet.
#include "satellite/SatelliteSetupPage.h"

#include "app/MainFrame.h"
#include "satellite/Diseqc12Panel.h"
#include "satellite/SatellitePanel.h"

IMPLEMENT_DYNCREATE(CPageSatelliteSetup, CPropertyPage)

CPageSatelliteSetup::CPageSatelliteSetup() : CPropertyPage(kSatelliteSetupPageId) {}
CPageSatelliteSetup::~CPageSatelliteSetup() = default;

void CPageSatelliteSetup::ShowPanel(int) {}             // pending S3
void CPageSatelliteSetup::ShowSignal(int, int) {}       // pending S3
void CPageSatelliteSetup::CollectPanels() {}            // pending S3
CSatellitePanel* CPageSatelliteSetup::GetPanel(int mode) const {
  for (const PanelEntry& entry : m_panels)
    if (entry.number == mode + 1) return entry.panel.get();
  return nullptr;
}
void CPageSatelliteSetup::DoDataExchange(CDataExchange* pDX) { CPropertyPage::DoDataExchange(pDX); }
BOOL CPageSatelliteSetup::OnInitDialog() { return CPropertyPage::OnInitDialog(); }  // pending S3
void CPageSatelliteSetup::OnOK() { CPropertyPage::OnOK(); }                        // pending S3
void CPageSatelliteSetup::OnMode(UINT) {}                                         // pending S3
void CPageSatelliteSetup::OnDeviceChange() {}                                     // pending S3
void CPageSatelliteSetup::OnInputChange() {}                                      // pending S3
LRESULT CPageSatelliteSetup::OnSetupChanged(WPARAM, LPARAM) { return 0; }         // pending S3
void CPageSatelliteSetup::OnDestroy() { CPropertyPage::OnDestroy(); }             // pending S3
void CPageSatelliteSetup::CopyToFrame(bool) {}                                    // pending S3

BEGIN_MESSAGE_MAP(CPageSatelliteSetup, CPropertyPage)
END_MESSAGE_MAP()
