// CScanProgressDlg: the modal "Scan Progress" dialog (template 190) that the
// frame shows while a scan runs; the frame's scan messages step it. Its first
// idle moment lets the scanning device's thread begin. Its operations are
// virtual so that a test dialog can stand in for them.
#pragma once

#include "mfc/controls.h"
#include "mfc/dialog.h"

class CMainFrame;

constexpr UINT kScanProgressDialogId = 190;
constexpr int kScanButtonId = 1720;       // Cancel; "OK" once the scan has ended
constexpr int kScanFoundLineId = 1721;    // services found (compact layout), over the satellite row
constexpr int kScanFoundDetailId = 1648;  // services found (detailed layout)
// The tuning rows' labels and values, hidden when a scan ends.
constexpr int kScanTuningRowIds[] = {1645, 1646, 1647, 1649, 1650, 1651, 1652, 1670};
// The rows: progress bar, then label / value of each.
constexpr int kScanBarId = 1644;
constexpr int kScanSatelliteLabelId = 1645, kScanSatelliteId = 1649;
constexpr int kScanFrequencyLabelId = 1670, kScanFrequencyId = 1650;
constexpr int kScanRateLabelId = 1646, kScanRateId = 1651;
constexpr int kScanPolarisationLabelId = 1647, kScanPolarisationId = 1652;
constexpr int kScanCarrierLabelId = 1671, kScanCarrierId = 1653;  // "%d/%d": carriers done / total

class CScanProgressDlg : public CDialog {
 public:
  explicit CScanProgressDlg(CWnd* parent = nullptr) : CDialog(kScanProgressDialogId, parent) {}

  virtual void SetTotal(int total);                    // the first progress message of a scan
  virtual void UpdateLabels();                         // the rows from the frame's current carrier
  virtual void Step();                                 // one carrier done
  virtual void SetSatelliteName(const CString& name);  // the satellite being scanned
  virtual void StopScan();                             // Cancel, or once it reads "OK", close

  BOOL OnInitDialog() override;  // FALSE without the frame's device manager: no scan starts
  void DoDataExchange(CDataExchange* pDX) override;
  void OnCancel() override {}  // Esc leaves a running scan alone
  void OnOK() override {}      // nor does Enter end the dialog beside the scan

  // The services found ("%d TV, %d %s"), which the frame writes.
  CString m_strFoundDetail;  // 1648
  CString m_strFoundLine;    // 1721
  // The values of the rows.
  CString m_strSatellite;     // 1649
  CString m_strFrequency;     // 1650
  CString m_strRate;          // 1651
  CString m_strPolarisation;  // 1652
  CString m_strCarriers;      // 1653

  int m_nDone = 0;       // carriers done
  int m_nTotal = 0;
  int m_nDetailed = 1;   // 1 detailed layout, 0 compact
  int m_nFirstIdle = 1;  // until the first idle has started the scan

 protected:
  afx_msg LRESULT OnKickIdle(WPARAM, LPARAM);
  afx_msg void OnClose();
  afx_msg void OnScanButton() { StopScan(); }
  DECLARE_MESSAGE_MAP()

 private:
  void ArrangeLayout();  // the rows of the layout chosen, moved once
  void ShowRow(int id, bool show);
  void SetLabel(int id, const char* languageKey);  // the language text; the resource's when it has none

  CMainFrame* m_pFrame = nullptr;
  CProgressCtrl m_progress;
  CStatic m_foundLine;
  bool m_bArranged = false;
};
