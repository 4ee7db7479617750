// Device selection on fixture device sets: a manager over simulated receivers
// whose notification window stands for the frame. It records what the manager
// sends and answers WM_DEVICE_RELEASE as the frame does: reason 0 stops the
// device (or keeps it, when the test says so), 1 marks it in transition, 3 and
// 4 ask the user, who ends the time shift (or keeps it).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "device_manager_fixture.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceMessages.h"
#include "devices/TunerGraph.h"
#include "win32/window.h"

namespace devicetest {

struct FrameMessage {
  UINT message;
  WPARAM wParam;  // the device; for WM_PROGRAM_STARTED 1 when it carried a record
  LPARAM lParam;
  bool operator==(const FrameMessage& o) const {
    return message == o.message && wParam == o.wParam && lParam == o.lParam;
  }
};

inline std::ostream& operator<<(std::ostream& os, const FrameMessage& m) {
  const char* name = m.message == WM_DEVICE_RELEASE           ? "release"
                     : m.message == WM_CURRENT_DEVICE_CHANGED ? "current"
                     : m.message == WM_PROGRAM_STARTED        ? "started"
                                                              : "other";
  return os << name << "(" << m.wParam << ", " << m.lParam << ")";
}

inline FrameMessage Release(int device, int reason) { return {WM_DEVICE_RELEASE, WPARAM(device), reason}; }
inline FrameMessage Current(int device) { return {WM_CURRENT_DEVICE_CHANGED, WPARAM(device), 0}; }
inline FrameMessage Started() { return {WM_PROGRAM_STARTED, 1, 0}; }

// A digital program as the frame's lists hold it.
inline GraphProgram DigitalProgram(int kind, int deviceIndex, int tunerInput, int service = 1, int frequency = 11700) {
  GraphProgram p{};
  std::memcpy(p.head + 60, &kind, sizeof kind);
  std::memcpy(p.head + 64, &service, sizeof service);  // its channel number
  std::memcpy(p.head + 76, &deviceIndex, sizeof deviceIndex);
  std::memcpy(p.head + 80, &tunerInput, sizeof tunerInput);
  p.tuning[4] = frequency;
  p.tuning[5] = 27500;
  p.tuning[6] = 1;
  p.serviceKey1 = service;
  p.serviceKey2 = 1000;
  p.serviceKey3 = 1;
  std::snprintf(p.name, sizeof p.name, "Service %d", service);
  p.tv = 1;
  return p;
}

class SelectionTest : public DeviceManagerTest {
 protected:
  void SetUp() override {
    DeviceManagerTest::SetUp();
    self_ = this;
    WNDCLASS wc{};
    wc.lpszClassName = "SelectionTestFrame";
    wc.lpfnWndProc = FrameProc;
    RegisterClass(&wc);
    frame_ = CreateWindowEx(0, "SelectionTestFrame", "", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    m_.ReleaseDevices();
    DestroyWindow(frame_);
    self_ = nullptr;
    DeviceManagerTest::TearDown();
  }

  // Receivers of the rows (then the file-playback graph), the tuner-input table and every device idle.
  void StartHardware(const std::string& hardware, std::vector<int> inputs = {}) {
    Install(hardware);
    m_.SetWindows(frame_, videos_, kWindows);
    ASSERT_TRUE(m_.DiscoverDevices());
    inputs.resize(8, 0);
    m_.CopyIntArray(inputs.data(), 4, 2);
    received_.clear();
  }
  void Start(const std::vector<int>& rows, std::vector<int> inputs = {}) { StartHardware(Receivers(rows), inputs); }

  // The states by device index; the others idle. The current device is made current by its window.
  void States(std::vector<int> states, int current = 0) {
    for (int i = 0; i <= m_.GetLastDeviceIndex(); ++i) {
      m_.SetDeviceState(i < static_cast<int>(states.size()) ? states[i] : kStateIdle, i);
      m_.SetPlayMode(kPlayNothing, i);
    }
    m_.SelectDeviceByWindow(videos_[current], TRUE, current);
    received_.clear();
  }

  static LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= WM_USER && self_) return self_->Answer(m, w, l);
    return DefWindowProc(h, m, w, l);
  }
  LRESULT Answer(UINT m, WPARAM w, LPARAM l) {
    // The channel change's own reports come from its thread, at its pace: only the manager's are kept.
    if (m != WM_DEVICE_RELEASE && m != WM_CURRENT_DEVICE_CHANGED && m != WM_PROGRAM_STARTED) return 0;
    received_.push_back({m, m == WM_PROGRAM_STARTED ? WPARAM(w != 0) : w, l});
    if (m == WM_PROGRAM_STARTED) started_ = *reinterpret_cast<const GraphProgram*>(w);
    if (m != WM_DEVICE_RELEASE) return 0;
    const int device = static_cast<int>(w);
    if (l == 1)
      m_.SetDeviceState(kStateTransition, device);
    else if (l == 3 || l == 4)
      endTimeShift_ ? m_.SetDeviceState(kStateLive, device) : void();
    else if (l == 0 && releases_)
      m_.StopDevice(device);
    return 0;
  }
  std::vector<FrameMessage> Messages(UINT message) const {
    std::vector<FrameMessage> of;
    for (const FrameMessage& r : received_)
      if (r.message == message) of.push_back(r);
    return of;
  }

  CDeviceManager m_;
  HWND frame_ = nullptr;
  bool releases_ = true;      // the frame lets go of a device asked for (reason 0)
  bool endTimeShift_ = true;  // the user answers Yes to ending the time shift
  std::vector<FrameMessage> received_;
  GraphProgram started_{};
  static inline SelectionTest* self_ = nullptr;
};

}  // namespace devicetest
