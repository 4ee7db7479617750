// The video window: its picture by device state and play mode, the colour rings
// of a small window in PIP, the sizing hit test, double clicks and mouse moves
// handed to the frame, and the video position and aspect it keeps while sized.
#include "VideoWindowFrame.h"

#include "win32/metrics.h"
#include "win32/ui_test.h"

namespace apptest {
namespace {

// Pixels that still have this colour after a repaint are ones the window left alone for the
// renderer.
constexpr COLORREF kMarker = RGB(1, 2, 3);  // what the window showed before it painted
constexpr uint32_t kBlack = 0;

// Returned by value: the caller has to keep its copy alive for as long as a fake device points at
// it.
ProgramRecord AnalogProgram() {
  ProgramRecord record{};
  record.kind = kSourceAnalog;
  record.number = 5;
  return record;
}

// Each picture is taken in two steps: the client area is filled with the marker, then a repaint is
// forced. What the window paints replaces the marker and what it leaves to the renderer keeps it,
// so a test can tell "painted black" from "not painted".
class VideoWindowPaintTest : public VideoWindowTest {
 protected:
  // The window as it shows after a repaint over the marker colour.
  gdi::Frame Repainted(CVideoWnd* video) {
    {
      // The inner scope gives the device context back before the repaint is asked for.
      CClientDC dc(video);
      CRect client;
      video->GetClientRect(&client);
      dc.FillSolidRect(&client, kMarker);
    }
    // FALSE asks for no background erase. With an erase the marker could vanish although the paint
    // code never touched those pixels.
    video->Invalidate(FALSE);
    return Picture(video);
  }
};

TEST_F(VideoWindowPaintTest, PictureFollowsTheDevicesPlayMode) {
  const struct {
    // The state is looked at along with the play mode: mode 1 leaves the renderer's picture in
    // states 1 and 7, but in states 12 and 0 the logo is painted over it. Radio modes have a
    // picture of their own, and mode 5 is black.
    int state, playMode;
    BOOL guideHoldsVideo;
    bool logo;
    uint32_t centre;
    const char* what;
  } cases[] = {
      {2, 7, FALSE, true, Pixel(kLogoColor), "idle: the logo"},
      {1, 2, FALSE, true, Pixel(kDigitalRadioColor), "live digital radio"},
      {5, 4, FALSE, true, Pixel(kDigitalRadioColor), "a recorded radio file"},
      {1, 6, FALSE, true, Pixel(kFmRadioColor), "FM radio"},
      {1, 5, FALSE, true, kBlack, "a channel without signal"},
      {1, 1, FALSE, true, Pixel(kMarker), "live TV: the renderer's picture stays"},
      {7, 1, FALSE, true, Pixel(kMarker), "time shift of TV"},
      {1, 1, TRUE, true, Pixel(kLogoColor), "the guide window holds the live video"},
      {12, 1, FALSE, true, Pixel(kLogoColor), "scanning"},
      {0, 1, FALSE, true, Pixel(kLogoColor), "in transition"},
      {2, 7, FALSE, false, kBlack, "no logo loaded"},
  };
  // The window is 320 x 180, so (160, 90) is its centre and (319, 179) its last pixel.
  CVideoWnd* video = Video(2, CRect(10, 10, 330, 190));
  ASSERT_NE(video, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame_.devices.states[2] = c.state;
    frame_.devices.playModes[2] = c.playMode;
    frame_.m_bEpgHoldsVideo = c.guideHoldsVideo;
    // The logo is taken from the frame for one picture only. It is put back before the assertion
    // below, which could leave the test early and strand the frame without it.
    HBITMAP logo = frame_.m_hLogoBitmap;
    if (!c.logo) frame_.m_hLogoBitmap = nullptr;
    gdi::Frame picture = Repainted(video);
    frame_.m_hLogoBitmap = logo;
    ASSERT_EQ(picture.width, 320);
    EXPECT_EQ(picture.At(160, 90), c.centre);
    EXPECT_EQ(picture.At(0, 0), c.centre);  // no ring outside PIP
    EXPECT_EQ(picture.At(319, 179), c.centre);
  }
}

// The two rings are one pixel wide each: pixels 0 and 1 from every edge have the device's colour,
// and the picture starts at 2. In a 160 x 90 window the last picture pixel is therefore (157, 87).
TEST_F(VideoWindowPaintTest, SmallWindowsInPipWearTheirDevicesColourTwice) {
  frame_.m_bPipOn = TRUE;
  frame_.passive = FALSE;
  for (int device = 0; device < 5; ++device) {
    SCOPED_TRACE(device);
    CVideoWnd* video = Video(device, CRect(20, 20, 180, 110));
    ASSERT_NE(video, nullptr);
    // The expected colour comes from the frame's own device table, so the test holds whatever
    // colours that table has.
    const uint32_t ring = Pixel(CMainFrame::DeviceColor(device));
    gdi::Frame picture = Repainted(video);
    for (POINT p : {POINT{0, 0}, POINT{1, 1}, POINT{159, 89}, POINT{158, 45}, POINT{80, 1}})
      EXPECT_EQ(picture.At(p.x, p.y), ring) << p.x << "," << p.y;
    EXPECT_EQ(picture.At(2, 2), Pixel(kLogoColor));  // the picture inside the rings
    EXPECT_EQ(picture.At(157, 87), Pixel(kLogoColor));
    // Repainting again keeps the same rings.
    EXPECT_EQ(Repainted(video).At(0, 0), ring);
    // The next device's window gets the same rectangle, so this one must be out of the way.
    video->ShowWindow(SW_HIDE);
  }

  // Live TV in a small window: the rings around the renderer's picture.
  frame_.devices.states[1] = 1;
  frame_.devices.playModes[1] = 1;
  CVideoWnd* live = Video(1, CRect(20, 20, 180, 110));
  gdi::Frame picture = Repainted(live);
  EXPECT_EQ(picture.At(0, 0), Pixel(CMainFrame::DeviceColor(1)));
  // The centre keeps the marker: the rings are painted even where the inside is left to the
  // renderer.
  EXPECT_EQ(picture.At(80, 45), Pixel(kMarker));

  // The frame's own (passive) window and any window outside PIP have no rings.
  for (auto [pip, passive] : {std::pair{TRUE, TRUE}, std::pair{FALSE, FALSE}}) {
    // Each pair breaks one condition only: PIP on with the passive window, then an active window
    // with PIP off. Either is enough to drop the rings.
    frame_.m_bPipOn = pip;
    frame_.passive = passive;
    CVideoWnd* plain = Video(3, CRect(20, 20, 180, 110));
    EXPECT_EQ(Repainted(plain).At(0, 0), Pixel(kLogoColor)) << pip << passive;
  }
}

TEST_F(VideoWindowPaintTest, TheRepaintTimerShowsAChangedPlayMode) {
  // Switched on before the window exists, so that its repaint timer follows the clock this test
  // moves by hand.
  win32::UseVirtualClock(true);
  CVideoWnd* video = Video(1, CRect(0, 0, 160, 90));
  ASSERT_NE(video, nullptr);
  mfc::test::Pump();
  EXPECT_EQ(Picture(video).At(80, 45), Pixel(kLogoColor));
  frame_.devices.states[1] = 1;
  frame_.devices.playModes[1] = 6;  // FM starts; nothing else asks for a repaint
  // One timer period is all that passes, and the changed play mode has to show by then.
  mfc::test::AdvanceAndPump(CVideoWnd::kRepaintMs);
  EXPECT_EQ(Picture(video).At(80, 45), Pixel(kFmRadioColor));
}

TEST(VideoWindowHitTest, CornersThenBandsGiveTheSizingCodes) {
  // The bounds are half open, so 299 and 249 are the last column and row. On the left the corner
  // covers 100 to 116, since 100 + 17 = 117 is already outside it; on the right it begins at 300 -
  // 17 = 283, so 282 still belongs to the top band. The bottom band begins at 250 - 17 = 233.
  const RECT w{100, 100, 300, 250};  // 200 x 150, corners and bands of 17
  const struct {
    POINT p;
    // The system's own answer decides first: a sizing code such as HTBOTTOM is passed through,
    // HTCLIENT leads to the corner and band tests, and HTCAPTION or HTNOWHERE becomes HTCLIENT
    // even in a corner.
    LRESULT defaultResult, want;
  } cases[] = {
      {{299, 249}, HTCLIENT, HTBOTTOMRIGHT}, {{100, 249}, HTCLIENT, HTBOTTOMLEFT},
      {{299, 100}, HTCLIENT, HTTOPRIGHT},    {{100, 100}, HTCLIENT, HTTOPLEFT},
      {{116, 116}, HTCLIENT, HTTOPLEFT},     {{117, 117}, HTCLIENT, HTCLIENT},
      {{117, 100}, HTCLIENT, HTTOP},         {{282, 116}, HTCLIENT, HTTOP},
      {{283, 116}, HTCLIENT, HTTOPRIGHT},    {{100, 175}, HTCLIENT, HTLEFT},
      {{200, 233}, HTCLIENT, HTBOTTOM},      {{283, 175}, HTCLIENT, HTRIGHT},
      {{200, 175}, HTCLIENT, HTCLIENT},
      // What the system answered first: sizing codes stay, anything else is the client.
      {{200, 175}, HTBOTTOM, HTBOTTOM},      {{200, 175}, HTTOPLEFT, HTTOPLEFT},
      {{299, 249}, HTCAPTION, HTCLIENT},     {{299, 249}, HTNOWHERE, HTCLIENT},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CVideoWnd::SizingHitTest(w, c.p, 17, 17, c.defaultResult), c.want)
        << c.p.x << "," << c.p.y << " default " << c.defaultResult;
  // A window narrower than its two corners: the earlier test wins.
  const RECT narrow{0, 0, 20, 100};
  // With a width of 20 the right side begins at 20 - 17 = 3 and the left one ends before 17, so x
  // = 10 lies in both. For the bands left is tested before right.
  EXPECT_EQ(CVideoWnd::SizingHitTest(narrow, {10, 50}, 17, 17, HTCLIENT), HTLEFT);
  // The corners go the other way round: top right is tested before top left. Reordering the tests
  // changes the result for such narrow windows.
  EXPECT_EQ(CVideoWnd::SizingHitTest(narrow, {10, 5}, 17, 17, HTCLIENT), HTTOPRIGHT);
}

TEST_F(VideoWindowTest, OnlyAWindowTheUserMovesHasSizingEdges) {
  CVideoWnd* video = Video(1, CRect(100, 100, 300, 250));
  ASSERT_NE(video, nullptr);
  CRect window;
  video->GetWindowRect(&window);
  // The right and bottom of a window rectangle lie just outside it, hence the - 1. The message
  // carries screen coordinates, as GetWindowRect gives them.
  const LPARAM corner = MAKELPARAM(window.right - 1, window.bottom - 1);
  frame_.m_bPipOn = TRUE;
  frame_.passive = FALSE;
  EXPECT_EQ(video->SendMessage(WM_NCHITTEST, 0, corner), HTBOTTOMRIGHT);
  // The same window now answers differently, so the check must be made for each message and not
  // once at creation.
  frame_.passive = TRUE;
  EXPECT_EQ(video->SendMessage(WM_NCHITTEST, 0, corner), HTCLIENT);
}

TEST_F(VideoWindowTest, TheUserDragsAndSizesASmallPipWindowByItsVideo) {
  frame_.m_bPipOn = TRUE;
  frame_.passive = FALSE;
  CVideoWnd* video = Video(1, CRect(100, 100, 260, 190));
  ASSERT_NE(video, nullptr);
  mfc::test::Pump();
  CRect before, after;
  video->GetWindowRect(&before);
  // The drag starts in the middle of the video, away from the sizing edges, and has to move the
  // window without changing its size.
  win32::test::Drag(before.CenterPoint(), before.CenterPoint() + CPoint(50, 30));
  mfc::test::Pump();
  video->GetWindowRect(&after);
  CRect moved = before;
  moved.OffsetRect(50, 30);
  EXPECT_EQ(after, moved);

  // Grabs the window two pixels inside its bottom right corner and pulls by (40, 30): from right -
  // 2 to right + 38, and from bottom - 2 to bottom + 28.
  win32::test::Drag(CPoint(after.right - 2, after.bottom - 2), CPoint(after.right + 38, after.bottom + 28));
  mfc::test::Pump();
  CRect sized;
  video->GetWindowRect(&sized);
  EXPECT_EQ(sized.TopLeft(), after.TopLeft());
  EXPECT_EQ(sized.Size(), after.Size() + CSize(40, 30));  // no known aspect: the rectangle as dragged

  frame_.passive = TRUE;  // the frame's own window stays where the layout put it
  // The same kind of drag that moved the window before must now have no effect.
  win32::test::Drag(sized.CenterPoint(), sized.CenterPoint() + CPoint(20, 20));
  mfc::test::Pump();
  video->GetWindowRect(&after);
  EXPECT_EQ(after, sized);
}

TEST_F(VideoWindowTest, DoubleClickMakesARunningOtherDeviceCurrentElseGoesToTheFrame) {
  const struct {
    // Being another device is not enough, it must also be running: states 1 and 4 make device 1
    // current, while 2 and 0 send the click on to the frame. The current device's own window does
    // so even when live.
    int device, state;
    bool madeCurrent;
    const char* what;
  } cases[] = {
      {1, 1, true, "another live device"},
      {1, 4, true, "another device recording"},
      {1, 2, false, "another device idle"},
      {1, 0, false, "another device in transition"},
      {0, 1, false, "the current device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    frame_.madeCurrent.clear();
    frame_.doubleClicks.clear();
    frame_.m_nCurrentDevice = 0;
    frame_.devices.states[c.device] = c.state;
    CVideoWnd* video = Video(c.device, CRect(100, 50, 260, 140));
    ASSERT_NE(video, nullptr);
    frame_.m_pVideoWnd[c.device] = video;  // the frame finds the device by its own windows
    // The point is in the video's client area. The window stands at (100, 50) in the frame, so (5,
    // 6) arrives there as (105, 56).
    video->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 6));
    frame_.m_pVideoWnd[c.device] = nullptr;
    if (c.madeCurrent) {
      EXPECT_EQ(frame_.madeCurrent, (std::vector<std::pair<int, int>>{{c.device, 0}}));
      EXPECT_TRUE(frame_.doubleClicks.empty());
    } else {
      EXPECT_TRUE(frame_.madeCurrent.empty());
      EXPECT_EQ(frame_.doubleClicks, (std::vector<CPoint>{CPoint(105, 56)}));  // in the frame's client
    }
    // Back to idle, so the state set for this case does not leak into the next.
    frame_.devices.states[c.device] = 2;
  }
}

TEST_F(VideoWindowTest, MouseMovesOverTheVideoReachTheFrame) {
  CVideoWnd* video = Video(0, CRect(30, 40, 190, 130));
  ASSERT_NE(video, nullptr);
  // The frame receives the point in its own client coordinates: (30 + 7, 40 + 8) = (37, 48).
  video->SendMessage(WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(7, 8));
  EXPECT_EQ(frame_.moves, (std::vector<CPoint>{CPoint(37, 48)}));

  CMouseForwardWnd forward(&frame_);
  ASSERT_TRUE(forward.Create(kMainWindowClassName, "", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(200, 100, 300, 200),
                             &frame_, 0));
  // The border was asked for in Create, so its absence shows that the class removes it. Without it
  // the client area starts at the window's corner, and (1, 2) below becomes exactly (201, 102).
  EXPECT_EQ(forward.GetStyle() & WS_BORDER, 0u);  // no frame of its own
  forward.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1, 2));
  forward.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(3, 4));
  EXPECT_EQ(frame_.moves.back(), CPoint(201, 102));
  EXPECT_EQ(frame_.doubleClicks, (std::vector<CPoint>{CPoint(203, 104)}));
  // The object is a local, so its window is destroyed before it goes out of scope.
  forward.DestroyWindow();
}

TEST_F(VideoWindowTest, WindowsKeepTheirMinimumTrackingSizes) {
  CVideoWnd* video = Video(1, CRect(0, 0, 160, 90));
  CSubPlayDlg* sub = SubPlay(1, nullptr);
  ASSERT_TRUE(video && sub);
  for (auto [window, size] : {std::pair<CWnd*, CSize>{video, CSize(60, 40)}, {sub, CSize(200, 150)}}) {
    // Starts out zeroed, so the sizes checked below must have been filled in while the message was
    // handled.
    MINMAXINFO info{};
    window->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(CSize(info.ptMinTrackSize.x, info.ptMinTrackSize.y), size);
  }
}

TEST_F(VideoWindowTest, ASmallPipWindowPlacesItsVideoInsideTheRingsAndKeepsItsAspect) {
  frame_.m_bPipOn = TRUE;
  frame_.passive = FALSE;
  ProgramRecord analog = AnalogProgram();
  frame_.devices.playing[1] = reinterpret_cast<GraphProgram*>(&analog);
  CVideoWnd* video = Video(1, CRect(0, 0, 160, 90));
  ASSERT_NE(video, nullptr);
  frame_.devices.calls.clear();
  video->MoveWindow(100, 100, 200, 150);
  // The two rings take 2 pixels on every side: the video starts at (2, 2) and measures 200 - 4 =
  // 196 by 150 - 4 = 146.
  EXPECT_EQ(frame_.devices.CallsOf("SetVideoPositionByWindow"),
            (std::vector<std::string>{"SetVideoPositionByWindow(2,2,196,146,0)"}));

  // Sizing keeps 4:3: the top and bottom edges move the right edge, the others the bottom.
  const struct {
    UINT side;
    // Bottom: the height of 90 gives a width of 120, so right = 10 + 120 = 130. Top: the height of
    // 60 gives 80, so right = 90. Right: the width of 160 gives a height of 120, so bottom = 130.
    // Bottom left: the width of 120 gives 90, so bottom = 100 and the dragged left edge stays at
    // -30.
    RECT proposed, want;
  } cases[] = {
      {WMSZ_BOTTOM, {10, 10, 100, 100}, {10, 10, 130, 100}},
      {WMSZ_TOP, {10, 40, 100, 100}, {10, 40, 90, 100}},
      {WMSZ_RIGHT, {10, 10, 170, 30}, {10, 10, 170, 130}},
      {WMSZ_BOTTOMLEFT, {-30, 10, 90, 30}, {-30, 10, 90, 100}},
  };
  for (const auto& c : cases) {
    RECT r = c.proposed;
    // WM_SIZING passes the rectangle by pointer and the window corrects it in place, so r holds
    // the result afterwards.
    video->SendMessage(WM_SIZING, c.side, reinterpret_cast<LPARAM>(&r));
    EXPECT_TRUE(EqualRect(&r, &c.want)) << c.side << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }

  // Without a known aspect, and for the frame's own window, the rectangle stays.
  frame_.devices.playing[1] = nullptr;
  RECT r{10, 10, 100, 100};
  video->SendMessage(WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.right, 100);
  // The aspect is known again, so only the passive flag can be what keeps the rectangle unchanged.
  frame_.devices.playing[1] = reinterpret_cast<GraphProgram*>(&analog);
  frame_.passive = TRUE;
  frame_.devices.calls.clear();
  video->SendMessage(WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&r));
  video->MoveWindow(0, 0, 120, 90);
  EXPECT_EQ(r.right, 100);
  EXPECT_TRUE(frame_.devices.CallsOf("SetVideoPosition").empty());
  // The record is a local of this test, so the devices must not keep pointing at it.
  frame_.devices.playing[1] = nullptr;
}

}  // namespace
}  // namespace apptest
