// The screen after the start on a new home: the skinned main window with its
// control panel and channel list, compared with fixtures/main-window-new-home.png.
// Refresh after a deliberate change with
//   SARN_UPDATE_PICTURES=1 build/test/bin/app_tests --gtest_filter='MainFrameCreatePicture*'
// and look at the picture before committing it.
#include <gtest/gtest.h>

#include "SettingsSeed.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "codecs/decoders.h"
#include "display/display.h"
#include "drivers/receiver_state.h"
#include "gdi/paint.h"
#include "mfc/ui_test.h"
#include "sarn/temp_home.h"
#include "win32/home.h"
#include "win32/registry.h"

namespace {

// Pixels whose channels differ by more than this count as different; text drawing
// may move a little without the layout changing.
constexpr int kChannelTolerance = 48;
constexpr double kDifferentShare = 0.005;

int ChannelDistance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    if (d > most) most = d;
  }
  return most;
}

class MainFrameCreatePictureTest : public sarn::test::HomeTest {};

TEST_F(MainFrameCreatePictureTest, TheNewHomeShowsTheSkinnedFrameWithItsPanels) {
  g_bExitRequested = FALSE;
  ASSERT_TRUE(win32::PopulateHome(home_.Path()));
  apptest::SeedString("PATH", "C:\\");
  drivers::ConfigError error;
  ASSERT_TRUE(drivers::ReloadInstalledHardware(&error)) << error.Text();
  codecs::RegisterBuiltinCodecFilters();

  // The first run opens the Channel Scan sheet; the user closes it.
  std::string sheet = "none";
  win32::test::OnNextDialog([&](HWND dialog) {
    sheet = win32::test::Text(dialog);
    ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  CViewerApp app;
  ASSERT_TRUE(app.InitInstance());
  ASSERT_NE(app.m_pMainWnd, nullptr);
  EXPECT_EQ(sheet, "Channel Scan");
  mfc::test::Pump();

  gdi::Frame screen;
  gdi::ComposeDesktop(&screen);
  const std::string expected = std::string(SARN_FIXTURE_DIR) + "/main-window-new-home.png";
  const char* update = std::getenv("SARN_UPDATE_PICTURES");
  if (update && *update == '1') {
    ASSERT_TRUE(display::SavePng(screen, expected));
  } else {
    gdi::Frame want;
    ASSERT_TRUE(display::LoadPng(expected, &want)) << expected;
    ASSERT_EQ(screen.width, want.width);
    ASSERT_EQ(screen.height, want.height);
    size_t differ = 0;
    for (size_t i = 0; i < want.pixels.size(); ++i)
      differ += ChannelDistance(want.pixels[i], screen.pixels[i]) > kChannelTolerance;
    const std::string actual = home_.Path() + "/main-window-new-home-actual.png";
    if (differ) display::SavePng(screen, actual);
    EXPECT_LE(differ, static_cast<size_t>(want.pixels.size() * kDifferentShare))
        << "the screen differs; the picture made is in " << actual;
  }

  app.m_pMainWnd->DestroyWindow();
  mfc::test::Pump();
  CWnd::DeleteTempMap();
  app.ExitInstance();
}

}  // namespace
