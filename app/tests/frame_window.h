// A frame that makes only its own window (its start-up would open the
// receivers), opened over a test's device manager and closed again leaving
// that manager to the test; and a fixture that holds such a frame.
#pragma once

#include <string>

#include "RecordingDeviceManager.h"
#include "ResourceHome.h"
#include "language_file.h"
#include "app/MainFrame.h"
#include "app/resource.h"
#include "mfc/ui_test.h"
#include "win32/window.h"

namespace apptest {

class OwnWindowFrame : public CMainFrame {
 public:
  using CMainFrame::KillFrameTimers;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CREATE) return CFrameWnd::OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    return CMainFrame::WindowProc(message, wParam, lParam);
  }
};

// A frame whose steps of other work are noted among the calls of its recording device
// manager, each as prefix + "Name(args)"; with noteWaits its waits are noted too
// ("Wait(ms)") instead of slept. Without a device manager nothing is noted.
template <class Base = OwnWindowFrame>
class NotingFrame : public Base {
 public:
  explicit NotingFrame(RecordingDeviceManager* devices = nullptr, bool noteWaits = true, const char* prefix = "frame.")
      : devices(devices), noteWaits_(noteWaits), prefix_(prefix) {}

  void Note(const std::string& what) const {
    if (devices) devices->Note(prefix_ + what);
  }
  void WaitMs(DWORD ms) override {
    if (!noteWaits_) return Base::WaitMs(ms);
    Note("Wait(" + std::to_string(ms) + ")");
  }

  RecordingDeviceManager* devices;

 private:
  bool noteWaits_;
  std::string prefix_;
};

// The frame's window, the frame on the device manager (ready, unless told otherwise);
// null when the window cannot be made.
template <class Frame>
Frame* OpenFrameWindow(Frame* frame, CDeviceManager* devices, HWND* window, bool managerReady = true) {
  CMainFrame::RegisterWindowClass();
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) return nullptr;
  *window = frame->m_hWnd;
  frame->m_pDeviceManager = devices;
  if (managerReady) frame->m_bDeviceManagerReady = TRUE;
  return frame;
}

// The frame and its windows go (the frame deletes itself with its window); killTimers
// stops the frame's timers first.
template <class Frame>
void CloseFrameWindow(Frame*& frame, HWND window, bool killTimers = false) {
  if (frame && ::IsWindow(window)) {
    if (killTimers) frame->KillFrameTimers();
    frame->m_pDeviceManager = nullptr;
    frame->m_bExitInProgress = TRUE;
    frame->DestroyWindow();
  }
  frame = nullptr;
  mfc::test::Pump();
}

// A test home with the program's resources and a frame of its own window, which goes
// when the test ends (or Close takes it down earlier).
template <class Frame>
class OwnFrameTest : public ResourceHomeTest {
 protected:
  void TearDown() override { Close(); }
  void Close() { CloseFrameWindow(frame_, window_, killTimersAtClose_); }
  // Whether the frame's window has the timer (taking it away).
  bool HadTimer(UINT_PTR id) const { return ::KillTimer(window_, id) != FALSE; }
  std::string OsdText(int role) const { return static_cast<LPCSTR>(frame_->m_osd[role].GetText()); }
  std::string StatusText() const { return OsdText(CMainFrame::kOsdStatus); }

  Frame* frame_ = nullptr;
  HWND window_ = nullptr;
  TestLanguage languageFile_;
  bool killTimersAtClose_ = false;  // the frame's timers are stopped before its window goes
};

}  // namespace apptest
