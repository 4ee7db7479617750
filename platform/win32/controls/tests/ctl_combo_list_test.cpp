// The dropped list of drop-down and drop-list combo boxes: where it shows,
// the highlight under the mouse and the keys, picking, closing and scrolling.
#include <gtest/gtest.h>

#include <string>

#include "ctl_fixture.h"
#include "win32/metrics.h"

namespace {

using win32::test::Pump;

constexpr int kId = 7;
constexpr int kRow = 13;  // the item height without a font's measure

// The combo kinds with a dropped list. Tests that loop over them put the name into the trace, so a
// failure tells which kind it came from.
const struct {
  DWORD style;
  const char* name;
} kKinds[] = {{CBS_DROPDOWN, "drop-down"}, {CBS_DROPDOWNLIST, "drop-list"}};

class ComboListTest : public ctest::CtlTest {
 protected:
  // A combo whose dropped height holds `rows` rows, with the items given, item `cur` selected.
  HWND Combo(DWORD style, int rows, int items, int cur = 0) {
    // The height given at creation includes the dropped list: 21 for the field, the rows, and 2
    // for the list's border. Four rows make 21 + 52 + 2 = 75.
    HWND c = Make(WC_COMBOBOX, "", style, {20, 30, 170, 30 + 21 + rows * kRow + 2}, kId);
    for (int i = 0; i < items; ++i)
      SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("Channel " + std::string(1, char('A' + i))).c_str()));
    SendMessage(c, CB_SETCURSEL, static_cast<WPARAM>(cur), 0);
    return c;
  }
  // Asks the combo for its list window. The structure starts zeroed, so an unanswered message
  // gives null, which Shown checks for.
  static HWND List(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    SendMessage(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info.hwndList;
  }
  // The combo's own state and the list window's visibility must agree; either one alone could hide
  // a list that is half open or half closed.
  static bool Shown(HWND combo) {
    HWND list = List(combo);
    return SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) && list && IsWindowVisible(list);
  }
  // The scroll bar is expected as the list's first child window. It is null when the list has no
  // child, and IsWindowVisible then gives false.
  static HWND Bar(HWND list) { return GetWindow(list, GW_CHILD); }
  // The screen point in the middle of item i's row of the dropped list.
  static POINT RowPoint(HWND combo, int i) {
    RECT r{};
    // The rectangle is in the list's client coordinates and moves as the list scrolls, so the item
    // has to be in view for the point to hit it.
    SendMessage(List(combo), LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(List(combo), &p);
    return p;
  }
  static void MoveTo(POINT p) {
    win32::InjectMouseMove(p.x, p.y);
    Pump();
  }
  // Drops the list as a user does.
  static void ClickButton(HWND combo) {
    RECT r;
    GetClientRect(combo, &r);
    // Four pixels in from the right edge falls on the drop button, not on the text.
    POINT p{r.right - 4, r.bottom / 2};
    ClientToScreen(combo, &p);
    win32::test::ClickAt(p);
    Pump();
  }
};

TEST_F(ComboListTest, EachWayOfDroppingShowsTheListBelowTheField) {
  const struct {
    const char* name;
    void (*drop)(HWND);
  } ways[] = {
      {"CB_SHOWDROPDOWN", [](HWND c) { SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0); }},
      {"button click", [](HWND c) { ClickButton(c); }},
      {"F4", [](HWND c) {
         SetFocus(c);
         win32::test::Key(VK_F4);
         Pump();
       }},
      {"Alt+Down", [](HWND c) {
         SetFocus(c);
         win32::test::Key(VK_DOWN, false, false, true);
         Pump();
       }},
  };
  for (const auto& k : kKinds)
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(k.name) + ", " + way.name);
      // Three items in room for four, with the middle one selected. This tells a list sized by its
      // items from one sized by its room, and a highlight on the selection from one on the first
      // row.
      HWND combo = Combo(k.style, 4, 3, 1);
      SetFocus(combo);  // the keys go where the user works
      ClearRecords();
      way.drop(combo);
      ASSERT_TRUE(Shown(combo));
      HWND list = List(combo);
      RECT field, dropped;
      GetWindowRect(combo, &field);
      GetWindowRect(list, &dropped);
      EXPECT_EQ(dropped.left, field.left);
      EXPECT_EQ(dropped.top, field.bottom) << "right below the field";
      EXPECT_EQ(dropped.right - dropped.left, field.right - field.left);
      EXPECT_EQ(dropped.bottom - dropped.top, 3 * kRow + 2) << "three items in a list that holds four";
      EXPECT_FALSE(IsWindowVisible(Bar(list))) << "no scroll bar while every item fits";
      EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1) << "the highlight starts at the selection";
      auto codes = Commands(kId);
      // Counted instead of comparing the whole list, as some ways of dropping may bring other
      // codes too.
      EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_DROPDOWN), 1);

      // Starts a fresh record so that the codes for closing can be compared exactly, including
      // their order.
      ClearRecords();
      win32::test::Key(VK_ESCAPE);
      Pump();
      EXPECT_FALSE(Shown(combo));
      EXPECT_FALSE(IsWindowVisible(list));
      EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1) << "Esc changes nothing";
      EXPECT_EQ(Commands(kId), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
      DestroyWindow(combo);
      EXPECT_FALSE(IsWindow(list)) << "the list goes with its combo";
    }
}

TEST_F(ComboListTest, TheMouseHighlightsAndAClickPicksOrCancels) {
  for (const auto& k : kKinds) {
    SCOPED_TRACE(k.name);
    HWND combo = Combo(k.style, 4, 4, 0);
    ClickButton(combo);
    ASSERT_TRUE(Shown(combo));
    HWND list = List(combo);
    ClearRecords();
    MoveTo(RowPoint(combo, 2));
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2) << "the highlight follows the mouse";
    // Item 0 is still the combo's selection but must no longer be highlighted, so a single row is
    // marked at a time.
    EXPECT_EQ(SendMessage(list, LB_GETSEL, 0, 0), 0);
    MoveTo(RowPoint(combo, 3));
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0) << "hovering chooses nothing";
    EXPECT_TRUE(Commands(kId).empty());

    win32::test::ClickAt(RowPoint(combo, 2));
    Pump();
    EXPECT_FALSE(Shown(combo));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(win32::test::Text(combo), "Channel C");
    // The selection change comes first, then the acceptance, then the closing; programs may rely
    // on this order.
    EXPECT_EQ(Commands(kId), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));

    // A click beside the list closes it and keeps the selection.
    ClickButton(combo);
    ASSERT_TRUE(Shown(combo));
    ClearRecords();
    RECT dropped;
    GetWindowRect(list, &dropped);
    // The list is as wide as the field, so 40 pixels to its right is outside both. The click
    // counts as a cancel, unlike the one on a row.
    win32::test::ClickAt(POINT{dropped.right + 40, dropped.bottom - 2});
    Pump();
    EXPECT_FALSE(Shown(combo));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Commands(kId), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    DestroyWindow(combo);
  }
}

TEST_F(ComboListTest, MoreItemsThanFitScrollInTheList) {
  for (const auto& k : kKinds) {
    SCOPED_TRACE(k.name);
    // Item 8 of ten is out of view in four rows unless the list scrolls. A top index of 5 shows
    // items 5 to 8, the smallest scroll that brings it in.
    HWND combo = Combo(k.style, 4, 10, 8);
    SetFocus(combo);
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(Shown(combo));
    HWND list = List(combo);
    RECT dropped;
    GetWindowRect(list, &dropped);
    EXPECT_EQ(dropped.bottom - dropped.top, 4 * kRow + 2) << "as many rows as the dropped height holds";
    HWND bar = Bar(list);
    ASSERT_TRUE(bar && IsWindowVisible(bar));
    RECT b;
    GetWindowRect(bar, &b);
    EXPECT_EQ(b.right, dropped.right - 1) << "the bar at the list's right, inside its border";
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 5) << "scrolled to show the selection";

    // The bar's up arrow scrolls by a row; the list stays dropped and takes the next click.
    win32::test::ClickAt(POINT{(b.left + b.right) / 2, b.top + 3});
    Pump();
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 4);
    EXPECT_TRUE(Shown(combo));
    ClearRecords();
    // Row 4 is now at the top. Choosing it shows that a click maps through the scroll offset,
    // since without it the first row would pick item 0.
    win32::test::ClickAt(RowPoint(combo, 4));
    Pump();
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 4) << "the first row shown is item 4";
    EXPECT_FALSE(Shown(combo));

    // The wheel and the keys scroll within the items.
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    RECT middle;
    GetWindowRect(list, &middle);
    win32::InjectMouseWheel(-WHEEL_DELTA, (middle.left + middle.right) / 2, (middle.top + middle.bottom) / 2);
    Pump();
    // With ten items and four rows the greatest top index is 6, so the wheel cannot take it to 7.
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 6) << "three rows, kept within the items";
    // A page is four rows: the highlight goes from item 4 to 0, and Page Down brings it back to 4.
    // The list then scrolls only as far as needed, to a top index of 1, which shows items 1 to 4.
    win32::test::Key(VK_PRIOR);
    Pump();
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
    win32::test::Key(VK_NEXT);
    Pump();
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 4) << "a page of four rows";
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 1);
    win32::test::Key(VK_ESCAPE);
    Pump();

    // CB_SETMINVISIBLE sets the rows the list shows.
    EXPECT_EQ(SendMessage(combo, CB_GETMINVISIBLE, 0, 0), 4);
    EXPECT_TRUE(SendMessage(combo, CB_SETMINVISIBLE, 6, 0));
    // Zero rows are refused, and the 6 set just before must stay.
    EXPECT_FALSE(SendMessage(combo, CB_SETMINVISIBLE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETMINVISIBLE, 0, 0), 6);
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    GetWindowRect(list, &dropped);
    // Six rows of 13 and the border make 80 pixels, though the combo was created with room for
    // four.
    EXPECT_EQ(dropped.bottom - dropped.top, 6 * kRow + 2);
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(combo);
  }
}

TEST_F(ComboListTest, AnOwnerDrawnListDrawsItsRowsOnTheDroppedList) {
  HWND combo = Combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 4, 3, 1);
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(Shown(combo));
  ClearRecords();
  // The list's first paint is still pending, because nothing has pumped since it was dropped.
  // UpdateWindow forces it, and the records hold just that paint's requests.
  UpdateWindow(List(combo));
  std::vector<DRAWITEMSTRUCT> rows;
  for (const auto& d : draws_)
    if (!(d.itemState & ODS_COMBOBOXEDIT)) rows.push_back(d);
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].CtlType, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(rows[i].CtlID, static_cast<UINT>(kId));
    EXPECT_EQ(rows[i].hwndItem, combo);
    EXPECT_EQ(static_cast<int>(rows[i].itemID), i);
    // The three rows start at 0, 13 and 26, while hwndItem still names the combo and not the list
    // being drawn on.
    EXPECT_EQ(rows[i].rcItem.top, i * kRow) << "in the list's own coordinates";
    EXPECT_EQ((rows[i].itemState & ODS_SELECTED) != 0, i == 1);
  }
}

}  // namespace
