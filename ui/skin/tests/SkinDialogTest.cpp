/*
 * Drives CSkinDialog windows built from the fixture's small skin and checks their size, shape,
 * position, keys, element tables and tooltips. A test opens a group by name, sometimes with a zoom
 * mode, then resizes the window or sends it messages and reads back rectangles, pixels or the
 * window region. Expected coordinates follow from the cells of the skin's pictures and the size of
 * the window. Dialog classes derived here override virtual methods to bind ids, register tooltips
 * or record commands. Hooks set through skin::Frame() outlive a single dialog, and the fixture
 * resets them after the test.
 */
#include "skin/SkinDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "SkinDialogFixture.h"
#include "SkinPicture.h"
#include "display/display.h"
#include "gdi/gdi.h"
#include "skin/SkinTypedObjects.h"
#include "win32/accel.h"
#include "win32/metrics.h"
#include "win32/ui_test.h"

namespace {

using skintest::PixelOf;
using skintest::SkinDialogTest;

// Takes x and y relative to the window's top left corner, as window regions are, not to its client
// area.
bool InRegion(CWnd* w, int x, int y) {
  CRgn rgn;
  rgn.CreateRectRgn(0, 0, 0, 0);
  if (GetWindowRgn(w->m_hWnd, rgn) == ERROR) return true;  // no region: the whole window
  return rgn.PtInRegion(x, y);
}

TEST_F(SkinDialogTest, ResizeLaysOutTheFieldsByTheirMoveAndZoomTypes) {
  CSkinDialog* dlg = Open("Panel", 5);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->GetBaseSize().cx, 30);
  EXPECT_EQ(dlg->GetBaseSize().cy, 30);
  // The window grows from 30 x 30 to 38 x 34. A move type shifts the field by the growth and a
  // zoom type adds it to the size: Right goes from left 2 to 10, and RightTaller also has its
  // bottom moved from 6 to 10.
  struct Case {
    const char* name;
    CRect want;  // after growing by 8 x 4 from the skin rectangle 2, 2, 6, 6
  } cases[] = {
      {"Stay", {2, 2, 6, 6}},       {"Wider", {2, 2, 14, 6}},      {"Taller", {2, 2, 6, 10}},
      {"Grows", {2, 2, 14, 10}},    {"Right", {10, 2, 14, 6}},     {"RightTaller", {10, 2, 14, 10}},
      {"Down", {2, 6, 6, 10}},      {"DownWider", {2, 6, 14, 10}}, {"Corner", {10, 6, 14, 10}},
      {"Odd", {2, 2, 6, 6}},  // move type 1 with zoom type 1 is not a layout: it stays
  };
  CRect at;
  dlg->GetWindowRect(&at);
  dlg->SetWindowPos(nullptr, at.left, at.top, 38, 34, SWP_NOZORDER);
  for (const Case& c : cases) {
    CSkinObject* o = dlg->GetSkinGroup()->FindObjectByName(c.name);
    ASSERT_TRUE(o && o->GetWindow()) << c.name;
    EXPECT_EQ(InParent(o->GetWindow()), c.want) << c.name;
  }
  // Layout starts from the skin rectangle each time, not from the last place.
  dlg->SetWindowPos(nullptr, at.left, at.top, 34, 30, SWP_NOZORDER);
  // The growth is now 4 x 0, so the left edge is 2 + 4 = 6. Counting on from the last place, 10,
  // would give 14.
  EXPECT_EQ(InParent(dlg->GetSkinGroup()->FindObjectByName("Corner")->GetWindow()), CRect(6, 2, 10, 6));
}

TEST_F(SkinDialogTest, BackgroundStretchesAsThirteenPiecesAndCutsItsCornerColour) {
  CSkinDialog* dlg = Open("Panel", 5);
  ASSERT_TRUE(dlg);
  // Pieces are numbered from the top left: 0 and 12 are opposite corners and 6 is the centre, here
  // in the coordinates of the 30 x 30 picture.
  EXPECT_EQ(CRect(dlg->GetPiece(0)), CRect(0, 0, 10, 10));
  EXPECT_EQ(CRect(dlg->GetPiece(6)), CRect(10, 10, 20, 20));
  EXPECT_EQ(CRect(dlg->GetPiece(12)), CRect(20, 20, 30, 30));
  CRect at;
  dlg->GetWindowRect(&at);
  dlg->SetWindowPos(nullptr, at.left, at.top, 50, 40, SWP_NOZORDER);
  HBITMAP bg = static_cast<HBITMAP>(dlg->GetCurrentBackground().GetSafeHandle());
  ASSERT_EQ(skin::BitmapSize(bg).cx, 50);
  ASSERT_EQ(skin::BitmapSize(bg).cy, 40);
  // At 50 x 40 the 10-pixel frame stays, so the seams lie at x 10 and 40 and at y 10 and 30.
  // Several points sit right beside a seam to catch a shift of one pixel.
  struct Pixel {
    int x, y;
    char letter;
  } pixels[] = {
      {9, 9, 'K'},   {10, 9, 'G'},  {39, 5, 'G'},  {40, 5, 'B'},  {49, 0, 'B'},   // top: corners keep 10 pixels
      {5, 29, 'R'},  {5, 30, 'B'},  {45, 35, 'Y'}, {25, 35, 'G'},               // bottom row
      {5, 20, 'R'},  {45, 20, 'R'}, {25, 5, 'G'},                               // edges stretched
      {10, 10, 'W'}, {39, 29, 'W'}, {25, 20, 'W'},                              // the centre fills the rest
  };
  for (const Pixel& p : pixels)
    EXPECT_EQ(PixelOf(bg, p.x, p.y), skintest::ColorOf(p.letter)) << p.x << "," << p.y;
  EXPECT_FALSE(InRegion(dlg, 5, 5)) << "the corner's colour is cut from the window";
  EXPECT_TRUE(InRegion(dlg, 15, 5));
  EXPECT_TRUE(InRegion(dlg, 45, 35));
}

TEST_F(SkinDialogTest, MaskRegionShapesTheWindow) {
  struct Case {
    std::vector<std::string> mask;
    std::vector<POINT> in, out;
  } cases[] = {
      {{"KWW", "WWW", "WWK"}, {{15, 15}, {25, 5}, {5, 25}}, {{5, 5}, {25, 25}}},
      {{"KKK", "KKK", "KKK"}, {}, {{5, 5}, {15, 15}, {29, 29}}},
      {{"WWW", "WWW", "WWW"}, {{0, 0}, {29, 29}}, {}},
  };
  for (const Case& c : cases) {
    WriteBmp("Shaped_Base_Mask.bmp", c.mask, 10, 10);
    CSkinDialog* dlg = Open("Shaped");
    ASSERT_TRUE(dlg);
    for (POINT p : c.in) EXPECT_TRUE(InRegion(dlg, p.x, p.y)) << c.mask[0] << " " << p.x << "," << p.y;
    for (POINT p : c.out) EXPECT_FALSE(InRegion(dlg, p.x, p.y)) << c.mask[0] << " " << p.x << "," << p.y;
  }
  CSkinDialog* second = Open("Shaped");
  second->SetExtendedShape(true);
  // Applying the same group again after the flag is set builds the region anew, now from the
  // second mask. That mask is black in the centre cell only, hence the hole at 15,15.
  second->SetSkinGroup(second->GetSkinGroup());
  EXPECT_FALSE(InRegion(second, 15, 15)) << "the second mask cuts the centre";
  EXPECT_TRUE(InRegion(second, 5, 5));
  second->SetSkinGroup(skin_.FindGroup("Wide"));
  EXPECT_TRUE(InRegion(second, 15, 15)) << "a group without a mask is rectangular";
}

TEST_F(SkinDialogTest, WithoutItsBackgroundTheWindowKeepsTheTemplateSizeAndIsFixed) {
  std::remove(home_.File("Skins/Test/Panel_Base_Normal.bmp").c_str());
  // A plain dialog from the same template supplies the expected size, since templates are measured
  // in dialog units that depend on the font.
  CDialog plain(IDD_SKINDIALOG);
  ASSERT_TRUE(plain.Create(IDD_SKINDIALOG, nullptr));
  CRect want;
  plain.GetWindowRect(&want);
  CSkinDialog* dlg = Open("Panel", 5);
  ASSERT_TRUE(dlg);
  CRect r;
  dlg->GetWindowRect(&r);
  EXPECT_EQ(r.Size(), want.Size());
  EXPECT_EQ(dlg->GetZoomMode(), 0) << "no frame to stretch: fixed size";
  MINMAXINFO mmi{};
  dlg->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  EXPECT_EQ(CSize(mmi.ptMaxTrackSize), want.Size());
  EXPECT_TRUE(dlg->GetSkinGroup()->FindObjectByName("Corner")->GetWindow()) << "the controls are still made";
}

// Each mask keeps its box and margins; the rectangle follows the mask that shapes the window.
TEST_F(SkinDialogTest, ZoomModeSevenKeepsTheMaskMarginsAsARectangle) {
  // The white cells span 0 to 20 in the first mask and 10 to 30 in the second, out of 30. Their
  // margins stay when the window becomes 50 x 40, so the shapes end up as 0,0 to 40,30 and 10,10
  // to 50,40.
  WriteBmp("Shaped_Base_Mask.bmp", {"WWK", "WWK", "KKK"}, 10, 10);
  WriteBmp("Shaped_Base_Mask_Second.bmp", {"KKK", "KWW", "KWW"}, 10, 10);
  const struct {
    bool extended;
    std::vector<POINT> in, out;
  } cases[] = {
      {false, {{0, 0}, {39, 29}}, {{40, 10}, {10, 30}}},
      {true, {{10, 10}, {49, 39}}, {{9, 20}, {20, 9}}},
  };
  for (const auto& c : cases) {
    CSkinDialog* dlg = Open("Shaped", 7);
    ASSERT_TRUE(dlg);
    dlg->SetExtendedShape(c.extended);
    dlg->SetSkinGroup(dlg->GetSkinGroup());
    EXPECT_EQ(CRect(dlg->GetMaskBounds()), CRect(0, 0, 20, 20));
    EXPECT_EQ(CRect(dlg->GetSecondMaskBounds()), CRect(10, 10, 30, 30));
    CRect at;
    dlg->GetWindowRect(&at);
    dlg->SetWindowPos(nullptr, at.left, at.top, 50, 40, SWP_NOZORDER);
    for (POINT p : c.in) EXPECT_TRUE(InRegion(dlg, p.x, p.y)) << c.extended << " " << p.x << "," << p.y;
    for (POINT p : c.out) EXPECT_FALSE(InRegion(dlg, p.x, p.y)) << c.extended << " " << p.x << "," << p.y;
  }
}

TEST_F(SkinDialogTest, FirstApplicationCentresNearTheDesktopBottomLaterOnesKeepX) {
  win32::SetDesktopSize(1024, 768);
  CSkinDialog* dlg = Open("Wide");
  ASSERT_TRUE(dlg);
  CRect r;
  dlg->GetWindowRect(&r);
  // A width of 400 centred on 1024 leaves 312 on the left, and ending 30 above 768 puts the bottom
  // at 738.
  EXPECT_EQ(r, CRect(312, 638, 712, 738));
  dlg->SetSkinGroup(skin_.FindGroup("Tall"));
  dlg->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(312, 538, 712, 738)) << "raised to end 30 pixels above the bottom";
  // The window now ends at 300, well above the limit of 738, so the change of group must not move
  // it.
  dlg->MoveWindow(200, 100, 400, 200);
  dlg->SetSkinGroup(skin_.FindGroup("Wide"));
  dlg->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(200, 100, 600, 200)) << "high enough: it stays";
  // The desktop size is not tied to this dialog, so the test does not leave 1024 x 768 behind for
  // others.
  win32::SetDesktopSize(1920, 1080);
}

TEST_F(SkinDialogTest, GripAndTrackingSizesFollowTheZoomMode) {
  struct Case {
    int zoom;
    bool grip, maxIsBase;
  } cases[] = {{2, false, true}, {5, true, false}};
  for (const Case& c : cases) {
    CSkinDialog* dlg = Open("Panel", c.zoom);
    ASSERT_TRUE(dlg);
    MINMAXINFO mmi{};
    // A maximum far from the base size shows whether the window lowered it to 30 x 30.
    mmi.ptMaxTrackSize = POINT{5000, 5000};
    dlg->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    EXPECT_EQ(mmi.ptMinTrackSize.x, 30) << c.zoom;
    EXPECT_EQ(mmi.ptMinTrackSize.y, 30) << c.zoom;
    EXPECT_EQ(mmi.ptMaxTrackSize.x == 30 && mmi.ptMaxTrackSize.y == 30, c.maxIsBase) << c.zoom;
    CRect r;
    dlg->GetWindowRect(&r);
    LRESULT corner = dlg->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.right - 2, r.bottom - 2));
    LRESULT middle = dlg->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(r.left + 12, r.top + 12));
    EXPECT_EQ(corner == HTBOTTOMRIGHT, c.grip) << c.zoom;
    EXPECT_NE(middle, HTBOTTOMRIGHT) << c.zoom;
    // Dragging the grip resizes the resizable window only; its background's corners keep their size.
    win32::test::Drag(POINT{r.right - 2, r.bottom - 2}, POINT{r.right + 18, r.bottom + 8});
    mfc::test::Pump();
    // The drag went 20 right and 10 down, so the resizable window becomes 50 x 40 and the fixed
    // one keeps 30 x 30.
    CRect after;
    dlg->GetWindowRect(&after);
    EXPECT_EQ(after.Size(), c.grip ? CSize(50, 40) : CSize(30, 30)) << c.zoom;
    if (c.grip) {
      HBITMAP bg = static_cast<HBITMAP>(dlg->GetCurrentBackground().GetSafeHandle());
      EXPECT_EQ(PixelOf(bg, 9, 9), skintest::ColorOf('K'));
      EXPECT_EQ(PixelOf(bg, 40, 30), skintest::ColorOf('Y'));
    }
    // The next drag uses screen positions, so this window must be gone or it could take the mouse
    // from the next one.
    dlg->DestroyWindow();
  }
}

class KeyDialog : public CSkinDialog {
 public:
  using CSkinDialog::CSkinDialog;
  std::vector<UINT> commands;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (lParam == 0) commands.push_back(LOWORD(wParam));  // menus and accelerators, not controls
    return CSkinDialog::OnCommand(wParam, lParam);
  }
};

TEST_F(SkinDialogTest, DigitKeysReachTheFrameAndAreNotTranslated) {
  std::vector<UINT> digits;
  // The hook refers to a local vector, so it must not outlast the test; the fixture puts in empty
  // hooks afterwards.
  skin::Frame().processDigitKey = [&digits](UINT vk) { digits.push_back(vk); };
  KeyDialog* dlg = Open<KeyDialog>("Shaped");
  ASSERT_TRUE(dlg);
  // Two digit keys are in the table, so if one were translated, 4005 or 4007 would appear among
  // the commands.
  ACCEL table[] = {{FVIRTKEY, VK_NUMPAD5, 4005}, {FVIRTKEY, '7', 4007}, {FVIRTKEY, 'A', 4010}};
  HACCEL accel = CreateAcceleratorTable(table, 3);
  dlg->SetAccelerators(accel);
  // The keys are posted because accelerators are translated in the message loop, which SendMessage
  // would bypass.
  for (UINT vk : {static_cast<UINT>(VK_NUMPAD5), static_cast<UINT>('7'), static_cast<UINT>('A')})
    dlg->PostMessage(WM_KEYDOWN, vk, 1);
  mfc::test::Pump();
  EXPECT_EQ(digits, (std::vector<UINT>{VK_NUMPAD5, '7'}));
  EXPECT_EQ(dlg->commands, (std::vector<UINT>{4010})) << "only the letter is an accelerator";
  CWnd* search = dlg->GetSkinGroup()->FindObjectByName("Search")->GetWindow();
  ASSERT_TRUE(search);
  search->PostMessage(WM_KEYDOWN, '3', 1);
  mfc::test::Pump();
  EXPECT_EQ(digits.size(), 2u) << "a digit typed into an edit box stays there";
  DestroyAcceleratorTable(accel);
}

// A window with an element table, as the panels have.
class TableDialog : public CSkinDialog {
 public:
  using CSkinDialog::CSkinDialog;
  static const SkinElementDesc kTable[4];
  int BindElementTable() override { return skin::ApplyElementTable(m_group, kTable, 4); }
  // Tools for the fields, as buttons register theirs, so the language file can name them.
  void OnSkinApplied() override {
    // Objects without a command id or a window get no tool, since the language file names its
    // texts by id.
    for (const auto& o : m_group->GetObjectList())
      if (o->GetCommandId() && o->GetWindow()) m_tooltip->AddTool(o->GetWindow(), "from the resource");
  }
};
// The first row spells the skin's Stay in lower case and still finds it, the second has no object
// in the skin, and the last two name the same object, of which the later one counts.
const SkinElementDesc TableDialog::kTable[4] = {
    {"stay", 1001, 0x0003, 7, "Stay text", 1, 0, 0, 0, "StaySet", 0.25},
    {"Nobody", 1002, 0, 0, "", 0, 0, 0, 0, "", 0.5},
    {"Wider", 1003, 0, 0, "", 0, 0, 0, 0, "", 0.5},
    {"WIDER", 1004, 0, 0, "", 2, 0, 0, 0, "", 0.5},
};

TEST_F(SkinDialogTest, ElementTableGivesObjectsTheirRolesAndEnableMasks) {
  TableDialog* dlg = Open<TableDialog>("Panel", 5);
  ASSERT_TRUE(dlg);
  CSkinGroup* g = dlg->GetSkinGroup();
  CSkinObject* stay = g->FindObjectById(1001);
  ASSERT_TRUE(stay);
  EXPECT_EQ(stay->Name(), "stay");
  EXPECT_EQ(stay->GetCaptionId(), 7);
  EXPECT_EQ(stay->GetLabel(), "Stay text");
  EXPECT_EQ(stay->GetTextAlign(), 1);
  EXPECT_EQ(stay->GetBitmapSetName(), "StaySet");
  EXPECT_DOUBLE_EQ(stay->GetCornerRatio(), 0.25);
  EXPECT_EQ(g->FindObjectById(1002), nullptr);
  EXPECT_EQ(g->FindObjectById(1003), nullptr) << "the later row of the same name wins";
  ASSERT_TRUE(g->FindObjectById(1004));
  EXPECT_EQ(g->FindObjectById(1004)->GetTextAlign(), 2);
  EXPECT_TRUE(dlg->GetDlgItem(1001)) << "the control takes the command id";

  // Both bits of the mask 0x0003 have to be set in the state. 0x0007 has them, while 0x0005 has
  // only the lowest and disables the object.
  struct Case {
    int state;
    bool enabled;
  } cases[] = {{0x0007, true}, {0x0005, false}, {0x0003, true}, {0x0000, false}};
  CSkinObject* plain = g->FindObjectByName("Taller");
  for (const Case& c : cases) {
    stay->UpdateEnable(c.state);
    EXPECT_EQ(stay->IsEnabled() != FALSE, c.enabled) << c.state;
    EXPECT_EQ(stay->GetWindow()->IsWindowEnabled() != FALSE, c.enabled) << c.state;
    plain->UpdateEnable(c.state);
    EXPECT_TRUE(plain->IsEnabled()) << "a mask of 0 leaves the object alone";
  }
}

TEST_F(SkinDialogTest, TooltipTextsComeFromTheLanguageFile) {
  // Texts are looked up by command id. 1001 has one, 1004 has an empty one, and the keys Dialog1
  // and abc are not numbers that could name a control.
  home_.Write("Language/English.txt", "Dialog1=Panel\n1001=Channel name\n1004=\n0=zero\nabc=letters\n");
  skin::Frame().languageFile = [] { return CString("C:\\Language\\English.txt"); };
  TableDialog* dlg = Open<TableDialog>("Panel", 5);
  ASSERT_TRUE(dlg);
  CString tip;
  dlg->GetToolTip()->GetText(tip, dlg->GetDlgItem(1001));
  EXPECT_EQ(tip, "Channel name");
  dlg->GetToolTip()->GetText(tip, dlg->GetDlgItem(1004));
  EXPECT_EQ(tip, "from the resource") << "an empty value leaves the tip";

  // The first dialog has its texts already; the new hook is for the second one, whose file does
  // not exist, so the tips given at registration remain.
  skin::Frame().languageFile = [] { return CString("C:\\Language\\Missing.txt"); };
  TableDialog* other = Open<TableDialog>("Panel", 5);
  other->GetToolTip()->GetText(tip, other->GetDlgItem(1001));
  EXPECT_EQ(tip, "from the resource");
}

}  // namespace

namespace {

class KeysDialog : public CSkinDialog {
 public:
  using CSkinDialog::CSkinDialog;
  // Gives the skin's button and slider the ids 2001 and 2002, by which the tests reach them below.
  int BindElementTable() override {
    static const SkinElementDesc rows[] = {{"Mute", 2001, 0, 0, "", 0, 0, 0, 0, "", 0.5},
                                           {"Level", 2002, 0, 0, "", 0, 0, 0, 0, "", 0.5}};
    return skin::ApplyElementTable(m_group, rows, 2);
  }
};

TEST_F(SkinDialogTest, ButtonTooltipFromTheLanguageFileAndSliderAccessByCommandId) {
  home_.Write("Language/English.txt", "2001=Mute the sound\n2002=\n");
  skin::Frame().languageFile = [] { return CString("C:\\Language\\English.txt"); };
  KeysDialog* dlg = Open<KeysDialog>("Keys");
  ASSERT_TRUE(dlg);
  CWnd* mute = dlg->GetDlgItem(2001);
  ASSERT_TRUE(mute);
  CString tip;
  dlg->GetToolTip()->GetText(tip, mute);
  EXPECT_EQ(tip, "Mute the sound");
  EXPECT_EQ(dlg->GetToolTip()->GetToolCount(), 2) << "the button and the slider registered themselves";

  dlg->SetSliderRange(2002, 0, 25, 1);
  dlg->SetSliderPos(2002, 15);
  EXPECT_EQ(dlg->GetSliderPos(2002), 15);
  EXPECT_EQ(dlg->GetSliderPos(2001), 0) << "a button has no slider";
  dlg->SetSliderPos(9999, 3);  // no such object: nothing happens
}

}  // namespace

namespace {

// Pictures of skinned windows: a panel resized to 60 x 40 (the 13-piece background with its
// corner cut, the fields laid out) and a window with a button and a slider at half way.
// Refresh after a deliberate change with
//   SARN_UPDATE_PICTURES=1 build/test/bin/skin_tests --gtest_filter='SkinDialogTest.Screenshot*'
// and look at the pictures before committing them.
TEST_F(SkinDialogTest, ScreenshotsOfSkinnedWindowsMatchTheirPictures) {
  CSkinDialog* panel = Open("Panel", 5);
  ASSERT_TRUE(panel);
  CRect at;
  panel->GetWindowRect(&at);
  panel->SetWindowPos(nullptr, at.left, at.top, 60, 40, SWP_NOZORDER);
  KeysDialog* keys = Open<KeysDialog>("Keys");
  ASSERT_TRUE(keys);
  keys->SetSliderRange(2002, 0, 20, 1);
  keys->SetSliderPos(2002, 10);
  mfc::test::Pump();
  skintest::CheckPicture(panel, "panel", home_.Path());
  skintest::CheckPicture(keys, "keys", home_.Path());
}

}  // namespace

namespace {

TEST_F(SkinDialogTest, DraggingTheBackgroundMovesTheWindowAndTopmostFollowsTheFlag) {
  CSkinDialog* dlg = Open("Shaped");
  ASSERT_TRUE(dlg);
  CRect before;
  dlg->GetWindowRect(&before);
  // The start at 15,5 meets bare background: the mask cuts 0,0 to 10,10, the field begins at y 10
  // and the edit box at x 20. The drag goes 40 right and 20 up.
  win32::test::Drag(POINT{before.left + 15, before.top + 5}, POINT{before.left + 55, before.top - 15});
  mfc::test::Pump();
  CRect after;
  dlg->GetWindowRect(&after);
  EXPECT_EQ(after.TopLeft(), CPoint(before.left + 40, before.top - 20));
  EXPECT_EQ(after.Size(), before.Size());

  dlg->SetTopmost(TRUE);
  EXPECT_TRUE(dlg->IsTopmost());
  EXPECT_TRUE(dlg->GetExStyle() & WS_EX_TOPMOST);
  dlg->SetTopmost(FALSE);
  EXPECT_FALSE(dlg->GetExStyle() & WS_EX_TOPMOST);
  // Leaving the topmost band must not hide the window.
  EXPECT_TRUE(dlg->IsWindowVisible());
}

}  // namespace
