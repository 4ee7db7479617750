// The default skin a new home gets (resources/home/Skins/default): every element
// the panels bind is in it, each gets its control, its pictures and state images,
// and the named bitmaps the displays show fit the elements they are shown on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DefaultSkinFixture.h"
#include "PanelFixture.h"
#include "gdi/image.h"
#include "panels/ControlPanel.h"
#include "panels/ProgramListPanel.h"
#include "skin/SkinButton.h"
#include "skin/SkinSlider.h"

namespace {

class DefaultSkinTest : public paneltest::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // Comes after the base set-up, and fills the skin_ that Open() and Group() work on.
    paneltest::LoadDefaultSkin(home_.Path(), &skin_);
  }
  CSkinGroup* Group(const char* name) {
    CSkinGroup* g = skin_.FindGroup(name);
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns one. The caller still gets the null pointer after the failure is recorded.
    EXPECT_NE(g, nullptr) << name;
    return g;
  }
  static SIZE RectSize(CSkinObject* o) {
    // SetRect() is called with null to read the element's rectangle rather than to change it.
    RECT r = o->SetRect(nullptr);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
};

// Names of the rows without an object of their group, or whose object made no control.
std::vector<std::string> Missing(CSkinGroup* g, const std::vector<std::string>& names, bool needControl) {
  // Names are collected rather than checked one by one, so comparing the result with an empty list
  // reports every gap in a single failure.
  std::vector<std::string> missing;
  for (const std::string& n : names) {
    CSkinObject* o = g->FindObjectByName(n.c_str());
    // A SKIN_ZOOM object passes without a window even when controls are asked for; other types
    // then need one.
    if (!o || (needControl && o->GetType() != SKIN_ZOOM && !o->GetWindow())) missing.push_back(n);
  }
  return missing;
}

std::vector<std::string> Names(const SkinElementDesc* table, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.emplace_back(table[i].name.GetString());
  return names;
}
// Both lists come from the panels' own tables, so an element added to a table is checked against
// the skin without a change here.
std::vector<std::string> PanelNames() { return Names(CControlPanel::ElementTable(), CControlPanel::kElementCount); }
std::vector<std::string> ListNames() {
  return Names(CProgramListPanel::ElementTable(), CProgramListPanel::ElementCount());
}

TEST_F(DefaultSkinTest, EveryElementOfThePanelsIsInTheSkin) {
  // Asks only for presence, so no panel has to be open. The two tests below ask for the controls
  // as well.
  EXPECT_EQ(Missing(Group("Player"), PanelNames(), false), std::vector<std::string>{});
  EXPECT_EQ(Missing(Group("Favorite_List"), ListNames(), false), std::vector<std::string>{});
}

TEST_F(DefaultSkinTest, TheControlPanelGetsEveryControlShapeAndPicture) {
  CControlPanel* panel = Open<CControlPanel>("Player");
  ASSERT_TRUE(panel);
  CSkinGroup* g = Group("Player");
  // Has to follow Open(), because the objects have no windows before the panel has made its
  // controls.
  EXPECT_EQ(Missing(g, PanelNames(), true), std::vector<std::string>{});

  // Every button draws its four states; the switches also their toggled ones.
  for (const auto& o : g->GetObjectList()) {
    if (o->GetType() != SKIN_BTN) continue;
    DWORD states = o->GetButtonWindow()->GetImages().GetStateMask();
    // The low four bits stand for the plain states and the next four for the toggled ones. Masking
    // first lets a switch with 0xFF pass here too, while a mask of 0x07 would fail for its missing
    // fourth state.
    EXPECT_EQ(states & 0x0F, 0x0Fu) << o->Name();
  }
  for (const char* name : {"Mute", "Left_Volume", "Right_Volume"})
    EXPECT_EQ(g->FindObjectByName(name)->GetButtonWindow()->GetImages().GetStateMask() & 0xF0, 0xF0u) << name;
  // Round buttons take the outline of their mask: a click on a corner reaches the panel.
  for (const char* name : {"Play", "Record", "Power_Off"}) {
    HRGN round = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(g->FindObjectByName(name)->GetWindow()->m_hWnd, round), ERROR) << name;
    // Window regions are relative to the window's own corner, so half the element's width and
    // height is its centre and (0, 0) its top left corner.
    SIZE size = RectSize(g->FindObjectByName(name));
    EXPECT_FALSE(PtInRegion(round, 0, 0)) << name;
    EXPECT_TRUE(PtInRegion(round, size.cx / 2, size.cy / 2)) << name;
    DeleteObject(round);
  }
  CSLDWND* volume = g->FindObjectByName("Volume")->GetSliderWindow();
  ASSERT_TRUE(volume);
  // An empty rectangle has a right edge of 0, which is how a slider without a thumb picture would
  // show up.
  EXPECT_NE(volume->GetThumbRect().right, 0) << "the volume slider has its thumb";

  // The window is cut to the outline of its mask, and the extended shape adds the drawer.
  CRect box;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(panel->m_hWnd, region), ERROR);
  GetRgnBox(region, &box);
  EXPECT_FALSE(PtInRegion(region, 0, 0)) << "rounded corner";
  CRect client;
  panel->GetClientRect(&client);
  // The region clips the window without resizing it, so the client area keeps its full height and
  // the box of the region ends above it.
  EXPECT_LT(box.bottom, client.bottom) << "the drawer is hidden in the normal shape";
  DeleteObject(region);

  // The named bitmaps fit the display elements they are shown on.
  struct Fit {
    const char* element;
    std::vector<std::string> bitmaps;
  };
  // The loops below add names by position: 0 is the digits, 3 the reception bars and 4 the quality
  // bars. A new row therefore belongs at the end.
  std::vector<Fit> fits = {{"Display_Channel_0", {"LCD_NO_NULL"}},
                           {"Display_Operate_State",
                            {"Display_Operate_State_Play", "Display_Operate_State_Stop", "Display_Operate_State_Pause",
                             "Display_Operate_State_Record", "Display_Operate_State_Burn",
                             "Display_Operate_State_Play_Shift", "Display_Operate_State_FF",
                             "Display_Operate_State_FB"}},
                           {"Display_CAM", {"Display_CAM_Enable", "Display_CAM_Disable"}},
                           {"Reception", {}},
                           {"Quality", {}}};
  for (int d = 0; d <= 9; ++d) fits[0].bitmaps.push_back("LCD_NO_" + std::to_string(d));
  // Levels 0 to 20 make 21 pictures for each bar, matching the highest bar the panel shows.
  for (int i = 0; i <= 20; ++i) {
    fits[3].bitmaps.push_back("Reception_Bitmap_" + std::to_string(i));
    fits[4].bitmaps.push_back("Quality_Bitmap_" + std::to_string(i));
  }
  for (const Fit& f : fits) {
    SIZE want = RectSize(g->FindObjectByName(f.element));
    for (const std::string& b : f.bitmaps) {
      // The named pictures are objects of the same group as the elements, so they are found by the
      // same lookup.
      CSkinObject* o = g->FindObjectByName(b.c_str());
      ASSERT_NE(o, nullptr) << b;
      SIZE got = skin::BitmapSize(o->GetBitmap());
      // The sizes must be equal; a smaller picture that would merely fit inside the element fails
      // as well.
      EXPECT_TRUE(got.cx == want.cx && got.cy == want.cy) << b << " is " << got.cx << " x " << got.cy;
    }
  }
  // All digit places share one size.
  for (const auto& o : g->GetObjectList()) {
    // Picks the digit places by name: it starts with "Display_" and has a digit further on.
    // "Display_Hour_10" matches with its first digit at index 13, while "Display_CAM" gives -1 and
    // is passed over. Only the widths are compared.
    if (o->Name().Find("Display_") == 0 && o->GetType() == SKIN_INFO && o->Name().FindOneOf("0123456789") > 0) {
      EXPECT_EQ(RectSize(o.get()).cx, RectSize(g->FindObjectByName("Display_Channel_0")).cx) << o->Name();
    }
  }
}

TEST_F(DefaultSkinTest, TheChannelListGetsItsControlsAndTheFrameItsPicturesAndCursors) {
  CSkinGroup* g = Group("Favorite_List");
  ASSERT_TRUE(Open<CProgramListPanel>("Favorite_List"));
  EXPECT_EQ(Missing(g, ListNames(), true), std::vector<std::string>{});
  for (const auto& o : g->GetObjectList()) {
    if (o->GetType() == SKIN_BTN) {
      EXPECT_EQ(o->GetButtonWindow()->GetImages().GetStateMask() & 0x0F, 0x0Fu) << o->Name();
    }
  }
  // These filter and sort buttons stay switched on, so they need the four toggled states in the
  // upper bits besides the plain ones checked above.
  for (const char* filter : {"List_Scramble", "List_FreeToAir", "List_TV", "List_Radio", "List_DST", "List_DCT",
                             "List_DTT", "List_SCT", "List_FM", "List_Ascend", "List_Descend"})
    EXPECT_EQ(g->FindObjectByName(filter)->GetButtonWindow()->GetImages().GetStateMask() & 0xF0, 0xF0u) << filter;

  for (const char* picture : {"Main.bmp", "DigitalRadio.bmp", "FMRadio.bmp", "Splash.bmp"}) {
    HANDLE h = LoadImageA(nullptr, (CString("C:\\Skins\\default\\") + picture).GetString(), IMAGE_BITMAP, 0, 0,
                          LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    EXPECT_NE(h, nullptr) << picture;
    // LoadImageA() with LR_LOADFROMFILE hands over a bitmap that the caller owns, so it is freed
    // once the check is done.
    if (h) DeleteObject(h);
  }
  // "Arrow" is loaded by that exact name, without the .cur ending the others have.
  for (const char* cursor : {"Hand.cur", "Hand_H.cur", "Hand_V.cur", "Arrow"})
    EXPECT_NE(LoadCursorFromFile((CString("C:\\Skins\\default\\") + cursor).GetString()), nullptr) << cursor;
}

}  // namespace
