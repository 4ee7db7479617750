#include "win32/menu.h"

#include <gtest/gtest.h>

#include "win32/metrics.h"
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
  InsertMenu(m, 0, MF_BYPOSITION | MF_STRING, 100, "First");
  EXPECT_EQ(GetMenuItemCount(m), 4);
  EXPECT_EQ(GetMenuItemID(m, 0), 100u);
  EXPECT_EQ(GetMenuItemID(m, 3), static_cast<UINT>(-1));  // a pop-up
  EXPECT_EQ(GetSubMenu(m, 3), sub);
  EXPECT_EQ(CheckMenuItem(m, 101, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_EQ(GetMenuState(m, 101, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(EnableMenuItem(m, 202, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);  // found inside the pop-up
  EXPECT_EQ(EnableMenuItem(m, 999, MF_BYCOMMAND), -1);
  char buf[5];
  EXPECT_EQ(GetMenuString(m, 201, buf, sizeof buf, MF_BYCOMMAND), 4);
  EXPECT_STREQ(buf, "&Rec");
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
                             if (msg == WM_INITMENUPOPUP) EnableMenuItem(reinterpret_cast<HMENU>(w), 2, MF_GRAYED);
                             return std::nullopt;
                           });
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 1, "Play");
  AppendMenu(m, MF_STRING, 2, "Record");
  win32::test::ChooseMenu(1);
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 20, 0, owner, nullptr), 1);
  win32::test::ChooseMenu(2);  // disabled by the owner's WM_INITMENUPOPUP: nothing chosen
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 20, 0, owner, nullptr), 0);
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 20, 0, owner, nullptr), 0);  // no script: dismissed
  auto shown = win32::test::Shown(win32::kModalMenu);
  ASSERT_EQ(shown.size(), 3u);
  ASSERT_EQ(shown[1].items.size(), 2u);
  EXPECT_EQ(shown[1].items[1].text, "Record");
  EXPECT_TRUE(shown[1].items[1].flags & MF_GRAYED);
  EXPECT_EQ(shown[0].text, "10,20");

  win32::test::ChooseMenu(1);  // without TPM_RETURNCMD the owner gets WM_COMMAND
  EXPECT_TRUE(TrackPopupMenu(m, 0, 0, 0, 0, owner, nullptr));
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
  EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(GetMenu(h), bar);
  DestroyWindow(h);
  EXPECT_FALSE(IsMenu(bar));  // the window's menu goes with it
  win32::SetMenuTemplateLookup(nullptr);
}

}  // namespace
