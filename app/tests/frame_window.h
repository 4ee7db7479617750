// A frame that makes only its own window (its start-up would open the
// receivers), opened over a test's device manager and closed again leaving
// that manager to the test.
#pragma once

#include "app/MainFrame.h"
#include "app/resource.h"
#include "mfc/ui_test.h"
#include "win32/window.h"

namespace apptest {

class OwnWindowFrame : public CMainFrame {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CREATE) return CFrameWnd::OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    return CMainFrame::WindowProc(message, wParam, lParam);
  }
};

// The frame's window, the frame on the device manager; null when the window cannot be made.
template <class Frame>
Frame* OpenFrameWindow(Frame* frame, CDeviceManager* devices, HWND* window) {
  CMainFrame::RegisterWindowClass();
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) return nullptr;
  *window = frame->m_hWnd;
  frame->m_pDeviceManager = devices;
  frame->m_bDeviceManagerReady = TRUE;
  return frame;
}

// The frame and its windows go (the frame deletes itself with its window).
template <class Frame>
void CloseFrameWindow(Frame*& frame, HWND window) {
  if (frame && ::IsWindow(window)) {
    frame->m_pDeviceManager = nullptr;
    frame->m_bExitInProgress = TRUE;
    frame->DestroyWindow();
  }
  frame = nullptr;
  mfc::test::Pump();
}

}  // namespace apptest
