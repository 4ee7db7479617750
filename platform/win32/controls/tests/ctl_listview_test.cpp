/*
 * Tests the list view control in report and icon view: sorting, hit testing, geometry, selection,
 * check boxes, header, label editing and texts supplied by the parent. Most tests build the same
 * three-column view, act on it by message or by simulated input, pump where input was queued, and
 * read rows and notices back through small helpers. The expected coordinates rest on a header 20
 * pixels high and rows of 17. Some tests set an answer in the fixture so that the parent refuses a
 * change, and then check that the control kept its old state.
 */
#include <gtest/gtest.h>

#include "ctl_fixture.h"

namespace {

using win32::test::Pump;
// The control id, by which the parent sees who sent a notice; tests that check the sender compare
// against it.
constexpr int kList = 50;

class ListViewTest : public ctest::CtlTest {
 protected:
  // A report view of 300x200 with columns 100, 80 and 60 wide and rows "r0".."rN"
  // whose item data is 100 + index.
  HWND Report(int rows, DWORD style = 0, DWORD ex = 0) {
    HWND l = Make(WC_LISTVIEW, "", LVS_REPORT | style, {10, 10, 310, 210}, kList);
    // A mask of 0 means that the extended styles are set as a whole from ex. It is done before the
    // rows go in, so they are made with the check box style already on.
    SendMessage(l, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, ex);
    int widths[] = {100, 80, 60};
    const char* names[] = {"Name", "Freq", "SR"};
    for (int c = 0; c < 3; ++c) {
      // The fields are filled by position: mask, format, width, text. The cast is needed because
      // the structure takes a writable pointer, though inserting just reads the name.
      LVCOLUMN col{LVCF_TEXT | LVCF_WIDTH, 0, widths[c], const_cast<LPSTR>(names[c]), 0, 0, 0, 0};
      SendMessage(l, LVM_INSERTCOLUMN, c, reinterpret_cast<LPARAM>(&col));
    }
    for (int i = 0; i < rows; ++i) Insert(l, i, "r" + std::to_string(i), 100 + i);
    return l;
  }
  // Answers where the item went, which in a sorted view need not be the place asked for.
  static int Insert(HWND l, int at, const std::string& text, LPARAM data) {
    LVITEM it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = at;
    it.pszText = const_cast<LPSTR>(text.c_str());
    it.lParam = data;
    return static_cast<int>(SendMessage(l, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)));
  }
  // LVM_SETITEMTEXT takes the row from wParam and the column from iSubItem, so no mask or iItem is
  // set.
  static void SetSub(HWND l, int i, int sub, const std::string& text) {
    LVITEM it{};
    it.iSubItem = sub;
    it.pszText = const_cast<LPSTR>(text.c_str());
    SendMessage(l, LVM_SETITEMTEXT, i, reinterpret_cast<LPARAM>(&it));
  }
  // Reads at most 63 characters and the null. The buffer starts zeroed, so a call that writes
  // nothing gives an empty string.
  static std::string Text(HWND l, int i, int sub) {
    char buf[64] = {};
    LVITEM it{};
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    SendMessage(l, LVM_GETITEMTEXT, i, reinterpret_cast<LPARAM>(&it));
    return buf;
  }
  // The structure starts zeroed, so a failed read gives 0; test data that starts at 1 or 100 can
  // be told from that.
  static LPARAM Data(HWND l, int i) {
    LVITEM it{};
    it.mask = LVIF_PARAM;
    it.iItem = i;
    SendMessage(l, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    return it.lParam;
  }
  // The check state is kept as an image number from bit 12 up: 1 for unchecked, 2 for checked. A
  // checked row gives 0x2000 >> 12 = 2, less one is 1. A row without a state image gives -1, so it
  // does not pass for unchecked.
  static int Check(HWND l, int i) {
    return static_cast<int>(((SendMessage(l, LVM_GETITEMSTATE, i, LVIS_STATEIMAGEMASK)) >> 12) - 1);
  }
  // Changes just the bits in mask, so selecting a row leaves its focus and check mark as they
  // were.
  static void SetState(HWND l, int i, UINT state, UINT mask) {
    LVITEM it{};
    it.state = state;
    it.stateMask = mask;
    SendMessage(l, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
  }
  static std::vector<int> Selected(HWND l) {
    std::vector<int> out;
    // The search starts after row i, so -1 begins with row 0, and the answer becomes the next
    // starting point. It ends when the control answers -1.
    for (int i = -1; (i = static_cast<int>(SendMessage(l, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
      out.push_back(i);
    return out;
  }
};

// The sort hands over the item data of two rows, not their indexes, so rows must carry data that
// orders them. The third argument is the value sent with LVM_SORTITEMS and turns the order round
// when it is not 0.
int CALLBACK ByData(LPARAM a, LPARAM b, LPARAM descending) {
  int c = a < b ? -1 : a > b ? 1 : 0;
  return descending ? -c : c;
}

// A sorted view places each new item after those that sort with it, without
// regard to case, and answers where it went.
TEST_F(ListViewTest, SortedStylesInsertInOrderAfterEqualItems) {
  // Ascending, "delta" lands at 0, "Alpha" before it at 0, "charlie" at 1, and "ALPHA" at 1,
  // behind its equal. The last "alpha" goes to 2, behind both. Descending, equal names still keep
  // the order in which they came: 1, 3, 7.
  const char* const names[] = {"delta", "Alpha", "charlie", "ALPHA", "bravo", "Charlie", "echo", "alpha"};
  struct Case {
    DWORD style;
    std::vector<int> at;          // answer of each insert
    std::vector<LPARAM> order;    // data (index into names) from the top
  } cases[] = {
      {LVS_SORTASCENDING, {0, 0, 1, 1, 2, 4, 6, 2}, {1, 3, 7, 4, 2, 5, 0, 6}},
      {LVS_SORTDESCENDING, {0, 1, 1, 3, 2, 2, 0, 7}, {6, 0, 2, 5, 4, 1, 3, 7}},
  };
  for (const Case& c : cases) {
    HWND l = Make(WC_LISTVIEW, "", LVS_REPORT | c.style, {10, 10, 310, 210}, kList);
    LVCOLUMN col{LVCF_WIDTH, 0, 100, nullptr, 0, 0, 0, 0};
    SendMessage(l, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
    std::vector<int> at;
    // Place 0 is asked for each time, so the answers show that the sort style decides, not the
    // index.
    for (int i = 0; i < 8; ++i) at.push_back(Insert(l, 0, names[i], i));
    EXPECT_EQ(at, c.at) << c.style;
    std::vector<LPARAM> order;
    for (int i = 0; i < 8; ++i) order.push_back(Data(l, i));
    EXPECT_EQ(order, c.order) << c.style;
    DestroyWindow(l);
  }
}

TEST_F(ListViewTest, SortingWithACallbackMovesWholeRows) {
  // Starts empty and without a sort style, so the rows stand in the order c, a, b until the
  // callback sorts them.
  HWND l = Report(0, 0, LVS_EX_CHECKBOXES);
  const char* names[] = {"c", "a", "b"};
  LPARAM data[] = {3, 1, 2};
  for (int i = 0; i < 3; ++i) {
    Insert(l, i, names[i], data[i]);
    SetSub(l, i, 1, std::string(names[i]) + "-freq");
    SetSub(l, i, 2, std::string(names[i]) + "-sr");
  }
  // Image 2 is the checked box, so this sets the same state that Check reads back as 1.
  SetState(l, 1, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);  // "a" checked
  SetState(l, 2, LVIS_SELECTED, LVIS_SELECTED);                   // "b" selected
  EXPECT_TRUE(SendMessage(l, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(ByData)));
  struct Row {
    const char* name;
    LPARAM data;
    int check;
    bool selected;
  } ascending[] = {{"a", 1, 1, false}, {"b", 2, 0, true}, {"c", 3, 0, false}};
  // Text, both sub-items, data and check mark are compared row by row, since a sort that moved
  // just the first column would mix up the rows.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Text(l, i, 0), ascending[i].name);
    EXPECT_EQ(Text(l, i, 1), std::string(ascending[i].name) + "-freq");
    EXPECT_EQ(Text(l, i, 2), std::string(ascending[i].name) + "-sr");
    EXPECT_EQ(Data(l, i), ascending[i].data);
    EXPECT_EQ(Check(l, i), ascending[i].check) << i;
  }
  // "b" was selected at row 2 and is now at row 1, so the selection moved with it.
  EXPECT_EQ(Selected(l), std::vector<int>{1});
  SendMessage(l, LVM_SORTITEMS, TRUE, reinterpret_cast<LPARAM>(ByData));  // lParamSort reaches the callback
  EXPECT_EQ(Text(l, 0, 0), "c");
  // Descending puts "a" last, and its check mark must be there with it.
  EXPECT_EQ(Check(l, 2), 1);
}

TEST_F(ListViewTest, HitTestsGiveItemAndSubItem) {
  struct Case {
    DWORD ex;
    // y is built as header 20 plus 17 per row plus an offset into the row: 20 + 17 * 2 + 8 = 62
    // lies in row 2. The columns cover 0 to 100, 100 to 180 and 180 to 240, so x 140 is in column
    // 1 and x 200 in column 2.
    POINT pt;
    int item, subItem;  // LVM_SUBITEMHITTEST
    int plainItem;      // LVM_HITTEST
    UINT flags;
  } cases[] = {
      {0, {50, 20 + 17 * 2 + 8}, 2, 0, 2, LVHT_ONITEMLABEL},
      {0, {140, 20 + 17 * 1 + 8}, 1, 1, -1, LVHT_ONITEMLABEL},  // a sub-item needs full-row select for LVM_HITTEST
      {LVS_EX_FULLROWSELECT, {200, 20 + 17 * 3 + 1}, 3, 2, 3, LVHT_ONITEMLABEL},
      {LVS_EX_CHECKBOXES, {5, 20 + 8}, 0, 0, 0, LVHT_ONITEMSTATEICON},
      {0, {50, 10}, -1, 0, -1, LVHT_NOWHERE},           // the header
      {0, {50, 20 + 17 * 5 + 2}, -1, 0, -1, LVHT_NOWHERE},  // below the rows
      {0, {260, 25}, -1, 0, -1, LVHT_NOWHERE},           // right of the columns
  };
  for (const Case& c : cases) {
    HWND l = Report(5, 0, c.ex);
    LVHITTESTINFO hi{c.pt, 0, 0, 0};
    EXPECT_EQ(SendMessage(l, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hi)), c.item) << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(hi.iSubItem, c.subItem) << c.pt.x << "," << c.pt.y;
    EXPECT_TRUE(hi.flags & c.flags) << c.pt.x << "," << c.pt.y;
    // A fresh structure for the second message, because the first one wrote its results into hi.
    LVHITTESTINFO plain{c.pt, 0, 0, 0};
    EXPECT_EQ(SendMessage(l, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&plain)), c.plainItem) << c.pt.x << "," << c.pt.y;
    DestroyWindow(l);
  }
}

TEST_F(ListViewTest, ClickingACellTellsItemAndSubItem) {
  HWND l = Report(4);
  win32::test::ClickCell(l, 2, 1);
  win32::test::ClickCell(l, 3, 2, win32::MouseButton::Right);
  win32::test::DoubleClickCell(l, 1, 0);
  Pump();
  auto clicks = Notices(NM_CLICK), right = Notices(NM_RCLICK), dbl = Notices(NM_DBLCLK);
  // At least one, not exactly one, because the double click also begins with an ordinary click.
  // Row 2 was clicked first, so entry 0 is the one to check.
  ASSERT_GE(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].item, 2);
  EXPECT_EQ(clicks[0].subItem, 1);
  EXPECT_EQ(clicks[0].id, static_cast<UINT_PTR>(kList));
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0].item, 3);
  EXPECT_EQ(right[0].subItem, 2);
  ASSERT_EQ(dbl.size(), 1u);
  EXPECT_EQ(dbl[0].item, 1);
  EXPECT_EQ(dbl[0].subItem, 0);
}

TEST_F(ListViewTest, RectanglesAndScrollingFollowTheRowHeight) {
  HWND l = Report(30, 0, LVS_EX_CHECKBOXES);
  // The first field goes in as the code for the part wanted and comes back as the left edge, so
  // the rectangle has to be set anew before each request.
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  ASSERT_TRUE(SendMessage(l, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(r.top, 20 + 3 * 17);
  EXPECT_EQ(r.bottom - r.top, 17);
  // The full row is as wide as the columns together, 100 + 80 + 60, not as wide as the window.
  EXPECT_EQ(r.right, 240);
  r = RECT{LVIR_LABEL, 0, 0, 0};
  SendMessage(l, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 16);  // after the check box
  // For a sub-item the top field carries the column number as well. Column 2 starts at 100 + 80 =
  // 180.
  r = RECT{LVIR_BOUNDS, 2, 0, 0};
  ASSERT_TRUE(SendMessage(l, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(r.left, 180);
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.top, 20 + 17);
  // 180 / 17 gives 10: a row that is partly cut off does not count.
  int per = (200 - 20) / 17;
  EXPECT_EQ(SendMessage(l, LVM_GETCOUNTPERPAGE, 0, 0), per);
  EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 0);
  SendMessage(l, LVM_ENSUREVISIBLE, 20, FALSE);
  // Scrolls down just far enough to make row 20 the last full one: 20 - 10 + 1 = 11 is on top.
  EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 20 - per + 1);
  // The distance is in pixels, so two rows are 34, and the top goes from 11 to 9.
  SendMessage(l, LVM_SCROLL, 0, -2 * 17);
  EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 20 - per - 1);
  // Far past the end: the view stops where the last page is full, at 30 - 10 = 20.
  SendMessage(l, LVM_SCROLL, 0, 1000 * 17);
  EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 30 - per);
  // The scroll bar's position counts rows in this view, so it equals the top index.
  EXPECT_EQ(GetScrollPos(l, SB_VERT), 30 - per);
  r = RECT{LVIR_BOUNDS, 0, 0, 0};
  SendMessage(l, LVM_GETITEMRECT, 30 - per, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.top, 20);
  // Row 2 is above the page, so it becomes the top row instead of the last.
  SendMessage(l, LVM_ENSUREVISIBLE, 2, FALSE);
  EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 2);
  SetFocus(l);
  win32::test::Wheel(l, -WHEEL_DELTA);  // three rows a notch
  Pump();
  EXPECT_EQ(SendMessage(l, LVM_GETTOPINDEX, 0, 0), 5);
}

TEST_F(ListViewTest, SelectionWithKeysHeldAndTheMark) {
  HWND l = Report(6);
  win32::test::ChooseRow(l, 1);
  // The held key adds row 3 to the selection and moves the mark to it. The choice of row 5 below
  // extends from that mark, which gives 3 to 5 and drops row 1.
  win32::test::ChooseRow(l, 3, true);
  Pump();
  EXPECT_EQ(Selected(l), (std::vector<int>{1, 3}));
  EXPECT_EQ(SendMessage(l, LVM_GETSELECTIONMARK, 0, 0), 3);
  win32::test::ChooseRow(l, 5, false, true);
  Pump();
  EXPECT_EQ(Selected(l), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(SendMessage(l, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 5);
  EXPECT_EQ(SendMessage(l, LVM_GETSELECTEDCOUNT, 0, 0), 3);
  // Setting the mark answers the old one, which shows that extending the selection to row 5 left
  // the mark at 3.
  EXPECT_EQ(SendMessage(l, LVM_SETSELECTIONMARK, 0, 1), 3);
  // Every change was told, with the states before and after.
  auto changed = Notices(LVN_ITEMCHANGED);
  ASSERT_FALSE(changed.empty());
  // The first notice stems from the first choice, row 1, which was not selected before.
  EXPECT_EQ(changed[0].item, 1);
  EXPECT_EQ(changed[0].changed, static_cast<UINT>(LVIF_STATE));
  EXPECT_TRUE(changed[0].newState & LVIS_SELECTED);
  EXPECT_FALSE(changed[0].oldState & LVIS_SELECTED);
  // The parent may refuse a change.
  answers_[LVN_ITEMCHANGING] = TRUE;
  // A nonzero answer to LVN_ITEMCHANGING refuses the change, so row 0 must stay unselected.
  SetState(l, 0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(Selected(l), (std::vector<int>{3, 4, 5}));
}

TEST_F(ListViewTest, SingleSelectionAndKeys) {
  HWND l = Report(4, LVS_SINGLESEL);
  // Row 0 gets the focus along with the selection. The next call selects row 2 without moving the
  // focus, and LVS_SINGLESEL then has to drop row 0.
  SetState(l, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetState(l, 2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(Selected(l), std::vector<int>{2});
  SetFocus(l);
  win32::test::Key(VK_DOWN);
  Pump();
  // The arrow starts from the focused row 0, not from the selected row 2, so it ends at 1 and not
  // at 3.
  EXPECT_EQ(Selected(l), std::vector<int>{1});
  auto keys = Notices(LVN_KEYDOWN);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].key, VK_DOWN);
}

TEST_F(ListViewTest, CheckBoxesByClickAndSpace) {
  HWND l = Report(3, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  EXPECT_EQ(Check(l, 0), 0);
  win32::test::ClickCheckBox(l, 1);
  Pump();
  EXPECT_EQ(Check(l, 1), 1);
  win32::test::ClickCheckBox(l, 1);
  Pump();
  EXPECT_EQ(Check(l, 1), 0);
  // The row is chosen first, so that the list has the focus and the space bar has a row to act on.
  win32::test::ChooseRow(l, 2);
  win32::test::Key(VK_SPACE);
  Pump();
  EXPECT_EQ(Check(l, 2), 1);
  auto changed = Notices(LVN_ITEMCHANGED);
  // A check mark is told as a change of the state image; the mask leaves out selection and focus,
  // which may be set in the same notice.
  EXPECT_TRUE(std::any_of(changed.begin(), changed.end(), [](const ctest::Notice& n) {
    return n.item == 2 && (n.newState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
  }));
}

TEST_F(ListViewTest, HeaderClicksAndWidthChanges) {
  HWND l = Report(2);
  win32::test::ClickColumn(l, 1);
  Pump();
  auto clicks = Notices(LVN_COLUMNCLICK);
  ASSERT_EQ(clicks.size(), 1u);
  // For a column click the column number comes in the sub-item field.
  EXPECT_EQ(clicks[0].subItem, 1);
  win32::test::DragColumnDivider(l, 0, 130);
  Pump();
  EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 0, 0), 130);
  auto changing = Notices(HDN_ITEMCHANGING);
  // A drag may send several of these, so the last one is checked, which has the final width.
  ASSERT_FALSE(changing.empty());
  EXPECT_EQ(changing.back().headerItem, 0);
  EXPECT_EQ(changing.back().width, 130);
  EXPECT_EQ(changing.back().id, 0u);  // the header's id
  EXPECT_EQ(changing.back().from, reinterpret_cast<HWND>(SendMessage(l, LVM_GETHEADER, 0, 0)));
  answers_[HDN_ITEMCHANGING] = TRUE;
  // With the parent refusing, neither this drag nor LVM_SETCOLUMNWIDTH below may change a width:
  // both go through the same question.
  win32::test::DragColumnDivider(l, 1, 20);
  Pump();
  EXPECT_FALSE(SendMessage(l, LVM_SETCOLUMNWIDTH, 2, 10));
  EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 1, 0), 80);
  EXPECT_EQ(SendMessage(l, LVM_GETCOLUMNWIDTH, 2, 0), 60);
  char buf[16] = {};
  // The text goes into the caller's buffer, and its size must be given along with the LVCF_TEXT
  // bit, or there is nowhere to write the name.
  LVCOLUMN col{LVCF_TEXT | LVCF_WIDTH, 0, 0, buf, sizeof buf, 0, 0, 0};
  ASSERT_TRUE(SendMessage(l, LVM_GETCOLUMN, 2, reinterpret_cast<LPARAM>(&col)));
  EXPECT_STREQ(buf, "SR");
  EXPECT_EQ(col.cx, 60);
}

TEST_F(ListViewTest, LabelEditingInIconView) {
  HWND l = Make(WC_LISTVIEW, "", LVS_ICON | LVS_EDITLABELS, {10, 10, 310, 210}, kList);
  Insert(l, 0, "Favourites", 1);
  Insert(l, 1, "News", 2);
  // The cases build on each other: the first renames the item to "Films", and the other two must
  // leave that name, one because the parent says no and one because the edit is cancelled.
  struct Case {
    LRESULT accept;
    bool commit;
    const char* typed;
    const char* after;
    bool hasText;
  } cases[] = {
      {TRUE, true, "Films", "Films", true},
      {FALSE, true, "Sport", "Films", true},
      {TRUE, false, "Music", "Films", false},
  };
  for (const Case& c : cases) {
    // One end notice is expected per case, so the earlier ones must go; the notices are cleared
    // directly and the rest of the log is left.
    notices_.clear();
    answers_[LVN_ENDLABELEDIT] = c.accept;
    win32::test::EditLabel(l, 0, c.typed, c.commit);
    Pump();
    EXPECT_EQ(Text(l, 0, 0), c.after) << c.typed;
    auto ends = Notices(LVN_ENDLABELEDIT);
    ASSERT_EQ(ends.size(), 1u) << c.typed;
    EXPECT_EQ(ends[0].hasText, c.hasText);
    if (c.hasText) {
      EXPECT_EQ(ends[0].text, c.typed);
    }
    // The edit box is gone after a commit, a refusal and a cancel alike.
    EXPECT_FALSE(SendMessage(l, LVM_GETEDITCONTROL, 0, 0));
  }
  answers_[LVN_BEGINLABELEDIT] = TRUE;  // the parent refuses to edit
  // A nonzero answer to LVN_BEGINLABELEDIT stops the edit before a box is made, so no window comes
  // back.
  EXPECT_FALSE(SendMessage(l, LVM_EDITLABEL, 1, 0));
  RECT a{LVIR_BOUNDS, 0, 0, 0}, b{LVIR_BOUNDS, 0, 0, 0};
  SendMessage(l, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&a));
  SendMessage(l, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&b));
  // The low word is the horizontal spacing, which must match the distance between two neighbours
  // in a row.
  EXPECT_EQ(b.left - a.left, LOWORD(SendMessage(l, LVM_GETITEMSPACING, 0, 0)));
  // In icon view this message answers the number of items, here two, and not how many would fit.
  EXPECT_EQ(SendMessage(l, LVM_GETCOUNTPERPAGE, 0, 0), 2);
}

TEST_F(ListViewTest, ItemsSubItemsImagesAndDeletion) {
  HWND l = Report(3);
  HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
  // Answers the image list that was set before, and there was none.
  EXPECT_EQ(SendMessage(l, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small)), 0);
  EXPECT_EQ(SendMessage(l, LVM_GETIMAGELIST, LVSIL_SMALL, 0), reinterpret_cast<LRESULT>(small));
  LVITEM it{};
  it.mask = LVIF_IMAGE;
  it.iItem = 1;
  it.iImage = 3;
  SendMessage(l, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
  // Cleared before reading back; otherwise the 3 still in the structure would pass even if the
  // control stored nothing.
  it = LVITEM{};
  it.mask = LVIF_IMAGE | LVIF_PARAM;
  it.iItem = 1;
  SendMessage(l, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_EQ(it.iImage, 3);
  // Row 1 was made with data 100 + 1. Setting an item with just the image bit in the mask must
  // leave the rest of it alone.
  EXPECT_EQ(it.lParam, 101);
  SetSub(l, 1, 2, "27500");
  EXPECT_EQ(Text(l, 1, 2), "27500");
  EXPECT_EQ(Text(l, 1, 1), "");
  LVFINDINFO fi{LVFI_PARAM, nullptr, 102, {}, 0};
  // Finds a row by its item data; a start of -1 takes in row 0 too.
  EXPECT_EQ(SendMessage(l, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&fi)), 2);
  EXPECT_TRUE(SendMessage(l, LVM_DELETEITEM, 0, 0));
  // Row 1 has moved up to row 0 and must have brought its sub-item text along.
  EXPECT_EQ(Text(l, 0, 2), "27500");
  EXPECT_EQ(Notices(LVN_DELETEITEM).size(), 1u);
  // One notice per row that Report inserted; nothing has cleared the records since.
  EXPECT_EQ(Notices(LVN_INSERTITEM).size(), 3u);
  SendMessage(l, LVM_DELETEALLITEMS, 0, 0);
  EXPECT_EQ(SendMessage(l, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(Notices(LVN_DELETEALLITEMS).size(), 1u);
  DestroyWindow(l);
  ImageList_Destroy(small);
}

TEST_F(ListViewTest, CallbackTextsAreAskedOfTheParent) {
  HWND l = Report(0);
  LVITEM it{};
  it.mask = LVIF_TEXT | LVIF_PARAM;
  // A special pointer value, not a text: the control stores no string and asks the parent whenever
  // the text is needed.
  it.pszText = LPSTR_TEXTCALLBACK;
  it.lParam = 42;
  ASSERT_EQ(SendMessage(l, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)), 0);
  // The fixture's parent answers with its prefix and the item data, so this also shows that lParam
  // 42 reached the notice.
  EXPECT_EQ(Text(l, 0, 0), "item 42");
  EXPECT_EQ(Notices(LVN_GETDISPINFO).size(), 1u);
  SetSub(l, 0, 1, "fixed");
  EXPECT_EQ(Text(l, 0, 1), "fixed");
  // Still one: a sub-item with a text of its own is answered by the control without asking the
  // parent.
  EXPECT_EQ(Notices(LVN_GETDISPINFO).size(), 1u);
}

}  // namespace
