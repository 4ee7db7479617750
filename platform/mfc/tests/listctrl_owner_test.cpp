// A report list made a child of a picture static, reporting to an owner of its
// own: clicks reach it reflected through the static, its own tool hit test
// names the cell under the mouse, the wheel comes to its handler.
#include "mfc_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "mfc/controls.h"
#include "win32/commctrl.h"
#include "win32/ctl_test.h"
#include "win32/ui_test.h"

namespace {

// Both messages carry a pointer to the notification's data, which is valid only during the
// notification. They must be sent, not posted.
constexpr UINT kRowClicked = WM_USER + 1002;
constexpr UINT kRowDoubleClicked = WM_USER + 1003;
constexpr UINT kUp = 32784, kDown = 32785;

// Stands for the window that the list reports to; it stores what arrives so the tests can compare
// it.
class COwnerWnd : public CWnd {
 public:
  LRESULT OnRowClicked(WPARAM, LPARAM l) {
    clicks.push_back(reinterpret_cast<NMITEMACTIVATE*>(l)->iItem);
    return 0;
  }
  LRESULT OnRowDoubleClicked(WPARAM, LPARAM l) {
    doubles.push_back(reinterpret_cast<NMITEMACTIVATE*>(l)->iItem);
    return 0;
  }
  void OnUp() { commands.push_back(kUp); }
  void OnDown() { commands.push_back(kDown); }
  std::vector<int> clicks, doubles;
  std::vector<UINT> commands;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
  ON_MESSAGE(kRowClicked, &COwnerWnd::OnRowClicked)
  ON_MESSAGE(kRowDoubleClicked, &COwnerWnd::OnRowDoubleClicked)
  ON_COMMAND(kUp, &COwnerWnd::OnUp)
  ON_COMMAND(kDown, &COwnerWnd::OnDown)
END_MESSAGE_MAP()

class CRowList : public CListCtrl {
 public:
  // The pointer is borrowed: the owner has to outlive the list.
  explicit CRowList(COwnerWnd* owner) : owner_(owner) {}
  // Runs once the window handle exists, which EnableToolTips needs, whether the list was created
  // or subclassed.
  void PreSubclassWindow() override {
    CListCtrl::PreSubclassWindow();
    EnableToolTips(TRUE);
  }
  // A tool per cell of the rows on the page: id (row << 10 | column) + 1.
  INT_PTR OnToolHitTest(CPoint pt, TOOLINFO* ti) const override {
    int columns = GetHeaderCtrl()->GetItemCount();
    // Top index plus page count is the row after the last whole one, so a partly visible row has
    // tools too. The limit is the last item: with 2 items it is row 1.
    int last = std::min(GetTopIndex() + GetCountPerPage(), GetItemCount() - 1);
    for (int row = GetTopIndex(); row <= last; ++row) {
      CRect bounds;
      GetItemRect(row, &bounds, LVIR_BOUNDS);
      if (!bounds.PtInRect(pt)) continue;
      // The step adds the width of the column just tested and then moves on. With widths 20, 50,
      // 250 and 60 the left edges are 0, 20, 70 and 320.
      for (int col = 0, left = bounds.left; col < columns; left += GetColumnWidth(col++)) {
        // Both edges count as inside, so x = 20 still belongs to column 0, which is tested first.
        if (pt.x < left || pt.x > left + GetColumnWidth(col)) continue;
        ti->hwnd = m_hWnd;
        // Row 4, column 1 gives (4096 | 1) + 1 = 4098. The 1 added keeps row 0, column 0 from
        // getting id 0, which OnNeedText turns away. Different ids per cell let the tooltip notice
        // a move to another cell.
        ti->uId = static_cast<UINT_PTR>(((row << 10) | (col & 0x3FF)) + 1);
        ti->rect = RECT{left, bounds.top, left + GetColumnWidth(col), bounds.bottom};
        // No text is given here; the tooltip asks for it with TTN_NEEDTEXT, which OnNeedText
        // answers.
        ti->lpszText = LPSTR_TEXTCALLBACK;
        return static_cast<INT_PTR>(ti->uId);
      }
    }
    return -1;
  }
  // Every cell of a row shows the row's column-2 text.
  BOOL OnNeedText(UINT, NMHDR* hdr, LRESULT* result) {
    // FALSE tells the message map that this was not handled, so the search for a handler goes on.
    if (hdr->idFrom == 0) return FALSE;
    auto* info = reinterpret_cast<NMTTDISPINFO*>(hdr);
    // Undoes the packing: (4098 - 1) >> 10 is row 4. The column bits drop out, as the text is
    // taken from column 2 anyway.
    CString name = GetItemText(static_cast<int>((hdr->idFrom - 1) >> 10), 2);
    // Copied into the structure's own buffer, because name is destroyed on return; longer text is
    // cut to fit.
    snprintf(info->szText, sizeof info->szText, "%s", name.GetString());
    *result = 0;
    return TRUE;
  }
  void OnClick(NMHDR* hdr, LRESULT* result) {
    owner_->SendMessage(kRowClicked, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(hdr));
    *result = 0;
  }
  void OnDoubleClick(NMHDR* hdr, LRESULT* result) {
    owner_->SendMessage(kRowDoubleClicked, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(hdr));
    *result = 0;
  }
  BOOL OnMouseWheel(UINT, short delta, CPoint) {
    // Rounded up, so that a small turn still counts: 240 gives 2 steps, 150 gives 2 and 30 gives
    // 1.
    int notches = std::abs(delta) / 120 + (std::abs(delta) % 120 ? 1 : 0);
    // Posted, so the commands reach the owner when the queue is next pumped. A wParam with just
    // the id looks like a menu command, which ON_COMMAND accepts.
    for (int i = 0; i < notches; ++i) owner_->PostMessage(WM_COMMAND, delta > 0 ? kUp : kDown);
    // TRUE marks the wheel as handled and keeps the list from scrolling as well.
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()

 private:
  COwnerWnd* owner_;
};
// The clicks are reflected because the list's parent is the static, not the owner: the static
// hands them back to the list, which passes them on. The tooltip range spans all ids, since they
// differ from cell to cell.
BEGIN_MESSAGE_MAP(CRowList, CListCtrl)
  ON_NOTIFY_REFLECT(NM_CLICK, &CRowList::OnClick)
  ON_NOTIFY_REFLECT(NM_DBLCLK, &CRowList::OnDoubleClick)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFF, &CRowList::OnNeedText)
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

struct ListOnPicture : mfctest::MfcTest {
  void SetUp() override {
    MfcTest::SetUp();
    // The list's window class has to be registered before list.Create below can use it.
    win32::RegisterControlClasses();
    ASSERT_TRUE(owner.CreateEx(0, mfctest::TestClass(), "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
    ASSERT_TRUE(picture.Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(0, 0, 500, 400), &owner, 1000));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER | WS_TABSTOP,
                            CRect(10, 10, 390, 210), &picture, 1263));
    // With full row selection a click in any column hits the row; the tests click in column 2,
    // away from the first column's label.
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
    // Together 380, the full width of the list, so the space a vertical scroll bar takes makes the
    // columns overflow.
    const int widths[] = {20, 50, 250, 60};
    for (int i = 0; i < 4; ++i) list.InsertColumn(i, "", LVCFMT_LEFT, widths[i]);
    // Texts count from 1 and rows from 0: row 4 reads "Channel 5".
    for (int i = 0; i < 30; ++i) {
      list.InsertItem(i, "");
      CString text;
      text.Format("%d", i + 1);
      list.SetItemText(i, 1, text);
      text.Format("Channel %d", i + 1);
      list.SetItemText(i, 2, text);
    }
  }
  // A screen point x pixels into the row and 2 below its top edge; the row must be in view for the
  // click to land on it.
  CPoint OnRow(int row, int x) {
    CRect r;
    list.GetItemRect(row, &r, LVIR_BOUNDS);
    CPoint p(r.left + x, r.top + 2);
    list.ClientToScreen(&p);
    return p;
  }
  CWinApp app{"ListOnPicture"};
  COwnerWnd owner;
  CStatic picture;
  // Declared after owner, so owner already exists for the pointer and is destroyed after the list.
  CRowList list{&owner};
};

TEST_F(ListOnPicture, ClicksOnRowsAndBelowThemReachTheOwnerThroughTheStatic) {
  win32::test::ClickAt(OnRow(3, 100));
  mfc::test::Pump();
  EXPECT_EQ(owner.clicks, std::vector<int>{3});
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 3);

  win32::test::ClickAt(OnRow(5, 300));
  // 50 ms between two clicks on the same spot is short enough for a double click.
  mfc::test::AdvanceAndPump(50);
  win32::test::ClickAt(OnRow(5, 300));
  mfc::test::Pump();
  EXPECT_EQ(owner.doubles, std::vector<int>{5});

  while (list.GetItemCount() > 2) list.DeleteItem(2);
  owner.clicks.clear();
  // Two rows are left, so y = 150 lies below them. The click is still reported, with item -1.
  CPoint below(100, 150);
  list.ClientToScreen(&below);
  win32::test::ClickAt(below);
  mfc::test::Pump();
  EXPECT_EQ(owner.clicks, std::vector<int>{-1});
}

TEST_F(ListOnPicture, PageGeometryAndLineScrolling) {
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 4);  // the header is there, only not shown
  CRect label;
  ASSERT_TRUE(list.GetSubItemRect(0, 1, LVIR_LABEL, label));
  // Column 1 starts where column 0, 20 wide, ends.
  EXPECT_EQ(label.left, 20);
  EXPECT_EQ(label.top, 0);  // no header above the first row
  ASSERT_GT(label.Height(), 0);
  CRect client;
  list.GetClientRect(&client);
  EXPECT_EQ(list.GetCountPerPage(), client.Height() / label.Height());  // whole rows only

  // Scroll takes pixels in report view; one label height moves the list by exactly one row.
  list.Scroll(CSize(0, label.Height()));
  EXPECT_EQ(list.GetTopIndex(), 1);
  list.SendMessage(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(list.GetTopIndex(), 2);
  list.SendMessage(WM_VSCROLL, SB_LINEUP);
  EXPECT_EQ(list.GetTopIndex(), 1);
  CRect row;
  // Works because the columns are wider than the client area; the row's left edge then turns
  // negative.
  list.SendMessage(WM_HSCROLL, SB_LINERIGHT);
  list.GetItemRect(1, &row, LVIR_BOUNDS);
  EXPECT_LT(row.left, 0);
  list.SendMessage(WM_HSCROLL, SB_LINELEFT);
  list.GetItemRect(1, &row, LVIR_BOUNDS);
  EXPECT_EQ(row.left, 0);
  EXPECT_EQ(row.top, 0);  // row 1 is the top row
}

TEST_F(ListOnPicture, TheCellUnderTheMouseShowsItsRowsNameAndTheWheelGoesToTheHandler) {
  for (int x : {5, 40, 330}) {  // columns 0, 1 and 3
    CPoint p = OnRow(4, x);
    list.ScreenToClient(&p);
    list.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    mfc::test::Pump();
    // Moves the clock on so that the tooltip's delay passes and it appears.
    mfc::test::AdvanceAndPump(600, 100);
    EXPECT_EQ(win32::TooltipShownText(mfc::test::ToolTipWindow()), "Channel 5") << x;
    // Another row in the same column means another tool id, so the tip must fetch its text anew.
    CPoint away = OnRow(9, x);
    list.ScreenToClient(&away);
    list.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(away.x, away.y));
    mfc::test::Pump();
    mfc::test::AdvanceAndPump(600, 100);
    EXPECT_EQ(win32::TooltipShownText(mfc::test::ToolTipWindow()), "Channel 10") << x;
  }

  // -240 is two notches down. The 30 is a fraction of a notch up, which the handler rounds to one.
  win32::test::Wheel(list.m_hWnd, -240);
  win32::test::Wheel(list.m_hWnd, 30);
  mfc::test::Pump();
  EXPECT_EQ(owner.commands, (std::vector<UINT>{kDown, kDown, kUp}));
  EXPECT_EQ(list.GetTopIndex(), 0);  // the handler took the wheel: the list did not scroll
}

}  // namespace

namespace {

// A list that keeps editors over its cells follows its own header's width changes.
class CCellEditList : public CListCtrl {
 public:
  std::vector<int> widths;
  void OnHeaderChanging(NMHDR* hdr, LRESULT* result) {
    auto* nh = reinterpret_cast<NMHEADER*>(hdr);
    // The notification may come without an item or for another property; cxy holds a width only
    // when the mask says so.
    if (nh->pitem && (nh->pitem->mask & HDI_WIDTH)) widths.push_back(nh->pitem->cxy);
    *result = FALSE;  // allowed
  }
  DECLARE_MESSAGE_MAP()
};
// The header is a child of the list with id 0, so its notifications come to the list as their
// parent and need no reflection.
BEGIN_MESSAGE_MAP(CCellEditList, CListCtrl)
  ON_NOTIFY(HDN_ITEMCHANGING, 0, &CCellEditList::OnHeaderChanging)
END_MESSAGE_MAP()

class CColumnsOwner : public CWnd {
 public:
  std::vector<int> clicked;
  void OnColumnClick(NMHDR* hdr, LRESULT*) { clicked.push_back(reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem); }
  DECLARE_MESSAGE_MAP()
};
// 1292 must match the control id passed to edit.Create, or the page never sees the clicks.
BEGIN_MESSAGE_MAP(CColumnsOwner, CWnd)
  ON_NOTIFY(LVN_COLUMNCLICK, 1292, &CColumnsOwner::OnColumnClick)
END_MESSAGE_MAP()

TEST_F(ListOnPicture, AListSubclassSeesItsHeadersWidthChangesAndThePageItsColumnClicks) {
  CColumnsOwner page;
  ASSERT_TRUE(page.CreateEx(0, mfctest::TestClass(), "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  CCellEditList edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(0, 0, 400, 300), &page, 1292));
  edit.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
  edit.InsertColumn(1, "Freq", LVCFMT_LEFT, 80);
  edit.InsertItem(0, "One");

  // A width set by code is announced like a dragged one. The drag may report steps in between, so
  // only the first and last widths are compared.
  edit.SetColumnWidth(0, 140);
  win32::test::DragColumnDivider(edit.m_hWnd, 0, 170);
  mfc::test::Pump();
  ASSERT_FALSE(edit.widths.empty());
  EXPECT_EQ(edit.widths.front(), 140);
  EXPECT_EQ(edit.widths.back(), 170);
  EXPECT_EQ(edit.GetColumnWidth(0), 170);

  // This list is created without LVS_NOSORTHEADER, so its header can be clicked.
  win32::test::ClickColumn(edit.m_hWnd, 1);
  mfc::test::Pump();
  EXPECT_EQ(page.clicked, std::vector<int>{1});
}

}  // namespace
