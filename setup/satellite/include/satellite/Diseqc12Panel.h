// CDiseqc12Panel: "DiSEqC1.2/USALS" (template 143), five satellites reached by
// a dish positioner, with the motor group that drives, limits and aims it.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "satellite/PressButton.h"
#include "satellite/SatellitePanel.h"

class CDeviceManager;

constexpr int kMotorDriveEastId = 1116;
constexpr int kMotorDriveWestId = 1117;

class CDiseqc12Panel : public CSatellitePanel {
 public:
  static constexpr UINT IDD = 143;
  explicit CDiseqc12Panel(CWnd* page = nullptr);
  ~CDiseqc12Panel() override;  // a held drive button is released: the stepping ends with the panel

  int GetScanSection() const override { return m_nSelected; }  // the chosen slot, 0 .. 4
  LnbSectionValues GetSectionValues(int section) const override;
  void CopyToFrame(CMainFrame* frame) override;  // the sections and "RadioPos"
  // After a move: the dish's place becomes the chosen satellite's stored position.
  void StorePositionIfMoved();

  int m_nSelected = 0;  // the chosen satellite, 0 .. 4
  CString m_strLongitude, m_strLatitude, m_strDegree, m_strElevation;
  int m_nLimitBits = 0;   // 1 east limit set, 2 west limit set
  BOOL m_bMoved = FALSE;  // moved since the position was stored
  int m_nLastAngle = 0;   // the last Goto Sat's motor angle, tenths of a degree plus one, truncated

 protected:
  SatelliteLnbSetting& SectionSetting(CMainFrame* frame, int index) override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  afx_msg void OnSatelliteSelect();
  afx_msg void OnSetEastLimit();
  afx_msg void OnSetWestLimit();
  afx_msg void OnCancelLimit();
  afx_msg void OnGotoSat();
  afx_msg void OnGotoZero();
  afx_msg void OnScan();
  afx_msg LRESULT OnMotorButtonDown(WPARAM button, LPARAM id);
  afx_msg LRESULT OnMotorButtonUp(WPARAM button, LPARAM id);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  int PositionerDevice() const;  // the chosen satellite receiver, else the first; -1 none
  void EnableLimitButtons(int bits);
  void EnableMotorButtons();
  void StopMotor();  // the worker ends and is joined; no step follows the halt

  std::unique_ptr<CPressButton> m_driveEast, m_driveWest;
  std::atomic<int> m_nHeldId{0};
  std::atomic<bool> m_bRun{false};
  UINT_PTR m_uStartTimer = 0;
  std::thread m_motor;
};
