/*
 * Fills the About box from the main frame: the dialog's texts come from the language file, and the
 * version line joins the program's command text with a version string.
 */
#include "app/AboutDlg.h"

#include "app/DialogTexts.h"
#include "app/LanguageKeys.h"
#include "app/MainFrame.h"
#include "mfc/app.h"
#include "mfc/ddx.h"

#ifndef SARN_VERSION
#define SARN_VERSION "0.0.0"
#endif

CString AboutVersionText(const CString& versionInfo) {
  return versionInfo.IsEmpty() ? CString(SARN_VERSION) : versionInfo;
}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CWinApp* app = AfxGetApp();
  auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
  // Without a CMainFrame as the main window, the controls keep the template's texts.
  if (!frame) return FALSE;
  ApplyDialogTexts(this, kLangAboutCaption);
  m_strVersion.Format("%s %s", static_cast<LPCTSTR>(frame->GetCommandText(IDC_ABOUT_PROGRAM)),
                      static_cast<LPCTSTR>(AboutVersionText(frame->m_strVersionInfo)));
  // Copies m_strVersion into its control through DoDataExchange, so the string must be complete by
  // now.
  UpdateData(FALSE);
  return TRUE;
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_ABOUT_VERSION, m_strVersion);
}
