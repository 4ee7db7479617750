/*
 * Drives button controls with simulated clicks, drags and keys as well as direct messages, and
 * compares their check state, style bits and drawing requests with what is expected. Make creates
 * a control under the fixture's parent window, and Commands gives back the notification codes
 * recorded for one control id, so ids must differ within a test. After simulated input the tests
 * call Pump before they read any result. Most checks are exact lists, so an extra or missing
 * notification fails as surely as a wrong state.
 */
#include <gtest/gtest.h>

#include "ctl_fixture.h"

namespace {

using ButtonTest = ctest::CtlTest;
using win32::test::Pump;

TEST_F(ButtonTest, ClicksStepTheCheckStateByKind) {
  struct Case {
    DWORD style;
    std::vector<LRESULT> afterClicks;
  } cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},  // the owner checks it
      {BS_PUSHBUTTON, {0, 0, 0}},
  };
  // Each kind gets an id of its own, from 101 up, so the clicks recorded for one do not add to the
  // next.
  int id = 100;
  for (const Case& c : cases) {
    HWND b = Make(WC_BUTTON, "b", c.style | WS_TABSTOP, {10, 10, 110, 30}, ++id);
    for (size_t k = 0; k < c.afterClicks.size(); ++k) {
      win32::test::Tick(b);
      Pump();
      EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.afterClicks[k]) << "style " << c.style << " click " << k;
    }
    // The parent hears of each of the three clicks, whether or not the button changes its own
    // check state.
    EXPECT_EQ(Commands(id), std::vector<int>(3, BN_CLICKED)) << "style " << c.style;
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, ReleaseOutsideIsNoClickAndTwoStateRefusesIndeterminate) {
  HWND b = Make(WC_BUTTON, "b", BS_AUTOCHECKBOX, {10, 10, 110, 30}, 7);
  POINT in = win32::test::Center(b);
  // The button is 100 pixels wide, so 300 to the right of its centre is well outside when the
  // mouse button is released.
  win32::test::Drag(in, POINT{in.x + 300, in.y});
  Pump();
  EXPECT_TRUE(Commands(7).empty());
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  SendMessage(b, BM_SETCHECK, BST_INDETERMINATE, 0);
  // A two-state box turns the indeterminate value into checked rather than ignoring it.
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ButtonTest, AutoRadioButtonsClearOnlyTheirOwnGroup) {
  // WS_GROUP opens a group that runs up to the next control with that style, so a1 to a3 form one
  // and b1 and b2 the other.
  HWND a1 = Make(WC_BUTTON, "a1", BS_AUTORADIOBUTTON | WS_GROUP, {10, 10, 110, 30}, 11);
  HWND a2 = Make(WC_BUTTON, "a2", BS_AUTORADIOBUTTON, {10, 40, 110, 60}, 12);
  HWND a3 = Make(WC_BUTTON, "a3", BS_AUTORADIOBUTTON, {10, 70, 110, 90}, 13);
  HWND b1 = Make(WC_BUTTON, "b1", BS_AUTORADIOBUTTON | WS_GROUP, {200, 10, 300, 30}, 21);
  HWND b2 = Make(WC_BUTTON, "b2", BS_AUTORADIOBUTTON, {200, 40, 300, 60}, 22);
  // The click on a3 comes last: it has to clear a1 in its own group and leave b2, checked in
  // between, alone.
  win32::test::Tick(a1);
  win32::test::Tick(b2);
  win32::test::Tick(a3);
  Pump();
  EXPECT_FALSE(win32::test::IsChecked(a1));
  EXPECT_FALSE(win32::test::IsChecked(a2));
  EXPECT_TRUE(win32::test::IsChecked(a3));
  EXPECT_FALSE(win32::test::IsChecked(b1));
  EXPECT_TRUE(win32::test::IsChecked(b2));
  // The checked radio button is its group's tab stop.
  EXPECT_TRUE(GetWindowLongPtr(a3, GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLongPtr(a1, GWL_STYLE) & WS_TABSTOP);
  win32::test::DoubleClick(b1);
  Pump();
  // The first click of the pair gives BN_CLICKED and the second BN_DOUBLECLICKED. It also checks
  // b1, which is what clears b2 below.
  EXPECT_EQ(Commands(21), (std::vector<int>{BN_CLICKED, BN_DOUBLECLICKED}));
  EXPECT_FALSE(win32::test::IsChecked(b2));
}

TEST_F(ButtonTest, ArrowsWalkARadioGroupAndCheckOnArrival) {
  HWND a = Make(WC_BUTTON, "a", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, {10, 10, 110, 30}, 11);
  HWND b = Make(WC_BUTTON, "b", BS_AUTORADIOBUTTON, {10, 40, 110, 60}, 12);
  HWND c = Make(WC_BUTTON, "c", BS_AUTORADIOBUTTON, {10, 70, 110, 90}, 13);
  // A radio button after the group gives the walk somewhere wrong to go: Down on c must return to
  // a, not enter this one.
  Make(WC_BUTTON, "next group", BS_AUTORADIOBUTTON | WS_GROUP, {10, 100, 110, 120}, 14);
  win32::test::Tick(a);
  Pump();
  win32::test::Key(VK_DOWN);
  Pump();
  EXPECT_EQ(GetFocus(), b);
  EXPECT_TRUE(win32::test::IsChecked(b));
  EXPECT_FALSE(win32::test::IsChecked(a));
  win32::test::Key(VK_DOWN);
  Pump();
  win32::test::Key(VK_DOWN);  // wraps within the group
  Pump();
  EXPECT_EQ(GetFocus(), a);
  EXPECT_TRUE(win32::test::IsChecked(a));
  EXPECT_FALSE(win32::test::IsChecked(c));
}

TEST_F(ButtonTest, OwnerDrawAsksTheParentToDraw) {
  HWND b = Make(WC_BUTTON, "", BS_OWNERDRAW, {10, 10, 90, 40}, 31);
  // Drops what creating the button recorded, so the one draw counted below comes from the
  // UpdateWindow call.
  ClearRecords();
  InvalidateRect(b, nullptr, TRUE);
  UpdateWindow(b);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].CtlType, static_cast<UINT>(ODT_BUTTON));
  EXPECT_EQ(draws_[0].CtlID, 31u);
  EXPECT_EQ(draws_[0].itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_EQ(draws_[0].hwndItem, b);
  // The rectangle is in the button's own coordinates: 90 - 10 = 80 wide and 40 - 10 = 30 high.
  EXPECT_EQ(draws_[0].rcItem.right, 80);
  EXPECT_EQ(draws_[0].rcItem.bottom, 30);
  SendMessage(b, BM_SETSTATE, TRUE, 0);
  // The change of state is drawn within the SendMessage call; nothing here pumps or updates the
  // window.
  ASSERT_EQ(draws_.size(), 2u);
  EXPECT_EQ(draws_[1].itemAction, static_cast<UINT>(ODA_SELECT));
  EXPECT_TRUE(draws_[1].itemState & ODS_SELECTED);
}

TEST_F(ButtonTest, ImagesAreKeptByKind) {
  HWND b = Make(WC_BUTTON, "", BS_PUSHBUTTON | BS_BITMAP, {10, 10, 90, 40}, 41);
  // Made-up handle values, compared only as numbers. Setting an image returns the one it replaces,
  // so the first call gives 0 and the second bmp1.
  auto bmp1 = reinterpret_cast<HBITMAP>(0x1111), bmp2 = reinterpret_cast<HBITMAP>(0x2222);
  EXPECT_EQ(SendMessage(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp1)), 0);
  EXPECT_EQ(SendMessage(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp2)), reinterpret_cast<LRESULT>(bmp1));
  EXPECT_EQ(SendMessage(b, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp2));
  // The bitmap must not be returned when an icon is asked for.
  EXPECT_EQ(SendMessage(b, BM_GETIMAGE, IMAGE_ICON, 0), 0);
}

TEST_F(ButtonTest, DefaultButtonFollowsTheDialogsDefaultId) {
  win32::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  t.cx = 200;
  t.cy = 100;
  t.items = {{"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 10, 70, 50, 14, {}},
             {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 70, 70, 50, 14, {}}};
  HWND dlg = CreateDialogIndirectParam(nullptr, &t, parent_, nullptr, 0);
  ASSERT_TRUE(dlg);
  HWND ok = GetDlgItem(dlg, IDOK), cancel = GetDlgItem(dlg, IDCANCEL);
  EXPECT_FALSE(win32::IsPlaceholderControl(ok));
  // The low word is the default id, taken from the button with BS_DEFPUSHBUTTON, and the high word
  // says that there is one.
  EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  EXPECT_TRUE(SendMessage(ok, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  SendMessage(dlg, DM_SETDEFID, IDCANCEL, 0);
  EXPECT_TRUE(SendMessage(cancel, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  // Moving the default changes both buttons: Cancel gains the mark and OK has to lose it, or the
  // dialog would show two.
  EXPECT_TRUE(SendMessage(ok, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);
  DestroyWindow(dlg);
}

}  // namespace
