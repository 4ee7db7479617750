// The "Sub Play Window": the keys it hands to the main window after Ctrl or
// Shift, the close that stops its device and only hides it, the hosted video
// over its client area, its restored width by aspect and its coloured border.
#include "VideoWindowFrame.h"

#include "win32/input.h"
#include "win32/metrics.h"

namespace apptest {
namespace {

// Builds the message by hand and posts nothing, so a test passes it straight to
// PreTranslateMessage and gets the answer at once, with no message loop between.
MSG KeyDown(CWnd* window, UINT vk) {
  MSG msg{};
  msg.hwnd = window->m_hWnd;
  msg.message = WM_KEYDOWN;
  msg.wParam = vk;
  return msg;
}

class SubPlayTest : public VideoWindowTest {
 protected:
  // The virtual clock makes the time between two keys exact, so 999 ms and 1000 ms can be told
  // apart however slowly the test runs.
  void SetUp() override {
    VideoWindowTest::SetUp();
    win32::UseVirtualClock(true);
  }
};

TEST_F(SubPlayTest, AKeyWithinASecondOfCtrlOrShiftSendsItsCommand) {
  const struct {
    UINT previous, key;
    // The limit is exclusive: Ctrl then P sends 33254 after 0 and 999 ms, and nothing after 1000
    // ms. The same key can mean different commands by what came before it: R gives 33142 after
    // Ctrl and 33131 after Shift.
    DWORD after;
    UINT command;  // 0: none sent, the key goes on
  } cases[] = {
      {VK_CONTROL, 'P', 0, 33254},   {VK_CONTROL, 'P', 999, 33254}, {VK_CONTROL, 'P', 1000, 0},
      {VK_CONTROL, 187, 10, 33139},  {VK_CONTROL, 189, 10, 33140},  {VK_CONTROL, 'N', 10, 32771},
      {VK_CONTROL, 'R', 10, 33142},  {VK_SHIFT, 'R', 10, 33131},    {VK_SHIFT, 'V', 10, 32865},
      {VK_CONTROL, 'V', 10, 33135},  {VK_SHIFT, VK_UP, 10, 32824},  {VK_SHIFT, VK_DOWN, 10, 32825},
      {VK_SHIFT, 'P', 10, 0},        {VK_CONTROL, 'B', 10, 0},      {'A', 'P', 10, 0},
  };
  CSubPlayDlg* sub = SubPlay(1, nullptr);
  ASSERT_NE(sub, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.previous << " then " << c.key << " after " << c.after << " ms");
    frame_.commands.clear();
    MSG first = KeyDown(sub, c.previous);
    sub->PreTranslateMessage(&first);
    win32::AdvanceClock(c.after);
    MSG second = KeyDown(sub, c.key);
    // The return value is checked only for keys that send a command. For the others the test asks
    // just that no command reached the frame.
    const BOOL consumed = sub->PreTranslateMessage(&second);
    if (c.command) {
      EXPECT_TRUE(consumed);
      EXPECT_EQ(frame_.commands, std::vector<UINT>{c.command});
    } else {
      EXPECT_TRUE(frame_.commands.empty());
    }
    win32::AdvanceClock(2000);  // the next case starts afresh
  }
  // The lookup is static and needs neither window nor clock. B has a command after Shift only: the
  // table above expects none for Ctrl then B.
  EXPECT_EQ(CSubPlayDlg::ModifiedKeyCommand(VK_CONTROL, 'S'), 33118u);
  EXPECT_EQ(CSubPlayDlg::ModifiedKeyCommand(VK_SHIFT, 'B'), 33134u);
}

TEST_F(SubPlayTest, KeysGiveTheMainWindowTheFocusAndEscDoesNotClose) {
  CSubPlayDlg* sub = SubPlay(1, nullptr);
  ASSERT_NE(sub, nullptr);
  sub->ShowWindow(SW_SHOW);
  // The window takes the focus first, so finding it on the frame afterwards proves that the key
  // handed it over.
  sub->SetFocus();
  MSG esc = KeyDown(sub, VK_ESCAPE);
  EXPECT_TRUE(sub->PreTranslateMessage(&esc));
  mfc::test::Pump();
  EXPECT_EQ(::GetFocus(), frame_.m_hWnd);
  EXPECT_TRUE(sub->IsWindowVisible());
}

TEST_F(SubPlayTest, ClosingStopsItsDeviceUntilIdleOrUnchangedThenOnlyHides) {
  const struct {
    int state;
    // The states the device reports after each stop in turn. Starting at 7 with {6, 1, 2}, the
    // first stop leads to 6, the second to 1 and the third to 2, which is idle and ends the loop.
    // Starting at 5 with {5}, the state is unchanged after one stop, so the loop gives up instead
    // of running forever.
    std::vector<int> afterStops;
    size_t stops;
    const char* what;
  } cases[] = {
      {1, {2}, 1, "live: one stop"},
      {4, {1, 2}, 2, "recording: the recording, then the live play"},
      {7, {6, 1, 2}, 3, "time shift back to live, then idle"},
      {2, {}, 0, "idle: nothing to stop"},
      {5, {5}, 1, "a stop that changes nothing ends the loop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CSubPlayDlg* sub = SubPlay(3, nullptr);
    ASSERT_NE(sub, nullptr);
    sub->ShowWindow(SW_SHOW);
    frame_.stops.clear();
    frame_.devices.states[3] = c.state;
    frame_.stopStates = c.afterStops;
    sub->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    mfc::test::Pump();
    // The parentheses matter: they make c.stops copies of device 3, and an empty list for the idle
    // case. Braces would list the two numbers.
    EXPECT_EQ(frame_.stops, std::vector<int>(c.stops, 3));  // the hosted device, never the current one
    EXPECT_TRUE(::IsWindow(sub->m_hWnd));
    EXPECT_FALSE(sub->IsWindowVisible());
  }

  // A window that only holds a device's video window as its child stops that device.
  CSubPlayDlg* sub = SubPlay(0, nullptr);
  CVideoWnd* video = Video(2, CRect(0, 0, 10, 10));
  ASSERT_TRUE(sub && video);
  // With no hosted video set, the device can only be found through the video window that is a
  // child of this one.
  sub->Host(nullptr, 0);
  // The slot in the frame's array ties the window to device 2, the number expected in the stops
  // below.
  frame_.m_pVideoWnd[2] = video;
  video->SetParent(sub);
  frame_.stops.clear();
  frame_.devices.states[2] = 1;
  frame_.stopStates = {2};
  // The cases above close by the system command; this one sends WM_CLOSE directly, and it must
  // stop the device as well.
  sub->SendMessage(WM_CLOSE);
  EXPECT_EQ(frame_.stops, std::vector<int>{2});
  EXPECT_EQ(sub->GetHostedVideo(), video);
  // The video goes back under the frame and its slot is emptied, so neither outlives this test's
  // arrangement.
  video->SetParent(&frame_);
  frame_.m_pVideoWnd[2] = nullptr;
}

TEST_F(SubPlayTest, TheHostedVideoCoversTheClientAreaAndTheWidthFollowsTheAspect) {
  ProgramRecord analog{};
  analog.kind = kSourceAnalog;
  // The fake devices keep a pointer to this local record, so it has to be cleared again before the
  // test returns.
  frame_.devices.playing[2] = reinterpret_cast<GraphProgram*>(&analog);
  CVideoWnd* video = Video(2, CRect(0, 0, 10, 10));
  CSubPlayDlg* sub = SubPlay(2, video);
  ASSERT_TRUE(video && sub);
  video->SetParent(sub);
  sub->ShowWindow(SW_SHOW);
  sub->MoveWindow(50, 50, 420, 300);
  CRect client, placed;
  sub->GetClientRect(&client);
  video->GetWindowRect(&placed);
  // Both rectangles must be in client coordinates before they can be compared; GetWindowRect
  // answers in screen coordinates.
  sub->ScreenToClient(&placed);
  EXPECT_EQ(placed, client);
  char call[96];
  // The expected call is built from the measured client size, because the border around it depends
  // on the system metrics.
  std::snprintf(call, sizeof call, "SetVideoPosition(0,0,%ld,%ld,2,0)", static_cast<long>(client.right),
                static_cast<long>(client.bottom));
  EXPECT_TRUE(frame_.devices.Called(call)) << call;

  // A restore keeps the height and left edge and takes the width of 4:3.
  frame_.devices.calls.clear();
  sub->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  CRect window;
  sub->GetWindowRect(&window);
  EXPECT_EQ(window.left, 50);
  EXPECT_EQ(window.Height(), 300);
  // The outer height counts, borders included: 300 * 4 / 3 = 400, down from the 420 set above.
  EXPECT_EQ(window.Width(), 400);
  EXPECT_TRUE(frame_.devices.Called("SetAspectRatioMode(2,2)"));

  // Maximised: mode 2 when "Aspect Radio" matches the picture, else "FullScreen Ratio".
  for (auto [aspectSetting, mode] : {std::pair{1, 2}, std::pair{2, 3}}) {
    frame_.m_nAspectRatio = aspectSetting;
    // Differs from mode 2, so the second pass shows that the mode was taken from this setting.
    frame_.m_nFullScreenRatio = 3;
    frame_.devices.calls.clear();
    sub->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    ASSERT_TRUE(sub->IsZoomed());
    EXPECT_EQ(frame_.devices.CallsOf("SetAspectRatioMode"),
              std::vector<std::string>{"SetAspectRatioMode(" + std::to_string(mode) + ",2)"});
    sub->GetClientRect(&client);
    video->GetWindowRect(&placed);
    sub->ScreenToClient(&placed);
    EXPECT_EQ(placed, client);
    // Back to normal size, so that the next pass maximises a restored window again.
    sub->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  }
  video->SetParent(&frame_);
  frame_.devices.playing[2] = nullptr;
}

TEST_F(SubPlayTest, TheSizingBorderShowsTheHostedDevicesColour) {
  for (int device : {0, 3}) {
    SCOPED_TRACE(device);
    CSubPlayDlg* sub = SubPlay(device, nullptr);
    ASSERT_NE(sub, nullptr);
    char title[32];
    GetWindowTextA(sub->m_hWnd, title, sizeof title);
    EXPECT_STREQ(title, "Sub Play Window");
    sub->MoveWindow(700, 100, 320, 240);
    sub->ShowWindow(SW_SHOW);
    mfc::test::Pump();
    gdi::Frame picture = Picture(sub);
    const uint32_t colour = Pixel(CMainFrame::DeviceColor(device));
    // The left border is probed at its outermost and innermost columns, 0 and fx - 1, and the
    // other sides at their outermost pixel: 319 and 239 are the last column and row of a 320 x 240
    // window.
    const int fx = GetSystemMetrics(SM_CXFRAME);
    for (POINT p : {POINT{0, 120}, POINT{fx - 1, 120}, POINT{319, 120}, POINT{160, 0}, POINT{160, 239}})
      EXPECT_EQ(picture.At(p.x, p.y), colour) << p.x << "," << p.y;
    sub->ShowWindow(SW_HIDE);
  }
}

}  // namespace
}  // namespace apptest
