/*
 * Covers power broadcasts, suspend requests and device notifications by injecting the events and
 * watching what the windows receive. Handlers passed to the fixture answer or note the messages,
 * while the fixture's log supplies the counts. Device changes reach a window just while a
 * registration for their interface class is in force.
 */
#include "win32/power.h"

#include <gtest/gtest.h>

#include "wnd_fixture.h"

namespace {

using PowerTest = wtest::WndTest;

const GUID kTuners = {0x71985F48, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};
// Needs only to differ from the class registered below, so that a change for it finds no receiver.
const GUID kOther = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};

TEST_F(PowerTest, PowerBroadcastsReachTopLevelWindowsAndMayBeDenied) {
  // Captured by reference, so the same window lets the first broadcast pass and refuses the
  // second.
  bool deny = false;
  HWND a = wtest::Make(WS_OVERLAPPED, nullptr, {0, 0, 10, 10}, 0, [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_POWERBROADCAST && w == PBT_APMQUERYSUSPEND && deny) return BROADCAST_QUERY_DENY;
    return std::nullopt;
  });
  HWND b = wtest::Make(WS_OVERLAPPED);
  EXPECT_TRUE(win32::BroadcastPowerEvent(PBT_APMRESUMEAUTOMATIC));
  deny = true;
  // One refusal is enough to make the result false, though the other window does not object. Both
  // windows still log both broadcasts.
  EXPECT_FALSE(win32::BroadcastPowerEvent(PBT_APMQUERYSUSPEND));
  EXPECT_EQ(wtest::MessagesOf(a, {WM_POWERBROADCAST}).size(), 2u);
  EXPECT_EQ(wtest::MessagesOf(b, {WM_POWERBROADCAST}).size(), 2u);
  SetSuspendState(TRUE, FALSE, FALSE);
  ASSERT_FALSE(win32::SuspendRequests().empty());
  EXPECT_TRUE(win32::SuspendRequests().back().hibernate);
}

TEST_F(PowerTest, DeviceInterfaceChangesGoToTheirRegistrations) {
  std::string path;
  HWND h = wtest::Make(WS_OVERLAPPED, nullptr, {0, 0, 10, 10}, 0, [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    // Some device messages carry no data, hence the test of lParam. The name is copied because the
    // structure is good just while the message is handled.
    if (m == WM_DEVICECHANGE && l) path = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE*>(l)->dbcc_name;
    return std::nullopt;
  });
  DEV_BROADCAST_DEVICEINTERFACE filter{};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = kTuners;
  HDEVNOTIFY n = RegisterDeviceNotification(h, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  ASSERT_TRUE(n);
  // The result counts the registrations reached: 0 for the other class, 1 for the registered one.
  EXPECT_EQ(win32::InjectDeviceInterfaceChange(DBT_DEVICEARRIVAL, kOther, "\\\\?\\other"), 0);
  EXPECT_EQ(win32::InjectDeviceInterfaceChange(DBT_DEVICEARRIVAL, kTuners, "\\\\?\\pci#tuner0"), 1);
  EXPECT_EQ(path, "\\\\?\\pci#tuner0");
  auto dc = wtest::Entries(WM_DEVICECHANGE);
  ASSERT_EQ(dc.size(), 1u);
  EXPECT_EQ(dc[0].wParam, static_cast<WPARAM>(DBT_DEVICEARRIVAL));
  EXPECT_TRUE(UnregisterDeviceNotification(n));
  EXPECT_EQ(win32::InjectDeviceInterfaceChange(DBT_DEVICEREMOVECOMPLETE, kTuners, "x"), 0);
  // The same structure with a device type other than an interface class is refused with null.
  filter.dbcc_devicetype = DBT_DEVTYP_VOLUME;
  EXPECT_EQ(RegisterDeviceNotification(h, &filter, 0), nullptr);
}

}  // namespace
