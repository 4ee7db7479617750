// A bare frame for the window-mode tests: the program's window class and
// resources, the five video windows and sub-play windows, a recording device
// manager, and the frame operations of other work noted instead of run.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RecordingDeviceManager.h"
#include "ResourceHome.h"
#include "SettingsSeed.h"
#include "frame_window.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/VideoWnd.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "sarn/temp_home.h"
#include "win32/window.h"

namespace apptest {

// A frame whose creation makes only the windows the modes move: the start-up would open the receivers.
class BareWindowsFrame : public OwnWindowFrame {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const LRESULT created = OwnWindowFrame::WindowProc(message, wParam, lParam);
    if (message != WM_CREATE || created == -1) return created;
    const RECT tiny = {0, 0, 1, 1};
    for (int slot = 0; slot < kVideoSlots; ++slot) {
      m_pVideoWnd[slot] = CreateVideoToolWindow(tiny, 0);
      m_pSubPlayDlg[slot] = CreateSubPlayWindow(tiny, 0, FALSE);
      if (m_pVideoWnd[slot]) m_pVideoWnd[slot]->SetIndex(slot);
    }
    m_pVideoWnd[0]->ShowWindow(SW_SHOW);
    return 0;
  }
};

// Its waits are slept on the clock unless noteWaits.
class ModesFrame : public NotingFrame<BareWindowsFrame> {
 public:
  explicit ModesFrame(bool noteWaits = false) : NotingFrame(nullptr, noteWaits) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return NotingFrame::WindowProc(message, wParam, lParam);
  }
  void StopDevice(int device) override {
    stopped.push_back(device);
    if (devices) devices->states[device] = 2;
  }
  INT_PTR RunRecordingSheet(CPropertySheet*) override { return IDCANCEL; }  // the keys' commands only
  void OnCurrentDeviceChanged(int device, int) override {
    changedTo.push_back(device);
    if (devices) devices->current = device;
    m_nCurrentDevice = device;
  }

  std::vector<int> stopped;
  std::vector<int> changedTo;
  std::vector<UINT> commands;
};

// The frame shown at (100, 100) in 640 x 480 with the program's title (null: the frame's own).
inline void ShowFrame(CWnd* frame, const char* title = "Quorvane digital TV") {
  if (title) frame->SetWindowText(title);
  frame->MoveWindow(100, 100, 640, 480, TRUE);
  frame->ShowWindow(SW_SHOW);
}

class WindowModesTest : public OwnFrameTest<ModesFrame> {
 protected:
  // A shown 640 x 480 frame on the recording device manager, devices in the given states.
  ModesFrame* Open(std::initializer_list<int> states = {1, 2, 2, 2, 2}) {
    int i = 0;
    for (int s : states) devices_.states[i++] = s;
    auto* frame = new ModesFrame;
    frame->devices = &devices_;
    frame_ = OpenFrameWindow(frame, &devices_, &window_);
    if (!frame_) return nullptr;
    ShowFrame(frame_);
    devices_.calls.clear();
    return frame_;
  }
  static CRect WindowRect(CWnd* window) {
    CRect rc;
    window->GetWindowRect(&rc);
    return rc;
  }
  // A window's rectangle in its parent's client coordinates.
  static CRect PlacedRect(CWnd* window) {
    CRect rc = WindowRect(window);
    window->GetParent()->ScreenToClient(&rc);
    return rc;
  }
  static std::string Text(CWnd* window) {
    CString text;
    window->GetWindowText(text);
    return static_cast<LPCSTR>(text);
  }

  RecordingDeviceManager devices_;
};

}  // namespace apptest
