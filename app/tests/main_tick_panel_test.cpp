// The main tick's panel work and layout: the settle counter, the operate
// state with its blinking record indicator, the clocks per device state, and
// the video layout when a device's aspect changes.
#include <gtest/gtest.h>

#include "ScheduleFrame.h"
#include "app/VideoWnd.h"

namespace apptest {
namespace {

class MainTickTest : public ScheduleTest {
 protected:
  // Each call counts on from the present clock, so calls add up: after opening at 12:00:00,
  // Tick(3) ends at 12:00:03.
  void Tick(int n = 1) { RunTo(CTime(CTime::GetCurrentTime().GetTime() + n)); }
  // A child's rectangle is turned into its parent's client coordinates, the ones MoveWindow takes,
  // so the two compare directly. For a window without WS_CHILD GetParent gives the owner, so its
  // rectangle stays in screen coordinates.
  static CRect Placed(CWnd* window) {
    CRect rc;
    window->GetWindowRect(&rc);
    if (CWnd* parent = window->GetParent(); parent && (window->GetStyle() & WS_CHILD)) parent->ScreenToClient(&rc);
    return rc;
  }
};

const CTime kNoon() { return Local(2024, 5, 6, 12, 0); }

// Zero is the resting value: a counter set to 1 runs 2, 3, 4, drops to 0 and is not started again
// by later ticks.
TEST_F(MainTickTest, SettleCounterCountsToFourThenRests) {
  ASSERT_TRUE(Open(kNoon()));
  frame_->m_nChannelSettle = 1;
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    Tick();
    seen.push_back(frame_->m_nChannelSettle);
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 0, 0}));
}

TEST_F(MainTickTest, ClockAndOperateStateFollowTheCurrentDevice) {
  struct Case {
    const char* what;
    int state;
    int recordSeconds, playSeconds, bufferPercent;
    // The played share is taken of the file's 3600 seconds: 250 of 1000 gives 900, or 00:15:00. At
    // 110 percent of a ten-minute ring the expected clock is 60 seconds later, the 10 percent of
    // 600 past the span. A total of 0 cannot be divided by, so playSeconds stays on the clock.
    LONGLONG played, total;
    std::vector<int> operate;  // over three ticks
    const char* clock;         // after them
    const char* timeShift;
  } cases[] = {
      {"live shows the time of day", 1, 0, 0, 0, 0, 0, {1, 1, 1}, "12:00:03", ""},
      {"paused playback too", 3, 0, 40, 0, 0, 0, {3, 3, 3}, "12:00:03", ""},
      {"recording blinks and counts", 4, 3600, 0, 0, 0, 0, {4, 0, 4}, "01:00:02", "11:30:00"},
      {"recording beside a file played", 4, 0, 0, 0, 0, 0, {4, 0, 4}, "00:00:02", "11:30:00"},
      {"file playback counts its seconds", 5, 0, 58, 0, 0, 0, {5, 5, 5}, "00:01:01", ""},
      {"fast forward: the played share", 10, 0, 0, 0, 250, 1000, {10, 10, 10}, "00:15:00", ""},
      {"fast backward past a wrapped ring", 11, 0, 0, 110, 250, 1000, {11, 11, 11}, "00:16:00", ""},
      {"a negative position is the start", 10, 0, 0, 0, -5, 1000, {10, 10, 10}, "00:00:00", ""},
      {"no total keeps the seconds", 10, 0, 77, 0, 250, 0, {10, 10, 10}, "00:01:17", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Open(kNoon()));
    devices_->states[0] = c.state;
    // The case is picked by its label, so rewording "beside" would silently drop the second
    // device's playback from the setup.
    const bool beside = std::string(c.what).find("beside") != std::string::npos;
    devices_->playbackDevice = c.state == 5 ? 0 : beside ? 1 : -1;
    if (beside) devices_->states[1] = 5;
    devices_->playedBytes = c.played;
    devices_->totalBytes = c.total;
    DeviceActivity& block = frame_->m_deviceActivity[0];
    block.recordSeconds = c.recordSeconds;
    block.playSeconds = c.playSeconds;
    block.bufferPercent = c.bufferPercent;
    // The recording cases expect this time, 11:30:00, as their time shift text; the others expect
    // an empty one.
    block.playStart = Local(2024, 5, 6, 11, 30).GetTime();
    frame_->m_nPlayFileSeconds = 3600;
    frame_->m_nMaxTimeShiftSpan = 10;
    Tick(3);
    EXPECT_EQ(frame_->operateStates, c.operate);
    EXPECT_EQ(frame_->clock, c.clock);
    EXPECT_EQ(frame_->timeShiftClock, c.timeShift);
    if (beside) {
      EXPECT_EQ(frame_->m_deviceActivity[1].playSeconds, 3) << "the file played counts on";
    }
    // operateStates is compared whole, so it must hold this case's three ticks and none from the
    // case before.
    Close();
  }
}

TEST_F(MainTickTest, AnAspectChangeLaysOutThatDevicesVideo) {
  ASSERT_TRUE(Open(kNoon()));
  frame_->m_bPipOn = TRUE;
  devices_->states[1] = 1;
  devices_->playModes[1] = 1;
  devices_->aspects[0] = 2;
  devices_->aspects[1] = 2;
  CWnd* video = frame_->m_pVideoWnd[1];
  // The height of 90 stays and sets the width: 90 x 16 / 9 = 160, and 90 x 4 / 3 = 120 for analog.
  video->MoveWindow(10, 20, 100, 90, TRUE);
  Tick();
  EXPECT_EQ(Placed(video).Width(), 100) << "the first reading is only kept";
  EXPECT_TRUE(devices_->CallsOf("SetAspectRatioMode").empty());
  devices_->aspects[1] = 3;
  Tick();
  EXPECT_EQ(Placed(video), CRect(10, 20, 170, 110)) << "16:9 of its height";
  ProgramRecord analog{};
  analog.kind = kSourceAnalog;
  // The device manager double keeps a bare pointer to this local record, so it is set back to null
  // before the test ends.
  devices_->playing[1] = reinterpret_cast<GraphProgram*>(&analog);
  Tick();
  EXPECT_EQ(Placed(video).Width(), 160) << "unchanged: no layout";
  // The aspect reading is still 3, so only this flag brings a layout; the tick clears it, which
  // makes it good for one pass.
  frame_->m_bMainTickRefresh = TRUE;
  Tick();
  EXPECT_EQ(Placed(video).Width(), 120) << "a refresh lays out again; analog is 4:3";
  EXPECT_FALSE(frame_->m_bMainTickRefresh);
  devices_->playing[1] = nullptr;
  devices_->playModes[1] = 2;  // radio: the kind is forgotten, the next reading is a first one again
  Tick();
  devices_->playModes[1] = 1;
  Tick();
  // The programme is no longer analog, so a layout here would give 160; a width still at 120 shows
  // that none ran.
  EXPECT_EQ(Placed(video).Width(), 120);
}

TEST_F(MainTickTest, TheCurrentDeviceTakesTheWindowModeLayout) {
  ASSERT_TRUE(Open(kNoon()));
  devices_->aspects[0] = 2;
  Tick();
  EXPECT_TRUE(devices_->CallsOf("SetAspectRatioMode").empty());
  devices_->aspects[0] = 3;
  Tick();
  EXPECT_EQ(devices_->CallsOf("SetAspectRatioMode"), std::vector<std::string>{"SetAspectRatioMode(2,-1)"});
}

TEST_F(MainTickTest, InPopTheHostWindowTakesTheAspect) {
  ASSERT_TRUE(Open(kNoon()));
  frame_->m_bPopOn = TRUE;
  devices_->states[1] = 1;
  devices_->playModes[1] = 3;
  devices_->aspects[1] = 2;
  CWnd* video = frame_->m_pVideoWnd[1];
  // The indexes differ: the video window of device 1 sits in the first sub-play window.
  CSubPlayDlg* host = frame_->m_pSubPlayDlg[0];
  video->SetParent(host);
  host->MoveWindow(50, 60, 200, 180, TRUE);
  Tick();
  devices_->aspects[1] = 3;
  // Calls from the first reading are dropped, so the position checked below comes from the aspect
  // change.
  devices_->calls.clear();
  Tick();
  // 180 x 16 / 9 = 320, so the right edge moves to 50 + 320 = 370 while the top left corner stays.
  EXPECT_EQ(Placed(host), CRect(50, 60, 370, 240)) << "16:9 of the host's own height";
  CRect client;
  host->GetClientRect(&client);
  EXPECT_EQ(Placed(video), client);
  const auto positions = devices_->CallsOf("SetVideoPosition");
  // One layout may set the position more than once; the last call is what the video is left with.
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.back(), "SetVideoPosition(0,0," + std::to_string(client.right) + "," +
                                  std::to_string(client.bottom) + ",1,0)");
}

}  // namespace
}  // namespace apptest
