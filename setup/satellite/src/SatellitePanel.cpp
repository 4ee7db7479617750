// The switch panels' family and the single-LNB, 22 kHz, tone-burst and
// DiSEqC 1.0 panels.
#include "satellite/SatellitePanel.h"

#include "app/MainFrame.h"
#include "satellite/SatelliteScanMenuDlg.h"

CSatellitePanel::CSatellitePanel(UINT templateId, int number, CWnd* page, std::vector<LnbSectionIds> sections,
                                 PanelReceiverIds receiver)
    : CDialog(templateId, page),
      m_nNumber(number),
      m_page(page),
      m_sectionIds(std::move(sections)),
      m_receiverIds(receiver),
      m_sections(m_sectionIds.size()) {}

CSatellitePanel::~CSatellitePanel() = default;

BOOL CSatellitePanel::CreatePanel() { return FALSE; }  // pending S3

void CSatellitePanel::ShowSignal(int, int) {}  // pending S3

LnbSectionValues CSatellitePanel::GetSectionValues(int) const { return {}; }  // pending S3

int CSatellitePanel::GetDeviceSelection() const { return m_nReceiver; }

void CSatellitePanel::CopyToFrame(CMainFrame*) {}  // pending S3

void CSatellitePanel::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CSatellitePanel::OnInitDialog() { return CDialog::OnInitDialog(); }  // pending S3

void CSatellitePanel::FillSatelliteCombos() {}     // pending S3
void CSatellitePanel::SelectStoredSections() {}    // pending S3
void CSatellitePanel::FillReceivers() {}           // pending S3
void CSatellitePanel::FillInputs() {}              // pending S3
void CSatellitePanel::LnbTypeChanged(int) {}       // pending S3
void CSatellitePanel::NotifyPageChanged(LPARAM) {}  // pending S3
void CSatellitePanel::AssignScanDevice() {}        // pending S3
int CSatellitePanel::ScanDevice() const { return -1; }  // pending S3
void CSatellitePanel::RunScanMenu() {}             // pending S3
void CSatellitePanel::Scan(int) {}                 // pending S3
void CSatellitePanel::OnPaint() { CDialog::OnPaint(); }
void CSatellitePanel::OnShowWindow(BOOL show, UINT status) { CDialog::OnShowWindow(show, status); }
void CSatellitePanel::OnDestroy() { CDialog::OnDestroy(); }
void CSatellitePanel::OnReceiverChange() {}  // pending S3
void CSatellitePanel::OnChanged() {}         // pending S3

BEGIN_MESSAGE_MAP(CSatellitePanel, CDialog)
  ON_WM_PAINT()
  ON_WM_SHOWWINDOW()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

// ---- The single LNB.

CSingleLnbPanel::CSingleLnbPanel(CWnd* page)
    : CSatellitePanel(IDD, 0, page, {{1376, 1375, 1377, 1378, 1380, 1379}}, {2321, 2322, 2324, 2323}) {}

SatelliteLnbSetting& CSingleLnbPanel::SectionSetting(CMainFrame* frame, int) { return frame->m_satNoSwitch; }

void CSingleLnbPanel::OnLnbPowerChange() {}  // pending S3

BEGIN_MESSAGE_MAP(CSingleLnbPanel, CSatellitePanel)
END_MESSAGE_MAP()

// ---- The 22 kHz tone switch: section 1 "22KHz Tone", 2 "0KHz".

CToneSwitchPanel::CToneSwitchPanel(CWnd* page)
    : CSatellitePanel(IDD, 1, page, {{1297, 1295, 1386, 1387, 1457, 1269}, {1301, 1299, 1390, 1391, 1458, 1030}},
                      {2325, 2326, 2328, 2327}) {}

SatelliteLnbSetting& CToneSwitchPanel::SectionSetting(CMainFrame* frame, int index) {
  return frame->m_sat22k[index == 0 ? 1 : 0];  // the frame keeps "0" before "22"
}

BEGIN_MESSAGE_MAP(CToneSwitchPanel, CSatellitePanel)
END_MESSAGE_MAP()

// ---- The tone-burst switch: "Simple A", "Simple B".

CSimpleDiseqcPanel::CSimpleDiseqcPanel(CWnd* page)
    : CSatellitePanel(IDD, 2, page, {{1303, 1305, 1399, 1400, 1459, 1270}, {1307, 1309, 1401, 1403, 1460, 1271}},
                      {2338, 2337, 2340, 2339}) {}

SatelliteLnbSetting& CSimpleDiseqcPanel::SectionSetting(CMainFrame* frame, int index) {
  return frame->m_satSimpleDiseqc[index];
}

BEGIN_MESSAGE_MAP(CSimpleDiseqcPanel, CSatellitePanel)
END_MESSAGE_MAP()

// ---- The DiSEqC 1.0 switch: ports A to D.

CDiseqc10Panel::CDiseqc10Panel(CWnd* page)
    : CSatellitePanel(IDD, 3, page,
                      {{1303, 1305, 1399, 1400, 1459, 1270},
                       {1307, 1309, 1401, 1403, 1460, 1271},
                       {1313, 1311, 1405, 1407, 1462, 1048},
                       {1317, 1315, 1409, 1411, 1463, 1064}},
                      {2330, 2329, 2332, 2331}) {}

SatelliteLnbSetting& CDiseqc10Panel::SectionSetting(CMainFrame* frame, int index) { return frame->m_satDiseqc10[index]; }

BOOL CDiseqc10Panel::OnInitDialog() { return CSatellitePanel::OnInitDialog(); }  // pending S3
void CDiseqc10Panel::OnTimer(UINT_PTR) {}  // pending S3
void CDiseqc10Panel::OnDestroy() { CSatellitePanel::OnDestroy(); }

BEGIN_MESSAGE_MAP(CDiseqc10Panel, CSatellitePanel)
END_MESSAGE_MAP()
