/*
 * Checks the slider kinds that differ from the plain one: knobs turned by angle, sliders that show
 * one frame of a picture series, and sliders whose thumb is a window of its own. The table tests
 * cover the arithmetic from pointer to value and from value to frame. The window tests then run
 * the same path through real controls: SetBitmaps loads the pictures, Create makes the window,
 * mouse messages set the position, and the position picks the frame or places the thumb.
 */
#include "skin/SliderVariants.h"

#include <gtest/gtest.h>

#include <climits>

#include "SkinWindowFixture.h"
#include "skin/SkinMessages.h"

namespace {

using skin::KnobGeometry;
using skintest::ControlTest;
using skintest::PixelOf;

// Angles run clockwise from the top, so right is 90 degrees and a quarter of the range. The share
// of a full turn is truncated first and then stretched to the sweep: 135 degrees give 37, and 37 *
// 360 / 270 = 49. A point outside the sweep returns the current value, passed in as 33. For 20-120
// over half a turn, right gives 25 * 360 / 180 = 50, plus the minimum 20 makes 70.
TEST(KnobMaps, TheAngleAroundTheCentreGivesTheValue) {
  const RECT box = {0, 0, 100, 100};  // centre 50, 50
  const POINT right = {90, 50}, below = {50, 90}, left = {10, 50}, above = {50, 10};
  struct Case {
    KnobGeometry k;
    POINT p;
    int value;
  } cases[] = {
      {{box, 0, 100, 0, 360, 0, false}, right, 25},
      {{box, 0, 100, 0, 360, 0, false}, below, 50},
      {{box, 0, 100, 0, 360, 0, false}, left, 75},
      {{box, 0, 100, 0, 360, 0, false}, above, 0},
      {{box, 0, 100, 0, 0, 0, false}, left, 75},       // no sweep: the whole turn
      {{box, 0, 100, 0, 360, 90, false}, right, 0},    // offset 90
      {{box, 0, 100, 0, 360, 90, false}, below, 25},
      {{box, 0, 100, 0, 360, 0, true}, right, 75},     // mirrored
      // Sweep 270 from 225: 135 degrees is 37 of a turn's 100, 49 of the sweep's.
      {{box, 0, 100, 225, 135, 0, false}, above, 49},
      {{box, 0, 100, 225, 135, 0, false}, below, 33},        // beyond the sweep: unchanged
      {{box, 0, 100, 225, 135, 0, false}, {78, 79}, 100},    // a degree past its end still counts
      {{box, 0, 100, 0, -400, 0, false}, right, 28},         // a sweep of -400 is one of 320
      {{box, 0, 100, INT_MIN, INT_MAX, 0, false}, right, 0},  // no overflow on hostile angles
      // The minimum counts once: half a turn over 20-120 puts the right at 70.
      {{box, 20, 120, 0, 180, 0, false}, right, 70},
      {{box, 20, 120, 0, 180, 0, false}, {90, 80}, 90},
      {{box, 20, 120, 0, 180, 0, false}, left, 33},
      {{box, 40, 40, 0, 360, 0, false}, right, 40},    // empty range: the minimum
      {{{0, 0, 0, 100}, 0, 100, 0, 360, 0, false}, right, 0},   // empty window: 0 ...
      {{{0, 0, 0, 100}, 10, 100, 0, 360, 0, false}, right, 10},  // ... inside the range
  };
  for (const Case& c : cases)
    EXPECT_EQ(skin::KnobValueFromPoint(c.k, c.p.x, c.p.y, 33), c.value)
        << c.k.beginAngle << "-" << c.k.endAngle << " off " << c.k.angleOffset << " at " << c.p.x << "," << c.p.y
        << " range " << c.k.minimum << "-" << c.k.maximum;
}

// The product pos * frames is divided by the range, and the remainder decides the rounding: 41 *
// 10 / 100 is 4 remainder 10, so frame 5, while 40 leaves no remainder and stays at 4. The last
// frame is the upper bound, so 100 gives 9 and not 10. An empty range or no frames gives 0.
TEST(KnobMaps, FrameIndexRoundsUpPastARemainderOfFour) {
  struct Case {
    int pos, min, max, frames, index;
  } cases[] = {
      {47, 0, 100, 10, 5}, {40, 0, 100, 10, 4}, {41, 0, 100, 10, 5}, {0, 0, 100, 10, 0},  {100, 0, 100, 10, 9},
      {150, 0, 100, 10, 9}, {-5, 0, 100, 10, 0}, {5, 5, 5, 10, 0},   {50, 0, 100, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(skin::FrameIndex(c.pos, c.min, c.max, c.frames), c.index) << c.pos;
}

class VariantTest : public ControlTest {
 protected:
  // Frames of 4 x 4: red, white (skipped), green / blue, yellow, black; magenta corners.
  void WriteFrames() {
    WriteBmp("Knob.bmp", {"MRRRWWWWMGGG", "RRRRWWWWGGGG", "RRRRWWWWGGGG", "RRRRWWWWGGGG",
                          "MBBBMYYYMKKK", "BBBBYYYYKKKK", "BBBBYYYYKKKK", "BBBBYYYYKKKK"});
  }
  // Returns a raw handle that the tests hand to SetBitmaps. Only its size counts here: 4 x 4
  // matches the cells of the frame sheet.
  static HBITMAP Cell(int w, int h) {
    CClientDC screen(nullptr);
    return CreateCompatibleBitmap(screen, w, h);
  }
};

// The sheet has six cells, read row by row. The white one takes no index, so green is frame 1 and
// yellow frame 3.
TEST_F(VariantTest, FramesSkipCellsWhoseSamplePixelIsWhite) {
  WriteFrames();
  CSkinBitmapSet frames;
  frames.SetName("Knob");
  EXPECT_FALSE(frames.LoadFrames());  // no cell size yet
  frames.SetCellRect({0, 0, 4, 4});
  ASSERT_TRUE(frames.LoadFrames());
  ASSERT_EQ(frames.GetFrameCount(), 5);
  const COLORREF expected[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(0, 0, 0)};
  for (int i = 0; i < 5; ++i) {
    CBitmap cell;
    ASSERT_TRUE(frames.GetCellBitmap(i, &cell));
    EXPECT_EQ(PixelOf(cell, 2, 2), expected[i]) << i;
  }
  CBitmap none;
  EXPECT_FALSE(frames.GetCellBitmap(5, &none));
  frames.SetName("Absent");
  // A failed load leaves no frames behind, not even those of the earlier name.
  EXPECT_FALSE(frames.LoadFrames());
  EXPECT_EQ(frames.GetFrameCount(), 0);
}

// The sheet itself is only 512 x 128, 64 cells in each direction. Laid side by side the frames
// pass 32767, the largest signed 16-bit coordinate, so the last cell shows whether any were lost.
TEST_F(VariantTest, ALongSeriesOfFramesLoadsWhole) {
  // 4096 frames of 8 x 2 make a strip 32768 pixels wide; the last one is green.
  std::vector<std::string> grid(64, std::string(64, 'R'));
  grid.back().back() = 'G';
  WriteBmp("Dial.bmp", grid, 8, 2);
  CSkinBitmapSet frames;
  frames.SetName("Dial");
  frames.SetCellRect({0, 0, 8, 2});
  ASSERT_TRUE(frames.LoadFrames());
  ASSERT_EQ(frames.GetFrameCount(), 4096);
  CBitmap last;
  ASSERT_TRUE(frames.GetCellBitmap(4095, &last));
  EXPECT_EQ(PixelOf(last, 7, 1), RGB(0, 255, 0));
}

TEST_F(VariantTest, KnobFollowsThePointerAndShowsItsFrame) {
  WriteFrames();
  CRoundSldWnd knob(6, 0, 360);
  ASSERT_TRUE(knob.SetBitmaps(Cell(4, 4), "Knob", 0));
  EXPECT_EQ(knob.GetFrameCount(), 5);
  ASSERT_TRUE(knob.Create(&parent_, CRect(10, 10, 110, 110), 42, nullptr));
  // Frame 0's magenta corner is cut from the window.
  CRgn region;
  region.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(knob.GetWindowRgn(region), ERROR);
  EXPECT_FALSE(region.PtInRegion(0, 0));
  // Only one pixel is cut away: the frame's mask is used at its own size and not stretched to the
  // 100 x 100 window.
  EXPECT_TRUE(region.PtInRegion(1, 0));
  EXPECT_TRUE(region.PtInRegion(50, 50));

  knob.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(90, 50));
  EXPECT_EQ(knob.GetPos(), 25);
  knob.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 90));
  EXPECT_EQ(knob.GetPos(), 50);
  knob.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 90));
  // These messages are sent directly and not through Mouse, so the posted positions need a pump
  // before they can be read.
  mfc::test::Pump();
  auto posted = parent_.Of(WM_SKINSLIDER_POS);
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted[0].lParam, 25);
  EXPECT_EQ(posted[2].lParam, 0x10000 + 50);

  EXPECT_EQ(knob.CurrentFrame(), 3);  // 50 of 0-100 over 5 frames: 2 remainder 50, rounded up
  CClientDC screen(nullptr);
  CDC mem;
  mem.CreateCompatibleDC(&screen);
  CBitmap target;
  target.CreateCompatibleBitmap(&screen, 4, 4);
  CBitmap* old = mem.SelectObject(&target);
  knob.Draw(&mem);
  // Yellow is frame 3 once the white cell is skipped.
  EXPECT_EQ(mem.GetPixel(2, 2), RGB(255, 255, 0));
  mem.SelectObject(old);
}

TEST_F(VariantTest, KnobWithoutFramesKeepsItsRectangle) {
  CRoundSldWnd knob(4, 0, 360);
  // The missing file makes SetBitmaps fail, but the control can still be created and answers the
  // mouse.
  EXPECT_FALSE(knob.SetBitmaps(Cell(4, 4), "Absent", 0));
  ASSERT_TRUE(knob.Create(&parent_, CRect(0, 0, 40, 40), 1, nullptr));
  CRgn region;
  region.CreateRectRgn(0, 0, 0, 0);
  // ERROR means that the window has no region set.
  EXPECT_EQ(knob.GetWindowRgn(region), ERROR);
  knob.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(39, 20));  // right, offset 90: the start
  EXPECT_EQ(knob.GetPos(), 0);
  knob.SendMessage(WM_LBUTTONUP, 0, 0);
}

TEST_F(VariantTest, FrameSliderMapsWithoutAThumb) {
  WriteFrames();
  CSLDWNDEX slider(0);
  ASSERT_TRUE(slider.SetBitmaps(Cell(4, 4), "Knob", 0));
  ASSERT_TRUE(slider.Create(&parent_, CRect(0, 0, 100, 4), 7, nullptr));
  CRgn region;
  region.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(slider.GetWindowRgn(region), ERROR);  // the frame slider keeps its rectangle
  slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 2));
  // Without a thumb the whole width counts: 30 * 100 / 100 = 30, with no half thumb taken off.
  EXPECT_EQ(slider.GetPos(), 30);
  slider.SendMessage(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(slider.CurrentFrame(), 2);  // t = 150: 1 remainder 50
}

// The thumb is twice as high as the slider, so it sticks out. Align 0 centres it at 50 + (10 - 20)
// / 2 = 45, align 1 lines up the bottom edges, 40 + 20 = 60, and align 2 the top edges at 50.
TEST_F(VariantTest, ThumbWindowIsCentredOnTheTrackAndLivesWithTheSlider) {
  WriteBmp("Big.bmp", {"RRRRRRRRRR"}, 1, 20);  // 10 x 20, twice the track's height
  struct Case {
    int align;
    int y;
  } cases[] = {{0, 50 - 5}, {1, 50 - 5 - 5}, {2, 50 - 5 + 5}};
  for (const Case& c : cases) {
    auto slider = std::make_unique<CSLDWNDEXST>(0);
    ASSERT_TRUE(slider->SetBitmaps(nullptr, "Big", 0));
    slider->SetThumbAlign(c.align);
    ASSERT_TRUE(slider->Create(&parent_, CRect(20, 50, 120, 60), 9, nullptr));
    CBitmapStatic& thumb = slider->GetThumbWindow();
    ASSERT_NE(thumb.GetSafeHwnd(), nullptr);
    CRect r;
    thumb.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 20);
    slider->SetPos(50);  // thumb x = 90 * 50 / 100 = 45
    POINT at = slider->ThumbWindowPos();
    // The thumb's position is in the parent's coordinates, so the slider's own left edge, 20, is
    // added to the travel.
    EXPECT_EQ(at.x, 20 + 45) << c.align;
    EXPECT_EQ(at.y, c.y) << c.align;
    thumb.GetWindowRect(&r);
    parent_.ScreenToClient(&r);
    EXPECT_EQ(r.left, 65) << c.align;
    EXPECT_EQ(r.top, c.y) << c.align;
    EXPECT_TRUE(thumb.IsWindowVisible());
    slider->SetRange(3, 3, FALSE);
    slider->SetPos(3);
    CClientDC dc(slider.get());
    slider->Draw(&dc);
    EXPECT_FALSE(thumb.IsWindowVisible());  // an empty range hides it
    // Saved before the reset, because thumb refers to a member of the slider and is gone after it.
    HWND thumbWnd = thumb.GetSafeHwnd();
    slider.reset();
    EXPECT_FALSE(IsWindow(thumbWnd));
  }
}

}  // namespace
