/*
 * Tests how the viewer starts up: whether this instance may run at all, what its command line asks
 * for, which receivers it finds, which page a first run opens and which country code applies. The
 * instance check is tried against a real second process and against a named mutex, and the other
 * decisions mostly by tables of inputs and results. Many results land in global flags that outlive
 * a test, so they are reset before each case that reads them. The simulated registry, hardware
 * list and Windows version are shared in the same way, so each test sets what it needs before
 * calling the code.
 */
#include "app/ViewerApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "app/AppGlobals.h"
#include "app/CountryCode.h"
#include "drivers/receiver_state.h"
#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "win32/handle.h"
#include "win32/home.h"
#include "win32/named.h"
#include "win32/sync.h"
#include "win32/registry.h"
#include "win32/system.h"
#include "win32/window.h"

namespace {

constexpr UINT kReport = WM_USER + 5;

// A flag left on by one table row would otherwise be taken for the result of the next, since the
// code under test writes to globals.
void ResetFlags() {
  g_bSingleSatellite = g_bSingleTerrestrial = g_bSingleAnalog = g_bSingleOpenCable = FALSE;
  g_bOpenScanFirst = g_bSwitchW = FALSE;
  g_nTunerCount = 0;
}

// The first instance: holds the mutex, shows its main window, then makes
// another window the foreground one. kReport ends it with 1 when the main
// window has come to the front by then.
SARN_CHILD(FirstInstance) {
  // Lives until the child returns, so the mutex is held the whole time the parent runs its own
  // check.
  CViewerApp app;
  if (app.CheckSingleInstance() != InstanceCheck::kFirst) return 90;
  // Static because the window procedure below is a lambda without captures, the only kind that
  // converts to a plain function pointer.
  static HWND s_main;
  WNDCLASS wc{};
  wc.lpszClassName = kMainWindowClassName;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // The foreground window is read only when the message is handled. The code passed to
    // PostQuitMessage comes back in the wParam of WM_QUIT and becomes the child's exit code: 1 for
    // the main window in front, 2 for any other. The setup failures use 90 and 91, so the parent
    // can tell them apart.
    if (m == kReport) PostQuitMessage(GetForegroundWindow() == s_main ? 1 : 2);
    return DefWindowProc(h, m, w, l);
  };
  RegisterClass(&wc);
  s_main = CreateWindowEx(0, kMainWindowClassName, "Sarnovite", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                          nullptr, nullptr, nullptr, nullptr);
  wc.lpszClassName = "SarnOther";
  RegisterClass(&wc);
  HWND other = CreateWindowEx(0, "SarnOther", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
  if (!s_main || !other) return 91;
  // Takes the front away from the main window; otherwise it would still be there and the test
  // would pass without any activation.
  SetForegroundWindow(other);
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
  return static_cast<int>(m.wParam);
}

class ViewerAppTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override { ResetFlags(); }
  // Undoes the Windows version that the country code test sets, so that it cannot reach later
  // tests.
  void TearDown() override { win32::ResetWindowsVersion(); }
};

TEST_F(ViewerAppTest, ASecondInstanceBringsTheFirstForwardAndStops) {
  sarn::test::Child first("FirstInstance");
  HWND main = nullptr;
  // Waits for the child's main window by polling, for at most 2000 rounds of 5 ms or about ten
  // seconds.
  for (int i = 0; i < 2000 && !main; ++i) {
    main = FindWindow(kMainWindowClassName, nullptr);
    if (!main) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(main);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the other window takes the front

  CViewerApp second;
  EXPECT_EQ(second.CheckSingleInstance(), InstanceCheck::kAlreadyRunning);
  EXPECT_NE(g_nActivateMessage, 0u);
  // Registering the same string gives the same number in every process of the session, which is
  // how two instances can agree on a message.
  EXPECT_EQ(g_nActivateMessage, RegisterWindowMessageA("{CAE549C8-83E9-4266-8AE4-2051746EA788}"));
  // Posted after the check has returned, so the child reports on the state that the second
  // instance left behind.
  PostMessage(main, kReport, 0, 0);
  EXPECT_EQ(first.Wait(), 1);
}

TEST_F(ViewerAppTest, TheBlockingMutexStopsTheStartAndExitReleasesTheMutex) {
  // Created without being owned: that the name exists is enough to block the start.
  HANDLE block = CreateMutexA(nullptr, FALSE, kStartBlockMutexName);
  ASSERT_NE(block, nullptr);
  {
    CViewerApp app;
    EXPECT_EQ(app.CheckSingleInstance(), InstanceCheck::kStartBlocked);
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(app.m_hSingleInstanceMutex, nullptr);
  }
  // Closing the last handle removes the mutex, and the next application object finds the way free.
  // That it counts as the first also shows that the blocked one left no instance mutex behind.
  CloseHandle(block);
  CViewerApp app;
  EXPECT_EQ(app.CheckSingleInstance(), InstanceCheck::kFirst);
  EXPECT_NE(app.m_hSingleInstanceMutex, nullptr);
}

TEST(ViewerAppCommandLine, SwitchWIsAnArgument) {
  const struct {
    // The first word is the program and never a switch, and quotes keep spaces inside one word, so
    // the /w in a quoted path does not count. After it the whole argument has to match: /wide
    // fails, while "/w" in quotes passes because the quotes are not part of it.
    const char* line;
    bool set;
  } cases[] = {
      {"\"C:\\quorvane.exe\" /w", true},
      {"C:\\quorvane.exe /x /w", true},
      {"/w", false},                       // the program itself
      {"C:\\tools\\/w\\quorvane.exe", false},  // inside the program's path
      {"\"C:\\my /w dir\\quorvane.exe\"", false},
      {"C:\\quorvane.exe /wide", false},
      {"C:\\quorvane.exe \"/w\"", true},
      {"C:\\quorvane.exe", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CViewerApp::HasSwitchW(c.line), c.set) << c.line;
}

TEST(ViewerAppReceivers, KindFlagsOfASingleTuner) {
  const struct {
    // A mask of receiver kinds. With one tuner at most one flag is set: 0x800 | 0x1 gives analog
    // only. With two tuners 0x100 sets nothing, though alone it means satellite.
    DWORD type;
    int tuners;
    BOOL sat, ter, ana, open;
  } cases[] = {
      {0x800 | 0x1, 1, FALSE, FALSE, TRUE, FALSE},  // analog comes first
      {0x100, 1, TRUE, FALSE, FALSE, FALSE},
      {0x40, 1, FALSE, TRUE, FALSE, FALSE},
      {0x200000, 1, FALSE, FALSE, FALSE, TRUE},
      {0x4, 1, FALSE, FALSE, FALSE, FALSE},  // cable: no flag
      {0x100, 2, FALSE, FALSE, FALSE, FALSE},
      {0, 1, FALSE, FALSE, FALSE, FALSE},
  };
  for (const auto& c : cases) {
    ResetFlags();
    CViewerApp::ApplyReceiverKinds(c.type, c.tuners);
    // The count is stored even where no flag is set.
    EXPECT_EQ(g_nTunerCount, c.tuners);
    EXPECT_EQ(g_bSingleSatellite, c.sat) << std::hex << c.type;
    EXPECT_EQ(g_bSingleTerrestrial, c.ter) << std::hex << c.type;
    EXPECT_EQ(g_bSingleAnalog, c.ana) << std::hex << c.type;
    EXPECT_EQ(g_bSingleOpenCable, c.open) << std::hex << c.type;
  }
}

TEST(ViewerAppReceivers, FirstRunPage) {
  const struct {
    // The whole mask decides, not a single bit: 4 alone opens the scan, but 4 | 8 opens the setup
    // sheet.
    DWORD type;
    FirstRunPage page;
    BOOL scanFirst;
    // Rows that leave this out get FALSE. When TRUE it changes the page but not the flag: 4 | 8
    // then opens the scan with the flag still FALSE.
    BOOL noChannelLists = FALSE;
  } cases[] = {
      {4, FirstRunPage::kChannelScan, TRUE},    {128, FirstRunPage::kChannelScan, TRUE},
      {0x800, FirstRunPage::kChannelScan, TRUE}, {0x10000, FirstRunPage::kChannelScan, TRUE},
      {0x800 | 0x1000, FirstRunPage::kSetupSheet, FALSE}, {8, FirstRunPage::kSetupSheet, FALSE},
      {4 | 8, FirstRunPage::kSetupSheet, FALSE},
      // Before any scan the scan comes first, whatever the receivers; the flag keeps its own rule.
      {4 | 8, FirstRunPage::kChannelScan, FALSE, TRUE}, {8, FirstRunPage::kChannelScan, FALSE, TRUE},
      {0, FirstRunPage::kChannelScan, FALSE, TRUE},     {0x800, FirstRunPage::kChannelScan, TRUE, TRUE},
  };
  for (const auto& c : cases) {
    ResetFlags();
    EXPECT_EQ(CViewerApp::ChooseFirstRunPage(c.type, c.noChannelLists), c.page) << std::hex << c.type;
    EXPECT_EQ(g_bOpenScanFirst, c.scanFirst) << std::hex << c.type;
  }
}

// The start-mode 2 probe: a short-lived device manager finds the home's receivers.
class ViewerAppProbeTest : public ViewerAppTest {};

TEST_F(ViewerAppProbeTest, ProbeReceiversSetsTheKindOfASingleTuner) {
  std::ifstream in(win32::ResourceFolder() + "/home/hardware.ini");
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function instead of reading the file.
  const std::string defaultHome((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const struct {
    std::string hardware;
    // The hybrid device has two sections but counts as one tuner, and its analog side decides the
    // flag.
    int tuners;
    BOOL sat, ter, ana;
  } cases[] = {
      {defaultHome, 4, FALSE, FALSE, FALSE},
      {"[Receiver 1]\nName=Sat\nRow=18\n", 1, TRUE, FALSE, FALSE},
      {"[Receiver 1]\nName=Hybrid\nRow=1\n[Analog Receiver 1]\nName=Hybrid Analog\nKind=USB hybrid\n", 1, FALSE,
       FALSE, TRUE},
      {"[Receiver 1]\nName=Ter\nRow=14\n", 1, FALSE, TRUE, FALSE},
      {"[Receiver 1]\nName=Half\nRow=1\n", 1, FALSE, TRUE, FALSE},  // counted though it got no graph
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hardware.substr(0, 40));
    ResetFlags();
    home_.Write("hardware.ini", c.hardware);
    // The file just written takes effect only through this reload, so it must come before the
    // probe.
    drivers::ConfigError error;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&error)) << error.Text();
    CViewerApp::ProbeReceivers();
    EXPECT_EQ(g_nTunerCount, c.tuners);
    EXPECT_EQ(g_bSingleSatellite, c.sat);
    EXPECT_EQ(g_bSingleTerrestrial, c.ter);
    EXPECT_EQ(g_bSingleAnalog, c.ana);
    EXPECT_FALSE(g_bSingleOpenCable);
  }
}

void SetUserString(const char* key, const char* name, const char* value) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  // The size of a REG_SZ value includes the terminating null, hence the + 1.
  RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
  RegCloseKey(k);
}

TEST_F(ViewerAppTest, CountryCodeFromTheLocationOrTheLocale) {
  const struct {
    const char* geo;
    // The expected dialling code; 0 stands for a location without one, an unknown number such as
    // 999999, or text that is no number.
    int code;
  } geos[] = {{"3", 93},   {"94", 49},      {"244", 1}, {"242", 44}, {"45", 86}, {"237", 886},
              {"122", 81}, {"12", 61},      {"7299303", 0}, {"247", 7}, {"999999", 0}, {"x", 0}};
  win32::WindowsVersion xp;
  xp.major = 5;
  xp.minor = 1;
  win32::SetWindowsVersion(xp);
  // Nothing stored: the user's hive shows the locale's, as Windows fills it.
  ASSERT_TRUE(win32::SetLocale(0x0407));
  // Fills the user's hive anew from the German locale set just before, which gives 49.
  win32::ReloadRegistry();
  EXPECT_EQ(GetCountryCode(), 49);
  win32::SetLocale(0);
  for (const auto& g : geos) {
    SetUserString("Control Panel\\International\\Geo", "Nation", g.geo);
    EXPECT_EQ(GetCountryCode(), g.code) << g.geo;
  }
  // The location still holds "x" from the last row, which gave 0. The 31 expected under version
  // 6.1 can therefore only come from this value.
  SetUserString("Control Panel\\International", "iCountry", "31");
  win32::WindowsVersion seven;
  seven.major = 6;
  seven.minor = 1;
  win32::SetWindowsVersion(seven);
  EXPECT_EQ(GetCountryCode(), 31);

  int n = 0;
  const CountryCodeRow* rows = CountryCodeTable(&n);
  ASSERT_EQ(n, 260);
  EXPECT_EQ(rows[0].geoId, 3u);
  // 260 different ids that begin with 3 and end with 247 cannot be in ascending order, so a lookup
  // must not rely on one.
  EXPECT_EQ(rows[n - 1].geoId, 247u);
  std::set<uint32_t> ids;
  // insert reports false in second when the id is already in the set, which names the duplicate
  // row.
  for (int i = 0; i < n; ++i) EXPECT_TRUE(ids.insert(rows[i].geoId).second) << "GeoID twice: " << rows[i].geoId;
}

}  // namespace
