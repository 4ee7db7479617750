// Painting windows and composing them: BeginPaint, child clipping, window regions,
// layered colour keys.
#include <gtest/gtest.h>

#include "gdi/gdi.h"
#include "win32/menu.h"
#include "win32/metrics.h"
#include "win32/message.h"
#include "win32/window.h"

namespace {

// Windows are painted through their own window procedure, composed into pixel frames and checked
// pixel by pixel. The fixture's Make creates a window and hangs a Painted record on it through
// GWLP_USERDATA; PaintProc reads that record to choose colours and counts the messages in it.
// Composing delivers the paints still pending, so most tests go straight from Make to
// ComposeWindow or ComposeDesktop. Frame pixels are 0xRRGGBB, whereas a COLORREF keeps red in its
// low byte, so RGB(255, 0, 0) is expected back as 0xFF0000.
struct Painted {
  int paints = 0, erases = 0;
  COLORREF fill = RGB(0, 0, 255);
  int ncPaints = 0;
  // CLR_INVALID means no strip is painted; it has a non-zero top byte, so it can't collide with an
  // RGB() value.
  COLORREF border = CLR_INVALID;  // painted over the top frame on WM_NCPAINT
};

// A strip of colour c along the top of the window, over its frame.
void PaintTopStrip(HWND h, COLORREF c) {
  // A window DC has its origin at the window's corner, frame included; with GetDC, row 0 would be
  // the first client row.
  HDC dc = GetWindowDC(h);
  HBRUSH b = CreateSolidBrush(c);
  HGDIOBJ old = SelectObject(dc, b);
  RECT w;
  GetWindowRect(h, &w);
  PatBlt(dc, 0, 0, w.right - w.left, 2, PATCOPY);
  // The brush must leave the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(b);
  ReleaseDC(h, dc);
}

LRESULT CALLBACK PaintProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until Make has stored the record, so messages sent during creation go uncounted to
  // DefWindowProc.
  auto* p = reinterpret_cast<Painted*>(GetWindowLongPtr(h, GWLP_USERDATA));
  // Counts and falls through: DefWindowProc does the actual erasing with the class brush.
  if (msg == WM_ERASEBKGND && p) ++p->erases;
  if (msg == WM_NCPAINT && p) {
    ++p->ncPaints;
    if (p->border != CLR_INVALID) PaintTopStrip(h, p->border);
    return 0;
  }
  if (msg == WM_PAINT && p) {
    PAINTSTRUCT ps;
    // Validates the window, clips the DC to the update region and sends WM_ERASEBKGND if an erase
    // is due, so erases goes up before paints.
    HDC dc = BeginPaint(h, &ps);
    ++p->paints;
    RECT c;
    GetClientRect(h, &c);
    HBRUSH b = CreateSolidBrush(p->fill);
    FillRect(dc, &c, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

class Paint : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = PaintProc;
    wc.lpszClassName = "GdiPaintTest";
    // A system colour as class brush is passed as its index plus one, which keeps 0 free for no
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClass(&wc);
  }
  void TearDown() override {
    // Windows go first, since a class with live windows can't be unregistered.
    for (HWND h : windows_) DestroyWindow(h);
    UnregisterClass("GdiPaintTest", nullptr);
  }
  HWND Make(Painted* p, DWORD style, int x, int y, int w, int h, HWND parent = nullptr, DWORD ex = 0) {
    HWND hwnd = CreateWindowEx(ex, "GdiPaintTest", "", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
    // Children are left out because destroying the parent destroys them too.
    if (!parent) windows_.push_back(hwnd);
    return hwnd;
  }
  std::vector<HWND> windows_;
};

TEST_F(Paint, BeginPaintErasesValidatesAndClipsToTheUpdate) {
  Painted p;
  HWND w = Make(&p, WS_POPUP | WS_VISIBLE, 0, 0, 20, 10);
  UpdateWindow(w);
  EXPECT_EQ(p.paints, 1);
  EXPECT_EQ(p.erases, 1);
  EXPECT_FALSE(IsWindowPendingPaint(w));
  UpdateWindow(w);
  EXPECT_EQ(p.paints, 1) << "validated";
  p.fill = RGB(255, 0, 0);
  RECT part{0, 0, 5, 5};
  // PaintProc fills the whole client again, yet only x and y 0 to 4 may turn red: the clip set by
  // BeginPaint holds back the rest.
  InvalidateRect(w, &part, FALSE);
  UpdateWindow(w);
  gdi::Frame f;
  gdi::ComposeWindow(w, &f);
  ASSERT_EQ(f.width, 20);
  EXPECT_EQ(f.At(2, 2), 0xFF0000u) << "the invalid part repainted";
  EXPECT_EQ(f.At(10, 8), 0x0000FFu) << "outside the update region the old paint stays";
}

TEST_F(Paint, ChildrenAreClippedToTheirParentsClient) {
  Painted parent{0, 0, RGB(0, 0, 255)}, child{0, 0, RGB(0, 255, 0)};
  HWND w = Make(&parent, WS_POPUP | WS_VISIBLE, 10, 10, 40, 30);
  // Covers 30 to 50 by 20 to 40 in a client of 40 by 30, so 30 to 40 by 20 to 30 stays visible.
  Make(&child, WS_CHILD | WS_VISIBLE, 30, 20, 20, 20, w);  // sticks out right and below
  gdi::Frame f;
  gdi::ComposeWindow(w, &f);
  ASSERT_EQ(f.width, 40);
  EXPECT_EQ(f.At(5, 5), 0x0000FFu);
  EXPECT_EQ(f.At(35, 25), 0x00FF00u) << "the child over its parent";
  EXPECT_EQ(f.At(29, 25), 0x0000FFu);
  gdi::Frame d;
  gdi::ComposeDesktop(&d);
  EXPECT_EQ(d.At(10 + 35, 10 + 25), 0x00FF00u);
  EXPECT_EQ(d.At(10 + 45, 10 + 25), gdi::kDesktopColor) << "the child is cut at the parent's edge";
  EXPECT_EQ(d.At(10 + 35, 10 + 35), gdi::kDesktopColor);
}

TEST_F(Paint, WindowRegionsAndColourKeysShapeTheDesktop) {
  Painted p{0, 0, RGB(255, 0, 255)}, over{0, 0, RGB(0, 255, 0)};
  HWND shaped = Make(&p, WS_POPUP | WS_VISIBLE, 100, 100, 20, 20);
  // The region belongs to the window from here on, so the test doesn't delete it.
  SetWindowRgn(shaped, CreateEllipticRgn(0, 0, 20, 20), TRUE);
  HWND keyed = Make(&over, WS_POPUP | WS_VISIBLE, 200, 100, 20, 20, nullptr, WS_EX_LAYERED);
  SetLayeredWindowAttributes(keyed, RGB(0, 255, 0), 255, LWA_COLORKEY);
  gdi::Frame d;
  gdi::ComposeDesktop(&d);
  EXPECT_EQ(d.At(110, 110), 0xFF00FFu) << "inside the ellipse";
  EXPECT_EQ(d.At(100, 100), gdi::kDesktopColor) << "the corner is cut away";
  EXPECT_EQ(d.At(210, 110), gdi::kDesktopColor) << "the key colour shows what is below";
  // One step of green away from the key, so the window must show again: the key matches exact
  // colours.
  over.fill = RGB(0, 254, 0);
  InvalidateRect(keyed, nullptr, TRUE);
  gdi::ComposeDesktop(&d);
  EXPECT_EQ(d.At(210, 110), 0x00FE00u);
}

TEST_F(Paint, CaptionAndFrameAreDrawnAroundTheClient) {
  Painted p{0, 0, RGB(255, 255, 255)};
  HWND w = Make(&p, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 120, 80);
  SetWindowText(w, "Scan");
  gdi::Frame f;
  gdi::ComposeWindow(w, &f);
  RECT wr, c;
  GetWindowRect(w, &wr);
  GetClientRect(w, &c);
  POINT o{0, 0};
  ClientToScreen(w, &o);
  // Height of everything above the client, measured from the window's top edge; frame rows below
  // this value are caption and border.
  int top = o.y - wr.top;
  ASSERT_GT(top, 10);
  EXPECT_EQ(f.At(o.x - wr.left + 5, top + 5), 0xFFFFFFu);
  uint32_t caption = f.At(60, top - 3);
  EXPECT_NE(caption, 0xFFFFFFu);
  int ink = 0;  // the title's white letters on the caption bar
  for (int y = 0; y < top; ++y)
    for (int x = 0; x < 40; ++x) ink += f.At(x, y) == 0xFFFFFFu;
  EXPECT_GT(ink, 10);
}

TEST_F(Paint, CaptionStandsAboveTheMenuBar) {
  Painted p{0, 0, RGB(255, 255, 255)};
  HWND w = Make(&p, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 160, 100);
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_STRING, 1, "&File");
  AppendMenu(bar, MF_STRING, 2, "&Help");
  ASSERT_TRUE(SetMenu(w, bar));
  gdi::Frame f;
  gdi::ComposeWindow(w, &f);
  RECT wr;
  GetWindowRect(w, &wr);
  POINT o{0, 0};
  ClientToScreen(w, &o);
  // Measured after SetMenu, so top includes the menu row: it spans top - menuH to top.
  int top = o.y - wr.top, menuH = GetSystemMetrics(SM_CYMENU);
  COLORREF m = GetSysColor(COLOR_MENU);
  // Reorders the COLORREF to the frame's 0xRRGGBB.
  uint32_t menuPixel = (uint32_t(GetRValue(m)) << 16) | (uint32_t(GetGValue(m)) << 8) | GetBValue(m);
  EXPECT_EQ(f.At(150, top - menuH / 2), menuPixel) << "the menu row is just above the client";
  EXPECT_NE(f.At(150, top - menuH - 4), menuPixel) << "the caption bar is above the menu row";
  int ink = 0;  // the items' letters in the menu row
  for (int y = top - menuH; y < top; ++y)
    for (int x = 0; x < 80; ++x) ink += f.At(x, y) != menuPixel;
  EXPECT_GT(ink, 10);
  // Detached first, because a window destroys the menu it still holds along with itself.
  SetMenu(w, nullptr);
  DestroyMenu(bar);
}

// A window that colours its own frame keeps that colour: the frame is drawn again only
// when its look changes, and the window hears of it by WM_NCPAINT.
TEST_F(Paint, WhatIsPaintedOverTheFrameStays) {
  Painted p{0, 0, RGB(255, 255, 255), 0, RGB(255, 0, 0)};
  HWND w = Make(&p, WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 0, 0, 120, 80);
  gdi::Frame f;
  gdi::ComposeWindow(w, &f);
  EXPECT_EQ(p.ncPaints, 1);
  EXPECT_EQ(f.At(60, 1), 0xFF0000u) << "painted on WM_NCPAINT, after the standard frame";

  PaintTopStrip(w, RGB(0, 255, 0));  // as after a move or a paint
  gdi::ComposeWindow(w, &f);
  EXPECT_EQ(f.At(60, 1), 0x00FF00u);
  EXPECT_EQ(p.ncPaints, 1) << "nothing about the frame changed";

  // A new title changes the frame's look, so it is redrawn, the green strip is lost and WM_NCPAINT
  // paints the red one again.
  SetWindowText(w, "Channel 2");
  gdi::ComposeWindow(w, &f);
  EXPECT_EQ(p.ncPaints, 2);
  EXPECT_EQ(f.At(60, 1), 0xFF0000u);
}

TEST_F(Paint, WindowDcsDrawIntoTheSurfaceAndReleaseCleanly) {
  Painted p;
  HWND w = Make(&p, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  // Paints now; a paint still pending at ComposeWindow would cover the pixel set below.
  UpdateWindow(w);
  size_t before = gdi::LiveObjects();
  HDC dc = GetDC(w);
  ASSERT_TRUE(dc);
  EXPECT_EQ(WindowFromDC(dc), w);
  SetPixel(dc, 3, 3, RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc, 10, 3), CLR_INVALID) << "outside the client";
  EXPECT_EQ(ReleaseDC(w, dc), 1);
  EXPECT_EQ(gdi::LiveObjects(), before);
  gdi::Frame f;
  gdi::ComposeWindow(w, &f);
  EXPECT_EQ(f.At(3, 3), 0x010203u);
}


TEST_F(Paint, LayeredAlphaMixesWithTheDesktop) {
  Painted p{0, 0, RGB(255, 255, 255)};
  HWND w = Make(&p, WS_POPUP | WS_VISIBLE, 300, 300, 10, 10, nullptr, WS_EX_LAYERED);
  SetLayeredWindowAttributes(w, 0, 128, LWA_ALPHA);
  gdi::Frame d;
  gdi::ComposeDesktop(&d);
  uint32_t want = 0;
  // Each channel is (255 * 128 + desktop * 127) / 255, rounded down: a desktop channel of 0 gives
  // 128, one of 255 gives 255.
  for (int sh : {16, 8, 0}) want |= ((0xFF * 128 + ((gdi::kDesktopColor >> sh) & 0xFF) * 127) / 255) << sh;
  EXPECT_EQ(d.At(305, 305), want);
}

}  // namespace
