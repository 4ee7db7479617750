// CScanSummaryDlg: the modal "Summary" dialog (template 197) after a scan; it
// shows the one text the frame sets before it runs. OK settles the scan's
// favourites and current channel; Esc only closes.
#pragma once

#include "mfc/dialog.h"

constexpr UINT kScanSummaryDialogId = 197;
constexpr int kScanSummaryTextId = 1729;

class CScanSummaryDlg : public CDialog {
 public:
  explicit CScanSummaryDlg(CWnd* parent = nullptr) : CDialog(kScanSummaryDialogId, parent) {}

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Closes; a scan that found nothing re-opens the open Channel Scan sheet;
  // then the favourites from the checked records and the current channel.
  void OnOK() override;

  CString m_strText;  // "%d TV, %d %s"
};
