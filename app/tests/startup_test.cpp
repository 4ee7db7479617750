// The start-up on the class library: InitInstance with its frame, a second
// instance, saving on close, and the About box with its language texts.
#include <gtest/gtest.h>

#include "SettingsSeed.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/AboutDlg.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "codecs/decoders.h"
#include "drivers/receiver_state.h"
#include "mfc/ui_test.h"
#include "skin/SkinDialog.h"
#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "win32/handle.h"
#include "win32/home.h"
#include "win32/path.h"
#include "win32/named.h"
#include "win32/registry.h"
#include "win32/sync.h"
#include "win32/window.h"

namespace {

using apptest::kSettingsKey;
constexpr UINT kReport = WM_USER + 7;

using apptest::SeedDword;
using apptest::SeedString;

// A value the program saved (under the user's shadow of the settings key), "missing" when absent.
std::string Saved(const char* name) { return apptest::Stored(HKEY_CURRENT_USER, kSettingsKey, name); }

std::string ShippedEnglish() {
  std::ifstream in(SARN_RESOURCE_DIR "/home/Language/English.txt", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void ResetGlobals() {
  g_bExitRequested = g_bSwitchW = g_bOpenScanFirst = g_bPasswordSet = FALSE;
  g_strLanguageFile.Empty();
}

class StartupTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    ResetGlobals();
    SeedString("PATH", "C:\\");
    SeedString("Language", "English");
    // The default home's receivers: the frame starts only with a receiver it can open.
    std::ifstream in(SARN_RESOURCE_DIR "/home/hardware.ini");
    home_.Write("hardware.ini", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    // And its satellite list, which the Channel Scan sheet's satellite page reads.
    std::ifstream satellites(SARN_RESOURCE_DIR "/home/satellite.dll", std::ios::binary);
    home_.Write("satellite.dll",
                std::string(std::istreambuf_iterator<char>(satellites), std::istreambuf_iterator<char>()));
    drivers::ConfigError error;
    ASSERT_TRUE(drivers::ReloadInstalledHardware(&error)) << error.Text();
    codecs::RegisterBuiltinCodecFilters();  // the decoders the program's start makes available
  }
  void TearDown() override {
    if (HWND h = FindWindow(kMainWindowClassName, nullptr)) DestroyWindow(h);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
};

TEST_F(StartupTest, InitInstanceShowsTheFrameAndClosingItSavesTheSettings) {
  SeedDword("FirstRun", 1);
  SeedDword("Volume", 37);
  // Start mode 1 on a home without channels opens the Channel Scan sheet; the user closes it.
  std::string sheet = "none";
  win32::test::OnNextDialog([&](HWND dialog) {
    sheet = win32::test::Text(dialog);
    ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  CViewerApp app;
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(sheet, "Channel Scan");
  EXPECT_NE(app.m_hSingleInstanceMutex, nullptr);
  EXPECT_NE(g_nActivateMessage, 0u);
  EXPECT_TRUE(mfc::ControlContainerEnabled());
  EXPECT_TRUE(mfc::Enable3dControlsCalled());
  EXPECT_STREQ(app.m_pszRegistryKey, "Tarquel Technology");

  auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  HWND main = FindWindow(kMainWindowClassName, nullptr);
  ASSERT_EQ(main, frame->m_hWnd);
  EXPECT_TRUE(IsWindowVisible(main));
  char title[64] = {};
  GetWindowTextA(main, title, sizeof title);
  EXPECT_STREQ(title, "Quorvane digital TV");  // the frame's creation names it over resource 128
  WNDCLASS wc{};
  ASSERT_TRUE(GetClassInfo(AfxGetInstanceHandle(), kMainWindowClassName, &wc));
  EXPECT_NE(wc.hIcon, nullptr);  // icon 128 of the resource script
  EXPECT_EQ(frame->m_nVolume, 37);
  EXPECT_STREQ(g_strLanguageFile, "C:\\Language\\English.txt");
  ASSERT_TRUE(skin::Frame().languageFile);
  EXPECT_STREQ(skin::Frame().languageFile(), "C:\\Language\\English.txt");  // skinned windows' tooltips
  EXPECT_EQ(frame->m_nFirstRun, 0);  // the start mode acts once

  frame->SetWindowPos(nullptr, 10, 20, 300, 225, SWP_NOZORDER);  // 4:3, as the frame's aspect lock keeps it
  frame->PostMessage(WM_CLOSE);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(app.m_hSingleInstanceMutex, nullptr);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_EQ(Saved("FirstRun"), "#0");
  EXPECT_EQ(Saved("Volume"), "#37");
  EXPECT_EQ(Saved("PlayWindowPos"), "20,245,10,310,0");
}

// A running program: its frame is up, another window has the front. kReport
// to the frame ends it with 1 when the frame has come to the front by then.
// args[0]: the test's home, whose receivers the frame opens.
SARN_CHILD(RunningProgram) {
  if (args.empty() || !win32::SetHomeFolder(args[0]) || !drivers::ReloadInstalledHardware()) return 93;
  codecs::RegisterBuiltinCodecFilters();
  CViewerApp app;
  if (!app.InitInstance() || !app.m_pMainWnd) return 90;
  HWND main = app.m_pMainWnd->m_hWnd;
  WNDCLASS wc{};
  wc.lpszClassName = "SarnOther";
  wc.lpfnWndProc = DefWindowProc;
  RegisterClass(&wc);
  HWND other = CreateWindowEx(0, "SarnOther", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
  if (!other) return 91;
  SetForegroundWindow(other);
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0) {
    if (m.message == kReport) return GetForegroundWindow() == main ? 1 : 2;
    DispatchMessage(&m);
  }
  return 92;
}

TEST_F(StartupTest, ASecondProgramBringsTheFirstForwardAndQuitsWithoutAWindow) {
  sarn::test::Child first("RunningProgram", {home_.Path()});
  HWND main = nullptr;
  for (int i = 0; i < 2000 && !main; ++i) {
    main = FindWindow(kMainWindowClassName, nullptr);
    if (!main) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(main);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the other window takes the front

  {
    CViewerApp second;
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(second.m_pMainWnd, nullptr);
    EXPECT_EQ(FindWindow(kMainWindowClassName, nullptr), main);  // no frame of its own
    second.ExitInstance();
  }
  PostMessage(main, kReport, 0, 0);
  EXPECT_EQ(first.Wait(), 1);
}

TEST_F(StartupTest, TheBlockingMutexStopsTheStartBeforeAnyFrame) {
  HANDLE block = CreateMutexA(nullptr, FALSE, kStartBlockMutexName);
  ASSERT_NE(block, nullptr);
  CViewerApp app;
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(FindWindow(kMainWindowClassName, nullptr), nullptr);
  EXPECT_TRUE(g_strLanguageFile.IsEmpty());  // the settings were not read
  app.ExitInstance();
  CloseHandle(block);
}

struct AboutCase {
  const char* name;
  const char* language;      // the language file's content; null: the shipped English file
  const char* versionInfo;   // "Version Information"; null: none stored
  const char* caption;
  const char* version;       // the text of IDC_ABOUT_VERSION
  const char* ok;
};

class AboutBoxTest : public StartupTest, public ::testing::WithParamInterface<AboutCase> {};

TEST_P(AboutBoxTest, TextsComeFromTheLanguageFileOverTheTemplate) {
  const AboutCase& c = GetParam();
  home_.Write("Language/English.txt", c.language ? c.language : ShippedEnglish());
  if (c.versionInfo) SeedString("Version Information", c.versionInfo);
  CViewerApp app;
  app.OnAppAbout();  // no main window yet: nothing opens
  ASSERT_TRUE(app.InitInstance());

  std::string caption, version, ok;
  bool programShown = true, ran = false;
  mfc::test::OnNextDialog([&](CDialog* d) {
    ran = true;
    char text[128] = {};
    GetWindowTextA(d->m_hWnd, text, sizeof text);
    caption = text;
    version = mfc::test::Text(d, IDC_ABOUT_VERSION);
    ok = mfc::test::Text(d, IDOK);
    programShown = mfc::test::IsVisible(d, IDC_ABOUT_PROGRAM);
    mfc::test::Click(d, IDOK);
  });
  mfc::test::Command(app.m_pMainWnd, ID_APP_ABOUT);
  ASSERT_TRUE(ran);
  EXPECT_EQ(caption, c.caption);
  EXPECT_EQ(version, c.version);
  EXPECT_EQ(ok, c.ok);
  EXPECT_FALSE(programShown);
  app.m_pMainWnd->DestroyWindow();
  app.ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AboutBoxTest,
    ::testing::Values(
        AboutCase{"Shipped", nullptr, nullptr, "About Sarnovite", "Sarnovite digital TV " SARN_VERSION, "OK"},
        // Other dialogs' captions and pages are not taken; the last line of a control wins.
        AboutCase{"Own",
                  "Dialog0=Info\nDialog1=Not this one\nPage1=Skip\nOk=Fine\n1469=Quorvane TV\nOkay=Good\n"
                  "1977=\n4242=No such control\n",
                  "2.1 build 7", "Info", "Quorvane TV 2.1 build 7", "Good"},
        // No language text: the template's caption and the string table's program name.
        AboutCase{"Empty", "", nullptr, "About Sarnovite", "Sarnovite digital TV " SARN_VERSION, "OK"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
