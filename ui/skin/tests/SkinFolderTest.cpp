// A skin folder as a designer delivers it (fixtures/Mini: a .SKN with CRLF
// lines and 24-bit bitmaps with padded rows), read end to end.
#include <gtest/gtest.h>

#include <filesystem>

#include "SkinWindowFixture.h"
#include "skin/SkinButton.h"
#include "skin/SkinSet.h"
#include "skin/SkinSlider.h"

namespace {

using skintest::PixelOf;

class SkinFolderTest : public skintest::ControlTest {
 protected:
  // The base SetUp runs first, so the Mini folder replaces the skin folder chosen there. Writing
  // .keep creates Skins/Mini, which copy_file needs because it makes no directories itself.
  void SetUp() override {
    ControlTest::SetUp();
    home_.Write("Skins/Mini/.keep", "");
    for (const auto& f : std::filesystem::directory_iterator(SARN_FIXTURE_DIR "/Mini"))
      std::filesystem::copy_file(f.path(), home_.File("Skins/Mini/" + f.path().filename().string()));
    g_strSkinFolder = "C:\\Skins\\Mini\\";
    SetCurrentDirectoryA("C:\\Skins\\Mini");
  }
};

TEST_F(SkinFolderTest, GroupsAndPiecesComeFromTheFolder) {
  CSkinSet set;
  ASSERT_EQ(set.Load("C:\\Skins\\Mini\\Mini.SKN", 0), 1);
  CSkinGroup* g = set.FindGroup("player");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetFontFace(), "Arial");
  EXPECT_EQ(g->GetFontColor(), RGB(255, 255, 255));
  EXPECT_EQ(g->GetBackgroundName(), "Player_Base_Normal");
  // Six base entries come with a group that is read at all, however few the file names; Play and
  // Vol are the other two.
  ASSERT_EQ(g->GetObjectCount(), 6 + 2);

  // Pieces cut at the rectangles keep the image's orientation and colours.
  struct Piece {
    const char* name;
    int type;
    POINT at;
    COLORREF color;
  } pieces[] = {
      {"Play", SKIN_BTN, {0, 0}, RGB(0, 255, 0)}, {"Play", SKIN_BTN, {2, 1}, RGB(255, 255, 255)},
      {"Vol", SKIN_SLD, {0, 0}, RGB(255, 0, 0)},  {"Vol", SKIN_SLD, {5, 1}, RGB(0, 0, 255)},
  };
  for (const Piece& p : pieces) {
    CSkinObject* o = g->FindObjectByName(p.name);
    ASSERT_NE(o, nullptr) << p.name;
    EXPECT_EQ(o->GetType(), p.type) << p.name;
    EXPECT_EQ(o->BitmapName(), "Player_Base_Normal") << p.name;
    // The cut has to come before GetBitmap, which then holds just the piece. The points in the
    // table count from the piece's own corner, not from the background's.
    ASSERT_EQ(o->CutFromBase(), 0) << p.name;
    EXPECT_EQ(PixelOf(o->GetBitmap(), p.at.x, p.at.y), p.color) << p.name << " " << p.at.x << "," << p.at.y;
  }
}

TEST_F(SkinFolderTest, AButtonShowsTheFolderImageOfEachStateAndItsMask) {
  CSkinButton b;
  ASSERT_TRUE(b.Create("Play", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 10, 10), &parent_, 5));
  b.SetCommandId(5);
  ASSERT_EQ(b.LoadBitmaps(5, &parent_, FALSE), 1);
  CRect window;
  b.GetWindowRect(&window);
  // The window was created 10 x 10; loading the images shrinks it to their size, 3 x 2.
  EXPECT_EQ(window.Size(), CSize(3, 2));

  // Draws the button in the given state into a 3 x 2 memory bitmap and returns its pixel at (1,
  // 1), which tells the state images apart by colour. The old bitmap is selected back before the
  // return because target must not be destroyed while a DC still holds it.
  auto drawn = [&b](UINT itemState) {
    CClientDC screen(nullptr);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap target;
    target.CreateCompatibleBitmap(&screen, 3, 2);
    CBitmap* old = mem.SelectObject(&target);
    DRAWITEMSTRUCT item{ODT_BUTTON, 0, 0, ODA_DRAWENTIRE, itemState, b.m_hWnd, mem.m_hDC, {0, 0, 3, 2}, 0};
    b.DrawItem(&item);
    COLORREF c = mem.GetPixel(1, 1);
    mem.SelectObject(old);
    return c;
  };
  EXPECT_EQ(drawn(0), RGB(255, 0, 0));                // U
  EXPECT_EQ(drawn(ODS_SELECTED), RGB(0, 255, 0));     // D
  EXPECT_EQ(drawn(ODS_DISABLED), RGB(0, 0, 0));       // X
  b.SetHighlight(TRUE);
  EXPECT_EQ(drawn(0), RGB(255, 255, 0));              // HS
  b.SetHighlight(FALSE);
  b.SetToggle(TRUE);
  EXPECT_EQ(drawn(0), RGB(255, 255, 255));            // DU
  EXPECT_EQ(drawn(ODS_SELECTED), RGB(255, 255, 255));  // no DD: the toggled image stays
  b.SetToggle(FALSE);
  b.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));  // the leave notice the pointer owes waits in the queue
  ASSERT_TRUE(b.IsHovering());
  EXPECT_EQ(drawn(0), RGB(0, 0, 255));                // H
  // The queue is emptied only after the hover image has been checked, since the waiting leave
  // notice could end the hover.
  mfc::test::Pump();

  // Loading from files records the owner only afterwards; the mask applies once asked.
  CRgn region;
  // GetWindowRgn copies into an existing region, so an empty one is created first. It returns
  // ERROR as long as the window has no region.
  region.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(b.GetWindowRgn(region), ERROR);
  b.GetImages().ApplyMaskRegion();
  ASSERT_NE(b.GetWindowRgn(region), ERROR);
  // The mask cuts two opposite corners of the 3 x 2 window, (0, 0) and (2, 1), and keeps the
  // pixels beside them.
  EXPECT_FALSE(region.PtInRegion(0, 0));
  EXPECT_FALSE(region.PtInRegion(2, 1));
  EXPECT_TRUE(region.PtInRegion(1, 0));
  EXPECT_TRUE(region.PtInRegion(0, 1));
}

TEST_F(SkinFolderTest, AThumbWithAHoleGivesARegionWithoutIt) {
  CSLDWND slider(0);
  ASSERT_TRUE(slider.SetBitmapFiles("Player_Base_Normal", "Vol", 0));
  CRgn region;
  ASSERT_EQ(CreateColorKeyRegion(&slider.GetThumbImage(0), region), 1);
  // The hole is the middle pixel of the top row. Its neighbours on both sides and the pixel below
  // stay in, while x = 3 is already past the thumb.
  EXPECT_FALSE(region.PtInRegion(1, 0));
  for (POINT p : {POINT{0, 0}, POINT{2, 0}, POINT{1, 1}}) EXPECT_TRUE(region.PtInRegion(p.x, p.y)) << p.x << "," << p.y;
  EXPECT_FALSE(region.PtInRegion(3, 0));
  EXPECT_FALSE(slider.SetBitmapFiles("Player_Base_Normal", "Absent", 0));  // no thumb: nothing to draw
}

}  // namespace
