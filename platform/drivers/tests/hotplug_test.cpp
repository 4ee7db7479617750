#include "drivers/hotplug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bda/ks.h"
#include "drivers/hardware_config.h"
#include "drivers/receiver_state.h"
#include "dshow/amtvtuner.h"
#include "sarn/temp_home.h"
#include "win32/clock.h"
#include "win32/home.h"
#include "win32/message.h"
#include "win32/power.h"
#include "win32/window.h"

namespace {

struct Heard {
  HWND hwnd;
  UINT msg;
  WPARAM event;
  std::string path;  // dbcc_name of a device-interface change
};
std::vector<Heard> g_heard;
bool g_deny = false;

LRESULT CALLBACK Listener(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DEVICECHANGE) {
    auto* hdr = reinterpret_cast<DEV_BROADCAST_HDR*>(l);
    std::string path;
    if (hdr && hdr->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE)
      path = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE*>(l)->dbcc_name;
    g_heard.push_back({h, m, w, path});
    return TRUE;
  }
  if (m == WM_POWERBROADCAST) {
    g_heard.push_back({h, m, w, ""});
    return g_deny && w == PBT_APMQUERYSUSPEND ? BROADCAST_QUERY_DENY : TRUE;
  }
  return DefWindowProcA(h, m, w, l);
}

class HotplugTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(win32::PopulateHome(home_.Path()));
    drivers::ConfigError err;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&err)) << err.Text();
    WNDCLASS wc{};
    wc.lpfnWndProc = Listener;
    wc.lpszClassName = "HotplugListener";
    RegisterClassA(&wc);
    g_heard.clear();
    g_deny = false;
  }

  // A top-level window registered for one interface class.
  HWND Listen(const GUID& cls) {
    HWND h = CreateWindowExA(0, "HotplugListener", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DEV_BROADCAST_DEVICEINTERFACE filter{};
    filter.dbcc_size = 32;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = cls;
    EXPECT_NE(RegisterDeviceNotification(h, &filter, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    return h;
  }

  std::vector<Heard> HeardBy(HWND h, UINT msg) {
    std::vector<Heard> out;
    for (auto& e : g_heard)
      if (e.hwnd == h && e.msg == msg) out.push_back(e);
    return out;
  }
};

TEST_F(HotplugTest, RemovedReceiverTellsItsClassesAndLosesItsSignal) {
  HWND tuners = Listen(KSCATEGORY_BDA_NETWORK_TUNER);
  HWND crossbars = Listen(AM_KSCATEGORY_CROSSBAR);
  auto state = drivers::ReceiverState::Of(0);
  ASSERT_NE(state, nullptr);
  win32::UseVirtualClock(true);
  drivers::TuneRequest req;
  req.frequencyKHz = 474000;
  req.bandwidthMHz = 8;
  state->Tune(drivers::Family::Terrestrial, req);
  win32::AdvanceClock(1000);
  ASSERT_TRUE(state->LockedNow());

  // Receiver 1 of the default home is a dual receiver: two tuner rows.
  EXPECT_EQ(drivers::RemoveReceiver(0), 2);
  auto heard = HeardBy(tuners, WM_DEVICECHANGE);
  ASSERT_EQ(heard.size(), 2u);
  for (auto& h : heard) {
    EXPECT_EQ(h.event, static_cast<WPARAM>(DBT_DEVICEREMOVECOMPLETE));
    EXPECT_NE(h.path.find("#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}\\"), std::string::npos) << h.path;
  }
  EXPECT_NE(heard[0].path, heard[1].path);
  EXPECT_TRUE(HeardBy(crossbars, WM_DEVICECHANGE).empty());
  EXPECT_FALSE(state->Present());
  EXPECT_FALSE(state->LockedNow());
  EXPECT_EQ(state->StrengthNow(), 0);
  EXPECT_TRUE(drivers::ReceiverState::Of(1)->Present());

  EXPECT_EQ(drivers::RemoveAnalogReceiver(0), 1);
  EXPECT_EQ(HeardBy(crossbars, WM_DEVICECHANGE).size(), 1u);
  EXPECT_EQ(drivers::RemoveReceiver(99), -1);
  EXPECT_EQ(drivers::RemoveAnalogReceiver(99), -1);
  win32::UseVirtualClock(false);
  DestroyWindow(tuners);
  DestroyWindow(crossbars);
}

TEST_F(HotplugTest, SleepIsAskedFirstAndMayBeRefused) {
  HWND w = Listen(KSCATEGORY_BDA_NETWORK_TUNER);
  struct Case {
    bool deny;
    bool slept;
    std::vector<WPARAM> events;
  } cases[] = {
      {true, false, {PBT_APMQUERYSUSPEND, PBT_APMQUERYSUSPENDFAILED}},
      {false, true, {PBT_APMQUERYSUSPEND, PBT_APMSUSPEND, PBT_APMRESUMESUSPEND, PBT_APMRESUMEAUTOMATIC}},
  };
  for (const Case& c : cases) {
    g_heard.clear();
    g_deny = c.deny;
    EXPECT_EQ(drivers::SimulateSleep(), c.slept);
    std::vector<WPARAM> events;
    for (auto& h : HeardBy(w, WM_POWERBROADCAST)) events.push_back(h.event);
    EXPECT_EQ(events, c.events);
  }
  DestroyWindow(w);
}

}  // namespace
