// CSplashWnd: the start-up splash, a popup of the splash bitmap's size centred
// over its owner (or the screen). One at a time per process; it deletes
// itself when its window is gone.
#pragma once

#include "mfc/afx.h"

class CSplashWnd : public CWnd {
 public:
  ~CSplashWnd() override;  // clears the current splash

  static void EnableSplashScreen(BOOL enable);  // the process-wide splash switch
  // TRUE when shown: needs (id != 0 or a bitmap), the switch on and none showing.
  // The bitmap stays the caller's.
  static BOOL ShowSplashScreen(UINT resourceId, CBitmap* bitmap, CWnd* parent);
  static void HideSplashScreen();     // destroys the splash and updates the thread's main window
  static CSplashWnd* CurrentSplash();  // the one shown, or null
  static BOOL IsEnabled();

 protected:
  CSplashWnd() = default;
  void PostNcDestroy() override;  // deletes the object
  void OnPaint();
  void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

  CBitmap* m_pBitmap = nullptr;  // not owned
  int m_nWidth = 0;
  int m_nHeight = 0;
};
