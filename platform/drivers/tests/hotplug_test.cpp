/*
 * Exercises simulated unplugging, plugging and sleep inside the test's own process. Windows made
 * by Listen share one window procedure that records messages in g_heard, and HeardBy picks out
 * those of one window. The tests compare these records with the counts the calls return, with the
 * receivers' state, and with the rows listed by the device enumerator and SetupAPI. No test pumps
 * messages, so the notifications must have reached the windows by the time a call returns. SetUp
 * reloads the hardware from a fresh home and clears the shared record before each test.
 */
#include "drivers/hotplug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bda/ks.h"
#include "com/objbase.h"
#include "drivers/setupapi.h"
#include "dshow/devenum.h"
#include "drivers/analog_state.h"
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

// One recorded message. The window handle is kept because several listeners write to the same
// vector and have to be told apart afterwards.
struct Heard {
  HWND hwnd;
  UINT msg;
  WPARAM event;
  std::string path;  // dbcc_name of a device-interface change
};
std::vector<Heard> g_heard;
// Makes every listener refuse the sleep question; SetUp resets it, so a refusal does not carry
// over into the next test.
bool g_deny = false;

LRESULT CALLBACK Listener(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DEVICECHANGE) {
    auto* hdr = reinterpret_cast<DEV_BROADCAST_HDR*>(l);
    // Stays empty when there is no header or the change is not about a device interface, as the
    // name field belongs to that form alone.
    std::string path;
    if (hdr && hdr->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE)
      path = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE*>(l)->dbcc_name;
    g_heard.push_back({h, m, w, path});
    return TRUE;
  }
  if (m == WM_POWERBROADCAST) {
    g_heard.push_back({h, m, w, ""});
    // The refusal is given only to the question; the other power events are recorded and answered
    // with TRUE.
    return g_deny && w == PBT_APMQUERYSUSPEND ? BROADCAST_QUERY_DENY : TRUE;
  }
  return DefWindowProcA(h, m, w, l);
}

class HotplugTest : public sarn::test::HomeTest {
 protected:
  // The home has to be filled before the reload reads it. The tests may share a process, where the
  // class is already registered from an earlier test, and the result of registering it is not
  // checked.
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

  // Returns copies in order of arrival, so a test may clear g_heard and still use an earlier
  // result.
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
  // With the virtual clock the receiver reaches lock by AdvanceClock instead of real waiting. It
  // is switched on before the tune, so that the tune and the later advance are measured on the
  // same clock, and switched off again at the end.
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
  // A hard assertion, because the entries are indexed below.
  ASSERT_EQ(heard.size(), 2u);
  for (auto& h : heard) {
    EXPECT_EQ(h.event, static_cast<WPARAM>(DBT_DEVICEREMOVECOMPLETE));
    EXPECT_NE(h.path.find("#{71985f48-1ca1-11d3-9cc8-00c04f7971e0}\\"), std::string::npos) << h.path;
  }
  EXPECT_NE(heard[0].path, heard[1].path);
  EXPECT_TRUE(HeardBy(crossbars, WM_DEVICECHANGE).empty());
  // The state object obtained before the removal stays usable: it reports absence, no lock and
  // zero strength, and the neighbouring receiver is untouched.
  EXPECT_FALSE(state->Present());
  EXPECT_FALSE(state->LockedNow());
  EXPECT_EQ(state->StrengthNow(), 0);
  EXPECT_TRUE(drivers::ReceiverState::Of(1)->Present());

  // Digital and analog receivers are numbered separately, so index 0 is valid for both. An index
  // beyond the installed ones gives -1, which differs from 0 for nobody told.
  EXPECT_EQ(drivers::RemoveAnalogReceiver(0), 1);
  EXPECT_EQ(HeardBy(crossbars, WM_DEVICECHANGE).size(), 1u);
  EXPECT_EQ(drivers::RemoveReceiver(99), -1);
  EXPECT_EQ(drivers::RemoveAnalogReceiver(99), -1);
  win32::UseVirtualClock(false);
  DestroyWindow(tuners);
  DestroyWindow(crossbars);
}

// A frame watches the receivers' driver class, not the row categories: every
// receiver, digital or analog of any kind, is heard going once and coming back.
TEST_F(HotplugTest, EveryReceiverIsAnnouncedUnderTheDriverClass) {
  HWND frame = Listen(drivers::kReceiverDriverClass);
  // The function pointers let digital and analog receivers go through the same steps. Each
  // receiver is plugged back before the next is removed, so at most one is absent at a time.
  struct Case {
    const char* what;
    int (*remove)(int);
    int (*plug)(int);
    int count;
  } cases[] = {
      {"digital", drivers::RemoveReceiver, drivers::PlugReceiver, 4},
      {"analog", drivers::RemoveAnalogReceiver, drivers::PlugAnalogReceiver, 12},
  };
  for (const auto& c : cases)
    for (int i = 0; i < c.count; ++i) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(i));
      g_heard.clear();
      EXPECT_GE(c.remove(i), 1);
      auto heard = HeardBy(frame, WM_DEVICECHANGE);
      // One message for each receiver, even for the dual one, which has two rows in the tuner
      // category.
      ASSERT_EQ(heard.size(), 1u);
      EXPECT_EQ(heard[0].event, static_cast<WPARAM>(DBT_DEVICEREMOVECOMPLETE));
      // Searching backwards from position 0 can match only at the start, so this checks the prefix
      // of the path.
      EXPECT_EQ(heard[0].path.rfind("\\\\?\\", 0), 0u) << heard[0].path;
      EXPECT_NE(heard[0].path.find("#{9d835c9c-f025-44ac-90ba-bc5379264442}\\"), std::string::npos) << heard[0].path;
      // Copied because heard is overwritten by the arrival below.
      const std::string path = heard[0].path;
      g_heard.clear();
      EXPECT_GE(c.plug(i), 1);
      heard = HeardBy(frame, WM_DEVICECHANGE);
      ASSERT_EQ(heard.size(), 1u);
      EXPECT_EQ(heard[0].event, static_cast<WPARAM>(DBT_DEVICEARRIVAL));
      // A returning receiver must carry the path it left with, so that a program can match the
      // arrival to the device it lost.
      EXPECT_EQ(heard[0].path, path);
    }
  DestroyWindow(frame);
}

// Display names the device enumerator lists in a category.
std::vector<std::wstring> Listed(REFCLSID category) {
  std::vector<std::wstring> out;
  ICreateDevEnum* de = nullptr;
  if (CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                       reinterpret_cast<void**>(&de)) != S_OK)
    return out;
  IEnumMoniker* e = nullptr;
  // An empty category gives S_FALSE and no enumerator, so only S_OK may go on to use the pointer.
  if (de->CreateClassEnumerator(category, &e, 0) == S_OK) {
    IMoniker* m = nullptr;
    while (e->Next(1, &m, nullptr) == S_OK) {
      LPOLESTR name = nullptr;
      m->GetDisplayName(nullptr, nullptr, &name);
      // The name is copied before it is freed; the moniker allocates it with the COM allocator and
      // the caller has to release it.
      out.emplace_back(name);
      CoTaskMemFree(name);
      m->Release();
    }
    e->Release();
  }
  de->Release();
  return out;
}

// Descriptions of the SetupAPI rows of the media class.
std::vector<std::string> MediaRows() {
  std::vector<std::string> out;
  HDEVINFO set = SetupDiGetClassDevs(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
  SP_DEVINFO_DATA d{};
  d.cbSize = sizeof d;
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &d); ++i) {
    // Cleared on each turn, so a failed property read gives an empty string and not the text of
    // the row before.
    char cls[64] = {}, desc[260] = {};
    SetupDiGetDeviceRegistryProperty(set, &d, SPDRP_CLASSGUID, nullptr, reinterpret_cast<BYTE*>(cls), sizeof cls,
                                     nullptr);
    if (strcasecmp(cls, "{4D36E96C-E325-11CE-BFC1-08002BE10318}") != 0) continue;
    SetupDiGetDeviceRegistryProperty(set, &d, SPDRP_DEVICEDESC, nullptr, reinterpret_cast<BYTE*>(desc), sizeof desc,
                                     nullptr);
    out.emplace_back(desc);
  }
  SetupDiDestroyDeviceInfoList(set);
  return out;
}

TEST_F(HotplugTest, UnpluggedReceiversAreNotListedUntilPluggedBack) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  // These lists, taken with everything plugged in, are the baseline: unplugging is checked by how
  // many rows go, plugging back by equality, which covers names and order too.
  const auto tuners = Listed(KSCATEGORY_BDA_NETWORK_TUNER);
  const auto receivers = Listed(KSCATEGORY_BDA_RECEIVER_COMPONENT);
  const auto media = MediaRows();
  const auto crossbars = Listed(AM_KSCATEGORY_CROSSBAR);
  const auto captures = Listed(CLSID_VideoInputDeviceCategory);
  ASSERT_GE(tuners.size(), 3u);  // receiver 0 is dual
  ASSERT_GE(crossbars.size(), 1u);
  const std::string name0 = drivers::InstalledHardware()->receivers[0].name;
  HWND w = Listen(KSCATEGORY_BDA_NETWORK_TUNER);

  EXPECT_EQ(drivers::RemoveReceiver(0), 2);
  EXPECT_EQ(Listed(KSCATEGORY_BDA_NETWORK_TUNER).size(), tuners.size() - 2);
  EXPECT_LE(Listed(KSCATEGORY_BDA_RECEIVER_COMPONENT).size(), receivers.size());
  auto rows = MediaRows();
  // The dual receiver loses two tuner rows but only one media row, as SetupAPI lists the device
  // once.
  EXPECT_EQ(rows.size(), media.size() - 1);
  // Counts are compared instead of testing for absence, because another receiver may carry the
  // same name.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), name0), std::count(media.begin(), media.end(), name0) - 1);
  EXPECT_EQ(drivers::RemoveReceiver(0), 0) << "already gone: nobody is told twice";
  EXPECT_EQ(Listed(AM_KSCATEGORY_CROSSBAR), crossbars) << "a digital unplug leaves the analog rows";

  // Drops the removals, so the loop below may expect arrivals only.
  g_heard.clear();
  EXPECT_EQ(drivers::PlugReceiver(0), 2);
  for (auto& h : HeardBy(w, WM_DEVICECHANGE)) EXPECT_EQ(h.event, static_cast<WPARAM>(DBT_DEVICEARRIVAL));
  EXPECT_EQ(Listed(KSCATEGORY_BDA_NETWORK_TUNER), tuners);
  EXPECT_EQ(Listed(KSCATEGORY_BDA_RECEIVER_COMPONENT), receivers);
  EXPECT_EQ(MediaRows(), media);
  EXPECT_TRUE(drivers::ReceiverState::Of(0)->Present());
  EXPECT_EQ(drivers::PlugReceiver(0), 0);

  drivers::RemoveAnalogReceiver(0);
  EXPECT_EQ(Listed(AM_KSCATEGORY_CROSSBAR).size(), crossbars.size() - 1);
  EXPECT_EQ(Listed(CLSID_VideoInputDeviceCategory).size(), captures.size() - 1);
  // The analog state answers while its receiver is gone, with no video lock and zero strength, as
  // the digital one does.
  EXPECT_FALSE(drivers::AnalogState::Of(0)->VideoLocked());
  EXPECT_EQ(drivers::AnalogState::Of(0)->TunerStrength(), 0);
  // The result counts notifications, not rows. Zero therefore does not mean that nothing was
  // plugged; the lists that follow show that the rows are back.
  EXPECT_EQ(drivers::PlugAnalogReceiver(0), 0) << "no window listens for analog classes here";
  EXPECT_EQ(Listed(AM_KSCATEGORY_CROSSBAR), crossbars);
  EXPECT_EQ(Listed(CLSID_VideoInputDeviceCategory), captures);
  EXPECT_EQ(drivers::PlugAnalogReceiver(99), -1);
  EXPECT_EQ(drivers::PlugReceiver(99), -1);
  DestroyWindow(w);
  CoUninitialize();
}

TEST_F(HotplugTest, SleepIsAskedFirstAndMayBeRefused) {
  HWND w = Listen(KSCATEGORY_BDA_NETWORK_TUNER);
  // A refusal ends with the failed-query event and no suspend. Consent gives the question, the
  // suspend and both resume events, in that order.
  struct Case {
    bool deny;
    bool slept;
    std::vector<WPARAM> events;
  } cases[] = {
      {true, false, {PBT_APMQUERYSUSPEND, PBT_APMQUERYSUSPENDFAILED}},
      {false, true, {PBT_APMQUERYSUSPEND, PBT_APMSUSPEND, PBT_APMRESUMESUSPEND, PBT_APMRESUMEAUTOMATIC}},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty record, as the event lists are compared whole.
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
