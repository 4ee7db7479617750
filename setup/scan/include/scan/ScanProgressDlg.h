// CScanProgressDlg: the modal "Scan Progress" dialog (template 190) that the
// frame shows while a scan runs; the frame's scan messages step it. Its
// operations are virtual so that a test dialog can stand in for them.
#pragma once

#include "mfc/dialog.h"

constexpr UINT kScanProgressDialogId = 190;
constexpr int kScanButtonId = 1720;       // Cancel; "OK" once the scan has ended
constexpr int kScanFoundLineId = 1721;    // services found (compact layout), over the satellite row
constexpr int kScanFoundDetailId = 1648;  // services found (detailed layout)
// The tuning rows' labels and values, hidden when a scan ends.
constexpr int kScanTuningRowIds[] = {1645, 1646, 1647, 1649, 1650, 1651, 1652, 1670};

class CScanProgressDlg : public CDialog {
 public:
  explicit CScanProgressDlg(CWnd* parent = nullptr) : CDialog(kScanProgressDialogId, parent) {}

  virtual void SetTotal(int total);                    // the first progress message of a scan
  virtual void UpdateLabels();                         // the rows from the frame's current carrier
  virtual void Step();                                 // one carrier done
  virtual void SetSatelliteName(const CString& name);  // the satellite being scanned
  virtual void StopScan();                             // Cancel, or once it reads "OK", close

  // The services found ("%d TV, %d %s"), which the frame writes.
  CString m_strFoundDetail;  // 1648
  CString m_strFoundLine;    // 1721
};
