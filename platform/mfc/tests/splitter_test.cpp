// A frame split into nested static splitters of scroll views: layout by ideal
// and minimum sizes, panes, dragging a bar; scrolling a view and its drawing origin.
#include "mfc_fixture.h"

#include "mfc/controls.h"
#include "mfc/scrollview.h"
#include "mfc/splitter.h"

namespace {

// A message of the test's own. Its wParam carries the horizontal position, its lParam goes unused.
constexpr UINT WM_SYNC_X = WM_USER + 5009;

class CGridView : public CScrollView {
  DECLARE_DYNCREATE(CGridView)
 public:
  void OnInitialUpdate() override {
    ++initialUpdates;
    SetScrollSizes(MM_TEXT, CSize(4320, 1000), CSize(400, 200), CSize(30, 10));
  }
  // Nothing is painted. The viewport origin is kept so that a test can compare it with the scroll
  // position, whose negative it should be.
  void OnDraw(CDC* pDC) override { origin = pDC->GetViewportOrg(); }
  // After scrolling by its own bar, the partner follows (as the guide's panes do).
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    // The base handler must run first: it moves this view, and the position read below would
    // otherwise be the one before the scroll.
    CScrollView::OnHScroll(code, pos, bar);
    if (partner) partner->SendMessage(WM_SYNC_X, static_cast<WPARAM>(GetScrollPosition().x));
  }
  LRESULT OnSyncX(WPARAM x, LPARAM) {
    // Only x follows; the view keeps its own y. ScrollToPosition limits x to this view's range, so
    // a narrower range stops earlier than the sender.
    ScrollToPosition(CPoint(static_cast<int>(x), GetScrollPosition().y));
    return 0;
  }
  // Not owned. While it is null, scrolling stays within this view.
  CWnd* partner = nullptr;
  int initialUpdates = 0;
  CPoint origin{-1, -1};
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CGridView, CScrollView)
BEGIN_MESSAGE_MAP(CGridView, CScrollView)
  ON_WM_HSCROLL()
  ON_MESSAGE(WM_SYNC_X, &CGridView::OnSyncX)
END_MESSAGE_MAP()

class CGuideSplitter : public CSplitterWnd {
 public:
  CGuideSplitter() {
    // The bar is 4 thick, but panes are laid out by the gap of 1 below: after a 200 wide column
    // the next starts at 201. With no border share the first pane starts at 0.
    m_cxSplitter = m_cySplitter = 4;
    m_cxBorderShare = m_cyBorderShare = 0;
    m_cxSplitterGap = m_cySplitterGap = 1;
  }
};

class CGuideFrame : public CFrameWnd {
 public:
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* ctx) override {
    // For the 800 by 700 frame of the tests h / 7 is 100 and 5 * h / 7 is 500.
    int w = cs->cx, h = cs->cy;
    if (!outer.CreateStatic(this, 3, 1)) return FALSE;
    outer.SetRowInfo(0, h / 7, h / 7);
    // The inner splitter takes the id of the outer's cell (0, 0). That id makes it the pane there,
    // so that the outer lays it out and GetPane returns it.
    if (!top.CreateStatic(&outer, 1, 2, WS_CHILD | WS_VISIBLE, outer.IdFromRowCol(0, 0)) ||
        !top.CreateView(0, 0, RUNTIME_CLASS(CGridView), CSize(w / 4, h / 7), ctx) ||
        !top.CreateView(0, 1, RUNTIME_CLASS(CGridView), CSize(w, h / 7), ctx))
      return FALSE;
    outer.SetRowInfo(1, 5 * h / 7, 0);
    if (!middle.CreateStatic(&outer, 1, 2, WS_CHILD | WS_VISIBLE, outer.IdFromRowCol(1, 0)) ||
        !middle.CreateView(0, 0, RUNTIME_CLASS(CGridView), CSize(w / 4, 5 * h / 7), ctx) ||
        !middle.CreateView(0, 1, RUNTIME_CLASS(CGridView), CSize(w, 5 * h / 7), ctx) ||
        !outer.CreateView(2, 0, RUNTIME_CLASS(CGridView), CSize(w, h / 8), ctx))
      return FALSE;
    outer.SetRowInfo(0, h / 7, h / 7);
    outer.SetRowInfo(1, 5 * h / 7, 0);
    return TRUE;
  }
  CGuideSplitter outer, top, middle;
};

struct Splitters : mfctest::MfcTest {
  void SetUp() override {
    MfcTest::SetUp();
    frame = new CGuideFrame;
    // A popup without border or caption has a client area of the full 800 by 700, on which the
    // expected rectangles rest.
    ASSERT_TRUE(frame->Create(nullptr, "Guide", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 700)));
    // This brings OnInitialUpdate to the views. Without it no view would have scroll sizes.
    frame->InitialUpdateFrame(nullptr, TRUE);
  }
  // Gives the pane's rectangle in the frame's client coordinates, so panes of different nested
  // splitters can be compared on one scale.
  CRect PaneRect(CWnd* pane) {
    CRect r;
    pane->GetWindowRect(&r);
    frame->ScreenToClient(&r);
    return r;
  }
  // Gives null for a missing pane and also for a pane that is itself a splitter.
  CGridView* Pane(CSplitterWnd& s, int row, int col) { return dynamic_cast<CGridView*>(s.GetPane(row, col)); }
  CGuideFrame* frame = nullptr;
};

TEST_F(Splitters, RowsAndColumnsTakeTheirIdealSizesAndTheLastTheRest) {
  int cur = 0, min = 0;
  frame->outer.GetRowInfo(0, cur, min);
  EXPECT_EQ(cur, 100);
  EXPECT_EQ(min, 100);
  frame->outer.GetRowInfo(1, cur, min);
  EXPECT_EQ(cur, 500);
  frame->outer.GetRowInfo(2, cur, min);
  // That is 98: the two rows above and two gaps of one pixel are taken off. The height of h / 8 =
  // 87 asked for at creation does not count for the last row.
  EXPECT_EQ(cur, 700 - 100 - 1 - 500 - 1);
  struct Case {
    CSplitterWnd* splitter;
    int row, col;
    CRect rect;
  } cases[] = {
      {&frame->top, 0, 0, CRect(0, 0, 200, 100)},
      {&frame->top, 0, 1, CRect(201, 0, 800, 100)},
      {&frame->middle, 0, 0, CRect(0, 101, 200, 601)},
      {&frame->middle, 0, 1, CRect(201, 101, 800, 601)},
      {&frame->outer, 2, 0, CRect(0, 602, 800, 700)},
  };
  for (const Case& c : cases) {
    CGridView* v = Pane(*c.splitter, c.row, c.col);
    ASSERT_NE(v, nullptr) << c.row << "," << c.col;
    EXPECT_EQ(PaneRect(v), c.rect) << c.row << "," << c.col;
    // Exactly one initial update each, though the views sit at different depths of nesting.
    EXPECT_EQ(v->initialUpdates, 1);
  }
  EXPECT_EQ(frame->outer.GetPane(0, 0), &frame->top);
  EXPECT_EQ(frame->outer.GetPane(3, 0), nullptr);
  int row = -1, col = -1;
  EXPECT_TRUE(frame->middle.IsChildPane(Pane(frame->middle, 0, 1), &row, &col));
  // Both numbers in one: 1 means row 0, column 1.
  EXPECT_EQ(row * 10 + col, 1);
  EXPECT_EQ(frame->GetActiveView(), Pane(frame->top, 0, 0));  // the first pane, nested

  // A row given less than its minimum collapses; the last still takes the rest.
  frame->outer.SetRowInfo(0, 50, 80);
  // SetRowInfo only stores the sizes; the layout has to be asked for before they can be read back
  // as applied.
  frame->outer.RecalcLayout();
  frame->outer.GetRowInfo(0, cur, min);
  EXPECT_EQ(cur, 0);
  frame->outer.GetRowInfo(2, cur, min);
  // That is 198. The collapsed row gives up its height but its gap still counts.
  EXPECT_EQ(cur, 700 - 0 - 1 - 500 - 1);
}

TEST_F(Splitters, DraggingABarResizesTheColumnsBesideIt) {
  CSplitterWnd& s = frame->middle;
  CPoint bar(200, 50);  // the 1-pixel gap after column 0, in the splitter's client area
  s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(bar.x, bar.y));
  s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(260, 50));
  s.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(260, 50));
  int cur = 0, min = 0;
  s.GetColumnInfo(0, cur, min);
  // The bar was taken at 200 and let go at 260, so the column grows by 60 and its neighbour starts
  // one gap later.
  EXPECT_EQ(cur, 260);
  EXPECT_EQ(PaneRect(Pane(s, 0, 1)).left, 261);
  s.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(300, 50));  // no longer held
  s.GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, 260);
}

TEST_F(Splitters, AScrollViewScrollsWithinItsRangeAndDrawsFromThePosition) {
  CGridView* grid = Pane(frame->middle, 0, 1);
  CGridView* ruler = Pane(frame->top, 0, 1);
  grid->partner = ruler;
  EXPECT_EQ(grid->GetTotalSize(), CSize(4320, 1000));
  EXPECT_TRUE(grid->GetStyle() & WS_HSCROLL);
  EXPECT_TRUE(grid->GetStyle() & WS_VSCROLL);
  CRect client;
  grid->GetClientRect(&client);
  // Taken from the real client area, because the scroll bars have already used up part of the
  // pane.
  const int maxX = 4320 - client.Width(), maxY = 1000 - client.Height();
  CRect rulerClient;
  ruler->GetClientRect(&rulerClient);

  struct Case {
    UINT code;
    int pos;
    int expectX;
  } cases[] = {
      {SB_LINEDOWN, 0, 30},      {SB_PAGEDOWN, 0, 430}, {SB_LINEUP, 0, 400},   {SB_TOP, 0, 0},
      {SB_LINEUP, 0, 0},         {SB_BOTTOM, 0, maxX},  {SB_PAGEDOWN, 0, maxX}, {SB_ENDSCROLL, 0, maxX},
      {SB_THUMBTRACK, 1234, 1234}, {SB_THUMBPOSITION, 2000, 2000},
  };
  // The order matters, as each case starts where the one before ended. A line up at 0 and a page
  // down at maxX check that the position stays within the range.
  for (const Case& c : cases) {
    grid->SendMessage(WM_HSCROLL, MAKEWPARAM(c.code, c.pos));
    EXPECT_EQ(grid->GetScrollPosition().x, c.expectX) << c.code;
    EXPECT_EQ(ruler->GetScrollPosition().x, std::min(c.expectX, 4320 - rulerClient.Width()));
  }
  grid->ScrollToPosition(CPoint(100, 5000));
  EXPECT_EQ(grid->GetScrollPosition(), CPoint(100, maxY));
  // Paints at once, so that OnDraw has run before the origin is checked.
  grid->UpdateWindow();
  EXPECT_EQ(grid->origin, CPoint(-100, -maxY));  // OnDraw sees the scrolled origin

  grid->ScrollToPosition(CPoint(100, 0));
  // The wheel distance is a signed value in the high word; the cast keeps its 16 bits. Three lines
  // of 10 make the 30 below.
  grid->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(grid->GetScrollPosition(), CPoint(100, 30));  // three lines down

  // A total smaller than the window: no bars, position 0.
  grid->SetScrollSizes(MM_TEXT, CSize(100, 100));
  EXPECT_EQ(grid->GetScrollPosition(), CPoint(0, 0));
  EXPECT_FALSE(grid->GetStyle() & WS_HSCROLL);
  // The result is false when nothing could move.
  EXPECT_FALSE(grid->OnScrollBy(CSize(10, 10)));
}

}  // namespace
