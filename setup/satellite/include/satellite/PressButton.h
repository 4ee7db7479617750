// CPressButton: a push button that tells its parent both its press and its
// release, for the positioner's press-and-hold drive buttons. A press that
// loses the mouse (capture taken, mode cancelled, focus gone) is released.
#pragma once

#include "mfc/controls.h"

// (wParam the button, lParam its id), posted to the parent.
#define WM_MOTOR_BUTTON_DOWN (WM_USER + 1000)
#define WM_MOTOR_BUTTON_UP (WM_USER + 1001)

class CPressButton : public CButton {
 public:
  void SetId(int id) { m_nId = id; }
  int GetId() const { return m_nId; }

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnCaptureChanged(CWnd* next);
  afx_msg void OnCancelMode();
  afx_msg void OnKillFocus(CWnd* next);
  DECLARE_MESSAGE_MAP()

 private:
  void Tell(UINT message);  // to the parent; nothing without one
  void EndPress();          // the release of a press still held
  int m_nId = 0;
  bool m_bPressed = false;
};
