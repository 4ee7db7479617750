#include "satellite/PressButton.h"

void CPressButton::OnLButtonDown(UINT flags, CPoint point) {
  Tell(WM_MOTOR_BUTTON_DOWN);
  CButton::OnLButtonDown(flags, point);
}

void CPressButton::OnLButtonUp(UINT flags, CPoint point) {
  Tell(WM_MOTOR_BUTTON_UP);
  CButton::OnLButtonUp(flags, point);
}

// Posted, so the parent sees it after the mouse message is done.
void CPressButton::Tell(UINT message) {
  if (CWnd* parent = GetParent())
    parent->PostMessage(message, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(m_nId));
}

BEGIN_MESSAGE_MAP(CPressButton, CButton)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()
