/*
 * Passes edit-change notices on to the parent window as a posted message, so the handler returns
 * before the parent reacts.
 */
#include "skin/SkinEdit.h"

#include "skin/SkinMessages.h"

BEGIN_MESSAGE_MAP(CSkinEditCtrl, CEdit)
  ON_CONTROL_REFLECT_EX(EN_CHANGE, &CSkinEditCtrl::OnChange)
END_MESSAGE_MAP()

CSkinEditCtrl::CSkinEditCtrl() = default;
CSkinEditCtrl::~CSkinEditCtrl() = default;

void CSkinEditCtrl::SetNumberOnly(BOOL digitsOnly) {
  m_numberOnly = digitsOnly;
  if (digitsOnly && GetSafeHwnd()) ModifyStyle(0, ES_NUMBER);
}

BOOL CSkinEditCtrl::OnChange() {
  // The low 16 bits of the id go along: 65537 arrives as 1.
  if (HWND parent = ::GetParent(m_hWnd))
    ::PostMessage(parent, WM_SKINEDIT_CHANGE, skin::ControlParam(this), static_cast<LPARAM>(m_notifyId & 0xFFFF));
  return TRUE;  // handled here: the parent gets no edit-change command
}
