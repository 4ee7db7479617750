/*
 * Checks how a group drives its objects and how a bitmap window paints and answers a click. Probe
 * objects take the place of real controls and write each call into a log owned by the test, so
 * call order and the group's state during the call can be compared as strings. The window tests
 * compose a real control into a frame and read single pixels from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkinWindowFixture.h"
#include "gdi/paint.h"
#include "mfc/wait_cursor.h"
#include "skin/BitmapStatic.h"
#include "skin/SkinGroup.h"

namespace {

using skintest::ControlTest;
using skintest::SkinTest;

// Notes what a group hands its objects while it creates and lays out controls.
class CProbe : public CSkinObject {
 public:
  CProbe(int type, std::vector<std::string>* log) : m_log(log) { SetType(type); }
  // Writes one digit per state background, 1 where a bitmap is loaded at this moment, and adds
  // "wait" while a wait cursor is up. "create 2 1010 wait" is thus an object of type 2 that saw
  // backgrounds 0 and 2.
  int CreateControl(CWnd*, CToolTipCtrl*, CSkinGroup* group) override {
    std::string seen;
    for (int i = 0; i < 4; ++i) seen += group->GetStateBackground(i).GetSafeHandle() ? '1' : '0';
    m_log->push_back("create " + std::to_string(GetType()) + " " + seen +
                     (mfc::WaitCursorCount() > 0 ? " wait" : ""));
    return 0;
  }
  void Layout(float x, float, const RECT&, const RECT&) override {
    // The scale is logged in tenths as a whole number, so 1.5 becomes 15.
    m_log->push_back("layout " + std::to_string(GetType()) + " " + std::to_string(static_cast<int>(x * 10)));
  }

 private:
  // Not owned. The tests declare the log before the group, so it outlives the probes the group
  // holds.
  std::vector<std::string>* m_log;
};

TEST_F(SkinTest, GroupCreatesControlsWithItsStateBackgroundsThenFreesThem) {
  WriteBmp("Player_Base_Normal.bmp", {"RR"});
  WriteBmp("Player_Base_MouseOver.bmp", {"GG"});
  std::vector<std::string> log;
  CSkinGroup g("Player");
  for (int type : {SKIN_BASE, SKIN_BTN, SKIN_SLD}) g.AddObject(std::make_unique<CProbe>(type, &log));
  EXPECT_EQ(g.CreateControls(nullptr, nullptr), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"create 5 1010 wait", "create 2 1010 wait", "create 3 1010 wait"}));
  // The backgrounds exist only while the controls are being created; a control that needs one
  // later must keep its own copy.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g.GetStateBackground(i).GetSafeHandle(), nullptr) << i;
  EXPECT_EQ(mfc::WaitCursorCount(), 0);

  // A group name that would leave the skin folder loads no background.
  log.clear();
  // Two folders above Skins/Test is the home itself, so the name below points at a bitmap that
  // really exists. The 0000 in the log then means the name was refused, not that a file was
  // absent.
  home_.Write("Escape_Base_Normal.bmp", home_.Read("Skins/Test/Player_Base_Normal.bmp"));
  g.GetName("..\\..\\Escape");
  g.CreateControls(nullptr, nullptr);
  EXPECT_EQ(log[0], "create 5 0000 wait");
}

TEST_F(SkinTest, LayoutReachesButtonsSlidersInfosAndEditsInOrder) {
  std::vector<std::string> log;
  CSkinGroup g;
  for (int type : {SKIN_BASE, SKIN_EDIT, SKIN_BMP, SKIN_BTN, SKIN_ZOOM, SKIN_INFO, SKIN_SLD, SKIN_OBJ})
    g.AddObject(std::make_unique<CProbe>(type, &log));
  RECT now = {0, 0, 150, 100}, base = {0, 0, 100, 100};
  g.LayoutObjects(1.5f, 1.0f, now, base);
  // Base, bitmap, zoom and plain objects get no layout call; the other four are called in the
  // order they were added. The 15 is the horizontal scale, 150 / 100.
  EXPECT_EQ(log, (std::vector<std::string>{"layout 7 15", "layout 2 15", "layout 4 15", "layout 3 15"}));
}

class BitmapStaticTest : public ControlTest {};

TEST_F(BitmapStaticTest, PaintsItsPieceAndTurnsAClickIntoACommand) {
  CBitmapStatic s;
  ASSERT_TRUE(s.Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(0, 0, 4, 2), &parent_, 77));
  s.SetImage(gdi::BitmapFromBmp(skintest::Picture({"RRGG", "BBYY"}), true));
  s.SetCommandId(0x1234);
  gdi::Frame frame;
  gdi::ComposeWindow(s.m_hWnd, &frame);
  ASSERT_EQ(frame.width, 4);
  EXPECT_EQ(frame.At(0, 0), 0xFF0000u);
  EXPECT_EQ(frame.At(3, 1), 0xFFFF00u);

  // Scaled sizing modes stretch the whole piece to the client size times the scales.
  s.SetSizingMode(9);
  // The 4 x 2 client times 0.5 gives an area of 2 x 1, so column 1 shows the green half.
  s.SetLayout(0, 0, CRect(0, 0, 2, 1), CRect(0, 0, 4, 2), 0.5f, 0.5f);
  EXPECT_EQ(s.GetXScale(), 0.5f);
  s.SetImage(gdi::BitmapFromBmp(skintest::Picture({"RRGG", "RRGG"}), true));
  // A single white pixel covers (0, 0) alone and leaves the stretched piece visible at (1, 0).
  WriteBmp("Over.bmp", {"W"});
  ASSERT_TRUE(s.LoadOverlay("Over"));
  gdi::ComposeWindow(s.m_hWnd, &frame);
  EXPECT_EQ(frame.At(0, 0), 0xFFFFFFu);  // the overlay on top
  EXPECT_EQ(frame.At(1, 0), 0x00FF00u);  // the right half of the piece squeezed into 2 x 1
  EXPECT_FALSE(s.LoadOverlay("..\\Over"));

  s.SendMessage(WM_LBUTTONUP, 0, 0);
  mfc::test::Pump();
  bool got = false;
  // The command carries the id from SetCommandId, not the window's 77, with a zero high word and
  // no window handle.
  for (const auto& p : parent_.Of(WM_COMMAND)) got |= p.wParam == 0x1234 && p.lParam == 0;
  EXPECT_TRUE(got);
}

}  // namespace
