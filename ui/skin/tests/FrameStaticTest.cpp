/*
 * Checks a static control that reports mouse input to its parent and draws a selection frame and a
 * level bar. The fixture puts the control inside a parent that records what it receives, so the
 * mouse test can compare message order and coordinates. The drawing tests paint on a small memory
 * bitmap and count pixels, or read back the composed window when no DC is given.
 */
#include "skin/FrameStatic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gdi/gdi.h"
#include "mfc/app.h"
#include "mfc/ui_test.h"
#include "sarn/temp_home.h"
#include "win32/ui_test.h"

namespace {

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class RecordingParent : public CWnd {
 public:
  std::vector<Received> got;
  LRESULT Record(WPARAM w, LPARAM l) {
    // One handler serves all four messages, so the number has to come from the message being
    // dispatched.
    got.push_back({static_cast<UINT>(GetCurrentMessage()->message), w, l});
    return 0;
  }

 protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RecordingParent, CWnd)
  ON_MESSAGE(WM_FRAME_DBLCLK, &RecordingParent::Record)
  ON_MESSAGE(WM_FRAME_LBUTTONDOWN, &RecordingParent::Record)
  ON_MESSAGE(WM_FRAME_LBUTTONUP, &RecordingParent::Record)
  ON_MESSAGE(WM_FRAME_MOUSEMOVE, &RecordingParent::Record)
END_MESSAGE_MAP()

// A white 40 x 40 memory bitmap to draw on.
struct Canvas {
  // The initialisers run in declaration order: old needs both dc and bmp. The bitmap is made
  // compatible with the screen, since a fresh memory DC would give a monochrome one.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(GetDC(nullptr), 40, 40);
  HGDIOBJ old = SelectObject(dc, bmp);
  Canvas() {
    RECT all{0, 0, 40, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  // Number of pixels of colour c.
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) n += GetPixel(dc, x, y) == c;
    return n;
  }
};

class FrameStaticTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr,
                                 nullptr));
    // SS_NOTIFY is needed for a static control to take mouse input itself. The offset of 10 makes
    // its client coordinates differ from the parent's.
    ASSERT_TRUE(frame_.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 370, 370), &parent_, 1200));
  }
  RecordingParent parent_;
  CStaticFrame frame_;
};

TEST_F(FrameStaticTest, MouseInputReachesTheParentWithClientCoordinates) {
  frame_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 300));
  ASSERT_EQ(parent_.got.size(), 1u);
  EXPECT_EQ(parent_.got[0].message, static_cast<UINT>(WM_FRAME_MOUSEMOVE));
  // The y of 300 travels in the high word and x in the low one: 19660805.
  EXPECT_EQ(parent_.got[0].lParam, 300 * 65536 + 5);

  parent_.got.clear();
  POINT inside{60, 30};
  frame_.ClientToScreen(&inside);
  win32::test::ClickAt(inside);
  win32::test::DoubleClick(frame_.m_hWnd);
  mfc::test::Pump();
  std::vector<UINT> order;
  // The number of moves is left open, so they are dropped before the order of the button messages
  // is compared.
  for (const Received& r : parent_.got)
    if (r.message != WM_FRAME_MOUSEMOVE) order.push_back(r.message);
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], static_cast<UINT>(WM_FRAME_LBUTTONDOWN));
  EXPECT_EQ(order[1], static_cast<UINT>(WM_FRAME_LBUTTONUP));
  EXPECT_NE(std::find(order.begin(), order.end(), static_cast<UINT>(WM_FRAME_DBLCLK)), order.end());
  const Received* down = nullptr;
  for (const Received& r : parent_.got) {
    EXPECT_EQ(r.wParam, 0u);
    if (r.message == WM_FRAME_DBLCLK) {
      EXPECT_EQ(r.lParam, 0);
    }
    if (r.message == WM_FRAME_LBUTTONDOWN && !down) down = &r;
  }
  ASSERT_TRUE(down);
  EXPECT_EQ(down->lParam, MAKELPARAM(60, 30));
}

TEST_F(FrameStaticTest, SelectionFrameIsThreePixelsStartingTwoOutsideTheItem) {
  const COLORREF red = RGB(255, 0, 0);
  Canvas canvas;
  frame_.SetFrameColor(red);
  frame_.DrawFrame(CDC::FromHandle(canvas.dc));
  EXPECT_EQ(canvas.Count(red), 0) << "an empty frame rectangle draws nothing";

  // The earlier call left the canvas white, so every red pixel counted from here on belongs to
  // this rectangle.
  frame_.SetFrameRect(10, 10, 20, 20);
  frame_.DrawFrame(CDC::FromHandle(canvas.dc));
  // Rings (8,8,22,22), (9,9,21,21) and (10,10,20,20): a 14 x 14 square less the 8 x 8 inside.
  EXPECT_EQ(canvas.Count(red), 14 * 14 - 8 * 8);
  // Row 15 crosses the left side at 8 to 10 and the right side at 19 to 21; 7, 11 and 22 lie just
  // outside.
  for (int x : {7, 8, 10, 11, 21, 22}) {
    bool ring = x >= 8 && x <= 10;
    bool right = x >= 19 && x <= 21;
    EXPECT_EQ(GetPixel(canvas.dc, x, 15) == red, ring || right) << "x " << x;
  }
}

TEST_F(FrameStaticTest, SelectionFrameWithoutADcShowsOnTheControl) {
  frame_.SetFrameRect(10, 10, 20, 20);
  frame_.SetFrameColor(RGB(0, 0, 255));
  // A paint still pending could cover the frame later, so it is carried out before DrawFrame.
  UpdateWindow(frame_.m_hWnd);
  frame_.DrawFrame(nullptr);
  gdi::Frame shot;
  gdi::ComposeWindow(frame_.m_hWnd, &shot);
  EXPECT_EQ(shot.At(8, 15), 0x0000FFu);
  EXPECT_EQ(shot.At(10, 10), 0x0000FFu);
  EXPECT_NE(shot.At(15, 15), 0x0000FFu);
}

TEST_F(FrameStaticTest, LevelBarOutlineAndFillAtTheOrigin) {
  struct Case {
    RECT inner;
    int filled;  // pixels of the fill colour
  } cases[] = {
      {{5, 5, 25, 15}, 18 * 8},  // moved to the origin: (1, 1, 19, 9)
      {{0, 0, 2, 10}, 0},        // 2 pixels wide: only the outline
      {{0, 0, 3, 10}, 1 * 8},
  };
  const COLORREF green = RGB(0, 200, 0);
  for (const Case& c : cases) {
    Canvas canvas;
    // Both rectangles are given away from the origin or apart, yet the outline must land at (0, 0)
    // with 30 x 10 pixels. The fill keeps one pixel clear on each side, so an inner width of 3
    // leaves 1 column of 8 pixels.
    frame_.SetBarRects(100, 100, 130, 110, c.inner.left, c.inner.top, c.inner.right, c.inner.bottom);
    frame_.DrawLevelBar(CDC::FromHandle(canvas.dc), green);
    EXPECT_EQ(canvas.Count(green), c.filled) << c.inner.right;
    EXPECT_EQ(canvas.Count(RGB(0, 0, 0)), 2 * 30 + 2 * 8) << "outline of 30 x 10";
    EXPECT_EQ(GetPixel(canvas.dc, 29, 9), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc, 30, 10), RGB(255, 255, 255));
  }
}

TEST_F(FrameStaticTest, WindowClassIsRegisteredOnce) {
  EXPECT_TRUE(CStaticFrame::RegisterWindowClass());
  EXPECT_TRUE(CStaticFrame::RegisterWindowClass());
  WNDCLASS wc{};
  ASSERT_TRUE(GetClassInfo(AfxGetInstanceHandle(), "StaticFrameClass", &wc));
  // Without CS_DBLCLKS the system sends a window no double-click messages, which the mouse test
  // relies on.
  EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
  EXPECT_EQ(wc.lpfnWndProc, &AfxWndProc);
  EXPECT_EQ(wc.hbrBackground, nullptr);
}

}  // namespace
