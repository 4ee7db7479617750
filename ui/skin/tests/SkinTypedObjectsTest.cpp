#include "skin/SkinTypedObjects.h"

#include <gtest/gtest.h>

#include "SkinFixture.h"
#include "skin/SkinSet.h"

namespace {

using skin::Anchoring;
using skintest::SkinTest;

TEST(SkinLayout, AnchoringFollowsMoveAndZoomTypesPerKind) {
  const RECT r{10, 20, 40, 30};  // 30 x 10
  const int dx = 7, dy = 3;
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
      RECT got = none;
      bool moves = skin::AnchoredRect(kind, c.move, c.zoom, r, dx, dy, &got);
      EXPECT_EQ(moves, want.left != -1) << c.move << "/" << c.zoom << " kind " << static_cast<int>(kind);
      EXPECT_TRUE(EqualRect(&got, &want)) << c.move << "/" << c.zoom << " kind " << static_cast<int>(kind);
    }
  }
}

TEST(SkinLayout, ScaledModeMultipliesAndTruncates) {
  RECT s = skin::ScaledRect(RECT{10, 10, 50, 30}, 1.5f, 2.0f);  // 40 x 20 at 10, 10
  const RECT want{15, 20, 75, 60};
  EXPECT_TRUE(EqualRect(&s, &want));
  s = skin::ScaledRect(RECT{3, 3, 6, 6}, 1.5f, 1.5f);
  EXPECT_EQ(s.left, 4);
  EXPECT_EQ(s.right - s.left, 4);
  EXPECT_EQ(skin::TooltipPart("Play the channel\nPlay"), "Play");
  EXPECT_EQ(skin::TooltipPart("Stop"), "Stop");
}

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
    WriteBmp("Logo.bmp", {"WWW"});
    ASSERT_EQ(skin_.Load(SkinPath(), 0), 1);
    group_ = skin_.FindGroup("Box");
    ASSERT_TRUE(group_);
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  }
  CSkinSet skin_;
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
  RECT kept = base->SetRect(&moved);
  EXPECT_TRUE(IsRectEmpty(&kept)) << "a background piece keeps its rectangle";
  EXPECT_EQ(base->LoadOwnBitmap(), 0);
  EXPECT_EQ(skin::BitmapSize(base->GetBitmap()).cx, 4) << "the whole file";
}

TEST_F(SkinTypedObjectsTest, ControlsAreMadeOnlyForPiecesThatHaveAnArea) {
  group_->CreateControls(&host_, nullptr);
  CSkinObject* clock = group_->FindObjectByName("Clock");
  ASSERT_TRUE(clock->GetWindow());
  EXPECT_EQ(clock->GetWindow()->GetParent(), &host_);
  CBitmapStatic* s = clock->GetStaticWindow();
  EXPECT_EQ(skintest::PixelOf(s->GetImage(), 0, 0), RGB(0, 255, 0)) << "its piece of the background";
  EXPECT_EQ(group_->FindObjectByName("Empty")->GetWindow(), nullptr);
  CSkinObject* outside = group_->FindObjectByName("Outside");
  ASSERT_TRUE(outside->GetStaticWindow()) << "a piece beyond the background still gets its window";
  EXPECT_EQ(outside->GetStaticWindow()->GetImage(), nullptr) << "but no image";

  CSkinObject* zoom = group_->FindObjectByName("Middle");
  EXPECT_EQ(zoom->GetType(), SKIN_ZOOM);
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

TEST_F(SkinTypedObjectsTest, BitmapOfASliderMakesNothing) {
  CSkinObject* knob = group_->FindObjectByName("Knob");
  knob->SetLinkedName("Volume");
  EXPECT_EQ(knob->CreateControl(&host_, nullptr, group_), 0);
  EXPECT_EQ(knob->GetBitmap().GetSafeHandle(), nullptr);
}

}  // namespace
