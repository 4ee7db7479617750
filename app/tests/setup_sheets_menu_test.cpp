// The context menu of the video: its items, labels and check marks by the
// current device's state and the frame's settings, in a window and in full screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SetupSheetsFrame.h"
#include "mfc/ui_test.h"
#include "win32/menu.h"
#include "win32/scripted.h"

namespace {

using apptest::SetupSheetsTest;

// The menu the frame tracked: "id label" per item, "*" after a checked one, "-" for a separator.
std::vector<std::string> ShownMenu(UINT* flags = nullptr) {
  // The list holds the menus recorded so far; the last one belongs to the latest opening.
  std::vector<win32::ModalShown> shown = win32::test::Shown(win32::kModalMenu);
  // An entry that fits no real item, so a menu that never opened shows up as such in the failure
  // text.
  if (shown.empty()) return {"no menu"};
  if (flags) *flags = shown.back().flags;
  std::vector<std::string> items;
  for (const win32::ModalItem& item : shown.back().items) {
    if (item.flags & MF_SEPARATOR) {
      items.push_back("-");
      continue;
    }
    items.push_back(std::to_string(item.id) + " " + item.text + ((item.flags & MF_CHECKED) ? "*" : ""));
  }
  return items;
}

// Relies on the "*" that ShownMenu puts at the end; separators and unchecked items drop out.
std::vector<std::string> Checked(const std::vector<std::string>& menu) {
  std::vector<std::string> checked;
  for (const std::string& item : menu)
    if (!item.empty() && item.back() == '*') checked.push_back(item);
  return checked;
}

class ContextMenuTest : public SetupSheetsTest {
 protected:
  // Opens the menu through the real message and returns what was shown, without choosing anything
  // from it.
  std::vector<std::string> Open(UINT* flags = nullptr) {
    win32::ClearModalScripts();
    win32::SetModalRecording(true);
    // The answer is set before the message goes out, because the menu is modal and SendMessage
    // comes back only once it is closed. An id of 0 chooses no item.
    mfc::test::ChooseMenu(0);
    frame_->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window_), MAKELPARAM(40, 30));
    return ShownMenu(flags);
  }
};

TEST_F(ContextMenuTest, AnIdleWindowedFrameShowsTheItemsInOrder) {
  // Index 1 means two devices, few enough for Last Channel to appear, which makes this the full
  // menu of 30 entries.
  devices_.lastIndex = 1;
  UINT flags = 0;
  EXPECT_EQ(Open(&flags), (std::vector<std::string>{
                              "32771 Play", "32772 Pause", "32773 Stop*", "32778 Record", "32873 Fast Backward",
                              "32872 Fast Forward", "32874 Time Shifting", "-", "32870 Channel Up",
                              "32871 Channel Down", "32816 Last Channel", "32877 EPG", "32875 Preview",
                              "32876 Capture", "32878 Teletext", "33121 Language", "32892 Mute", "-",
                              "32783 Configuration", "33111 Channel Scan", "32780 Recording", "32864 Favorite List",
                              "32858 Control Panel*", "33144 Whole screen", "-", "32817 Top Most", "-",
                              "57664 About", "-", "57665 Exit"}));
  // Lets the right button choose items too, as a menu opened with that button should.
  EXPECT_TRUE(flags & TPM_RIGHTBUTTON);
}

// Only the marks are compared, so each case names just the items its state, mute, top-most and
// panel settings check.
TEST_F(ContextMenuTest, CheckMarksFollowTheDeviceStateAndTheSettings) {
  const struct {
    const char* what;
    int state;
    // The frame's own settings add marks independently of the device state, so most cases leave
    // them 0 to keep the state's mark alone in the list.
    BOOL mute, topMost, showPanel;
    std::vector<std::string> checked;
  } cases[] = {
      {"live", 1, FALSE, FALSE, 0, {"32771 Play*"}},
      {"idle, panel shown", 2, FALSE, FALSE, 1, {"32773 Stop*", "32858 Control Panel*"}},
      {"file paused", 3, FALSE, FALSE, 0, {"32772 Pause*"}},
      {"recording", 4, FALSE, FALSE, 0, {"32778 Record*"}},
      {"file playing, muted", 5, TRUE, FALSE, 0, {"32771 Play*", "32892 Mute*"}},
      {"time shift paused", 6, FALSE, FALSE, 0, {"32874 Time Shifting*"}},
      {"time shift playing, on top", 7, FALSE, TRUE, 0, {"32874 Time Shifting*", "32817 Top Most*"}},
      {"time-shift fast forward", 8, FALSE, FALSE, 0, {}},
      {"file fast forward", 10, FALSE, FALSE, 0, {"32872 Fast Forward*"}},
      {"file fast backward", 11, FALSE, FALSE, 0, {"32873 Fast Backward*"}},
      {"scanning", 12, FALSE, FALSE, 0, {}},
  };
  for (const auto& c : cases) {
    // Each menu is built from the values at its opening, so the one frame can serve all the cases.
    devices_.states[0] = c.state;
    frame_->m_bMute = c.mute;
    frame_->m_nTopMost = c.topMost;
    frame_->m_nShowPanel = c.showPanel;
    EXPECT_EQ(Checked(Open()), c.checked) << c.what;
  }
}

TEST_F(ContextMenuTest, LastChannelShowsOnlyForAtMostTwoManagedDevices) {
  const struct {
    bool manager;
    // The highest device index, not the count: 1 still shows the item, 2 is one device too many.
    int lastIndex;
    bool shown;
  } cases[] = {{true, 0, true}, {true, 1, true}, {true, 2, false}, {true, 4, false}, {false, 1, false}};
  for (const auto& c : cases) {
    devices_.lastIndex = c.lastIndex;
    frame_->m_pDeviceManager = c.manager ? &devices_ : nullptr;
    const std::vector<std::string> menu = Open();
    const bool shown = std::find(menu.begin(), menu.end(), "32816 Last Channel") != menu.end();
    EXPECT_EQ(shown, c.shown) << c.lastIndex << (c.manager ? "" : " without a manager");
    // The item goes without leaving a gap or a second separator, so the menu shrinks from 30
    // entries to exactly 29.
    EXPECT_EQ(menu.size(), c.shown ? 30u : 29u);
  }
  // The last case ran without a manager, so the frame gets its own back.
  frame_->m_pDeviceManager = &devices_;
}

TEST_F(ContextMenuTest, FullScreenOffersThePanelOfFullScreenAndTheRestore) {
  const struct {
    const char* what;
    std::string language;
    int showPanelFull;
    std::vector<std::string> tail;  // the two items before the last separators
  } cases[] = {
      {"own texts", "String194=Back to the window\n", 1, {"33129 Control Panel*", "33144 Back to the window"}},
      {"no texts", "", 0, {"33129 Control Panel", "33144 Restore Screen"}},
  };
  // Full screen is the maximised state of the frame; the assertion below makes sure the cases
  // don't run against the windowed menu.
  frame_->ShowWindow(SW_SHOWMAXIMIZED);
  ASSERT_TRUE(frame_->IsZoomed());
  for (const auto& c : cases) {
    // Written while the frame is already running, and the labels still follow, so the texts are
    // read again for each menu.
    home_.Write("Language/English.txt", c.language);
    frame_->m_nShowPanel = 1;  // the windowed setting does not count in full screen
    // Full screen has a setting and an id of its own for the panel item, 33129 in place of 32858.
    // In the second case it is 0 while the windowed one is 1, and the mark must be gone.
    frame_->m_nShowPanelFullScreen = c.showPanelFull;
    const std::vector<std::string> menu = Open();
    // These are 29 entries because Last Channel is absent. That moves the panel item from place 22
    // to 21 and the screen item from 23 to 22, where the range below looks.
    ASSERT_EQ(menu.size(), 29u) << c.what;
    EXPECT_EQ(std::vector<std::string>(menu.begin() + 21, menu.begin() + 23), c.tail) << c.what;
  }
  home_.Write("Language/English.txt", "");
  frame_->ShowWindow(SW_RESTORE);
  // The same id 33144 carries both directions, with String194 for leaving full screen and
  // String195 for entering it; each has a built-in text for when the file gives none.
  EXPECT_EQ(Open()[22], "33144 Full Screen");  // String195 empty
}

// Doesn't use Open, because that helper chooses nothing. Here 33111 is picked, and the command
// must end in a Channel Scan sheet.
TEST_F(ContextMenuTest, AChosenItemReachesTheFrameAsItsCommand) {
  bool configured = false;
  frame_->whileOpen = [&](apptest::SheetFrame*) {
    configured = true;
    return IDCANCEL;
  };
  // A terrestrial receiver gives the sheet a page to show; without one it wouldn't run.
  devices_.typeBits = 8;
  mfc::test::ChooseMenu(33111);
  frame_->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window_), MAKELPARAM(40, 30));
  // The menu posts its command instead of sending it, so the sheet opens only when the queue is
  // worked off.
  mfc::test::Pump();
  EXPECT_TRUE(configured);
  ASSERT_EQ(frame_->runs.size(), 1u);
  EXPECT_EQ(frame_->runs[0].caption, "Channel Scan");
}

}  // namespace
