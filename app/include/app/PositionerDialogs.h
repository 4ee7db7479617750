// The positioner's two dialogs: "Driving Motor" counts down while the dish
// turns and tunes the program once it should have arrived; "Lock Fail" asks
// what to do when a channel does not lock while the dish moves.
#pragma once

#include <thread>

#include "app/ProgramRecord.h"
#include "mfc/dialog.h"

class CMainFrame;
class CDeviceManager;

class CDrivingMotorDlg : public CDialog {
 public:
  static constexpr UINT IDD = 219;
  static constexpr UINT kEndTimer = 609, kCountTimer = 610, kLockTimer = 611;
  static constexpr UINT kNumberId = 2124;
  // distance: the turn in angle values (the frame's travel of the move).
  CDrivingMotorDlg(CWnd* parent, int distance);
  ~CDrivingMotorDlg() override;  // the worker is stopped and joined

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
  // From the worker, on this thread: the tune is due, its outcome is due, or no tune is made.
  afx_msg LRESULT OnTuneDue(WPARAM, LPARAM);
  afx_msg LRESULT OnTuneOutcome(WPARAM, LPARAM);
  afx_msg LRESULT OnNoTune(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  // The worker only waits and posts: the tune runs on the dialog's thread, between
  // the frame's own device calls. Its waits end at once when the stop event is set.
  void RunWorker(HWND dialog, bool tune);
  void StopWorker();
  void KillTimers();
  void ShowSeconds(int seconds);
  void Close();
  int TravelMs() const { return 70 * m_nDistance; }

  int m_nDistance;
  std::thread m_worker;
  HANDLE m_stopEvent = nullptr;
  HANDLE m_tunedEvent = nullptr;
  int m_tuneResult = 0;
};

class CLockFailDlg : public CDialog {
 public:
  static constexpr UINT IDD = 218;
  explicit CLockFailDlg(CWnd* parent);

  static constexpr UINT kRetryId = 2137, kGotoZeroRetryId = 2123;

  CWnd* m_frame = nullptr;
  int m_choice = -1;  // 0 Retry, 1 Goto Zero and Retry

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnRetry();
  afx_msg void OnGotoZeroRetry();
  DECLARE_MESSAGE_MAP()
};
