// CDataExchange: the state DoDataExchange's DDX_/DDV_ calls share. A failed
// validation calls Fail(), which UpdateData turns into FALSE with the focus on
// the control that failed; nothing leaves UpdateData.
#pragma once

#include "win32/types.h"

class CWnd;

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

  BOOL m_bSaveAndValidate;  // TRUE: controls to members, with validation; FALSE: members to controls
  CWnd* m_pDlgWnd;          // the dialog (or window) whose controls are exchanged
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;

  HWND PrepareCtrl(int nIDC);      // the control with the id, which a failure then focuses; null when absent
  HWND PrepareEditCtrl(int nIDC);  // as PrepareCtrl; on failure the control's text is also selected
  [[noreturn]] void Fail();        // only inside UpdateData: ends it with FALSE
};
