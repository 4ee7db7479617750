// CDialog: modal (a nested modal loop with WM_KICKIDLE, the owner disabled)
// and modeless dialogs from templates of the resource scripts; AfxMessageBox.
#pragma once

#include <utility>
#include <vector>

#include "mfc/wnd.h"

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Runs the dialog modally: answers EndDialog's result, IDCANCEL when closed
  // without one, -1 when the template is missing or the dialog refused to start.
  virtual INT_PTR DoModal();
  // Creates a modeless dialog; FALSE when the template is missing or creation failed.
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  // Ends a modal dialog with nResult (a modeless one is hidden).
  void EndDialog(int nResult);

  virtual BOOL OnInitDialog();  // UpdateData(FALSE); TRUE: the first control gets the focus
  virtual void OnOK();          // UpdateData(TRUE), then EndDialog(IDOK) unless it failed
  virtual void OnCancel();      // EndDialog(IDCANCEL)

  DWORD GetDefID() const;  // MAKELONG(id, DC_HASDEFID), or 0
  void SetDefID(UINT nID);
  void NextDlgCtrl() const;  // focus to the next tab stop
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void MapDialogRect(LPRECT lpRect) const;  // dialog units of the template's font to pixels
  BOOL IsDialogMessage(LPMSG lpMsg);

  BOOL PreTranslateMessage(MSG* pMsg) override;  // the dialog keys (Tab, Enter, Esc)
  // The dialog, then its owner's frame and the application for commands.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  LPCSTR m_lpszTemplateName = nullptr;
  UINT m_nIDHelp = 0;       // the template id
  CWnd* m_pParentWnd = nullptr;

 protected:
  int m_nModalResult = -1;
  bool m_bInModal = false;
  HWND PreModal();  // the owner of a modal dialog
  DECLARE_MESSAGE_MAP()

 private:
  friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
  // SS_ICON / SS_BITMAP statics the template names by image id get their images before OnInitDialog.
  void LoadTemplateImages();
  void FreeTemplateImages();
  std::vector<std::pair<HANDLE, bool>> m_templateImages;  // image, is an icon
};

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// A message box owned by the main window, captioned with the application's name.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same with string nIDPrompt of the string table (empty when absent).
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
