/*
 * Checks how a skin's objects are laid out, loaded from an ini text and turned into child windows.
 * The layout tests call the rectangle functions directly; the others go through a fixture that
 * writes a skin and its bitmaps, loads them into skin_ and creates host_ as the parent.
 * CreateControls then makes the windows from the loaded objects, so ids, styles and links are set
 * on the objects before that call. The background bitmaps use one flat colour per area or state,
 * so a single pixel tells which piece a control got.
 */
#include "skin/SkinTypedObjects.h"

#include <gtest/gtest.h>

#include "SkinFixture.h"
#include "skin/SkinDialog.h"
#include "skin/SkinSet.h"
#include "skin/SliderVariants.h"

namespace {

using skin::Anchoring;
using skintest::SkinTest;

// The kinds accept different pairs of types: buttons and edits only move, sliders also grow along
// one axis, and info pieces can grow along both when they do not move. With dx 7 and dy 3, move 1
// and zoom 2 turn 10, 20, 40, 30 into 17, 20, 47, 33. A slider with 0, 0 still reports true, with
// its rectangle unchanged.
TEST(SkinLayout, AnchoringFollowsMoveAndZoomTypesPerKind) {
  const RECT r{10, 20, 40, 30};  // 30 x 10
  const int dx = 7, dy = 3;
  // Stands for "not handled" in the table and also fills the output beforehand, so a refused pair
  // must return false and leave the output untouched.
  const RECT none{-1, -1, -1, -1};
  struct Case {
    int move, zoom;
    RECT info, slider, button;
  } cases[] = {
      {0, 0, none, {10, 20, 40, 30}, none},
      {0, 1, {10, 20, 47, 30}, {10, 20, 47, 30}, none},
      {0, 2, {10, 20, 40, 33}, {10, 20, 40, 33}, none},
      {0, 3, {10, 20, 47, 33}, none, none},
      {1, 0, {17, 20, 47, 30}, {17, 20, 47, 30}, {17, 20, 47, 30}},
      {1, 1, none, none, none},
      {1, 2, {17, 20, 47, 33}, {17, 20, 47, 33}, none},
      {2, 0, {10, 23, 40, 33}, {10, 23, 40, 33}, {10, 23, 40, 33}},
      {2, 1, {10, 23, 47, 33}, {10, 23, 47, 33}, none},
      {2, 2, none, none, none},
      {3, 0, {17, 23, 47, 33}, {17, 23, 47, 33}, {17, 23, 47, 33}},
      {3, 1, none, none, none},
      {0, 4, none, none, none},  // out of range: would alias 1, 0
      {-1, 0, none, none, none},
  };
  for (const Case& c : cases) {
    const std::pair<Anchoring, RECT> kinds[] = {
        {Anchoring::Info, c.info}, {Anchoring::Slider, c.slider}, {Anchoring::ButtonOrEdit, c.button}};
    for (const auto& [kind, want] : kinds) {
      // Reset for each kind, or a rectangle from the previous kind could hide an output that was
      // never written.
      RECT got = none;
      bool moves = skin::AnchoredRect(kind, c.move, c.zoom, r, dx, dy, &got);
      EXPECT_EQ(moves, want.left != -1) << c.move << "/" << c.zoom << " kind " << static_cast<int>(kind);
      EXPECT_TRUE(EqualRect(&got, &want)) << c.move << "/" << c.zoom << " kind " << static_cast<int>(kind);
    }
  }
}

TEST(SkinLayout, ScaledModeMultipliesAndTruncates) {
  // Position and size are scaled separately: 10 * 1.5 = 15 and 10 * 2 = 20 for the corner, 40 *
  // 1.5 = 60 and 20 * 2 = 40 for the size, which ends at 75, 60.
  RECT s = skin::ScaledRect(RECT{10, 10, 50, 30}, 1.5f, 2.0f);  // 40 x 20 at 10, 10
  const RECT want{15, 20, 75, 60};
  EXPECT_TRUE(EqualRect(&s, &want));
  s = skin::ScaledRect(RECT{3, 3, 6, 6}, 1.5f, 1.5f);
  EXPECT_EQ(s.left, 4);
  // The width 3 * 1.5 = 4.5 is truncated to 4. Scaling the right edge instead would give 9 - 4 =
  // 5, so a piece's size would depend on its position.
  EXPECT_EQ(s.right - s.left, 4);
  // The tooltip is the text after the line break, or the whole text if there is none.
  EXPECT_EQ(skin::TooltipPart("Play the channel\nPlay"), "Play");
  EXPECT_EQ(skin::TooltipPart("Stop"), "Stop");
}

// Loads one group with a 4 x 4 background of four 2 x 2 colour squares: red and green above, blue
// and yellow below. The info entries cover a normal, a zero-width and an overhanging rectangle.
class SkinTypedObjectsTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    WriteSkin(R"([GROUP]
GROUP_NUM=1
[GROUP_0]
GROUP_NAME=Box
GROUP_SIZE=1
BMP_SIZE=2
INFO_SIZE=3
SLD_SIZE=1
ZOOM_SIZE=2
[GROUP_0_BASE]
BASE_0=Box_Base_Normal
[GROUP_0_BMP]
BMP_BASEBMP=Box_Base_Normal
BMP_0=Logo[0,0,2,2]
BMP_1=Knob[2,0,4,2]
[GROUP_0_INFO]
INFO_0=Clock[2,0,4,2]
INFO_1=Empty[2,2,2,4]
INFO_2=Outside[2,2,9,9]
[GROUP_0_SLD]
SLD_0=Volume[0,2,4,4]
SLD_0_SLDTYPE=1
[GROUP_0_ZOOM]
ZOOM_0=Middle[1,1,3,3]
ZOOM_0_LOCATIONTYPE=1
ZOOM_1=Hidden[0,0,2,2]
)");
    WriteBmp("Box_Base_Normal.bmp", {"RG", "BY"}, 2, 2);  // 4 x 4
    // The file is 3 pixels wide but the Logo entry is 2 x 2, so the width of its bitmap shows
    // whether it came from the file or the background. Knob has no file.
    WriteBmp("Logo.bmp", {"WWW"});
    ASSERT_EQ(skin_.Load(SkinPath(), 0), 1);
    group_ = skin_.FindGroup("Box");
    ASSERT_TRUE(group_);
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  }
  // Declared before host_ and so destroyed after it: the skin's objects outlive the parent window
  // object.
  CSkinSet skin_;
  // Found in skin_ and not deleted here.
  CSkinGroup* group_ = nullptr;
  CWnd host_;
};

TEST_F(SkinTypedObjectsTest, TheLoaderMakesOneTypedObjectPerKind) {
  EXPECT_TRUE(dynamic_cast<CSkinBase*>(group_->FindObjectByName("Box_Base_Normal")));
  EXPECT_TRUE(dynamic_cast<CSkinBmp*>(group_->FindObjectByName("Logo")));
  EXPECT_TRUE(dynamic_cast<CSkinInfo*>(group_->FindObjectByName("Clock")));
  EXPECT_TRUE(dynamic_cast<CSkinZoom*>(group_->FindObjectByName("Middle")));
  CSkinObject* base = group_->FindObjectByName("Box_Base_Normal");
  EXPECT_EQ(base->GetType(), SKIN_BASE);
  EXPECT_EQ(base->BitmapName(), "Box_Base_Normal");
  RECT moved{1, 1, 5, 5};
  // SetRect returns the rectangle, and the empty result shows that the new one was not taken.
  RECT kept = base->SetRect(&moved);
  EXPECT_TRUE(IsRectEmpty(&kept)) << "a background piece keeps its rectangle";
  // 0 is the success result here; the bitmap is there afterwards.
  EXPECT_EQ(base->LoadOwnBitmap(), 0);
  EXPECT_EQ(skin::BitmapSize(base->GetBitmap()).cx, 4) << "the whole file";
}

TEST_F(SkinTypedObjectsTest, ControlsAreMadeOnlyForPiecesThatHaveAnArea) {
  group_->CreateControls(&host_, nullptr);
  CSkinObject* clock = group_->FindObjectByName("Clock");
  ASSERT_TRUE(clock->GetWindow());
  EXPECT_EQ(clock->GetWindow()->GetParent(), &host_);
  CBitmapStatic* s = clock->GetStaticWindow();
  // Clock's rectangle starts at 2, 0, which is the green square.
  EXPECT_EQ(skintest::PixelOf(s->GetImage(), 0, 0), RGB(0, 255, 0)) << "its piece of the background";
  // The rectangle 2, 2, 2, 4 has no width, so no window is made for it.
  EXPECT_EQ(group_->FindObjectByName("Empty")->GetWindow(), nullptr);
  CSkinObject* outside = group_->FindObjectByName("Outside");
  ASSERT_TRUE(outside->GetStaticWindow()) << "a piece beyond the background still gets its window";
  EXPECT_EQ(outside->GetStaticWindow()->GetImage(), nullptr) << "but no image";

  CSkinObject* zoom = group_->FindObjectByName("Middle");
  EXPECT_EQ(zoom->GetType(), SKIN_ZOOM);
  // The zoom section gives no slider type, so the loader keeps the 1 read for Volume. The order of
  // the sections therefore matters.
  EXPECT_EQ(zoom->GetSliderType(), 1) << "carried over from the slider entry before it";
  EXPECT_EQ(zoom->GetWindow(), nullptr) << "slider type 1: no static";

  CSkinObject* logo = group_->FindObjectByName("Logo");
  EXPECT_EQ(skin::BitmapSize(logo->GetBitmap()).cx, 3) << "its own file";
  CSkinObject* knob = group_->FindObjectByName("Knob");
  EXPECT_EQ(skin::BitmapSize(knob->GetBitmap()).cx, 2) << "no file: the piece of the background";

  clock->Show(FALSE);
  EXPECT_FALSE(clock->GetWindow()->GetStyle() & WS_VISIBLE);
  clock->DestroyControl();
  EXPECT_EQ(clock->GetWindow(), nullptr);
}

// A bitmap linked to a slider is left to that slider: creating it returns 0 and does not even cut
// the piece of the background that Knob gets when it has no link.
TEST_F(SkinTypedObjectsTest, BitmapOfASliderMakesNothing) {
  CSkinObject* knob = group_->FindObjectByName("Knob");
  knob->SetLinkedName("Volume");
  EXPECT_EQ(knob->CreateControl(&host_, nullptr, group_), 0);
  EXPECT_EQ(knob->GetBitmap().GetSafeHandle(), nullptr);
}

}  // namespace

namespace {

// A pad of two buttons, a slider and an edit box; a scaled strip; a plain edit group.
const char kControlSkin[] = R"([GROUP]
GROUP_NUM=3
[GROUP_0]
GROUP_NAME=Pad
GROUP_SIZE=1
BTN_SIZE=2
SLD_SIZE=1
EDIT_SIZE=1
BTN_FONT_Height=10
BTN_FONT_FACE=Tahoma
[GROUP_0_BASE]
BASE_0=Pad_Base_Normal
[GROUP_0_BTN]
BTN_0=Play[0,0,4,4]
BTN_1=Stop[4,0,8,4]
[GROUP_0_SLD]
SLD_0=Level[0,4,8,8]
SLD_0_SLDTYPE=2
[GROUP_0_EDIT]
EDIT_0=Name[0,8,8,12]
[GROUP_1]
GROUP_NAME=Strip
GROUP_ZOOM_TYPE=9
GROUP_SIZE=1
BTN_SIZE=1
[GROUP_1_BASE]
BASE_0=Strip_Base_Normal
[GROUP_1_BTN]
BTN_0=Wide[10,10,50,30]
[GROUP_2]
GROUP_NAME=Form
GROUP_SIZE=1
EDIT_SIZE=1
[GROUP_2_EDIT]
EDIT_0=Notes[0,0,20,10]
)";

// Loads three groups. Pad has one background per button state, Strip uses zoom type 9, which
// scales its objects with the window, and Form holds an edit box with no slider before it.
class SkinControlsTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    WriteSkin(kControlSkin);
    for (auto [file, letter] : {std::pair{"Pad_Base_Normal.bmp", "R"}, {"Pad_Base_MouseDown.bmp", "G"},
                                {"Pad_Base_MouseOver.bmp", "B"}, {"Pad_Base_Gray.bmp", "Y"}})
      WriteBmp(file, {std::string(2, letter[0]), std::string(2, letter[0]), std::string(2, letter[0])}, 4, 4);
    // 60 x 40, the unscaled size that the layout test passes as its base.
    WriteBmp("Strip_Base_Normal.bmp", {"WW", "WW"}, 30, 20);
    ASSERT_EQ(skin_.Load(SkinPath(), 0), 1);
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
  }
  CSkinSet skin_;
  CWnd host_;
};

TEST_F(SkinControlsTest, ButtonsCutTheirStateImagesFromTheGroupsFourBackgrounds) {
  CSkinGroup* pad = skin_.FindGroup("Pad");
  const SkinElementDesc rows[] = {{"Play", 501, 0, 0, "", 0, 0, 0, 0, "", 0.5},
                                  {"Stop", 502, 0, 0, "Go", 1, 0, 0, 0, "", 0.5}};
  // Applied before the windows exist, so the command ids are in place when the buttons are
  // created.
  for (const auto& r : rows) pad->FindObjectByName(r.name)->ApplyDescriptor(r);
  pad->CreateControls(&host_, nullptr);
  auto* play = dynamic_cast<CSkinBtn*>(pad->FindObjectByName("Play"));
  ASSERT_TRUE(play && play->GetButtonWindow());
  CSkinButton* b = play->GetButtonWindow();
  EXPECT_EQ(b->GetDlgCtrlID(), 501);
  // With no text in its row the button takes its object name as window text.
  EXPECT_EQ(win32::WindowText(b->m_hWnd), "Play");
  struct Look {
    DWORD state;
    COLORREF color;
  } looks[] = {{SKIN_STATE_NORMAL, RGB(255, 0, 0)}, {SKIN_STATE_DOWN, RGB(0, 255, 0)},
               {SKIN_STATE_HOVER, RGB(0, 0, 255)}, {SKIN_STATE_DISABLED, RGB(255, 255, 0)}};
  for (const Look& l : looks) {
    CBitmap image;
    ASSERT_TRUE(b->GetImages().GetStateBitmap(l.state, &image)) << l.state;
    // Play's rectangle is cut from a different background for each state, so the colour tells
    // which file was used.
    EXPECT_EQ(skintest::PixelOf(image, 1, 1), l.color) << l.state;
  }
  EXPECT_FALSE(b->GetImages().GetStateMask() & SKIN_STATE_TOGGLED) << "no DU object: no toggled image";
  EXPECT_EQ(play->GetCaptionFont(), nullptr) << "no text and no caption id: no caption font";

  auto* stop = dynamic_cast<CSkinBtn*>(pad->FindObjectByName("Stop"));
  ASSERT_TRUE(stop->GetCaptionFont());
  EXPECT_EQ(stop->GetLabel(), "Go");
  LOGFONT lf{};
  stop->GetCaptionFont()->GetLogFont(&lf);
  // The face comes from the group's BTN_FONT_FACE entry.
  EXPECT_STREQ(lf.lfFaceName, "Tahoma");
  stop->SetToggle(TRUE);
  EXPECT_TRUE(stop->GetToggle());
}

// The state images are U, D, H and a grey one, at indexes 0 to 3. The files are 4 and 2 pixels
// wide, so the width tells them apart. No H file is written, and the load still returns 0.
TEST_F(SkinControlsTest, ButtonWithItsOwnUpFileLoadsEachStateImage) {
  WriteBmp("PlayU.BMP", {"WWWW"});
  WriteBmp("PlayD.BMP", {"KK"});
  auto* play = dynamic_cast<CSkinBtn*>(skin_.FindGroup("Pad")->FindObjectByName("Play"));
  EXPECT_EQ(play->GetStateImage(2).Name(), "PlayH");
  EXPECT_EQ(play->GetStateImage(3).BitmapName(), "Pad_Base_Normal_Gray");
  EXPECT_EQ(play->LoadOwnBitmap(), 0);
  EXPECT_EQ(skin::BitmapSize(play->GetStateImage(0).GetBitmap()).cx, 4);
  EXPECT_EQ(skin::BitmapSize(play->GetStateImage(1).GetBitmap()).cx, 2);
  // The own bitmap holds the "U" file then, named after the object again.
  EXPECT_EQ(skin::BitmapSize(play->GetBitmap()).cx, 4);
  EXPECT_EQ(skintest::PixelOf(play->GetBitmap(), 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(play->GetBitmap().GetName(), "Play");
  play->Name("Pause");
  // Renaming the object renames its state images as well.
  EXPECT_EQ(play->GetStateImage(0).Name(), "PauseU");
}

// The button object keeps one button: what the window set on it before the control
// existed, or before the skin was applied again, stays.
TEST_F(SkinControlsTest, ButtonKeepsCaptionAndToggleAcrossCreation) {
  CSkinGroup* pad = skin_.FindGroup("Pad");
  auto* play = dynamic_cast<CSkinBtn*>(pad->FindObjectByName("Play"));
  // The leading blanks are dropped: the label reads back as "Early".
  play->SetLabel("  Early", 1);
  play->SetToggle(TRUE);
  // The second round applies the skin while the button already has a window, which must not reset
  // the caption or the toggle.
  for (int apply = 0; apply < 2; ++apply) {
    pad->CreateControls(&host_, nullptr);
    ASSERT_TRUE(play->GetButtonWindow()) << apply;
    EXPECT_EQ(play->GetLabel(), "Early") << apply;
    EXPECT_TRUE(play->GetToggle()) << apply;
    EXPECT_TRUE(play->GetButtonWindow()->GetToggle()) << apply;
  }
  play->DestroyControl();
  EXPECT_FALSE(play->GetToggle()) << "cleared with its window";
  EXPECT_EQ(play->GetLabel(), "Early");
}

// The group's button style shapes a button whose images are cut at its own rectangle.
TEST_F(SkinControlsTest, ButtonStyleShapesTheButtonAtCreation) {
  CSkinGroup* pad = skin_.FindGroup("Pad");
  auto* play = dynamic_cast<CSkinBtn*>(pad->FindObjectByName("Play"));
  auto* stop = dynamic_cast<CSkinBtn*>(pad->FindObjectByName("Stop"));
  play->SetButtonStyle(1);
  pad->CreateControls(&host_, nullptr);
  CRgn region;
  // GetWindowRgn copies into an existing region, so an empty one has to be created first.
  region.CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(play->GetButtonWindow()->GetWindowRgn(region), ERROR);
  HRGN circle = CreateEllipticRgn(0, 0, 4, 4);
  EXPECT_TRUE(EqualRgn(region, circle));
  // A raw handle has no owner to free it, unlike the CRgn objects.
  DeleteObject(circle);
  CRgn none;
  none.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(stop->GetButtonWindow()->GetWindowRgn(none), ERROR) << "style 0 leaves the window whole";
}

// Types 4 to 7 give modes 0 to 3, as a plain slider in sizing modes 8 and 9 and as a CSLDWNDEXST
// in 0 and 7. Types 8 to 11 give a CSLDWNDEX with the same modes. The round types 12 to 15 map to
// 4, 6, 5, 7, so 13 and 14 are not in numeric order. Type 16 gives no slider.
TEST_F(SkinControlsTest, SliderKindFollowsItsTypeAndTheSizingMode) {
  struct Case {
    int type, sizing;
    const char* kind;
    int mode;
  } cases[] = {
      {4, 8, "CSLDWND", 0},       {4, 0, "CSLDWNDEXST", 0}, {0, 7, "CSLDWNDEXST", 0}, {5, 0, "CSLDWNDEXST", 1},
      {6, 9, "CSLDWND", 2},       {7, 9, "CSLDWND", 3},     {8, 0, "CSLDWNDEX", 0},   {9, 0, "CSLDWNDEX", 1},
      {10, 0, "CSLDWNDEX", 2},    {11, 0, "CSLDWNDEX", 3},  {12, 0, "CRoundSldWnd", 4}, {13, 0, "CRoundSldWnd", 6},
      {14, 0, "CRoundSldWnd", 5}, {15, 0, "CRoundSldWnd", 7}, {16, 0, "", 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CSLDWND> s = skin::MakeSlider(c.type, c.sizing, 30, 330);
    if (!*c.kind) {
      EXPECT_EQ(s, nullptr) << c.type;
      continue;
    }
    ASSERT_TRUE(s) << c.type;
    // The casts try the derived classes and CSLDWND is what remains, since a cast to the base
    // would succeed for every kind.
    const char* kind = dynamic_cast<CRoundSldWnd*>(s.get())   ? "CRoundSldWnd"
                       : dynamic_cast<CSLDWNDEXST*>(s.get()) ? "CSLDWNDEXST"
                       : dynamic_cast<CSLDWNDEX*>(s.get())   ? "CSLDWNDEX"
                                                             : "CSLDWND";
    EXPECT_STREQ(kind, c.kind) << c.type << " in mode " << c.sizing;
    EXPECT_EQ(s->GetType(), c.mode) << c.type;
  }
  CSkinGroup* pad = skin_.FindGroup("Pad");
  pad->FindObjectByName("Level")->SetCommandId(503);
  pad->CreateControls(&host_, nullptr);
  CSLDWND* level = pad->FindObjectByName("Level")->GetSliderWindow();
  ASSERT_TRUE(level && level->GetSafeHwnd());
  EXPECT_EQ(level->GetCommandId(), 503u);
}

// Pad's slider entry has type 2 and comes before its edit box, which makes the box single-line.
// Form has no slider entry, so its box is multi-line.
TEST_F(SkinControlsTest, EditBoxIsSingleLineAfterASliderOfAnotherType) {
  struct Case {
    const char* group;
    const char* name;
    bool multiLine;
  } cases[] = {{"Pad", "Name", false}, {"Form", "Notes", true}};
  for (const Case& c : cases) {
    CSkinGroup* g = skin_.FindGroup(c.group);
    g->CreateControls(&host_, nullptr);
    CSkinObject* edit = g->FindObjectByName(c.name);
    ASSERT_TRUE(edit->GetEditWindow()) << c.group;
    EXPECT_EQ((edit->GetEditWindow()->GetStyle() & ES_MULTILINE) != 0, c.multiLine) << c.group;
    edit->SetLabel("typed", 0);
    EXPECT_EQ(win32::WindowText(edit->GetEditWindow()->m_hWnd), "typed");
    edit->SetReadOnly(TRUE);
    EXPECT_TRUE(edit->GetEditWindow()->GetStyle() & ES_READONLY);
  }
}

TEST_F(SkinControlsTest, ScaledModeMovesAndSizesTheButtonByTheWindowsFactors) {
  CSkinGroup* strip = skin_.FindGroup("Strip");
  strip->CreateControls(&host_, nullptr);
  CSkinObject* wide = strip->FindObjectByName("Wide");
  ASSERT_TRUE(wide->GetWindow());
  // The factors match the two rectangles: 90 / 60 = 1.5 and 80 / 40 = 2. The button 40 x 20 at 10,
  // 10 becomes 60 x 40 at 15, 20.
  strip->LayoutObjects(1.5f, 2.0f, RECT{0, 0, 90, 80}, RECT{0, 0, 60, 40});
  CRect r;
  wide->GetWindow()->GetWindowRect(&r);
  // GetWindowRect gives screen coordinates, while the expected rectangle is relative to the host.
  host_.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(15, 20, 75, 60));
}

}  // namespace
