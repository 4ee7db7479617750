// CScanSummaryDlg: the modal "Summary" dialog (template 197) after a scan; it
// shows the one text the frame sets before it runs.
#pragma once

#include "mfc/dialog.h"

constexpr UINT kScanSummaryDialogId = 197;

class CScanSummaryDlg : public CDialog {
 public:
  // pending S2: the caption, the text label and OK's favourites and refresh
  explicit CScanSummaryDlg(CWnd* parent = nullptr) : CDialog(kScanSummaryDialogId, parent) {}

  CString m_strText;  // "%d TV, %d %s"
};
