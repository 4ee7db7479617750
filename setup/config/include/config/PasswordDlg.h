// CPasswordDlg: asks for the parental password before a locked channel plays
// (template 189). OK with the right password unlocks the frame's parental
// control and ends with IDOK; Page Up / Page Down cancel it and stop playback.
#pragma once

#include "mfc/controls.h"
#include "mfc/dialog.h"

class CMainFrame;

constexpr UINT kPasswordDialogId = 189;
constexpr int kPasswordEditId = 1461;       // hidden, number-only
constexpr int kPasswordPromptId = 1975;     // the language text "string200"
constexpr int kPasswordNoteId = 2128;
constexpr int kPasswordMaxChars = 12;
#define WM_PASSWORD_CHANNEL_KEY (WM_USER + 1008)  // sent to itself: lParam 1 Page Up, 0 Page Down

class CPasswordDlg : public CDialog {
 public:
  explicit CPasswordDlg(CWnd* parent = nullptr) : CDialog(kPasswordDialogId, parent) {}

  BOOL OnInitDialog() override;  // FALSE without the main frame
  void OnOK() override;          // a wrong password empties the edit, says so and keeps the dialog
  BOOL PreTranslateMessage(MSG* msg) override;
  void DoDataExchange(CDataExchange* pDX) override;

  CEdit m_edit;
  CString m_strPassword;  // the edit's text
  CString m_strPrompt;    // the text of 1975

 protected:
  afx_msg LRESULT OnPasswordChannelKey(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CMainFrame* m_frame = nullptr;
};
