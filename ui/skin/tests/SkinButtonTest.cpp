/*
 * Checks CSkinButton from the choice of an image to what it tells its parent about the mouse. The
 * choice of image and caption colour runs as a table without a window, while the other tests put a
 * button on a parent window and mostly load small bitmaps from the skin folder by the button's
 * name. What the button shows is read back from an off-screen drawing, and what it reports is read
 * from the messages posted to the parent. Images have to be loaded or handed over before drawing,
 * since a set without a normal image stays empty.
 */
#include "skin/SkinButton.h"

#include <gtest/gtest.h>

#include "SkinWindowFixture.h"
#include "skin/SkinMessages.h"

namespace {

using skintest::ControlTest;
using skintest::PixelOf;

constexpr DWORD kAll = 0x1FF;
constexpr DWORD kPlain = SKIN_STATE_NORMAL;

TEST(SkinButtonLook, ImageAndCaptionColourFollowTheState) {
  enum { N, X, H, D };  // caption colours: normal, disabled, hover, down
  // A row gives the image mask and the button's flags, then the expected image, colour and
  // remaining highlight. For example, kPlain with hover set asks for a hover image the mask lacks,
  // so the state is SKIN_STATE_NORMAL while the colour is still H.
  struct Case {
    DWORD mask;
    BOOL toggled, hover, selected, disabled, highlight;
    DWORD state;
    int color;
    BOOL highlightAfter;
  } cases[] = {
      {kAll, 0, 0, 0, 0, 0, SKIN_STATE_NORMAL, N, 0},
      {kAll, 0, 1, 0, 0, 0, SKIN_STATE_HOVER, H, 0},
      {kAll, 0, 1, 1, 0, 0, SKIN_STATE_DOWN, D, 0},
      {kAll, 0, 0, 0, 1, 0, SKIN_STATE_DISABLED, X, 0},
      {kAll, 0, 0, 0, 1, 1, SKIN_STATE_DISABLED, X, 0},  // a disabled button loses its highlight
      {kAll, 0, 0, 1, 0, 1, SKIN_STATE_HIGHLIGHT, H, 1},  // highlighted and pressed
      {kAll, 0, 0, 0, 0, 1, SKIN_STATE_HIGHLIGHT, H, 1},
      {kAll, 1, 0, 0, 0, 0, SKIN_STATE_TOGGLED, N, 0},
      {kAll, 1, 1, 0, 0, 0, SKIN_STATE_TOGGLED_HOVER, H, 0},
      {kAll, 1, 1, 1, 0, 0, SKIN_STATE_TOGGLED_DOWN, D, 0},
      {kAll, 1, 0, 0, 1, 1, SKIN_STATE_TOGGLED_DISABLED, X, 0},
      {kAll, 1, 0, 0, 0, 1, SKIN_STATE_TOGGLED, N, 1},  // no highlight image while toggled
      // Missing images fall back to the normal one; the colour still follows the state.
      {kPlain, 0, 1, 0, 0, 0, SKIN_STATE_NORMAL, H, 0},
      {kPlain, 0, 0, 1, 0, 0, SKIN_STATE_NORMAL, D, 0},
      {kPlain, 0, 0, 0, 1, 0, SKIN_STATE_NORMAL, X, 0},
      {kPlain, 1, 0, 0, 0, 0, SKIN_STATE_NORMAL, N, 0},
      {kPlain | SKIN_STATE_TOGGLED, 1, 1, 1, 0, 0, SKIN_STATE_TOGGLED, D, 0},
      {kPlain | SKIN_STATE_HOVER, 0, 1, 1, 0, 0, SKIN_STATE_HOVER, D, 0},
  };
  for (const Case& c : cases) {
    // ChooseLook may clear the flag it is given, so it gets a local copy and the row stays as
    // written. The fifth row goes in with 1 and comes out with 0 because the button is disabled.
    BOOL highlight = c.highlight;
    CSkinButton::Look look = CSkinButton::ChooseLook(c.mask, c.toggled, c.hover, c.selected, c.disabled, highlight);
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << " t" << c.toggled << " h" << c.hover << " s"
                                    << c.selected << " d" << c.disabled << " hl" << c.highlight);
    EXPECT_EQ(look.state, c.state);
    EXPECT_EQ(look.color, c.color);
    EXPECT_EQ(highlight, c.highlightAfter);
  }
}

class SkinButtonTest : public ControlTest {
 protected:
  // A button named Play on the parent; its images come from the skin folder.
  CSkinButton* Make(UINT id = 1001, RECT r = {10, 10, 40, 30}) {
    // The fixture owns one button at a time. A second Make deletes the previous one, so pointers
    // from earlier calls must not be used afterwards.
    button_ = std::make_unique<CSkinButton>();
    EXPECT_TRUE(button_->Create("Play", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r, &parent_, id));
    button_->SetCommandId(id);
    return button_.get();
  }
  // Calls DrawItem directly with a hand-made DRAWITEMSTRUCT, so no paint message is needed, and
  // returns the bottom right pixel. The images drawn this way have a single colour, which makes
  // one pixel enough to tell them apart.
  COLORREF Drawn(UINT itemState) {
    CClientDC screen(nullptr);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap target;
    CRect client;
    button_->GetClientRect(&client);
    target.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
    CBitmap* old = mem.SelectObject(&target);
    DRAWITEMSTRUCT item{ODT_BUTTON, 0, 0, ODA_DRAWENTIRE, itemState, button_->m_hWnd, mem.m_hDC, client, 0};
    button_->DrawItem(&item);
    COLORREF c = mem.GetPixel(client.Width() - 1, client.Height() - 1);
    // The bitmap is destroyed before the memory DC, as it was declared later, and GDI does not
    // delete a bitmap that is still selected into a DC.
    mem.SelectObject(old);
    return c;
  }
  // The first column of the drawn button holding a pixel of colour ink; -1 when none.
  // Within half the range of ink on every channel: the ink or its anti-aliased edge.
  static bool Near(COLORREF c, COLORREF ink) {
    // Against black ink a channel value of 127 still counts and 128 does not, so light grey edges
    // are left out.
    return std::abs(GetRValue(c) - GetRValue(ink)) < 128 && std::abs(GetGValue(c) - GetGValue(ink)) < 128 &&
           std::abs(GetBValue(c) - GetBValue(ink)) < 128;
  }
  int FirstInkColumn(COLORREF ink) {
    CClientDC screen(nullptr);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap target;
    CRect client;
    button_->GetClientRect(&client);
    target.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
    CBitmap* old = mem.SelectObject(&target);
    DRAWITEMSTRUCT item{ODT_BUTTON, 0, 0, ODA_DRAWENTIRE, 0, button_->m_hWnd, mem.m_hDC, client, 0};
    button_->DrawItem(&item);
    int found = -1;
    // The break below ends the inner loop only; testing found in the condition stops the walk at
    // the leftmost column.
    for (int x = 0; x < client.Width() && found < 0; ++x)
      for (int y = 0; y < client.Height(); ++y)
        if (Near(mem.GetPixel(x, y), ink)) {
          found = x;
          break;
        }
    mem.SelectObject(old);
    return found;
  }
  std::unique_ptr<CSkinButton> button_;
};

TEST_F(SkinButtonTest, StateImagesLoadFromFilesIntoTheirCells) {
  WriteBmp("PlayU.bmp", {"RR", "RR"});
  WriteBmp("PlayD.bmp", {"GG", "GG"});
  WriteBmp("PlayX.bmp", {"KK", "KK"});
  WriteBmp("PlayHS.bmp", {"YY", "YY"});
  WriteBmp("SharedH.bmp", {"BB", "BB"});   // found under the fallback name only
  WriteBmp("PlayDU.bmp", {"WW", "WW"});
  CSkinButton* b = Make();
  b->SetFallbackName("Shared");
  ASSERT_EQ(b->LoadBitmaps(1001, &parent_, FALSE), 1);
  CSkinBitmapSet& set = b->GetImages();
  EXPECT_EQ(set.GetStateMask(), DWORD{SKIN_STATE_NORMAL | SKIN_STATE_DOWN | SKIN_STATE_HOVER | SKIN_STATE_DISABLED |
                                      SKIN_STATE_HIGHLIGHT | SKIN_STATE_TOGGLED});
  // Make created the button 30 x 20, so the 2 x 2 expected here comes from loading.
  CRect window;
  b->GetWindowRect(&window);
  EXPECT_EQ(window.Width(), 2);  // sized to the normal image
  EXPECT_EQ(window.Height(), 2);
  struct Cell {
    DWORD state;
    COLORREF color;
  } cells[] = {{SKIN_STATE_NORMAL, RGB(255, 0, 0)},   {SKIN_STATE_DOWN, RGB(0, 255, 0)},
               {SKIN_STATE_HOVER, RGB(0, 0, 255)},    {SKIN_STATE_DISABLED, RGB(0, 0, 0)},
               {SKIN_STATE_HIGHLIGHT, RGB(255, 255, 0)}, {SKIN_STATE_TOGGLED, RGB(255, 255, 255)}};
  for (const Cell& c : cells) {
    CBitmap out;
    ASSERT_TRUE(set.GetStateBitmap(c.state, &out)) << c.state;
    EXPECT_EQ(PixelOf(out, 1, 1), c.color) << c.state;
  }
  CBitmap out;
  EXPECT_FALSE(set.GetStateBitmap(SKIN_STATE_TOGGLED_DOWN, &out));

  // Drawing stretches the chosen image over the button, which now is 2 x 2.
  EXPECT_EQ(Drawn(0), RGB(255, 0, 0));
  EXPECT_EQ(Drawn(ODS_SELECTED), RGB(0, 255, 0));
  EXPECT_EQ(Drawn(ODS_DISABLED), RGB(0, 0, 0));
  b->SetToggle(TRUE);
  EXPECT_EQ(Drawn(0), RGB(255, 255, 255));
}

TEST_F(SkinButtonTest, WithoutANormalImageNothingLoadsOrDraws) {
  WriteBmp("PlayD.bmp", {"GG"});
  CSkinButton* b = Make();
  // The down image exists, but without a normal image nothing is taken over and the mask stays 0.
  EXPECT_EQ(b->LoadBitmaps(1001, &parent_, FALSE), 0);
  EXPECT_EQ(b->GetImages().GetStateMask(), 0u);
  EXPECT_EQ(b->GetImages().GetSafeHandle(), nullptr);
  // A name that would leave the skin folder loads nothing either.
  b->SetWindowText("..\\Play");
  EXPECT_EQ(b->LoadBitmaps(1001, &parent_, FALSE), 0);
  // Handles refused without a normal one are still freed by the set.
  EXPECT_EQ(b->GetImages().SetBitmaps(nullptr, CreateBitmap(1, 1, 1, 32, nullptr), nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr),
            FALSE);
}

TEST_F(SkinButtonTest, ImagesFromHandlesFillEightCellsAndCutTheMask) {
  WriteBmp("PlayDU.bmp", {"WWWW", "WWWW"});
  // The M cells lie at 0,0 and 3,1. Those two points must end up outside the window region, while
  // their neighbours 1,0 and 2,1 stay inside.
  WriteBmp("Play_Mask.bmp", {"MKKK", "KKKM"});
  CSkinButton* b = Make(1001, {0, 0, 10, 10});
  EXPECT_EQ(b->LoadBitmaps(1001, &parent_, FALSE), 0);  // no "PlayU.bmp": the object then hands images over
  auto solid = [](const char* row) { return gdi::BitmapFromBmp(skintest::Picture({row, row}), true); };
  ASSERT_EQ(b->SetBitmaps(solid("RRRR"), solid("GGGG"), nullptr, solid("KKKK"), nullptr, nullptr, nullptr, nullptr),
            1);
  CSkinBitmapSet& set = b->GetImages();
  // No toggled handle: the toggled images come from the files.
  EXPECT_EQ(set.GetStateMask(),
            DWORD{SKIN_STATE_NORMAL | SKIN_STATE_DOWN | SKIN_STATE_DISABLED | SKIN_STATE_TOGGLED});
  CBitmap out;
  ASSERT_TRUE(set.GetStateBitmap(SKIN_STATE_TOGGLED, &out));
  EXPECT_EQ(PixelOf(out, 3, 1), RGB(255, 255, 255));
  CRect window;
  b->GetWindowRect(&window);
  EXPECT_EQ(window.Width(), 4);
  CRgn region;
  region.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(b->GetWindowRgn(region), ERROR);
  EXPECT_FALSE(region.PtInRegion(0, 0));
  EXPECT_TRUE(region.PtInRegion(1, 0));
  EXPECT_FALSE(region.PtInRegion(3, 1));
  EXPECT_TRUE(region.PtInRegion(2, 1));
}

TEST_F(SkinButtonTest, ShapesCutTheWindow) {
  // The expected regions follow from the window size and the ratio. Shape 1 takes the shorter
  // side, so 30 x 20 gives a circle of 20. Shape 2 multiplies the shorter side of 20 by the ratio
  // for its corners: 0.5 gives 10, and 0.33 gives 6.6, cut to 6.
  struct Case {
    int shape;
    RECT rect;
    double ratio;
    HRGN expected;
  } cases[] = {
      {1, {0, 0, 30, 20}, 0.5, CreateEllipticRgn(0, 0, 20, 20)},
      {2, {0, 0, 40, 20}, 0.5, CreateRoundRectRgn(0, 0, 40, 20, 10, 10)},
      {2, {0, 0, 40, 20}, 0.33, CreateRoundRectRgn(0, 0, 40, 20, 6, 6)},
      {3, {0, 0, 40, 20}, 0.5, CreateRectRgn(0, 0, 40, 20)},
      {4, {0, 0, 40, 20}, 0.5, CreateEllipticRgn(0, 0, 40, 20)},
  };
  for (const Case& c : cases) {
    CSkinButton* b = Make(7, c.rect);
    b->SetShape(c.shape);
    b->SetCornerRatio(c.ratio);
    // The id is set again after the shape and the ratio, so the region read below is taken with
    // both in place.
    b->SetCommandId(7);
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(b->GetWindowRgn(region), ERROR) << c.shape;
    EXPECT_TRUE(EqualRgn(region, c.expected)) << c.shape << " " << c.ratio;
    DeleteObject(c.expected);
  }
  CSkinButton* plain = Make(8);
  plain->SetCommandId(8);
  CRgn none;
  none.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(plain->GetWindowRgn(none), ERROR);  // shape 0 leaves the window whole
}

TEST_F(SkinButtonTest, MouseEventsArePostedWithTheWindowAndTheId) {
  WriteBmp("PlayU.bmp", {"RR"});
  WriteBmp("PlayH.bmp", {"BB"});
  const UINT id = 0x12345;  // above 65535
  CSkinButton* b = Make(id);
  ASSERT_EQ(b->LoadBitmaps(id, &parent_, FALSE), 1);
  const WPARAM self = reinterpret_cast<WPARAM>(b->m_hWnd);

  // Real moves, so the pointer is over the button when it asks for the leave notice.
  CPoint at(1, 0);
  b->ClientToScreen(&at);
  win32::InjectMouseMove(at.x, at.y);
  // Windows merges mouse moves that wait unread, so the queue is emptied after each one to let
  // both arrive.
  mfc::test::Pump();
  win32::InjectMouseMove(at.x - 1, at.y);
  mfc::test::Pump();
  EXPECT_TRUE(b->IsHovering());
  ASSERT_EQ(parent_.Of(WM_SKINBUTTON_HOVER).size(), 1u);  // once, on the first move
  EXPECT_EQ(parent_.Of(WM_SKINBUTTON_HOVER)[0].wParam, WPARAM{id});
  EXPECT_EQ(parent_.Of(WM_SKINBUTTON_HOVER)[0].lParam, static_cast<LPARAM>(self));
  ASSERT_EQ(parent_.Of(WM_MOUSEMOVE).size(), 2u);
  EXPECT_EQ(parent_.Of(WM_MOUSEMOVE)[0].wParam, self);
  EXPECT_EQ(parent_.Of(WM_MOUSEMOVE)[0].lParam, MAKELPARAM(1, 0));
  parent_.posted.clear();

  // The down, up, double-click and cursor messages carry the window in wParam and the low 16 bits
  // of the id in lParam, here 0x12345 cut to 0x2345. The wheel and leave messages carry the id
  // whole in wParam.
  struct Case {
    UINT input;
    UINT posted;
    WPARAM wParam;
    LPARAM lParam;
  } cases[] = {
      {WM_LBUTTONDOWN, WM_SKINBUTTON_DOWN, self, 0x2345},
      {WM_LBUTTONUP, WM_SKINBUTTON_UP, self, 0x2345},
      {WM_LBUTTONDBLCLK, WM_SKINBUTTON_DBLCLK, self, 0x2345},
      {WM_RBUTTONDOWN, WM_CONTEXTMENU, self, 0},
      {WM_MOUSEWHEEL, WM_SKINBUTTON_WHEEL, id, static_cast<LPARAM>(self)},
      {WM_SETCURSOR, WM_SKINBUTTON_SETCURSOR, self, 0x2345},
      {WM_MOUSELEAVE, WM_MOUSELEAVE, id, 0},
  };
  // The rows share one button and depend on their order: down and then up make the click looked
  // for at the end, and the leave comes last because it ends the hovering.
  for (const Case& c : cases) {
    Mouse(b, c.input, 0, 0);
    auto got = parent_.Of(c.posted);
    ASSERT_EQ(got.size(), 1u) << c.input;
    EXPECT_EQ(got[0].wParam, c.wParam) << c.input;
    EXPECT_EQ(got[0].lParam, c.lParam) << c.input;
  }
  EXPECT_FALSE(b->IsHovering());
  // The click still reaches the parent as the ordinary command.
  bool clicked = false;
  // WM_COMMAND has room for 16 bits of id in its low word, so the comparison uses the cut id too.
  for (const auto& p : parent_.Of(WM_COMMAND))
    clicked |= LOWORD(p.wParam) == (id & 0xFFFF) && HIWORD(p.wParam) == BN_CLICKED;
  EXPECT_TRUE(clicked);
}

TEST_F(SkinButtonTest, ButtonWithoutHoverImageNeverHovers) {
  WriteBmp("PlayU.bmp", {"RR"});
  CSkinButton* b = Make();
  ASSERT_EQ(b->LoadBitmaps(1001, &parent_, FALSE), 1);
  // The move itself is still passed to the parent; only the hover state and its notice depend on
  // the hover image.
  Mouse(b, WM_MOUSEMOVE, 1, 1);
  EXPECT_FALSE(b->IsHovering());
  EXPECT_TRUE(parent_.Of(WM_SKINBUTTON_HOVER).empty());
  EXPECT_EQ(parent_.Of(WM_MOUSEMOVE).size(), 1u);
}

TEST_F(SkinButtonTest, AQueuedMessageNamesNoButtonOnceItIsGone) {
  CSkinButton* b = Make();
  b->SendMessage(WM_LBUTTONDOWN, 0, 0);
  MSG m;
  // Taking the message out by hand keeps its wParam, the button's window handle, for use after the
  // button is gone.
  ASSERT_TRUE(PeekMessage(&m, parent_.m_hWnd, WM_SKINBUTTON_DOWN, WM_SKINBUTTON_DOWN, PM_REMOVE));
  EXPECT_EQ(skin::SkinControlFrom<CSkinButton>(m.wParam), b);
  button_.reset();  // the group is rebuilt while the message waits
  // The lookup goes from the handle to a live control, so whoever handles such a late message has
  // to expect null.
  EXPECT_EQ(skin::SkinControlFrom<CSkinButton>(m.wParam), nullptr);
}

TEST_F(SkinButtonTest, CaptionKeepsItsTextWithoutLeadingBlanks) {
  CSkinButton* b = Make();
  b->SetCaption("  Record", 2);
  EXPECT_EQ(b->GetCaption(), "Record");
  b->SetToggle(TRUE);
  EXPECT_TRUE(b->GetToggle());
  // This ends the window but not the C++ object, which button_ still owns, so the toggle can be
  // read afterwards.
  b->DestroyWindow();
  EXPECT_FALSE(b->GetToggle());  // cleared with the window
}

}  // namespace

namespace {

// Reading the caption answers it without leading blanks but leaves the caption drawn as it was set.
TEST_F(SkinButtonTest, ReadingTheCaptionLeavesTheDrawnCaption) {
  WriteBmp("PlayU.bmp", {"W"}, 60, 20);
  CSkinButton* b = Make(1001, {0, 0, 60, 20});
  ASSERT_EQ(b->LoadBitmaps(1001, &parent_, FALSE), 1);
  b->SetCaption("I", 0);
  const int plain = FirstInkColumn(RGB(0, 0, 0));
  ASSERT_GE(plain, 0);
  b->SetCaption("    I", 0);
  const int padded = FirstInkColumn(RGB(0, 0, 0));
  EXPECT_GT(padded, plain);
  EXPECT_EQ(b->GetCaption(), "I");
  // Drawing again after GetCaption shows whether the call trimmed the stored caption: the ink
  // would then move back to the column of the unpadded text.
  EXPECT_EQ(FirstInkColumn(RGB(0, 0, 0)), padded);
}

TEST_F(SkinButtonTest, ADialogItemIsSubclassedAndBecomesOwnerDrawn) {
  WriteBmp("RecU.bmp", {"RRR"});
  win32::RegisterControlClasses();
  HWND item = CreateWindowEx(0, WC_BUTTON, "Rec", WS_CHILD | WS_VISIBLE, 0, 0, 30, 30, parent_.m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1500)), nullptr, nullptr);
  ASSERT_NE(item, nullptr);
  CSkinButton b;
  // With TRUE as the last argument the button looks for an existing item of that id in the parent
  // and takes over its window.
  EXPECT_EQ(b.LoadBitmaps(1499, &parent_, TRUE), 0);  // no such item
  ASSERT_EQ(b.LoadBitmaps(1500, &parent_, TRUE), 1);
  EXPECT_EQ(b.m_hWnd, item);
  EXPECT_EQ(b.GetStyle() & BS_TYPEMASK, DWORD{BS_OWNERDRAW});
  EXPECT_TRUE(b.GetStyle() & WS_CLIPCHILDREN);
  // A class with CS_PARENTDC would let the control paint with the parent's clipping and reach
  // beyond its own edges.
  EXPECT_FALSE(GetClassLong(item, GCL_STYLE) & CS_PARENTDC);
  CRect r;
  b.GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 3);
  b.DestroyWindow();
}

}  // namespace
