// The positioner's two dialogs: "Driving Motor" counts down while the dish
// turns and tunes the program once it should have arrived; "Lock Fail" asks
// what to do when a channel does not lock while the dish moves.
#pragma once

#include <atomic>
#include <thread>

#include "app/ProgramRecord.h"
#include "mfc/dialog.h"

class CMainFrame;
class CDeviceManager;

class CDrivingMotorDlg : public CDialog {
 public:
  static constexpr UINT IDD = 219;
  static constexpr UINT kEndTimer = 609, kCountTimer = 610, kLockTimer = 611;
  // distance: the turn in angle values (the frame's travel of the move).
  CDrivingMotorDlg(CWnd* parent, int distance);
  ~CDrivingMotorDlg() override;  // the worker is joined

  ProgramRecord* m_program = nullptr;  // tuned when the dish has moved; null: only wait
  CMainFrame* m_frame = nullptr;
  CDeviceManager* m_deviceManager = nullptr;
  UINT_PTR m_countTimer = 0, m_endTimer = 0, m_lockTimer = 0;
  int m_elapsed = 0;

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  int m_nDistance;
  std::thread m_worker;
};

class CLockFailDlg : public CDialog {
 public:
  static constexpr UINT IDD = 218;
  explicit CLockFailDlg(CWnd* parent);

  CWnd* m_frame = nullptr;
  int m_choice = -1;  // 0 Retry, 1 Goto Zero and Retry

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnRetry();
  afx_msg void OnGotoZeroRetry();
  DECLARE_MESSAGE_MAP()
};
