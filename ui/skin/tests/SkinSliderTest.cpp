/*
 * Checks a slider at two levels: the functions that turn points into values and back, and a real
 * CSLDWND inside a recording parent window. The window tests call Make first, which writes the
 * thumb and track bitmaps, hands them to the control and creates it. Mouse then sends input and
 * pumps the queue, so posted positions have reached parent_ before Positions reads and clears
 * them. A posted lParam carries the position, with 0x10000 added for a release.
 */
#include "skin/SkinSlider.h"

#include <gtest/gtest.h>

#include "SkinWindowFixture.h"
#include "skin/SkinMessages.h"

namespace {

using skin::SliderGeometry;
using skintest::ControlTest;

// The geometry lists type, width, height, thumb width, thumb height, minimum and maximum. The
// pointer stands for the thumb's centre, so half a thumb comes off before scaling by the free
// travel, 200 - 20 = 180. Type 1 expects 45 at x 110 because the truncated 55 is taken from the
// maximum; scaling the distance from the right, 80 * 100 / 180, would give 44.
TEST(SliderMaps, ValueFromPointForTheFourTypes) {
  struct Case {
    SliderGeometry g;
    int x, y, value;
  } cases[] = {
      {{0, 200, 20, 20, 10, 0, 100}, 110, 5, 55},  // (110 - 10) * 100 / 180
      {{0, 200, 20, 20, 10, 0, 100}, 10, 5, 0},
      {{0, 200, 20, 20, 10, 0, 100}, 190, 5, 100},
      {{0, 200, 20, 20, 10, 0, 100}, -50, 5, 0},    // clamped
      {{0, 200, 20, 20, 10, 0, 100}, 900, 5, 100},
      {{0, 200, 20, 20, 10, 50, 150}, 110, 5, 105},
      {{1, 200, 20, 20, 10, 0, 100}, 110, 5, 45},   // minimum at the right
      {{2, 20, 200, 10, 20, 0, 100}, 5, 190, 100},  // maximum at the bottom
      {{2, 20, 200, 10, 20, 0, 100}, 5, 10, 0},
      {{3, 20, 200, 10, 20, 0, 100}, 5, 190, 0},    // minimum at the bottom
      {{3, 20, 200, 10, 20, 0, 100}, 5, 100, 50},
      {{0, 100, 20, 0, 0, 0, 100}, 25, 5, 25},      // no thumb: x * R / W
      // Empty ranges and spans give the minimum, never a value below it ...
      {{0, 200, 20, 20, 10, 10, 10}, 110, 5, 10},
      {{0, 20, 20, 20, 10, 10, 90}, 5, 5, 10},
      {{0, 0, 20, 0, 10, 10, 90}, 5, 5, 10},
      {{3, 20, 10, 10, 20, 10, 90}, 5, 5, 10},
      {{5, 200, 20, 20, 10, 10, 90}, 5, 5, 10},
      {{0, 200, 20, 20, 10, 90, 10}, 5, 5, 90},
      // ... and 0 where the range holds it.
      {{0, 20, 20, 20, 10, -50, 50}, 5, 5, 0},
      {{5, 200, 20, 20, 10, -50, 50}, 5, 5, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(skin::SliderValueFromPoint(c.g, c.x, c.y), c.value)
        << "type " << c.g.type << " at " << c.x << "," << c.y << " range " << c.g.minimum << "-" << c.g.maximum;
}

// The thumb is centred across the track, (20 - 10) / 2 = 5, and travels the length less its own
// size: value 55 gives 55 * 180 / 100 = 99. For type 0 the fill ends at the thumb's far edge, 99 +
// 20 = 119. With no thumb, an empty range or type 6, both points stay at the origin.
TEST(SliderMaps, ThumbAndFillPositionsFromAValue) {
  struct Case {
    SliderGeometry g;
    int value;
    POINT thumb, fill;
  } cases[] = {
      {{0, 200, 20, 20, 10, 0, 100}, 55, {99, 5}, {119, 0}},
      {{0, 200, 20, 20, 10, 0, 100}, 100, {180, 5}, {200, 0}},
      {{1, 200, 20, 20, 10, 0, 100}, 25, {135, 5}, {130, 0}},
      {{2, 20, 200, 10, 20, 0, 100}, 100, {5, 180}, {0, 220}},
      {{2, 20, 200, 10, 20, 0, 100}, 0, {5, 0}, {0, 20}},
      {{3, 20, 200, 10, 20, 0, 100}, 0, {5, 180}, {0, 180}},
      {{3, 20, 200, 10, 20, 0, 100}, 100, {5, 0}, {0, 0}},
      {{3, 20, 200, 10, 21, 0, 100}, 0, {5, 180}, {0, 179}},  // odd thumb height
      {{0, 200, 20, 0, 0, 0, 100}, 50, {0, 0}, {0, 0}},       // no thumb
      {{0, 200, 20, 20, 10, 5, 5}, 5, {0, 0}, {0, 0}},        // empty range
      {{6, 200, 20, 20, 10, 0, 100}, 50, {0, 0}, {0, 0}},     // rotary types
  };
  for (const Case& c : cases) {
    POINT t = skin::SliderThumbPos(c.g, c.value);
    POINT f = skin::SliderFillPos(c.g, c.value);
    EXPECT_EQ(t.x, c.thumb.x) << c.g.type << "/" << c.value;
    EXPECT_EQ(t.y, c.thumb.y) << c.g.type << "/" << c.value;
    EXPECT_EQ(f.x, c.fill.x) << c.g.type << "/" << c.value;
    EXPECT_EQ(f.y, c.fill.y) << c.g.type << "/" << c.value;
  }
}

// A step is cut at the nearer of target and range end: 75 + 10 stops at the target 80, while 95 +
// 10 stops at 100 although the target is 120. In the last case 2147483600 + 1000 does not fit an
// int, so the result must come out right without a wrapped sum.
TEST(SliderMaps, StepsStopAtTheTargetAndTheRange) {
  struct Case {
    int pos, target, step, min, max, next;
  } cases[] = {
      {50, 80, 10, 0, 100, 60}, {75, 80, 10, 0, 100, 80}, {80, 80, 10, 0, 100, 80},
      {50, 20, 10, 0, 100, 40}, {25, 20, 10, 0, 100, 20}, {95, 120, 10, 0, 100, 100},
      {5, -20, 10, 0, 100, 0},  {2147483600, 2147483647, 1000, 0, 2147483647, 2147483647},
  };
  for (const Case& c : cases)
    EXPECT_EQ(skin::StepToward(c.pos, c.target, c.step, c.min, c.max), c.next) << c.pos << "->" << c.target;
}

class SliderTest : public ControlTest {
 protected:
  // A type-0 slider 200 x 20 with a 20 x 10 thumb, range 0-100.
  CSLDWND* Make(int type = 0, RECT rect = {0, 0, 200, 20}) {
    // Each letter becomes a block 1 wide and 5 high, so 20 letters in two rows make the 20 x 10
    // thumb. The magenta letters cover columns 5-9 of its upper five rows and act as the
    // see-through colour.
    WriteBmp("Vol.bmp", {"RRRRRMMMMMRRRRRRRRRR", "RRRRRRRRRRRRRRRRRRRR"}, 1, 5);
    WriteBmp("Vol_Base.bmp", {"GG", "GG"});
    // A second Make in one test destroys the slider made before it, so pointers from the earlier
    // call are dead by then.
    slider_ = std::make_unique<CSLDWND>(type);
    CBitmap track;
    LoadBitmapFile(track, "C:\\Skins\\Test\\Vol_Base.bmp");
    // Detach releases the handle from the local CBitmap, whose destructor would otherwise delete
    // the track the slider has just been given.
    EXPECT_TRUE(slider_->SetBitmaps(static_cast<HBITMAP>(track.Detach()), "Vol", 0));
    EXPECT_TRUE(slider_->Create(&parent_, rect, 0x10020, nullptr));
    return slider_.get();
  }
  // Returns the positions posted since the last call, in order, and checks that each one names the
  // slider's window in wParam. Clearing drops the parent's other recorded messages too, so read
  // those first if a test needs them.
  std::vector<LPARAM> Positions() {
    std::vector<LPARAM> out;
    for (const auto& p : parent_.Of(WM_SKINSLIDER_POS)) {
      EXPECT_EQ(p.wParam, reinterpret_cast<WPARAM>(slider_->m_hWnd));
      out.push_back(p.lParam);
    }
    parent_.posted.clear();
    return out;
  }
  // Draws the slider into a memory bitmap and reads one pixel. The black fill makes a pixel the
  // slider left alone differ from the red thumb, the green track and the white background.
  COLORREF DrawnAt(int x, int y) {
    CClientDC screen(nullptr);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap target;
    // The bitmap is made from the screen DC, since a fresh memory DC has a monochrome bitmap
    // selected and would give a target without colours.
    target.CreateCompatibleBitmap(&screen, 200, 20);
    CBitmap* old = mem.SelectObject(&target);
    mem.FillSolidRect(0, 0, 200, 20, RGB(0, 0, 0));
    slider_->Draw(&mem);
    COLORREF c = mem.GetPixel(x, y);
    // The target is destroyed before mem, so it has to be selected out first: GDI does not delete
    // a bitmap that is still selected.
    mem.SelectObject(old);
    return c;
  }
  std::unique_ptr<CSLDWND> slider_;
};

TEST_F(SliderTest, AClickMovesToThePointAndEveryReleaseIsPosted) {
  CSLDWND* s = Make();
  // The id needs more than 16 bits, so this fails if it is cut to a control id's usual width.
  EXPECT_EQ(s->GetCommandId(), 0x10020u);
  Mouse(s, WM_LBUTTONDOWN, 110, 5, MK_LBUTTON);
  EXPECT_EQ(s->GetPos(), 55);
  EXPECT_EQ(::GetCapture(), s->m_hWnd);
  EXPECT_EQ(s->GetVisualState(), CSLDWND::kPressed);
  Mouse(s, WM_LBUTTONUP, 110, 5);
  EXPECT_EQ(::GetCapture(), nullptr);
  // The press posts 55 and the release posts it again with the release flag.
  EXPECT_EQ(Positions(), (std::vector<LPARAM>{55, 0x10000 + 55}));
  RECT thumb = s->GetThumbRect();
  EXPECT_EQ(thumb.left, 99);
  EXPECT_EQ(thumb.top, 5);
  EXPECT_EQ(thumb.right, 119);
  // A release with nothing moved is posted too.
  Mouse(s, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(Positions(), (std::vector<LPARAM>{0x10000 + 55}));
}

TEST_F(SliderTest, AStepMovesOneStepPerMoveUntilTheTarget) {
  CSLDWND* s = Make();
  s->SetPos(50);
  // SetStep returns the step that was set before, here 0.
  EXPECT_EQ(s->SetStep(10), 0);
  Mouse(s, WM_LBUTTONDOWN, 154, 5, MK_LBUTTON);  // the point of value 80
  // The press itself makes the first step, 50 to 60. The target 80 is kept, and each move message
  // then goes one step closer even though the pointer stays put.
  EXPECT_EQ(s->GetPos(), 60);
  EXPECT_TRUE(s->IsStepping());
  Mouse(s, WM_MOUSEMOVE, 154, 5, MK_LBUTTON);
  Mouse(s, WM_MOUSEMOVE, 154, 5, MK_LBUTTON);
  EXPECT_EQ(s->GetPos(), 80);
  EXPECT_FALSE(s->IsStepping());
  Mouse(s, WM_LBUTTONUP, 154, 5);
  EXPECT_EQ(Positions(), (std::vector<LPARAM>{60, 70, 80, 0x10000 + 80}));
  // A press at the position's own value changes nothing and posts nothing.
  Mouse(s, WM_LBUTTONDOWN, 154, 5, MK_LBUTTON);
  Mouse(s, WM_LBUTTONUP, 154, 5);
  EXPECT_EQ(Positions(), (std::vector<LPARAM>{0x10000 + 80}));
}

TEST_F(SliderTest, DraggingTheThumbFollowsThePointerAndRefusesOutsideChanges) {
  CSLDWND* s = Make();
  s->SetPos(55);  // thumb at 99..119
  Mouse(s, WM_LBUTTONDOWN, 105, 7, MK_LBUTTON);
  EXPECT_EQ(s->GetPos(), 55);
  EXPECT_TRUE(Positions().empty());  // a press on the thumb only starts the drag
  // The grab point is not kept: x 28 maps to (28 - 10) * 100 / 180 = 10, as a click would. Keeping
  // the 6 pixels between thumb edge and pointer would give 22 * 100 / 180 = 12.
  Mouse(s, WM_MOUSEMOVE, 28, 7, MK_LBUTTON);
  EXPECT_EQ(s->GetPos(), 10);
  s->SetPos(90);  // refused while dragging
  s->SetLimit(90);
  EXPECT_EQ(s->GetPos(), 10);
  EXPECT_EQ(s->GetLimit(), 0);
  Mouse(s, WM_MOUSEMOVE, 28, 7, MK_LBUTTON);  // posted also when the value stays
  Mouse(s, WM_MOUSEMOVE, -300, 7, MK_LBUTTON);
  EXPECT_EQ(s->GetPos(), 0);
  Mouse(s, WM_LBUTTONUP, -300, 7);
  // The second 10 comes from the move that changed nothing, and the release at position 0 leaves
  // just the flag.
  EXPECT_EQ(Positions(), (std::vector<LPARAM>{10, 10, 0, 0x10000}));
  s->SetPos(101);
  s->SetPos(-1);
  EXPECT_EQ(s->GetPos(), 0);
  s->SetPos(70);
  EXPECT_EQ(s->GetPos(), 70);
  EXPECT_TRUE(Positions().empty());  // outside changes post nothing
}

// The point x 154 stands for 80 and x 190 for 100, so both are held at the limit 30. Below the
// limit the value follows the pointer as usual: x 28 gives 10.
TEST_F(SliderTest, CappedModesNeverPassTheLimit) {
  for (int mode : {1, 4}) {
    CSLDWND* s = Make();
    s->SetMode(mode);
    s->SetLimit(30);
    Mouse(s, WM_LBUTTONDOWN, 154, 5, MK_LBUTTON);
    EXPECT_EQ(s->GetPos(), 30) << mode;
    Mouse(s, WM_MOUSEMOVE, 190, 5, MK_LBUTTON);
    EXPECT_EQ(s->GetPos(), 30) << mode;
    Mouse(s, WM_MOUSEMOVE, 28, 5, MK_LBUTTON);
    EXPECT_EQ(s->GetPos(), 10) << mode;
    Mouse(s, WM_LBUTTONUP, 28, 5);
  }
}

TEST_F(SliderTest, BarModeIgnoresClicksButPostsReleases) {
  CSLDWND* s = Make();
  // The content only has to exist under that name, so the thumb's bytes serve as the cursor file.
  // It is written before SetMode so that the lookup can find it.
  home_.Write("Skins/Test/Arrow", home_.Read("Skins/Test/Vol.bmp"));
  s->SetMode(2);
  ASSERT_NE(s->GetCursor(), nullptr);  // "Arrow" from the current folder, the skin's
  EXPECT_NE(win32::CursorFile(s->GetCursor()).find("Arrow"), std::string::npos);
  s->SetPos(40);
  Mouse(s, WM_LBUTTONDOWN, 154, 5, MK_LBUTTON);
  EXPECT_EQ(s->GetPos(), 40);
  EXPECT_EQ(::GetCapture(), nullptr);
  Mouse(s, WM_LBUTTONUP, 154, 5);
  EXPECT_EQ(Positions(), (std::vector<LPARAM>{0x10000 + 40}));
}

TEST_F(SliderTest, HoverFollowsThePointerOverTheThumb) {
  CSLDWND* s = Make();
  CPoint on(105, 7), off(10, 7);
  // Injected moves take screen coordinates, so both client points are converted first.
  s->ClientToScreen(&on);
  s->ClientToScreen(&off);
  // At 55 the thumb spans x 99 to 119 and y 5 to 15, which puts the first point inside it and the
  // second outside.
  s->SetPos(55);
  win32::InjectMouseMove(on.x, on.y);
  mfc::test::Pump();
  EXPECT_EQ(s->GetVisualState(), CSLDWND::kHover);
  win32::InjectMouseMove(off.x, off.y);
  mfc::test::Pump();
  EXPECT_EQ(s->GetVisualState(), CSLDWND::kNormal);
}

TEST_F(SliderTest, DrawingPutsTheThumbOverTheTrackWithoutItsKeyColour) {
  CSLDWND* s = Make();
  s->SetPos(55);  // thumb at 99, 5; its pixels 5-9 of the first rows are magenta
  EXPECT_EQ(DrawnAt(99, 5), RGB(255, 0, 0));
  EXPECT_EQ(DrawnAt(106, 5), RGB(0, 255, 0));  // the track shows through the key colour
  EXPECT_EQ(DrawnAt(50, 2), RGB(0, 255, 0));
  s->SetMode(1);
  // Limit 20 puts the thumb at 20 * 180 / 100 = 36 and the fill edge at 56, so x 150 lies beyond
  // it and x 30 before it. Row 2 is above the thumb's top at 5, so the thumb at position 10 does
  // not cover the sample.
  s->SetLimit(20);  // beyond the limit's fill edge the background colour
  s->SetPos(10);
  EXPECT_EQ(DrawnAt(150, 2), RGB(255, 255, 255));
  EXPECT_EQ(DrawnAt(30, 2), RGB(0, 255, 0));
  // An empty range shows the track only.
  s->SetRange(7, 7);
  EXPECT_EQ(DrawnAt(99, 5), RGB(0, 255, 0));
}

// The control grew by 30 x 20. Zoom type 1 takes the width and 2 the height as extra size; move
// type 1 takes the width, 2 the height and 3 both as offset. Amounts a listed pair does not use go
// back to 0, as the step from 0, 3 to 1, 0 shows. In the table the extra height comes before the
// extra width.
TEST_F(SliderTest, ZoomAmountsFollowTheMoveAndZoomTypes) {
  CSLDWND* s = Make();
  RECT grown = {0, 0, 130, 60}, base = {0, 0, 100, 40};
  struct Case {
    int zoom, move;
    float extraH, extraW, x, y;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},   {0, 1, 0, 0, 30, 0},  {0, 2, 0, 0, 0, 20}, {0, 3, 0, 0, 30, 20},
      {1, 0, 0, 30, 0, 0},  {1, 2, 0, 30, 0, 20}, {2, 0, 20, 0, 0, 0}, {2, 1, 20, 0, 30, 0},
  };
  for (const Case& c : cases) {
    s->OnZoom(3, 3, base, base);  // not in the table: leaves the amounts as they are
    s->OnZoom(c.zoom, c.move, grown, base);
    EXPECT_EQ(s->GetExtraHeight(), c.extraH) << c.zoom << c.move;
    EXPECT_EQ(s->GetExtraWidth(), c.extraW) << c.zoom << c.move;
    EXPECT_EQ(s->GetXOffset(), c.x) << c.zoom << c.move;
    EXPECT_EQ(s->GetYOffset(), c.y) << c.zoom << c.move;
  }
}

TEST_F(SliderTest, CursorFilesFollowTheType) {
  home_.Write("Skins/Test/Hand_H.cur", "cursor");
  home_.Write("Skins/Test/Hand_V.cur", "cursor");
  struct Case {
    int type;
    const char* file;
  } cases[] = {{0, "Hand_H.cur"}, {1, "Hand_H.cur"}, {2, "Hand_V.cur"}, {3, "Hand_V.cur"}, {6, nullptr}};
  for (const Case& c : cases) {
    // No Create is needed: the cursor depends on the type passed to the constructor.
    CSLDWND s(c.type);
    if (!c.file) {
      EXPECT_EQ(s.GetCursor(), nullptr);  // "Hand.cur" is missing: the default cursor
      continue;
    }
    ASSERT_NE(s.GetCursor(), nullptr) << c.type;
    EXPECT_NE(win32::CursorFile(s.GetCursor()).find(c.file), std::string::npos) << c.type;
  }
}

}  // namespace
