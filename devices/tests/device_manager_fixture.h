// A home whose hardware.ini a test writes, the frame's windows the device
// manager is handed, and what the notification window received.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/decoders.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceMessages.h"
#include "devices/TunerGraph.h"
#include "drivers/receiver_state.h"
#include "receiver_home.h"
#include "sarn/temp_home.h"
#include "win32/window.h"

namespace devicetest {

struct Received {
  UINT message;
  WPARAM wParam;
  std::string text;  // the text of the one message that carries one, else empty
  LPARAM lParam;
};

inline std::vector<Received>& Notifications() {
  static std::vector<Received> received;
  return received;
}

// Only the driver warning (WM_DEVICE_NOTIFY, 10) carries a text; the other
// messages carry device indexes, codes and records, which are no strings.
inline bool CarriesText(UINT m, WPARAM w, LPARAM l) { return m == WM_DEVICE_NOTIFY && l == 10 && w; }

inline LRESULT CALLBACK NotifyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m >= WM_USER) Notifications().push_back({m, w, CarriesText(m, w, l) ? reinterpret_cast<const char*>(w) : "", l});
  return m >= WM_USER ? 0 : DefWindowProc(h, m, w, l);
}

class DeviceManagerTest : public sarn::test::HomeTest {
 protected:
  static constexpr int kWindows = 5;

  void SetUp() override {
    Notifications().clear();
    // The decoder sets stand where the program's start puts them.
    codecs::RegisterBuiltinCodecFilters();
    WNDCLASS wc{};
    wc.lpszClassName = "DeviceManagerTestWindow";
    wc.lpfnWndProc = NotifyProc;
    RegisterClass(&wc);
    notify_ = Window();
    for (HWND& w : videos_) w = Window();
  }
  void TearDown() override {
    for (HWND w : videos_) DestroyWindow(w);
    DestroyWindow(notify_);
  }

  static HWND Window() {
    return CreateWindowEx(0, "DeviceManagerTestWindow", "", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr,
                          nullptr);
  }

  // Installs hardware.ini and hands a new manager the windows, as the frame does.
  void Install(const std::string& hardware) {
    home_.Write("hardware.ini", hardware);
    drivers::ConfigError error;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&error)) << error.Text();
  }
  void InstallDefaultHome() { Install(DefaultHardware()); }
  void Discover(CDeviceManager& manager, BOOL expected = TRUE) {
    manager.SetWindows(notify_, videos_, kWindows);
    EXPECT_EQ(manager.DiscoverDevices(), expected);
  }

  // The device-table rows of a table's leading records.
  static std::vector<int> Rows(const CDeviceManager& m, const DeviceRecord& (CDeviceManager::*table)(int) const) {
    std::vector<int> rows;
    for (int i = 0; i < CDeviceManager::kMaxDevices && (m.*table)(i).Used(); ++i)
      rows.push_back(DeviceTableRowOf((m.*table)(i).matchString));
    return rows;
  }
  static std::vector<int> GraphRows(const CDeviceManager& m);

  HWND notify_ = nullptr;
  HWND videos_[kWindows] = {};
};

// The row of each graph's own record, -1 for an index without a graph; 0 for an empty record.
inline std::vector<int> DeviceManagerTest::GraphRows(const CDeviceManager& m) {
  std::vector<int> rows;
  for (int i = 0; i <= m.GetLastDeviceIndex(); ++i) {
    CTunerGraph* graph = m.GetGraph(i);
    rows.push_back(graph ? DeviceTableRowOf(graph->GetDeviceRecord()->matchString) : -1);
  }
  return rows;
}

// One [Analog Receiver N] section per capture kind, in enumeration order.
inline std::string AnalogReceivers(const std::vector<std::string>& kinds) {
  std::string ini;
  for (size_t i = 0; i < kinds.size(); ++i)
    ini += "[Analog Receiver " + std::to_string(i + 1) + "]\nName=Capture " + std::to_string(i + 1) + "\nKind=" +
           kinds[i] + "\n";
  return ini;
}

// One [Receiver N] section per row, in enumeration order.
inline std::string Receivers(const std::vector<int>& rows) {
  std::string ini;
  for (size_t i = 0; i < rows.size(); ++i)
    ini += "[Receiver " + std::to_string(i + 1) + "]\nName=Card " + std::to_string(i + 1) + "\nRow=" +
           std::to_string(rows[i]) + "\n";
  return ini;
}

}  // namespace devicetest
