/*
 * Exercises the menu calls from plain item bookkeeping up to pop-ups and menu bars driven by real
 * input. The later tests share three helpers: SamplePopup builds the menu, OwnerActingOnce makes
 * an owner window that runs a callback when a menu loop first goes idle, and Keys queues key
 * presses from inside that callback. TrackPopupMenu blocks until the menu closes, so input has to
 * be queued from the callback or scripted beforehand. Commands sent to an owner are read back from
 * the fixture's message log after pumping.
 */
#include "win32/menu.h"

#include <gtest/gtest.h>

#include "win32/metrics.h"
#include "win32/modal_ui.h"
#include "win32/ui_test.h"
#include "wnd_fixture.h"

namespace {

using MenuTest = wtest::WndTest;

TEST_F(MenuTest, ItemsByPositionAndCommand) {
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 201, "&Record");
  AppendMenu(sub, MF_STRING | MF_GRAYED, 202, "&Stop");
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING | MF_CHECKED, 101, "Mute");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Recording");
  // Inserting at position 0 moves the others down: First is 0, Mute 1, the separator 2 and
  // Recording 3. The position checks below rely on this order.
  InsertMenu(m, 0, MF_BYPOSITION | MF_STRING, 100, "First");
  EXPECT_EQ(GetMenuItemCount(m), 4);
  EXPECT_EQ(GetMenuItemID(m, 0), 100u);
  EXPECT_EQ(GetMenuItemID(m, 3), static_cast<UINT>(-1));  // a pop-up
  EXPECT_EQ(GetSubMenu(m, 3), sub);
  // The call returns the state before the change, so one line shows that the mark was set and also
  // clears it.
  EXPECT_EQ(CheckMenuItem(m, 101, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_EQ(GetMenuState(m, 101, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(EnableMenuItem(m, 202, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);  // found inside the pop-up
  EXPECT_EQ(EnableMenuItem(m, 999, MF_BYCOMMAND), -1);
  // Five bytes hold four characters and the closing zero, so "&Record" is cut to "&Rec". The
  // returned 4 leaves the zero out.
  char buf[5];
  EXPECT_EQ(GetMenuString(m, 201, buf, sizeof buf, MF_BYCOMMAND), 4);
  EXPECT_STREQ(buf, "&Rec");
  // The item is found by its old command 100 and takes the new one, 150, while keeping its place
  // at position 0.
  ModifyMenu(m, 100, MF_BYCOMMAND | MF_STRING, 150, "Changed");
  EXPECT_EQ(GetMenuItemID(m, 0), 150u);
  EXPECT_TRUE(DeleteMenu(m, 3, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));  // deleted with its item
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(m));
}

TEST_F(MenuTest, TrackPopupMenuTakesTheScriptedChoiceAfterTheOwnerUpdatedIt) {
  HWND owner = wtest::Make(WS_OVERLAPPEDWINDOW, nullptr, {0, 0, 100, 100}, 0,
                           [](HWND, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
                             // wParam carries the handle of the menu about to open. Greying here,
                             // just before display, is how a program updates its items, and the
                             // choice must respect it.
                             if (msg == WM_INITMENUPOPUP) EnableMenuItem(reinterpret_cast<HMENU>(w), 2, MF_GRAYED);
                             return std::nullopt;
                           });
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 1, "Play");
  AppendMenu(m, MF_STRING, 2, "Record");
  win32::test::ChooseMenu(1);
  // With TPM_RETURNCMD the result is the chosen command id, or 0 for no choice, instead of a plain
  // success flag.
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 20, 0, owner, nullptr), 1);
  win32::test::ChooseMenu(2);  // disabled by the owner's WM_INITMENUPOPUP: nothing chosen
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 20, 0, owner, nullptr), 0);
  // Both calls are recorded, the one without a choice too. The record holds the item flags as they
  // were after the owner's update, and its text is the screen point.
  auto shown = win32::test::Shown(win32::kModalMenu);
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_EQ(shown[1].items.size(), 2u);
  EXPECT_EQ(shown[1].items[1].text, "Record");
  EXPECT_TRUE(shown[1].items[1].flags & MF_GRAYED);
  EXPECT_EQ(shown[0].text, "10,20");

  win32::test::ChooseMenu(1);  // without TPM_RETURNCMD the owner gets WM_COMMAND
  EXPECT_TRUE(TrackPopupMenu(m, 0, 0, 0, 0, owner, nullptr));
  // The command waits in the queue until it is pumped. Finding exactly one afterwards also shows
  // that the two TPM_RETURNCMD calls sent none.
  win32::test::Pump();
  auto cmds = wtest::Entries(WM_COMMAND);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(LOWORD(cmds[0].wParam), 1);
  DestroyMenu(m);
}

TEST_F(MenuTest, LoadMenuFromATemplateAndAMenuBarTakesClientSpace) {
  win32::MenuTemplate t;
  t.items.push_back({"&File", 0, MF_POPUP, {{"E&xit", 57665, 0, {}}}});
  t.items.push_back({"&Help", 0, MF_POPUP, {{"&About", 57664, MF_GRAYED, {}}}});
  // The lookup hands out the address of the local template, so it has to be removed before this
  // test returns. An integer resource name is the number itself in pointer form, hence the
  // comparison with 128; 129 finds nothing and LoadMenu gives null.
  win32::SetMenuTemplateLookup([&](HINSTANCE, LPCSTR name) -> const win32::MenuTemplate* {
    return IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) == 128 ? &t : nullptr;
  });
  HMENU bar = LoadMenu(nullptr, MAKEINTRESOURCE(128));
  ASSERT_TRUE(bar);
  EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(129)), nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 0), 0), 57665u);
  EXPECT_TRUE(GetMenuState(bar, 57664, MF_BYCOMMAND) & MF_GRAYED);
  HWND h = wtest::Make(WS_OVERLAPPEDWINDOW);
  RECT before, after;
  GetClientRect(h, &before);
  SetMenu(h, bar);
  GetClientRect(h, &after);
  // A client rectangle starts at 0, so the difference of the bottoms is the height the bar took:
  // one menu row.
  EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(GetMenu(h), bar);
  DestroyWindow(h);
  EXPECT_FALSE(IsMenu(bar));  // the window's menu goes with it
  win32::SetMenuTemplateLookup(nullptr);
}

// A popup with a separator, a greyed item, a sub-menu with a radio mark and an accelerator text.
HMENU SamplePopup() {
  // Positions in the finished menu are Play 0, separator 1, Record 2, Audio 3 and Stop 4. The
  // sub-menu belongs to its item once appended, so a caller destroys just the returned menu.
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 10, "&Left");
  AppendMenu(sub, MF_STRING | MF_CHECKED | MFT_RADIOCHECK, 11, "&Both");
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 1, "&Play");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING | MF_GRAYED, 2, "&Record");
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Audio");
  // The tab splits the item: "&Stop" is its text and "Ctrl+S" the accelerator shown beside it.
  AppendMenu(m, MF_STRING, 3, "&Stop\tCtrl+S");
  return m;
}

// An owner that acts once, when the first menu loop goes idle (WM_ENTERIDLE).
HWND OwnerActingOnce(std::function<void(HWND popup)> act, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
  // The flag is shared because the callback that holds it is copied and outlives this function; a
  // local variable would be gone by the time a message arrives.
  auto done = std::make_shared<bool>(false);
  return wtest::Make(style, nullptr, {100, 100, 700, 500}, 0,
                     [act, done](HWND, UINT msg, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
                       // MSGF_MENU keeps idle messages of dialogs out. The flag is set before
                       // acting, so a further idle message that arrives meanwhile does not act
                       // twice.
                       if (msg == WM_ENTERIDLE && wp == MSGF_MENU && !*done) {
                         *done = true;
                         act(reinterpret_cast<HWND>(lp));
                       }
                       return std::nullopt;
                     });
}

// The low 16 bits are the virtual key; bit 0x10000 asks for Alt to be held with it.
void Keys(const std::vector<UINT>& keys) {
  for (UINT k : keys) win32::test::Key(k & 0xFFFF, false, false, (k & 0x10000) != 0);
}

// Traced on SamplePopup: Up goes round to Stop, Up again to Audio, Right enters the sub-menu on
// Left, and Down reaches Both, command 11. With Left pressed after Right the highlight is back on
// Audio, so Down and Return choose Stop, command 3. Down twice passes over the separator and lands
// on the greyed Record, where Return leaves the menu open until Escape ends it with 0.
TEST_F(MenuTest, APopupWindowWaitsForTheKeys) {
  const struct {
    std::vector<UINT> keys;
    UINT chosen;
  } cases[] = {
      {{VK_DOWN, VK_RETURN}, 1},
      {{VK_UP, VK_RETURN}, 3},                               // round to the last item
      {{VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE}, 0},         // a greyed item is not chosen
      {{VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}, 11},    // into the sub-menu
      {{VK_UP, VK_UP, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN}, 3},  // and back out
      {{'A', 'L'}, 10},                                      // mnemonics
      {{'S'}, 3},
      {{VK_ESCAPE}, 0},
  };
  for (const auto& c : cases) {
    HMENU m = SamplePopup();
    // A new owner is needed for each case, since it acts a single time.
    HWND owner = OwnerActingOnce([&](HWND) { Keys(c.keys); });
    EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr)), c.chosen);
    EXPECT_EQ(FindWindow(WC_POPUPMENU, nullptr), nullptr);  // closed
    DestroyWindow(owner);
    DestroyMenu(m);
  }
}

TEST_F(MenuTest, APopupShowsItsItemsAndAClickChooses) {
  HMENU m = SamplePopup();
  // Filled inside the callback, because the pop-up window exists just while TrackPopupMenu runs,
  // and checked after it has closed.
  std::vector<win32::MenuItemView> items;
  RECT popup{};
  HWND owner = OwnerActingOnce([&](HWND p) {
    win32::GetPopupMenuView(p, &items);
    GetWindowRect(p, &popup);
    RECT r;
    // Without a window the rectangle of a pop-up's item comes in screen coordinates, which ClickAt
    // needs. Item 4 is Stop, so its middle must give command 3.
    ASSERT_TRUE(GetMenuItemRect(nullptr, m, 4, &r));
    win32::test::ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  });
  EXPECT_TRUE(TrackPopupMenu(m, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 400, 300, 0, owner, nullptr));
  win32::test::Pump();
  auto cmds = wtest::Entries(WM_COMMAND);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(LOWORD(cmds[0].wParam), 3);
  EXPECT_EQ(popup.right, 400);  // aligned by its bottom-right corner
  EXPECT_EQ(popup.bottom, 300);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[4].text, "&Stop");
  EXPECT_EQ(items[4].accel, "Ctrl+S");
  EXPECT_TRUE(items[3].flags & MF_POPUP);
  EXPECT_LT(items[1].rect.bottom - items[1].rect.top, items[0].rect.bottom - items[0].rect.top);  // the separator

  // A click outside closes it; the press is not delivered.
  wtest::ClearLog();
  // The point lies within the owner but away from the pop-up, so a press that was passed on would
  // appear in the owner's log.
  HWND owner2 = OwnerActingOnce([](HWND) { win32::test::ClickAt(POINT{650, 450}); });
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner2, nullptr), 0);
  win32::test::Pump();
  EXPECT_TRUE(wtest::MessagesOf(owner2, {WM_LBUTTONDOWN}).empty());
  DestroyMenu(m);
}

// Opened from the keyboard, a pop-up starts with its first item highlighted: Alt and Return give
// 101, and F10, Right and Return give 201 from the next pop-up. After a click nothing is
// highlighted yet, so Down is needed first.
TEST_F(MenuTest, TheMenuBarOpensOnAClickAndFromTheKeyboard) {
  const struct {
    const char* how;
    std::function<void(HWND frame, HMENU bar)> open;  // queued before the frame's loop runs
    std::vector<UINT> keys;                            // when the popup is up
    UINT command;
  } cases[] = {
      {"click", [](HWND f, HMENU b) { RECT r; GetMenuItemRect(f, b, 1, &r); win32::test::ClickAt(POINT{r.left + 4, r.top + 4}); },
       {VK_DOWN, VK_RETURN}, 201},
      {"F10", [](HWND, HMENU) { win32::test::Key(VK_F10); }, {VK_RIGHT, VK_RETURN}, 201},
      {"Alt", [](HWND, HMENU) { win32::test::Key(VK_MENU); }, {VK_RETURN}, 101},
      {"Alt+V", [](HWND, HMENU) { win32::test::Key('V', false, false, true); }, {'Z'}, 202},
      {"Esc", [](HWND, HMENU) { win32::test::Key(VK_F10); }, {VK_ESCAPE}, 0},
  };
  for (const auto& c : cases) {
    HMENU file = CreatePopupMenu(), view = CreatePopupMenu(), bar = CreateMenu();
    AppendMenu(file, MF_STRING, 101, "E&xit");
    AppendMenu(view, MF_STRING, 201, "&Teletext");
    AppendMenu(view, MF_STRING, 202, "&Zoom");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
    // The log is emptied so that the single command counted below belongs to this case.
    wtest::ClearLog();
    HWND frame = OwnerActingOnce([&](HWND) { Keys(c.keys); });
    SetMenu(frame, bar);
    // Keys go to the focused window of the foreground, so both are set before any input is queued.
    // The bar is attached earlier still, because the click case asks for the rectangle of a bar
    // item.
    SetForegroundWindow(frame);
    SetFocus(frame);
    c.open(frame, bar);
    win32::test::Pump();
    auto cmds = wtest::Entries(WM_COMMAND);
    if (c.command) {
      ASSERT_EQ(cmds.size(), 1u) << c.how;
      EXPECT_EQ(LOWORD(cmds[0].wParam), c.command) << c.how;
    } else {
      EXPECT_TRUE(cmds.empty()) << c.how;
    }
    // A pop-up opened even in the Esc case, so its lack of a command means cancelled, not ignored.
    // Afterwards the bar item must no longer be highlighted.
    EXPECT_FALSE(wtest::MessagesOf(frame, {WM_INITMENUPOPUP}).empty()) << c.how;
    EXPECT_FALSE(win32::MenuBarView(frame)[1].hot) << c.how;
    // Takes the bar and both pop-ups with it, so no DestroyMenu follows.
    DestroyWindow(frame);
  }
}

}  // namespace
