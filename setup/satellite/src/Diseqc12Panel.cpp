// The positioner panel.
#include "satellite/Diseqc12Panel.h"

#include "app/MainFrame.h"

CDiseqc12Panel::CDiseqc12Panel(CWnd* page)
    : CSatellitePanel(IDD, 4, page,
                      {{1042, 1090, 1424, 1425, 1464, 0},
                       {1051, 1096, 1402, 1404, 1465, 0},
                       {1044, 1092, 1406, 1408, 1466, 0},
                       {1056, 1098, 1410, 1412, 1467, 0},
                       {1063, 1102, 1414, 1416, 1468, 0}},
                      {2334, 2333, 2336, 2335}) {}

CDiseqc12Panel::~CDiseqc12Panel() { StopMotor(); }

LnbSectionValues CDiseqc12Panel::GetSectionValues(int section) const {
  return CSatellitePanel::GetSectionValues(section);  // pending S3
}

void CDiseqc12Panel::CopyToFrame(CMainFrame* frame) { CSatellitePanel::CopyToFrame(frame); }  // pending S3

void CDiseqc12Panel::StorePositionIfMoved() {}  // pending S3

SatelliteLnbSetting& CDiseqc12Panel::SectionSetting(CMainFrame* frame, int index) { return frame->m_satMotor[index]; }

void CDiseqc12Panel::DoDataExchange(CDataExchange* pDX) { CSatellitePanel::DoDataExchange(pDX); }
BOOL CDiseqc12Panel::OnInitDialog() { return CSatellitePanel::OnInitDialog(); }  // pending S3
void CDiseqc12Panel::OnSatelliteSelect() {}  // pending S3
void CDiseqc12Panel::OnSetEastLimit() {}     // pending S3
void CDiseqc12Panel::OnSetWestLimit() {}     // pending S3
void CDiseqc12Panel::OnCancelLimit() {}      // pending S3
void CDiseqc12Panel::OnGotoSat() {}          // pending S3
void CDiseqc12Panel::OnGotoZero() {}         // pending S3
void CDiseqc12Panel::OnScan() {}             // pending S3
LRESULT CDiseqc12Panel::OnMotorButtonDown(WPARAM, LPARAM) { return 0; }  // pending S3
LRESULT CDiseqc12Panel::OnMotorButtonUp(WPARAM, LPARAM) { return 0; }    // pending S3
void CDiseqc12Panel::OnTimer(UINT_PTR) {}    // pending S3
void CDiseqc12Panel::OnDestroy() { CSatellitePanel::OnDestroy(); }
int CDiseqc12Panel::PositionerDevice() const { return -1; }  // pending S3
void CDiseqc12Panel::EnableLimitButtons(int) {}  // pending S3
void CDiseqc12Panel::EnableMotorButtons() {}     // pending S3

void CDiseqc12Panel::StopMotor() {
  m_bRun = false;
  if (m_motor.joinable()) m_motor.join();
}

BEGIN_MESSAGE_MAP(CDiseqc12Panel, CSatellitePanel)
END_MESSAGE_MAP()
