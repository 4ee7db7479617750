// A window for a frame object whose start-up never runs: a shown 800 x 600
// pop-up, subclassed, so that its on-screen texts and sent messages work.
#pragma once

#include "mfc/app.h"
#include "mfc/wnd.h"
#include "win32/message.h"
#include "win32/window.h"

namespace apptest {

inline bool AttachPopupWindow(CWnd& frame) {
  HWND window = ::CreateWindowExA(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                                  nullptr, nullptr, nullptr, nullptr);
  return window && frame.SubclassWindow(window);
}

// Removes a WM_QUIT an earlier test's main window left: pumps and modal loops stop at it.
inline void DropLeftQuit() {
  MSG quit;
  while (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

inline void DetachPopupWindow(CWnd& frame) {
  if (HWND window = frame.UnsubclassWindow()) ::DestroyWindow(window);
}

}  // namespace apptest
