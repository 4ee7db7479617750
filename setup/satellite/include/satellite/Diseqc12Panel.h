// CDiseqc12Panel: "DiSEqC1.2/USALS" (template 143), five satellites reached by
// a dish positioner, with the motor group that drives, limits and aims it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "satellite/PressButton.h"
#include "satellite/SatellitePanel.h"
#include "win32/clock_condition.h"

class CDeviceManager;

constexpr int kMotorDriveEastId = 1116;
constexpr int kMotorDriveWestId = 1117;
// The satellite radios "Sat1:" .. "Sat5:".
constexpr int kMotorSatelliteRadioIds[5] = {1039, 1040, 1046, 1058, 1068};
constexpr int kMotorLongitudeId = 1111;
constexpr int kMotorLatitudeId = 1112;
constexpr int kMotorDegreeId = 1113;     // read-only
constexpr int kMotorElevationId = 1114;  // read-only
constexpr int kMotorGotoSatId = 1115;
constexpr int kMotorSetEastLimitId = 1118;
constexpr int kMotorSetWestLimitId = 1119;
constexpr int kMotorCancelLimitId = 1121;
constexpr int kMotorGotoZeroId = 1123;
constexpr int kMotorScanId = 1129;
constexpr UINT_PTR kMotorStartTimerId = 101;  // the press's wait before the stepping starts
constexpr UINT kMotorStartDelayMs = 200;
constexpr DWORD kMotorStepMs = 750;           // between the worker's steps
constexpr int kMotorTextMax = 259;            // the frame keeps the site and motor texts in 260-byte fields

class CDiseqc12Panel : public CSatellitePanel {
 public:
  static constexpr UINT IDD = 143;
  explicit CDiseqc12Panel(CWnd* page = nullptr);
  ~CDiseqc12Panel() override;  // a held drive button is released: the stepping ends with the panel

  int GetScanSection() const override { return m_nSelected; }  // the chosen slot, 0 .. 4
  LnbSectionValues GetSectionValues(int section) const override;
  void CopyToFrame(CMainFrame* frame) override;  // the sections and "RadioPos"
  // After a move: the dish's place (the frame's current angle value) becomes the
  // chosen satellite's stored position.
  void StorePositionIfMoved();
  // The visible press-and-hold button of 1116 or 1117 (the template's own stay hidden); null before
  // the panel has its window.
  CPressButton* GetDriveButton(int id) const;

  int m_nSelected = 0;  // the chosen satellite, 0 .. 4
  CString m_strLongitude, m_strLatitude, m_strDegree, m_strElevation;
  int m_nLimitBits = 0;   // 1 east limit set, 2 west limit set
  BOOL m_bMoved = FALSE;  // moved since the position was stored

 protected:
  SatelliteLnbSetting& SectionSetting(CMainFrame* frame, int index) override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  afx_msg void OnSatelliteSelect();
  afx_msg void OnSiteChange();  // the family's handlers take the sections' and the receivers' controls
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
  CDeviceManager* Devices() const;  // the frame's; null without frame or manager
  int PositionerDevice() const;  // the chosen satellite receiver, else the first; -1 none
  void EnableLimitButtons(int bits);
  void EnableMotorButtons();
  void ReplaceDriveButtons();
  void SetLimit(int bit);
  int SelectedSatellite() const;  // the checked radio, else the last one read
  void Moved();
  void Travel(int distance);
  void ShowMotorTexts(double angle, double elevation);
  void ExchangeQuietly(BOOL save);  // UpdateData without the edits' change notices
  void MotorThread(CDeviceManager* devices);
  void StopMotor();  // the worker ends and is joined; no step follows the halt

  std::unique_ptr<CPressButton> m_driveEast, m_driveWest;
  std::atomic<int> m_nHeldId{0};
  std::atomic<bool> m_bRun{false};
  UINT_PTR m_uStartTimer = 0;
  bool m_bQuiet = false;  // the panel itself is filling the edits
  std::mutex m_motorLock;
  win32::ClockCondition m_motorWake;  // the release ends the worker's wait between steps
  std::thread m_motor;
};
