// The frame services the panels call, before the frame has a device manager,
// and the split of a command text into label and tooltip.
#include <gtest/gtest.h>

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

}  // namespace
