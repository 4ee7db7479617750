// A device manager over the fake DVB cards of dvbtest::FakeCards, with the
// program records of each card's family and a window registered, as the
// frame's is, for the receivers' driver class.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "device_manager_fixture.h"
#include "drivers/hotplug.h"
#include "dvbtest/fake_cards.h"
#include "filtertest/wait_until.h"
#include "tuning_fixture.h"
#include "win32/power.h"

namespace devicetest {

// Device-change events heard under the receivers' driver class.
inline std::vector<WPARAM>& DriverChanges() {
  static std::vector<WPARAM> heard;
  return heard;
}

inline LRESULT CALLBACK DriverChangeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DEVICECHANGE) {
    auto* hdr = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE*>(l);
    if (hdr && hdr->dbcc_devicetype == DBT_DEVTYP_DEVICEINTERFACE && hdr->dbcc_classguid == drivers::kReceiverDriverClass)
      DriverChanges().push_back(w);
    return TRUE;
  }
  return DefWindowProc(h, m, w, l);
}

class CardManagerTest : public DeviceManagerTest {
 protected:
  void SetUp() override {
    DeviceManagerTest::SetUp();
    DriverChanges().clear();
    WNDCLASS wc{};
    wc.lpszClassName = "CardManagerTestFrame";
    wc.lpfnWndProc = DriverChangeProc;
    RegisterClass(&wc);
    frame_ = CreateWindowEx(0, "CardManagerTestFrame", "", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    DEV_BROADCAST_DEVICEINTERFACE filter{};
    filter.dbcc_size = 32;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = drivers::kReceiverDriverClass;
    notification_ = RegisterDeviceNotification(frame_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  }
  void TearDown() override {
    UnregisterDeviceNotification(notification_);
    DestroyWindow(frame_);
    drivers::SetDvbDeviceFiles(nullptr);
    DeviceManagerTest::TearDown();
  }

  // Handles the window's messages until done() holds (false after 60 s).
  static bool PumpUntil(const std::function<bool()>& done) {
    return filtertest::WaitUntil([&] {
      MSG m;
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      return done();
    });
  }
  static size_t Heard(WPARAM event) {
    size_t n = 0;
    for (WPARAM w : DriverChanges()) n += w == event;
    return n;
  }

  // A program of the card's family on a frequency the fake cards are given.
  static GraphProgram ProgramFor(dvbtest::CardSystems systems) {
    switch (systems) {
      case dvbtest::CardSystems::kTerrestrial: return Program({3, 474000, 8, 0});
      case dvbtest::CardSystems::kAtsc: return Program({3, 575000, 6, 0});
      case dvbtest::CardSystems::kCable: return Program({2, 346000, 6900, 0});
      case dvbtest::CardSystems::kSatellite: return Program(Satellite(11954, 27500, 1, 0));
    }
    return {};
  }
  // What the card is asked for that program: Hz, or the IF in kHz.
  static uint32_t CardFrequency(dvbtest::CardSystems systems) {
    switch (systems) {
      case dvbtest::CardSystems::kTerrestrial: return 474000000;
      case dvbtest::CardSystems::kAtsc: return 575000000;
      case dvbtest::CardSystems::kCable: return 346000000;
      case dvbtest::CardSystems::kSatellite: return 1354000;  // 11954 MHz on the high band
    }
    return 0;
  }
  static dvbtest::FakeCard Card(int adapter, dvbtest::CardSystems systems, const char* name) {
    dvbtest::FakeCard c;
    c.adapter = adapter;
    c.systems = systems;
    c.name = name;
    c.lockingHz = {CardFrequency(systems)};
    return c;
  }

  HWND frame_ = nullptr;
  HDEVNOTIFY notification_ = nullptr;
};

}  // namespace devicetest
