/*
 * Moves the typed text into a member, lets the main frame judge it, and either unlocks and closes
 * or empties the edit and waits for another try. The frame is fetched once in OnInitDialog, and
 * each later use checks it for null.
 */
#include "config/PasswordDlg.h"

#include "app/AppFrame.h"
#include "app/AppGlobals.h"
#include "app/DialogTexts.h"
#include "app/LanguageKeys.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "mfc/ddx.h"
#include "win32/input.h"
#include "win32/msgbox.h"

BEGIN_MESSAGE_MAP(CPasswordDlg, CDialog)
  ON_MESSAGE(WM_PASSWORD_CHANNEL_KEY, &CPasswordDlg::OnPasswordChannelKey)
END_MESSAGE_MAP()

void CPasswordDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kPasswordEditId, m_edit);
  DDX_Text(pDX, kPasswordEditId, m_strPassword);
  DDX_Text(pDX, kPasswordPromptId, m_strPrompt);
}

BOOL CPasswordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_frame = AppMainFrame();
  if (!m_frame) return FALSE;
  ApplyDialogTexts(this, "Dialog16");
  m_strPrompt = GetLanguageText(g_strLanguageFile, "string200");
  m_edit.LimitText(kPasswordMaxChars);
  // Shows the prompt, which DDX_Text copies from its member only now.
  UpdateData(FALSE);
  return TRUE;
}

void CPasswordDlg::OnOK() {
  if (!UpdateData(TRUE) || !m_frame) return;
  if (!m_frame->CheckRecordPassword(m_strPassword)) {
    m_strPassword.Empty();
    MessageBox(GetLanguageText(g_strLanguageFile, kLangWrongPassword), nullptr, MB_OK);
    // The edit is emptied only here, after the message box has closed.
    UpdateData(FALSE);
    return;
  }
  m_frame->UnlockParentalControl();
  EndDialog(IDOK);
}

BOOL CPasswordDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_PRIOR || msg->wParam == VK_NEXT)) {
    EndDialog(IDCANCEL);
    // SendMessage returns after the handler has run, so playback is stopped before the modal loop
    // ends.
    if (m_frame) SendMessage(WM_PASSWORD_CHANNEL_KEY, 0, msg->wParam == VK_PRIOR ? 1 : 0);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CPasswordDlg::OnPasswordChannelKey(WPARAM, LPARAM) {
  if (m_frame) m_frame->StopAndReturnToLive();
  return 0;
}
