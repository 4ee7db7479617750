#include "satellite/PressButton.h"

void CPressButton::OnLButtonDown(UINT flags, CPoint point) {
  Tell(WM_MOTOR_BUTTON_DOWN);
  m_bPressed = true;
  CButton::OnLButtonDown(flags, point);
}

void CPressButton::OnLButtonUp(UINT flags, CPoint point) {
  m_bPressed = false;
  Tell(WM_MOTOR_BUTTON_UP);
  CButton::OnLButtonUp(flags, point);
}

// A press whose mouse went elsewhere gets no button-up: it ends here as a
// release would, so the parent's stepping stops.
void CPressButton::OnCaptureChanged(CWnd* next) {
  if (!next || next->GetSafeHwnd() != m_hWnd) EndPress();
  CButton::OnCaptureChanged(next);
}

void CPressButton::OnCancelMode() {
  EndPress();
  Default();
}

void CPressButton::OnKillFocus(CWnd* next) {
  EndPress();
  CButton::OnKillFocus(next);
}

void CPressButton::EndPress() {
  if (!m_bPressed) return;
  m_bPressed = false;
  Tell(WM_MOTOR_BUTTON_UP);
  // The button stops tracking the mouse, so no second release follows.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// Posted, so the parent sees it after the mouse message is done.
void CPressButton::Tell(UINT message) {
  if (CWnd* parent = GetParent())
    parent->PostMessage(message, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(m_nId));
}

BEGIN_MESSAGE_MAP(CPressButton, CButton)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_CAPTURECHANGED()
  ON_WM_CANCELMODE()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()
