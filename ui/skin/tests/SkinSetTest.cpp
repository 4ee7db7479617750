/*
 * Writes small .SKN texts and bitmaps into the test's skin folder, loads them and compares the
 * groups, objects and pixels that result. The second argument of Load picks the direction: 0 reads
 * a file into the set, 1 writes the set to a file, and the round trip test uses both. The later
 * tests work on single objects and bitmaps, cutting pieces from a background, loading by name and
 * turning the magenta key colour into regions. Each file has to be written before the call that
 * reads it.
 */
#include "skin/SkinSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SkinFixture.h"
#include "gdi/region.h"
#include "files/IniFile.h"

namespace {

using skintest::SkinTest;

// Two groups: a player with one object of every kind, and a plain list.
const char kPlayerSkin[] = R"([GROUP]
GROUP_NUM=2
[GROUP_0]
GROUP_NAME=Player
GROUP_ZOOM_TYPE=8
GROUP_SIZE=1
BMP_SIZE=2
BTN_SIZE=2
BTN_STYLE=2
INFO_SIZE=1
SLD_SIZE=1
ZOOM_SIZE=1
EDIT_SIZE=1
FONT_FACE=Tahoma
FONT_COLOR=16711935
BTN_FONT_COLOR_NOR=255
BTN_FONT_COLOR_DIS=65280
BTN_FONT_COLOR_MSO=16711680
BTN_FONT_COLOR_MSD=4294967295
BTN_FONT_Height=9
BTN_FONT_FACE=
[GROUP_0_BASE]
BASE_0=Player_Base_Normal
BASE_1=Player_Base_Mask
BASE_2=Player_Base_Normal_Big
BASE_3=
BASE_4=Player_Base_Mask_Second
BASE_5=Other
[GROUP_0_BMP]
BMP_BASEBMP=Logo
BMP_0=Logo[0,0,8,4]
BMP_1=Corner[8,0,12,4]
[GROUP_0_BTN]
BTN_0=Play[10,20,42,52]
BTN_0_MOVETYPE=1
BTN_1=Stop[50,20,82,52]
BTN_1_MOVETYPE=3
[GROUP_0_INFO]
INFO_0=Clock[1,2,3,4]
INFO_0_MOVETYPE=2
INFO_0_ZOOMTYPE=1
[GROUP_0_SLD]
SLD_0=Volume[5,6,105,16]
SLD_0_SLDTYPE=13
SLD_0_MOVETYPE=1
SLD_0_ZOOMTYPE=2
SLD_0_SLDLOCTYPE=1
SLD_0_SLDBEGINANGLE=225
SLD_0_SLDENDANGLE=135
[GROUP_0_ZOOM]
ZOOM_0=Top[0,0,200,4]
ZOOM_0_LOCATIONTYPE=0
[GROUP_0_EDIT]
EDIT_0=Find[7,8,9,10]
EDIT_0_MOVETYPE=2
EDIT_0_ZOOMTYPE=3
[GROUP_1]
GROUP_NAME=Favorite_List
GROUP_SIZE=1
BTN_SIZE=1
[GROUP_1_BASE]
BASE_0=List_Mask
[GROUP_1_BTN]
BTN_0=Close[1,1,5,5]
)";

// One row per object, compared by list position, so the rows must stand in the order the objects
// are read. The name is expected from both Name and SecondName.
struct Expected {
  const char* name;
  int type;
  RECT rect;
  const char* bitmap;
  int move, zoom, sizing;
};

TEST_F(SkinTest, ReadsGroupsAndEveryKindOfObjectInFileOrder) {
  WriteSkin(kPlayerSkin);
  CSkinSet set;
  ASSERT_EQ(set.Load(SkinPath(), 0), 1);
  ASSERT_EQ(set.GetGroupCount(), 2);
  CSkinGroup* g = set.FindGroup("player");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetName(), "Player");
  EXPECT_EQ(g->GetIndex(), 0);
  EXPECT_EQ(g->GetZoomType(), 8u);
  EXPECT_EQ(g->GetButtonStyle(), 2u);
  EXPECT_EQ(g->GetFontFace(), "Tahoma");
  // Colours are decimal COLORREF values with red in the lowest byte: 16711935 is 0xFF00FF,
  // magenta. Likewise 255 below is red and 16711680 is blue, not the other way round.
  EXPECT_EQ(g->GetFontColor(), RGB(255, 0, 255));
  const SkinFontRecord& f = g->GetButtonFont();
  EXPECT_EQ(f.face, "System");  // empty face
  EXPECT_EQ(f.pointSize, 9);
  EXPECT_EQ(f.normal, RGB(255, 0, 0));
  EXPECT_EQ(f.disabled, RGB(0, 255, 0));
  EXPECT_EQ(f.hover, RGB(0, 0, 255));
  // 4294967295 needs all 32 bits, so the value must be read as unsigned to survive.
  EXPECT_EQ(f.down, 0xFFFFFFFFu);
  // The later of two "_Normal" values names the background.
  EXPECT_EQ(g->GetBackgroundName(), "Player_Base_Normal_Big");

  // The six base entries come first, then bitmaps, buttons, infos, sliders, zoom pieces and edits.
  // Bitmap objects take their image from BMP_BASEBMP, the kinds after them from the group's
  // background name. Sizing is the group's zoom type 8 except for base entries. Top has no move or
  // zoom type of its own and shows the 1 and 2 of the slider read before it.
  const Expected expected[] = {
      {"Player_Base_Normal", SKIN_BASE, {0, 0, 0, 0}, "Player_Base_Normal", 0, 0, 0},
      {"Player_Base_Mask", SKIN_BASE, {0, 0, 0, 0}, "Player_Base_Mask", 0, 0, 0},
      {"Player_Base_Normal_Big", SKIN_BASE, {0, 0, 0, 0}, "Player_Base_Normal_Big", 0, 0, 0},
      {"", SKIN_BASE, {0, 0, 0, 0}, "", 0, 0, 0},
      {"Player_Base_Mask_Second", SKIN_BASE, {0, 0, 0, 0}, "Player_Base_Mask_Second", 0, 0, 0},
      {"Other", SKIN_BASE, {0, 0, 0, 0}, "Other", 0, 0, 0},
      {"Logo", SKIN_BMP, {0, 0, 8, 4}, "Logo", 0, 0, 8},
      {"Corner", SKIN_BMP, {8, 0, 12, 4}, "Logo", 0, 0, 8},
      {"Play", SKIN_BTN, {10, 20, 42, 52}, "Player_Base_Normal_Big", 1, 0, 8},
      {"Stop", SKIN_BTN, {50, 20, 82, 52}, "Player_Base_Normal_Big", 3, 0, 8},
      {"Clock", SKIN_INFO, {1, 2, 3, 4}, "Player_Base_Normal_Big", 2, 1, 8},
      {"Volume", SKIN_SLD, {5, 6, 105, 16}, "Player_Base_Normal_Big", 1, 2, 8},
      {"Top", SKIN_ZOOM, {0, 0, 200, 4}, "Player_Base_Normal_Big", 1, 2, 8},
      {"Find", SKIN_EDIT, {7, 8, 9, 10}, "Player_Base_Normal_Big", 2, 3, 8},
  };
  // Stops the test on a wrong count, because the loop uses the object index to reach into the
  // table.
  ASSERT_EQ(g->GetObjectCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < g->GetObjectCount(); ++i) {
    CSkinObject* o = g->GetObjectAt(i);
    const Expected& e = expected[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(o->Name(), e.name);
    EXPECT_EQ(o->SecondName(), e.name);
    EXPECT_EQ(o->GetType(), e.type);
    RECT r;
    o->GetRect(&r);
    EXPECT_TRUE(EqualRect(&r, &e.rect));
    EXPECT_EQ(o->BitmapName(), e.bitmap);
    EXPECT_EQ(o->GetMoveType(), e.move);
    EXPECT_EQ(o->GetZoomType(), e.zoom);
    EXPECT_EQ(o->GetSizingMode(), e.sizing);
  }
  // Buttons and edits carry the group's button font and style.
  CSkinObject* play = g->FindObjectByName("PLAY");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->GetButtonStyle(), 2);
  EXPECT_EQ(play->GetFontRecord().pointSize, 9);
  EXPECT_EQ(g->FindObjectByName("Find")->GetFontRecord().normal, RGB(255, 0, 0));
  // The slider's values, and the frame piece after it inheriting them.
  for (const char* name : {"Volume", "Top"}) {
    CSkinObject* o = g->FindObjectByName(name);
    int begin = 0, end = 0;
    o->GetAngles(begin, end);
    EXPECT_EQ(o->GetSliderType(), 13) << name;
    EXPECT_EQ(o->GetSliderLocType(), 1) << name;
    EXPECT_EQ(begin, 225) << name;
    EXPECT_EQ(end, 135) << name;
  }
  // The zoom piece's own location type stays apart from the slider location type of 1 it
  // inherited.
  EXPECT_EQ(g->FindObjectByName("Top")->GetLocationType(), 0);

  CSkinGroup* list = set.FindGroup("Favorite_List");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetIndex(), 1);
  EXPECT_EQ(list->GetBackgroundName(), "");  // no BASE value holds "_Normal"
  EXPECT_EQ(list->GetFontFace(), "System");  // a missing face reads empty, then "System"
  EXPECT_EQ(list->GetButtonFont().pointSize, 0);  // a missing key replaces the default 12
  // Six base entries plus the Close button; GROUP_SIZE=1 does not reduce the six.
  EXPECT_EQ(list->GetObjectCount(), 7);
  EXPECT_EQ(list->FindObjectByName("Close")->GetSliderType(), 0);  // nothing inherited across groups
}

TEST_F(SkinTest, GroupCountsAndSizesDecideWhatIsRead) {
  struct Case {
    const char* text;
    int result;
    int groups;
    // Counts the six base entries too: BTN_SIZE=3 gives 6 + 3 = 9, and BTN_SIZE=-4 counts as none,
    // so one edit makes 7. GROUP_SIZE=0 leaves the group empty whatever its other sizes say. Of
    // the negative group counts, -1 makes Load fail while -7 succeeds with no groups.
    int objectsOfFirst;
  } cases[] = {
      {"[GROUP]\nGROUP_NUM=0\n", 1, 0, 0},
      {"[GROUP]\nGROUP_NUM=-1\n", 0, 0, 0},
      {"[GROUP]\nGROUP_NUM=-7\n", 1, 0, 0},
      {"[Other]\nX=1\n", 1, 0, 0},
      {"[GROUP]\nGROUP_NUM=1\n[GROUP_0]\nGROUP_NAME=Player\nGROUP_SIZE=0\nBTN_SIZE=3\n", 1, 1, 0},
      {"[GROUP]\nGROUP_NUM=1\n[GROUP_0]\nGROUP_NAME=Player\nGROUP_SIZE=1\nBTN_SIZE=3\n", 1, 1, 9},
      {"[GROUP]\nGROUP_NUM=1\n[GROUP_0]\nGROUP_SIZE=1\nBTN_SIZE=-4\nEDIT_SIZE=1\n", 1, 1, 7},
  };
  for (const Case& c : cases) {
    WriteSkin(c.text);
    CSkinSet set;
    EXPECT_EQ(set.Load(SkinPath(), 0), c.result) << c.text;
    ASSERT_EQ(set.GetGroupCount(), c.groups) << c.text;
    if (c.groups) {
      EXPECT_EQ(set.GetGroupAt(0)->GetObjectCount(), c.objectsOfFirst) << c.text;
    } else {
      EXPECT_EQ(set.FindGroup("Player"), nullptr);
    }
  }
  CSkinSet none;
  EXPECT_EQ(none.Load("", 0), 0);
  EXPECT_EQ(none.Load(nullptr, 0), 0);
  // An absent file reads like one without a [GROUP] section: success with no groups. A null path
  // fails instead.
  EXPECT_EQ(none.Load("C:\\Skins\\Test\\Absent.SKN", 0), 1);
  EXPECT_EQ(none.GetGroupCount(), 0);
}

TEST_F(SkinTest, HugeValuesInASkinAreCut) {
  WriteSkin(
      "[GROUP]\nGROUP_NUM=2000000000\n[GROUP_0]\nGROUP_SIZE=1\nBTN_SIZE=2147483647\nINFO_SIZE=1\n"
      "BTN_FONT_Height=4294967295\n[GROUP_0_INFO]\nINFO_0=Wide[-2147483648,5,2147483647,40000]\n");
  CSkinSet set;
  ASSERT_EQ(set.Load(SkinPath(), 0), 1);
  EXPECT_EQ(set.GetGroupCount(), skin::kMaxGroups);
  CSkinGroup* g = set.GetGroupAt(0);
  // The limit holds for each kind separately, so the one info object is still read after the
  // buttons were cut at their maximum.
  EXPECT_EQ(g->GetObjectCount(), 6 + skin::kMaxObjectsPerKind + 1);
  // Groups without a section in the file still take a place in the list but hold no objects, since
  // their GROUP_SIZE is missing.
  EXPECT_EQ(set.GetGroupAt(1)->GetObjectCount(), 0);
  // 4294967295 is treated as a huge height and cut to the maximum; read as a signed number it
  // would be -1.
  EXPECT_EQ(g->GetButtonFont().pointSize, skin::kMaxFontHeight);
  RECT r;
  g->FindObjectByName("Wide")->GetRect(&r);
  // Coordinates are clamped to the signed 16-bit range, not wrapped: 40000 becomes 32767 and not
  // -25536, while 5 passes unchanged.
  EXPECT_EQ(r.left, -32768);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 32767);
  EXPECT_EQ(r.bottom, 32767);
}

TEST_F(SkinTest, LookupsFindTheFirstMatchIgnoringCase) {
  WriteSkin(
      "[GROUP]\nGROUP_NUM=2\n[GROUP_0]\nGROUP_NAME=PLAYER\nGROUP_SIZE=1\nBTN_SIZE=2\n"
      "[GROUP_0_BTN]\nBTN_0=Mute[0,0,1,1]\nBTN_1=mute[0,0,2,2]\n[GROUP_1]\nGROUP_NAME=player\n");
  CSkinSet set;
  set.Load(SkinPath(), 0);
  // The two group names differ only in case, so both match and the lower index wins.
  EXPECT_EQ(set.FindGroup("Player"), set.GetGroupAt(0));
  EXPECT_EQ(set.FindGroup(nullptr), nullptr);
  // The whole name has to match; a leading part of PLAYER is not enough.
  EXPECT_EQ(set.FindGroup("Play"), nullptr);
  CSkinGroup* g = set.GetGroupAt(0);
  // Index 6 is the first object after the six base entries, here the first of two buttons whose
  // names differ only in case.
  EXPECT_EQ(g->FindObjectByName("MUTE"), g->GetObjectAt(6));
  EXPECT_EQ(g->FindObjectByName(nullptr), nullptr);
  EXPECT_EQ(g->GetObjectAt(g->GetObjectCount()), nullptr);
  EXPECT_EQ(g->GetObjectAt(-1), nullptr);
  // Lookup by id uses the command id set at run time. The second button gets it, which a name
  // lookup could never return here.
  g->GetObjectAt(7)->SetCommandId(32771);
  EXPECT_EQ(g->FindObjectById(32771), g->GetObjectAt(7));
  EXPECT_EQ(g->FindObjectById(5), nullptr);
}

TEST_F(SkinTest, WrittenSkinReadsBackTheSameGroups) {
  WriteSkin(kPlayerSkin);
  CSkinSet set;
  ASSERT_EQ(set.Load(SkinPath(), 0), 1);
  // Objects are renumbered by their list position when written.
  auto& list = set.FindGroup("Player")->GetObjectList();
  // The list is a reference into the set, so the swap changes what gets saved. After six base
  // entries and two bitmaps, positions 8 and 9 are Play and Stop, and Stop is written as BTN_0.
  std::swap(list[8], list[9]);
  ASSERT_EQ(set.Load("C:\\Skins\\Test\\Copy.SKN", 1), 1);
  std::string copy = home_.Read("Skins/Test/Copy.SKN");
  EXPECT_NE(copy.find("BTN_0=Stop[50,20,82,52]"), std::string::npos);
  EXPECT_NE(copy.find("SLD_0_SLDBEGINANGLE=225"), std::string::npos);

  // A save that cannot be written says so and leaves nothing behind.
  EXPECT_EQ(set.Load("C:\\Skins\\Absent\\Copy.SKN", 1), 0);
  // A failed save must not create the missing folder either.
  EXPECT_FALSE(std::filesystem::exists(home_.File("Skins/Absent")));

  // A fresh set reads the copy, so nothing left over from the first set can make the comparison
  // pass.
  CSkinSet back;
  ASSERT_EQ(back.Load("C:\\Skins\\Test\\Copy.SKN", 0), 1);
  ASSERT_EQ(back.GetGroupCount(), 2);
  for (int gi = 0; gi < 2; ++gi) {
    CSkinGroup* a = set.GetGroupAt(gi);
    CSkinGroup* b = back.GetGroupAt(gi);
    EXPECT_EQ(b->GetName(), a->GetName());
    EXPECT_EQ(b->GetZoomType(), a->GetZoomType());
    EXPECT_EQ(b->GetButtonFont().face, a->GetButtonFont().face);
    ASSERT_EQ(b->GetObjectCount(), a->GetObjectCount());
    for (int i = 0; i < a->GetObjectCount(); ++i) {
      CSkinObject* x = a->GetObjectAt(i);
      CSkinObject* y = b->GetObjectAt(i);
      RECT rx, ry;
      x->GetRect(&rx);
      y->GetRect(&ry);
      EXPECT_EQ(y->Name(), x->Name()) << gi << "/" << i;
      EXPECT_EQ(y->GetType(), x->GetType()) << gi << "/" << i;
      EXPECT_TRUE(EqualRect(&rx, &ry)) << gi << "/" << i;
      EXPECT_EQ(y->GetMoveType(), x->GetMoveType()) << gi << "/" << i;
    }
  }
}

TEST_F(SkinTest, PiecesAreCutFromTheBackgroundOnlyWhenInside) {
  WriteBmp("Back.bmp", {"RRGG", "RRGG", "BBYY"});
  struct Case {
    // Right and bottom are exclusive, as usual for a RECT. {2, 1, 4, 3} therefore ends exactly at
    // the edge of the 4 x 3 picture and is still inside, while a right edge of 5 fails. A
    // rectangle that sticks out is refused whole, not trimmed.
    RECT rect;
    const char* bitmap;
    int result;
  } cases[] = {
      {{2, 1, 4, 3}, "Back", 0},
      {{0, 0, 4, 3}, "Back", 0},
      {{2, 0, 5, 2}, "Back", 1},  // past the right edge
      {{0, 2, 1, 4}, "Back", 1},  // past the bottom
      {{1, 1, 1, 2}, "Back", 1},  // empty
      {{0, 0, 2, 2}, "Missing", 1},
      {{0, 0, 2, 2}, "..\\Test\\Back", 1},  // names never leave the skin folder
  };
  for (const Case& c : cases) {
    CSkinObject o;
    o.SetRect(&c.rect);
    o.BitmapName(c.bitmap);
    EXPECT_EQ(o.CutFromBase(), c.result) << c.rect.left << "," << c.rect.top << " " << c.bitmap;
    // A refused cut leaves the object without a bitmap, so callers can test the handle as well as
    // the result.
    EXPECT_EQ(o.GetBitmap().GetSafeHandle() != nullptr, c.result == 0);
  }
  CSkinObject o;
  RECT r = {2, 1, 4, 3};
  o.SetRect(&r);
  o.BitmapName("Back");
  ASSERT_EQ(o.CutFromBase(), 0);
  // Only a borrowed handle: the object keeps the bitmap, so the piece must not be used after it or
  // deleted here.
  HBITMAP piece = o.GetBitmap();
  EXPECT_EQ(skin::BitmapSize(piece).cx, 2);
  EXPECT_EQ(skin::BitmapSize(piece).cy, 2);
  // The piece starts at (2, 1) of the background, so its (0, 0) is the green pixel there and its
  // (1, 1) is the yellow one at (3, 2).
  EXPECT_EQ(skintest::PixelOf(piece, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(skintest::PixelOf(piece, 1, 1), RGB(255, 255, 0));
}

TEST_F(SkinTest, ObjectBitmapsLoadByNameFromTheSkinFolderOnly) {
  WriteBmp("Logo.bmp", {"RG"});
  // A real bitmap outside the skin folder. Names such as ..\..\secret lead to it, so their failure
  // shows a refusal and not just a missing file.
  home_.Write("secret.bmp", home_.Read("Skins/Test/Logo.bmp"));
  CSkinObject logo;
  logo.Name("Logo");
  // Here 0 means success and 1 failure, the reverse of Load. A plain object only loads its bitmap
  // and needs no parent, tooltip or group for that.
  EXPECT_EQ(logo.CreateControl(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(skin::BitmapSize(logo.GetBitmap()).cx, 2);
  // Subfolders of the skin folder are fine, and so are inner dots of a name.
  home_.Write("Skins/Test/Parts/Deep/.keep", "");
  WriteBmp("Parts/Vol..Max.bmp", {"RGB"});
  WriteBmp("Parts/Deep/Knob.bmp", {"RGBY"});
  const struct {
    const char* name;
    // Each picture has its own width, 3 or 4, so the width proves which file was loaded.
    LONG width;
  } inside[] = {{"Parts\\Vol..Max", 3}, {"Parts/Vol..Max", 3}, {"Parts\\Deep/Knob", 4}, {"Parts\\.\\Vol..Max", 3}};
  for (const auto& c : inside) {
    CSkinObject o;
    o.Name(c.name);
    EXPECT_EQ(o.CreateControl(nullptr, nullptr, nullptr), 0) << c.name;
    EXPECT_EQ(skin::BitmapSize(o.GetBitmap()).cx, c.width) << c.name;
  }
  for (const char* name : {"Absent", "", "..\\..\\secret", "C:\\secret", "C:secret", "sub/../../secret", "..",
                           "\\secret", "/secret", "Parts\\..\\..\\..\\secret", "Parts\\.."}) {
    // A new object for each name, so a bitmap from an earlier round cannot hide a failed load.
    CSkinObject o;
    o.Name(name);
    EXPECT_EQ(o.CreateControl(nullptr, nullptr, nullptr), 1) << name;
    EXPECT_EQ(o.GetBitmap().GetSafeHandle(), nullptr) << name;
  }
  CNamedBitmap named;
  named.SetName("Logo");
  // The extension is added in capitals although the file was written as Logo.bmp; the load below
  // relies on a lookup that ignores case.
  EXPECT_EQ(named.GetFileName(), "Logo.BMP");
  EXPECT_TRUE(named.Load());
  named.SetName("..\\secret");
  EXPECT_FALSE(named.Load());
  EXPECT_EQ(named.GetSafeHandle(), nullptr);  // what it held is freed
}

TEST_F(SkinTest, ColorKeyRegionLeavesOutEveryMagentaPixel) {
  // Holes inside, at the edges and a magenta column that reaches the bottom.
  const std::vector<std::string> picture = {
      "MRRRM",
      "RMRRM",
      "RRRMM",
      "RMRRM",
  };
  WriteBmp("Thumb.bmp", picture);
  CBitmap bmp;
  ASSERT_TRUE(LoadBitmapFile(bmp, "C:\\Skins\\Test\\Thumb.bmp"));
  CRgn region;
  region.CreateRectRgn(0, 0, 1, 1);  // an old region is replaced
  ASSERT_EQ(CreateColorKeyRegion(&bmp, region), 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(region.PtInRegion(x, y) != FALSE, picture[static_cast<size_t>(y)][static_cast<size_t>(x)] != 'M')
          << x << "," << y;
  // Column 5 and row 4 lie just outside the 5 x 4 picture, so the region must end there.
  EXPECT_FALSE(region.PtInRegion(5, 0));
  EXPECT_FALSE(region.PtInRegion(0, 4));
  // A null bitmap fails and also drops the region built before, so a caller is never left with an
  // outdated shape.
  EXPECT_EQ(CreateColorKeyRegion(nullptr, region), 0);
  EXPECT_EQ(region.GetSafeHandle(), nullptr);

  // A window larger than its mask keeps what lies beyond the image, and a mask
  // larger than the window adds nothing outside it.
  HRGN cut = skin::RectMinusColorKey(bmp, 7, 3);
  EXPECT_FALSE(PtInRegion(cut, 0, 0));
  EXPECT_TRUE(PtInRegion(cut, 6, 2));
  EXPECT_FALSE(PtInRegion(cut, 4, 3));
  EXPECT_FALSE(PtInRegion(cut, 1, 3));
  // The function returns a bare region handle that belongs to the caller, so it has to be deleted
  // here.
  DeleteObject(cut);
}

TEST_F(SkinTest, DeletingAnEmptySetOrGroupIsHarmless) {
  auto set = std::make_unique<CSkinSet>();
  set.reset();
  CSkinGroup g;
  EXPECT_EQ(g.GetObjectCount(), 0);
  EXPECT_EQ(g.GetFontFace(), "System");
  // A group that was never loaded keeps the defaults from its constructor. Reading a file without
  // the height key gives 0 instead of this 12.
  EXPECT_EQ(g.GetButtonFont().pointSize, 12);
  EXPECT_EQ(g.GetButtonFont().disabled, 0x808080u);
}

}  // namespace
