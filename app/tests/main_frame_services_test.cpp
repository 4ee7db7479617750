// The frame services the panels call, before the frame has a device manager,
// and the split of a command text into label and tooltip.
#include <gtest/gtest.h>

#include "RecordingDeviceManager.h"
#include "app/MainFrame.h"

namespace {

TEST(MainFrameServicesTest, WithoutADeviceManagerTheDeviceIsIdleAndPlaysNothing) {
  CMainFrame frame;
  EXPECT_EQ(frame.GetDeviceState(FALSE, -1), 2);
  EXPECT_EQ(frame.GetDeviceState(TRUE, 3), 2);
  EXPECT_EQ(frame.GetPlayMode(FALSE, -1), 0);
  frame.SetDeviceState(4, FALSE, -1);  // nothing to store it in, no panel to refresh
  EXPECT_EQ(frame.GetDeviceState(FALSE, -1), 2);
}

TEST(MainFrameServicesTest, CommandTextSplitsIntoLabelAndTooltip) {
  const struct {
    const char* text;
    const char* label;
    const char* tooltip;
  } cases[] = {
      {"Play\nStart playing", "Play", "Start playing"},
      {"Quit\nprompts\nExit", "Quit", "Exit"},  // the tooltip after the last line feed
      {"Mute", "Mute", "Mute"},                 // no line feed: the whole text both times
      {"\nOnly tip", "\nOnly tip", "Only tip"},  // a leading line feed gives no label
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(CMainFrame::GetLabelPart(c.text), c.label) << c.text;
    EXPECT_STREQ(CMainFrame::GetTooltipPart(c.text), c.tooltip) << c.text;
  }
}

TEST(MainFrameServicesTest, VolumeLevelIsKeptWithinItsRange) {
  CMainFrame frame;
  for (auto [level, kept] : {std::pair{7, 7}, {25, 25}, {26, 25}, {-1, 0}}) {
    frame.SetVolumeLevel(level);
    EXPECT_EQ(frame.GetVolume(), kept) << level;
  }
}

// A frame whose current device is in a chosen state.
class StateFrame : public CMainFrame {
 public:
  int GetDeviceState(BOOL, int) const override { return state; }
  int state = 2;
};

TEST(MainFrameServicesTest, PlaybackLengthIsTheFilesOrTheFilledPartOfTheRing) {
  const struct {
    int state;
    int fileSeconds;
    int bufferPercent;
    int spanMinutes;
    UINT seconds;
  } cases[] = {
      {8, 0, 50, 10, 300},     // time shift: half of a ten-minute ring
      {7, 0, 150, 10, 900},    // a wrapped ring counts past its span
      {7, 0, 33, 1, 19},       // 33 x 60 / 100, rounded down
      {5, 1234, 50, 10, 1234},  // file playback, paused, fast forward and backward: the file's length
      {3, 61, 50, 10, 61},
      {10, 62, 50, 10, 62},
      {11, 63, 50, 10, 63},
      {2, 99, 0, 10, 0},       // idle with an empty ring
  };
  for (const auto& c : cases) {
    StateFrame frame;
    frame.state = c.state;
    frame.m_nPlayFileSeconds = c.fileSeconds;
    frame.m_deviceActivity[0].bufferPercent = c.bufferPercent;
    frame.m_nMaxTimeShiftSpan = c.spanMinutes;
    EXPECT_EQ(frame.GetPlaybackLength(), c.seconds) << "state " << c.state;
  }
  StateFrame frame;  // a current device without an activity block
  frame.state = 8;
  frame.m_nCurrentDevice = 5;
  EXPECT_EQ(frame.GetPlaybackLength(), 0u);
}

}  // namespace

TEST(MainFrameServicesTest, DeviceStateAndPlayModeGoThroughTheDeviceManager) {
  CMainFrame frame;
  apptest::RecordingDeviceManager devices;
  devices.current = 1;
  frame.m_pDeviceManager = &devices;
  frame.SetDeviceState(4, FALSE, -1);
  frame.SetPlayMode(1, TRUE, 0);  // alternate: the device last started
  EXPECT_EQ(devices.states[1], 4);
  EXPECT_EQ(devices.playModes[1], 1);
  EXPECT_EQ(frame.GetDeviceState(FALSE, 3), 2);
  EXPECT_EQ(devices.calls, (std::vector<std::string>{"SetDeviceState(4,-1)", "SetPlayMode(1,100)"}));
  frame.m_pDeviceManager = nullptr;
}
