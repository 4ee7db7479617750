// The Channel Scan sheet: its pages for the receivers' type bits, their tab
// titles, the frame's page pointers while it runs and its re-opening after an
// empty scan; the Configuration command; the skin menu; help.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SetupSheetsFrame.h"
#include "app/AppGlobals.h"
#include "mfc/app.h"
#include "mfc/ui_test.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListPanel.h"
#include "scan/TerrestrialSetupPage.h"
#include "win32/home.h"
#include "win32/shell.h"

namespace {

using apptest::SetupSheetsTest;
using apptest::SheetFrame;
using Page = CMainFrame::ScanSheetPage;
using Pages = std::vector<Page>;

// Short names keep the expected page lists below readable on one line each.
constexpr Page kEasy = Page::kEasySetup, kSat = Page::kSatellite, kCab = Page::kCable, kOpen = Page::kOpenCable,
               kTer = Page::kTerrestrial, kTv = Page::kTvVideo, kFm = Page::kFm, kDev = Page::kDeviceSetup;

// Checks two things for each set of type bits: the full page list that ChannelScanPages works out,
// and the tabs of the sheet that really runs. The second list may be shorter, and when it is empty
// OnChannelScan opens nothing.
TEST_F(SetupSheetsTest, TheChannelScanSheetHasThePagesOfTheReceiversInstalled) {
  const struct {
    const char* what;
    bool manager;
    DWORD bits;
    Pages pages;                    // in the sheet's order
    std::vector<std::string> tabs;  // of the pages built so far; none: the sheet does not run
  } cases[] = {
      {"only satellite", true, 0x1, {kEasy, kSat, kDev}, {"Satellite Setup"}},
      {"a terrestrial receiver", true, 0x8, {kEasy, kTer, kDev}, {"Terrestrial Setup"}},
      {"terrestrial of type 0x20000", true, 0x20000, {kEasy, kDev}, {}},
      {"the default home's four", true, 0x1 | 0x2 | 0x4 | 0x8 | 0x100000, {kEasy, kSat, kCab, kOpen, kTer, kDev},
       {"Satellite Setup", "Terrestrial Setup"}},
      {"analog TV with FM", true, 0x800, {kEasy, kTv, kFm, kDev}, {}},
      {"analog TV only", true, 0x4000, {kEasy, kTv, kDev}, {}},
      {"cable of type 128", true, 0x80, {kEasy, kCab, kDev}, {}},
      {"every kind", true, 0x7FFFFF, {kEasy, kSat, kCab, kOpen, kTer, kTv, kFm, kDev},
       {"Satellite Setup", "Terrestrial Setup"}},
      {"no device manager", false, 0x8, {kEasy, kDev}, {}},
  };
  for (const auto& c : cases) {
    // A plain calculation from its two arguments, so it is checked apart from the frame. Easy
    // setup comes first and device setup last in each case; bits 0x800 add TV and FM between them,
    // 0x4000 only TV.
    EXPECT_EQ(CMainFrame::ChannelScanPages(c.manager, c.bits), c.pages) << c.what;
    devices_.typeBits = c.bits;
    // Without a manager the bits don't count: 0x8 would give a terrestrial page, but only the
    // first and last pages remain.
    frame_->m_pDeviceManager = c.manager ? &devices_ : nullptr;
    // The record grows with each sheet, so it is emptied to let the checks below speak of this
    // case alone.
    frame_->runs.clear();
    frame_->OnChannelScan();
    if (c.tabs.empty()) {
      EXPECT_TRUE(frame_->runs.empty()) << c.what;
      // With no sheet there is no entry in runs, so the checks of runs[0] must be skipped.
      continue;
    }
    ASSERT_EQ(frame_->runs.size(), 1u) << c.what;
    EXPECT_EQ(frame_->runs[0].caption, "Channel Scan") << c.what;
    EXPECT_EQ(frame_->runs[0].tabs, c.tabs) << c.what;
    // The page pointers are expected to be set just when the page's tab is there, so the list of
    // tabs serves as the answer for both.
    auto has = [&](const char* tab) { return std::find(c.tabs.begin(), c.tabs.end(), tab) != c.tabs.end(); };
    EXPECT_EQ(frame_->runs[0].terrestrialPageSet, has("Terrestrial Setup")) << c.what;
    EXPECT_EQ(frame_->runs[0].satellitePageSet, has("Satellite Setup")) << c.what;
  }
  frame_->m_pDeviceManager = &devices_;
}

TEST_F(SetupSheetsTest, AnEmptyTitleKeepsThePagesOwnCaption) {
  // The entry is there but empty, which must not blank the tab.
  home_.Write("Language/English.txt", "Dialog14=\n");
  devices_.typeBits = 8;
  frame_->OnChannelScan();
  ASSERT_EQ(frame_->runs.size(), 1u);
  // The expected caption is asked from a fresh page, so this test holds when the dialog's own
  // caption changes.
  CPageTerrestrialSetup page;
  EXPECT_EQ(frame_->runs[0].tabs, (std::vector<std::string>{page.GetTitle().GetString()}));
}

// The frame points to its pages only while the sheet is open. A pointer kept longer would send
// scan messages to a destroyed page.
TEST_F(SetupSheetsTest, ThePagesGoWithTheSheetAndNoScanMessageReachesThemAfter) {
  devices_.typeBits = 8;
  // After the sheet closes this address is only compared with null, never followed, because the
  // page is gone by then.
  CWnd* scanPage = nullptr;
  frame_->whileOpen = [&](SheetFrame* frame) {
    scanPage = reinterpret_cast<CWnd*>(frame->m_pTerrestrialSetupPage);
    frame->SetScanPage(scanPage);
    frame->SetScanPage(nullptr);  // ignored
    EXPECT_EQ(frame->m_pScanPage, scanPage);
    return IDOK;
  };
  frame_->OnChannelScan();
  ASSERT_NE(scanPage, nullptr);
  // Was set by hand while the sheet was open, so the frame itself has to clear it together with
  // the pointers below.
  EXPECT_EQ(frame_->m_pScanPage, nullptr);
  EXPECT_EQ(frame_->m_pTerrestrialSetupPage, nullptr);
  EXPECT_EQ(frame_->m_pSatelliteSetupPage, nullptr);
  EXPECT_EQ(frame_->m_pChannelScanSheet, nullptr);
}

TEST_F(SetupSheetsTest, AnEmptyScanClosesTheSheetAndOpensItOnceMore) {
  devices_.typeBits = 8;
  int open = 0;
  // Called once for each sheet while it is open; the return value is the sheet's result.
  frame_->whileOpen = [&](SheetFrame* frame) {
    // The summary of the first scan found nothing; in the second sheet the user closes it.
    if (++open == 1) frame->ReopenChannelScanAfterEmptyScan();
    return IDOK;
  };
  frame_->OnChannelScan();
  // Both sheets have run by the time the one call to OnChannelScan returns.
  EXPECT_EQ(frame_->runs.size(), 2u);
  // A request left standing would open an extra sheet the next time the user closes one.
  EXPECT_FALSE(frame_->m_bReopenChannelScan);
  frame_->ReopenChannelScanAfterEmptyScan();  // no sheet open: nothing to close or open
  EXPECT_EQ(frame_->runs.size(), 2u);
  EXPECT_FALSE(frame_->m_bReopenChannelScan);
}

TEST_F(SetupSheetsTest, TheConfigurationCommandRunsNoSheetWithoutPages) {
  // Sets bits for receivers of all kinds, so the missing sheet can't be put down to a home without
  // devices.
  devices_.typeBits = 0x7FFFFF;
  mfc::test::Command(frame_, 32783);
  EXPECT_TRUE(frame_->runs.empty());
}

// The frame takes the application's .HLP path, swaps the ending for .chm and makes the help call
// only when that file exists.
TEST_F(SetupSheetsTest, HelpOpensTheChmBesideTheHelpPathOnlyWhenItExists) {
  CWinApp app;
  const std::string help = app.m_pszHelpFilePath;
  ASSERT_GT(help.size(), 4u);
  EXPECT_EQ(help.substr(help.size() - 4), ".HLP");
  const std::string chm = help.substr(0, help.size() - 4) + ".chm";
  const size_t before = win32::HelpCalls().size();
  // The file isn't there yet, so the number of calls must stay as it was.
  frame_->WinHelp(7, HELP_CONTEXT);
  EXPECT_EQ(win32::HelpCalls().size(), before) << "no help file";

  // The path below the home folder starts after the three characters C:\, which substr(3) cuts
  // off.
  home_.Write(chm.substr(3), "help");  // below C:
  const struct {
    UINT command;
    UINT shown;
  } cases[] = {{HELP_CONTEXT, HH_DISPLAY_TOPIC}, {HELP_QUIT, 2}, {HELP_FINDER, HH_DISPLAY_TOPIC}};
  // The context number 7 is dropped, as the data of 0 shows. HELP_CONTEXT and HELP_FINDER both
  // become HH_DISPLAY_TOPIC, while HELP_QUIT passes through as its own value, 2.
  for (const auto& c : cases) {
    frame_->WinHelp(7, c.command);
    const std::vector<win32::HelpRecord> calls = win32::HelpCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().file, chm);
    EXPECT_EQ(calls.back().caller, nullptr);
    EXPECT_EQ(calls.back().command, c.shown) << c.command;
    EXPECT_EQ(calls.back().data, 0u);
  }
  mfc::test::Command(frame_, 57670);  // F1 and the panel's Help button
  // Three calls from the cases and one from this command; the attempt without a file added none.
  EXPECT_EQ(win32::HelpCalls().size(), before + 4);
}

// The skin menu on the default skin and a copy of it named "Other".
class SkinMenuTest : public SetupSheetsTest {
 protected:
  // The order matters: the base creates the frame and home, then the skin files must exist before
  // LoadSkins reads them by install path and skin name. A failed assertion here keeps the test
  // body from running.
  void SetUp() override {
    SetupSheetsTest::SetUp();
    ASSERT_TRUE(win32::PopulateHome(home_.Path()));  // the default skin
    std::filesystem::copy(SARN_RESOURCE_DIR "/home/Skins/default", home_.File("Skins/Other"),
                          std::filesystem::copy_options::recursive);
    frame_->m_strInstallPath = "C:";
    frame_->m_strSkin = "default";
    frame_->LoadSkins();
    ASSERT_NE(frame_->m_pControlPanel, nullptr);
    // Moves the panel to left 30, top 40, a place the tests can recognise when the panel is made
    // again. The size stays as the skin set it.
    frame_->m_pControlPanel->SetWindowPos(nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The names are filled in by hand because no menu is opened here. A command id is 32020 plus
    // the place in this list: 32020 is "default", 32021 is "Other".
    frame_->m_skinMenuNames.Add("default");
    frame_->m_skinMenuNames.Add("Other");
  }
};

TEST_F(SkinMenuTest, TheCurrentSkinChangesNothing) {
  CControlPanel* panel = frame_->m_pControlPanel;
  // Both the object and its window are kept, since a panel made again could differ in either one.
  const HWND panelWindow = panel->m_hWnd;
  // Differs from the menu's name only in case, which must still count as the same skin.
  frame_->m_strSkin = "DEFAULT";
  // A made-up position. It would be overwritten by the real rectangle if the panels were made
  // again.
  frame_->m_strPanelPos = "1,2,3,4,0";
  frame_->SendMessage(WM_COMMAND, 32020);
  EXPECT_EQ(frame_->m_pControlPanel, panel);
  EXPECT_TRUE(::IsWindow(panelWindow));
  EXPECT_STREQ(frame_->m_strPanelPos, "1,2,3,4,0");
  EXPECT_STREQ(frame_->m_strSkin, "DEFAULT");
  // The list belongs to one opening of the menu, so even a choice that changes nothing uses it up.
  EXPECT_EQ(frame_->m_skinMenuNames.GetSize(), 0);
}

TEST_F(SkinMenuTest, AnotherSkinMakesThePanelsAgainWhereTheyWere) {
  const struct {
    const char* what;
    bool listShown;
  } cases[] = {{"channel list shown", true}, {"channel list hidden", false}};
  for (const auto& c : cases) {
    // Each case goes over to the skin not in use.
    const bool toOther = frame_->m_strSkin.CompareNoCase("Other") != 0;
    const std::string skin = toOther ? "Other" : "default";
    ASSERT_NE(frame_->m_pProgramListPanel, nullptr);
    // Set before the change, because the new list must take its visibility from the old one.
    frame_->m_pProgramListPanel->ShowWindow(c.listShown ? SW_SHOW : SW_HIDE);
    // The choice in the previous case emptied the list, so it has to be filled again before a
    // command id means anything.
    frame_->m_skinMenuNames.RemoveAll();
    frame_->m_skinMenuNames.Add("default");
    frame_->m_skinMenuNames.Add("Other");
    RECT rc{};
    frame_->m_pControlPanel->GetWindowRect(&rc);
    // Keeps the window handle, not the panel pointer, because it can still be asked about with
    // IsWindow once the old panel is gone.
    const HWND oldPanel = frame_->m_pControlPanel->m_hWnd;
    char want[64];
    // Same order as in the settings: top, bottom, left, right and a 0. With the panel at left 30,
    // top 40 the text begins with 40 and has 30 in third place.
    std::snprintf(want, sizeof want, "%d,%d,%d,%d,0", static_cast<int>(rc.top), static_cast<int>(rc.bottom),
                  static_cast<int>(rc.left), static_cast<int>(rc.right));
    frame_->SendMessage(WM_COMMAND, toOther ? 32021 : 32020);
    EXPECT_EQ(std::string(frame_->m_strSkin), skin) << c.what;
    EXPECT_STREQ(frame_->m_strPanelPos, want) << c.what;
    EXPECT_EQ(std::string(g_strSkinFolder), "C:\\Skins\\" + skin + "\\") << c.what;
    EXPECT_FALSE(::IsWindow(oldPanel)) << c.what;
    ASSERT_NE(frame_->m_pControlPanel, nullptr) << c.what;
    RECT now{};
    frame_->m_pControlPanel->GetWindowRect(&now);
    // Only the corner is compared; the size comes from the skin.
    EXPECT_EQ(now.left, rc.left) << c.what;
    EXPECT_EQ(now.top, rc.top) << c.what;
    ASSERT_NE(frame_->m_pProgramListPanel, nullptr) << c.what;
    EXPECT_EQ(frame_->m_pProgramListPanel->IsWindowVisible() != FALSE, c.listShown) << c.what;
    EXPECT_EQ(frame_->m_skinMenuNames.GetSize(), 0) << c.what;
  }
}

// A new panel starts without text, so the frame has to tell it again what is playing. From
// C:\Record\News 0800.ts the folder and the ending are dropped.
TEST_F(SkinMenuTest, AFilePlayedShowsItsNameOnTheNewPanel) {
  devices_.playModes[0] = 3;
  devices_.states[0] = 5;
  frame_->m_strPlayFilePath = "C:\\Record\\News 0800.ts";
  // SetUp has already loaded a skin, so texts from that time are cleared to leave only those of
  // the change.
  frame_->panelTexts.clear();
  frame_->SendMessage(WM_COMMAND, 32021);
  EXPECT_EQ(frame_->panelTexts, (std::vector<std::string>{"0 News 0800"}));
}

// With two names, 32022 is the first place past the end and 32120 is place 100. Unlike a valid
// choice, neither empties the list.
TEST_F(SkinMenuTest, AChoiceBeyondTheListChangesNothing) {
  frame_->SendMessage(WM_COMMAND, 32022);
  frame_->SendMessage(WM_COMMAND, 32120);
  EXPECT_STREQ(frame_->m_strSkin, "default");
  EXPECT_EQ(frame_->m_skinMenuNames.GetSize(), 2);
}

}  // namespace
