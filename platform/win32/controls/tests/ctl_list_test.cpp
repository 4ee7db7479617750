/*
 * Exercises combo boxes and list boxes: where strings land, how item data and the selection follow
 * them, how searches run, and which notices the parent gets. A choice made through the input
 * helpers is pumped and must be told to the parent, while a selection set by message must stay
 * silent, and several tests check both sides. The owner-drawn test at the end relies on the
 * fixture's parent to measure, compare and draw, and reads its records of those messages. Its
 * settings must therefore be in place before the control is made.
 */
#include <gtest/gtest.h>

#include "ctl_fixture.h"

namespace {

using ListTest = ctest::CtlTest;
using win32::test::Pump;

// Asks for the length first and sizes the string to it. The length leaves out the terminating
// null, which CB_GETLBTEXT writes over the null that std::string keeps behind its characters.
std::vector<std::string> ComboItems(HWND c) {
  std::vector<std::string> out;
  int n = static_cast<int>(SendMessage(c, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    std::string s(static_cast<size_t>(SendMessage(c, CB_GETLBTEXTLEN, i, 0)), '\0');
    SendMessage(c, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(s.data()));
    out.push_back(s);
  }
  return out;
}

// Answers the index where the string landed, which in a sorted box depends on what is already
// there.
LRESULT Add(HWND c, const char* s) { return SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)); }

TEST_F(ListTest, SortedComboAddsInOrderAndInsertStringNeverSorts) {
  struct Case {
    DWORD style;
    // In the sorted box "Pear" lands at 0, "apple" goes before it at 0, and "Banana" between them
    // at 1. Case is ignored; by character codes "Banana" would come before "apple".
    std::vector<LRESULT> addedAt;
    std::vector<std::string> after;
  } cases[] = {
      {CBS_DROPDOWNLIST | CBS_SORT, {0, 0, 1}, {"zulu", "apple", "Banana", "Pear"}},
      {CBS_DROPDOWNLIST, {0, 1, 2}, {"zulu", "Pear", "apple", "Banana"}},
  };
  for (const Case& c : cases) {
    HWND combo = Make(WC_COMBOBOX, "", c.style, {10, 10, 200, 150}, 1);
    std::vector<LRESULT> at;
    for (const char* s : {"Pear", "apple", "Banana"}) at.push_back(Add(combo, s));
    EXPECT_EQ(at, c.addedAt);
    // "zulu" would sort last, yet it must stay at the index asked for, even in the sorted box.
    EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zulu")), 0);
    EXPECT_EQ(ComboItems(combo), c.after);
    // The box holds four strings, so index 9 is refused instead of being moved to the end.
    EXPECT_EQ(SendMessage(combo, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), CB_ERR);
    DestroyWindow(combo);
  }
}

TEST_F(ListTest, ItemDataStaysWithItsStringWhileOthersAreAdded) {
  HWND combo = Make(WC_COMBOBOX, "", CBS_DROPDOWNLIST | CBS_SORT, {10, 10, 200, 150}, 1);
  // The index that Add answers is used at once, while it is still right. "m" is at 0 and "z" at 1
  // when they get their data; adding "a" then moves them to 1 and 2.
  SendMessage(combo, CB_SETITEMDATA, Add(combo, "m"), 13);
  SendMessage(combo, CB_SETITEMDATA, Add(combo, "z"), 26);
  Add(combo, "a");
  EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 1, 0), 13);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 2, 0), 26);
  // The index is one past the last entry. CB_ERR is -1, so item data of -1 could not be told from
  // this error.
  EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 3, 0), CB_ERR);
  SendMessage(combo, CB_SETCURSEL, 2, 0);
  SendMessage(combo, CB_DELETESTRING, 0, 0);
  // The selection belongs to the entry, not to the index: with entry 0 deleted, "z" moves from 2
  // to 1 and stays selected with its data.
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 1, 0), 26);
}

TEST_F(ListTest, CurSelOutOfRangeClearsAndAnswersError) {
  for (DWORD kind : {CBS_DROPDOWNLIST, CBS_DROPDOWN}) {
    HWND combo = Make(WC_COMBOBOX, "", kind, {10, 10, 200, 150}, 1);
    Add(combo, "one");
    Add(combo, "two");
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(win32::test::Text(combo), "two");
    // Valid indexes are 0 and 1. A bad index does not leave the old choice standing: it clears
    // both the selection and the text.
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 2, 0), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(win32::test::Text(combo), "");
    // -1 is the regular way to clear the selection, and it answers CB_ERR even though it did what
    // was asked.
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    DestroyWindow(combo);
  }
}

TEST_F(ListTest, SearchesIgnoreCaseAndWrapAround) {
  HWND combo = Make(WC_COMBOBOX, "", CBS_DROPDOWNLIST, {10, 10, 200, 150}, 1);
  for (const char* s : {"Astra 19.2E", "Hotbird", "astra 28.2E", "Hot"}) Add(combo, s);
  struct Case {
    UINT msg;
    // The search begins after this entry, and -1 begins at the top. From 0, "ASTRA" skips the
    // match at 0 and finds 2; from 2 it tries 3, wraps round and finds 0.
    int start;
    // CB_FINDSTRING matches the start of an entry, the exact search the whole of it: "hot" passes
    // over "Hotbird" at 1 and finds 3, and "Astra" alone matches nothing.
    const char* text;
    LRESULT found;
  } cases[] = {
      {CB_FINDSTRING, -1, "astra", 0},       {CB_FINDSTRING, 0, "ASTRA", 2},
      {CB_FINDSTRING, 2, "astra", 0},        {CB_FINDSTRINGEXACT, -1, "hot", 3},
      {CB_FINDSTRINGEXACT, -1, "Astra", CB_ERR}, {CB_FINDSTRING, -1, "Sirius", CB_ERR},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(combo, c.msg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.found)
        << c.text << " from " << c.start;
  // Selects what it finds, with the same match on the start of the entry, and answers its index.
  EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("hotb")), 1);
  EXPECT_EQ(win32::test::Text(combo), "Hotbird");
  EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("none")), CB_ERR);
  // A search that failed must leave the earlier selection alone.
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(ListTest, ChoosingAnEntryTellsTheParentButSetCurSelDoesNot) {
  HWND combo = Make(WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_VSCROLL, {10, 10, 200, 150}, 1);
  for (const char* s : {"a", "b", "c"}) Add(combo, s);
  RECT r;
  // The combo was made 140 high, but that height includes the list, so the closed window measures
  // just its field.
  GetWindowRect(combo, &r);
  EXPECT_EQ(r.bottom - r.top, 21);  // the field; the list drops below it
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  EXPECT_TRUE(Commands(1).empty());
  win32::test::ChooseEntry(combo, 2);
  Pump();
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(win32::test::Text(combo), "c");
  // The whole sequence is compared, from the focus to the closing of the list. The log was not
  // cleared after the combo was made, so a stray notice from the setup would show up here.
  EXPECT_EQ(Commands(1), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  // Opening the list by message works without the mouse, and the dropped state must follow.
  EXPECT_EQ(SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
  EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ListTest, SimpleComboPicksFromItsOpenList) {
  HWND combo = Make(WC_COMBOBOX, "", CBS_SIMPLE, {10, 10, 200, 150}, 1);
  for (const char* s : {"a", "b", "c"}) Add(combo, s);
  RECT r;
  GetWindowRect(combo, &r);
  // 150 - 10: with CBS_SIMPLE the window keeps its full height, as the list has no closed state.
  EXPECT_EQ(r.bottom - r.top, 140);  // the list is always shown
  win32::test::ChooseEntry(combo, 1);
  Pump();
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(win32::test::Text(GetDlgItem(combo, IDC_COMBO_EDIT)), "b");
  auto codes = Commands(1);
  // Counts are used here instead of the full sequence. What matters is one selection change and no
  // CBN_DROPDOWN, since nothing drops.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_SELCHANGE), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_DROPDOWN), 0);
}

TEST_F(ListTest, DropDownEditPartTypesAndLimits) {
  HWND combo = Make(WC_COMBOBOX, "", CBS_DROPDOWN | CBS_AUTOHSCROLL, {10, 10, 200, 150}, 1);
  HWND edit = GetDlgItem(combo, IDC_COMBO_EDIT);
  ASSERT_TRUE(edit);
  EXPECT_EQ(win32::ClassNameOf(edit), WC_EDIT);
  SendMessage(combo, CB_LIMITTEXT, 4, 0);
  // The limit set on the combo must reach its edit part. Of the five characters four are taken,
  // and each of those gives one update and one change notice; the fifth gives neither.
  win32::test::SetText(combo, "12345");
  Pump();
  EXPECT_EQ(win32::test::Text(combo), "1234");
  auto codes = Commands(1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITCHANGE), 4);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITUPDATE), 4);
  Add(combo, "x");
  Add(combo, "y");
  // Drops the typing notices, so that the empty list below shows that CB_SETCURSEL changed the
  // edit text silently.
  ClearRecords();
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(win32::test::Text(edit), "x");
  EXPECT_TRUE(Commands(1).empty());
  win32::test::Key(VK_DOWN);  // typed into the edit part, the arrow goes to the list
  Pump();
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(win32::test::Text(combo), "y");
  // The arrow moves the selection from 0 to 1 with the list closed, so there is a selection change
  // and no drop-down or close notice.
  EXPECT_EQ(Commands(1), std::vector<int>{CBN_SELCHANGE});
}

TEST_F(ListTest, ListBoxSelectionKinds) {
  HWND single = Make(WC_LISTBOX, "", LBS_NOTIFY | LBS_SORT, {10, 10, 150, 200}, 1);
  HWND extended = Make(WC_LISTBOX, "", LBS_NOTIFY | LBS_EXTENDEDSEL, {200, 10, 350, 200}, 2);
  // The same strings go to both lists: the sorted one holds a, b, c, d and the other keeps c, a,
  // d, b.
  for (HWND l : {single, extended})
    for (const char* s : {"c", "a", "d", "b"}) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  char buf[8];
  SendMessage(single, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "a");
  // For a list box the answer is the selected index, and as with the combo box the parent hears
  // nothing.
  EXPECT_EQ(SendMessage(single, LB_SETCURSEL, 1, 0), 1);
  EXPECT_TRUE(Commands(1).empty());
  win32::test::ChooseEntry(single, 3);
  Pump();
  EXPECT_EQ(SendMessage(single, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(Commands(1), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
  // Counting the selected rows is defined for multiple-selection lists; a single-selection one
  // answers LB_ERR, not 1.
  EXPECT_EQ(SendMessage(single, LB_GETSELCOUNT, 0, 0), LB_ERR);

  win32::test::ChooseEntry(extended, 0);
  Pump();
  // The key goes down before the choice and up right after it, so it cannot leak into the next
  // one. Row 0 is the anchor: with Shift, row 2 selects 0 to 2, and with Ctrl, row 1 is switched
  // off again, which leaves 0 and 2.
  win32::InjectKey(VK_SHIFT, true);
  win32::test::ChooseEntry(extended, 2);
  win32::InjectKey(VK_SHIFT, false);
  Pump();
  win32::InjectKey(VK_CONTROL, true);
  win32::test::ChooseEntry(extended, 1);
  win32::InjectKey(VK_CONTROL, false);
  Pump();
  int items[4] = {};
  // The 4 is the room in the array and the answer is the number of indexes written. It is fatal
  // because the next checks read those entries.
  ASSERT_EQ(SendMessage(extended, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 2);
  EXPECT_EQ(items[0], 0);
  EXPECT_EQ(items[1], 2);
  // The reverse case: setting a single current selection is refused by a multiple-selection list.
  EXPECT_EQ(SendMessage(extended, LB_SETCURSEL, 0, 0), LB_ERR);
  // Index -1 applies the change to the whole list, so nothing stays selected.
  SendMessage(extended, LB_SETSEL, FALSE, -1);
  EXPECT_EQ(SendMessage(extended, LB_GETSELCOUNT, 0, 0), 0);
  SendMessage(extended, LB_SETITEMDATA, 1, 77);
  SendMessage(extended, LB_DELETESTRING, 0, 0);
  // The data set on row 1 must come along when deleting row 0 moves that row up.
  EXPECT_EQ(SendMessage(extended, LB_GETITEMDATA, 0, 0), 77);
}

}  // namespace

namespace {

using OwnerDrawListTest = ctest::CtlTest;

TEST_F(OwnerDrawListTest, ListsAreMeasuredDrawnAndSortedByTheParent) {
  // Must be set before the list is made: a fixed-height list asks for its row height once, at
  // creation.
  measureHeight_ = 20;
  HWND list = Make(WC_LISTBOX, "", LBS_OWNERDRAWFIXED | LBS_SORT, {10, 10, 110, 80}, 501);
  ASSERT_EQ(measures_.size(), 1u);
  EXPECT_EQ(measures_[0].CtlType, static_cast<UINT>(ODT_LISTBOX));
  EXPECT_EQ(measures_[0].CtlID, 501u);
  EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 20);
  // Without LBS_HASSTRINGS the "strings" are item data, ordered by the parent.
  for (LPARAM v : {30, 10, 20}) SendMessage(list, LB_ADDSTRING, 0, v);
  EXPECT_GT(compares_, 0);
  // Added as 30, 10, 20 and kept as 10, 20, 30, so row i holds 10 * (i + 1).
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, i, 0), 10 * (i + 1)) << i;
  ULONG_PTR got = 0;
  // Without strings LB_GETTEXT copies the item data value into the buffer and answers its size in
  // bytes, so the buffer has to hold a ULONG_PTR.
  EXPECT_EQ(SendMessage(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(&got)), static_cast<LRESULT>(sizeof got));
  EXPECT_EQ(got, 30u);
  // The search text is a value here too: 20 is found at row 1 by asking the parent to compare.
  EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), 20), 1);
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 0, 99), 0);  // an insert is never sorted
  // After the insert the rows are 99, 10, 20, 30, so row 2 is the one with data 20 that the draw
  // checks below expect.
  SendMessage(list, LB_SETCURSEL, 2, 0);

  ClearRecords();
  InvalidateRect(list, nullptr, TRUE);
  // Paints at once without waiting for the queue, so draws_ is filled when it is checked.
  UpdateWindow(list);
  ASSERT_EQ(draws_.size(), 4u);  // every row that shows: 70 pixels hold four of 20
  EXPECT_EQ(draws_[2].itemID, 2u);
  EXPECT_EQ(draws_[2].itemData, 20u);
  // Row 2 starts at 2 * 20 in client coordinates. Row 3 runs from 60 to 80 and is cut off at 70,
  // but it is drawn as well.
  EXPECT_EQ(draws_[2].rcItem.top, 40);
  EXPECT_EQ(draws_[2].rcItem.bottom, 60);
  EXPECT_TRUE(draws_[2].itemState & ODS_SELECTED);
  EXPECT_FALSE(draws_[1].itemState & ODS_SELECTED);
  EXPECT_EQ(draws_[0].CtlType, static_cast<UINT>(ODT_LISTBOX));

  // A combo box with strings: measured for its field (-1) and its items; the field is drawn.
  measureHeight_ = 18;
  HWND combo = Make(WC_COMBOBOX, "", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, {200, 10, 300, 110}, 502);
  // ClearRecords above emptied the measures, so these two belong to the combo box alone.
  ASSERT_EQ(measures_.size(), 2u);
  EXPECT_EQ(static_cast<int>(measures_[0].itemID), -1);
  EXPECT_EQ(measures_[1].itemID, 0u);
  SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("ZDF"));
  // With CBS_HASSTRINGS the box keeps the string itself, and the item data is a separate value
  // that the parent gets when it draws.
  SendMessage(combo, CB_SETITEMDATA, 0, 7);
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  char text[16] = {0};
  SendMessage(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "ZDF");
  ClearRecords();
  InvalidateRect(combo, nullptr, TRUE);
  UpdateWindow(combo);
  // The list is closed, so just the field is drawn, showing the selected entry; ODS_COMBOBOXEDIT
  // tells the parent that it is the field and not a row.
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].CtlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_EQ(draws_[0].itemID, 0u);
  EXPECT_EQ(draws_[0].itemData, 7u);
  EXPECT_TRUE(draws_[0].itemState & ODS_COMBOBOXEDIT);
}

}  // namespace
