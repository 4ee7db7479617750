/*
 * Shows the summary text of a scan and, on OK, closes the progress dialog and lets the main frame
 * act on the result. m_strText must be set before the dialog opens, as the first data exchange
 * copies it to the control.
 */
#include "scan/ScanSummaryDlg.h"

#include "app/AppFrame.h"
#include "app/AppGlobals.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "mfc/ddx.h"
#include "scan/ScanProgressDlg.h"

void CScanSummaryDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kScanSummaryTextId, m_strText);
}

BOOL CScanSummaryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const CString caption = GetLanguageText(g_strLanguageFile, "String162");
  if (!caption.IsEmpty()) SetWindowText(caption);
  return TRUE;
}

void CScanSummaryDlg::OnOK() {
  // EndDialog only marks the dialog as ended, so the steps below still run.
  EndDialog(IDOK);
  CMainFrame* frame = AppMainFrame();
  if (!frame) return;
  if (CScanProgressDlg* progress = frame->m_pScanProgressDlg; progress && progress->GetSafeHwnd())
    progress->EndDialog(IDOK);
  // Nothing found while the Channel Scan sheet is open: the user is taken back to it.
  if (frame->m_pChannelScanSheet && frame->m_nScanTvCount == 0 && frame->m_nScanRadioCount == 0)
    frame->ReopenChannelScanAfterEmptyScan();
  frame->BuildFavoriteListFromChecked();
  frame->RefreshCurrentProgramAfterScan();
}
