// The stop of a device, the device picks by program type, the tuner-input
// numbering and the analog half made ready.
#include <gtest/gtest.h>

#include "selection_fixture.h"

namespace {

using devicetest::AnalogReceivers;
using devicetest::Current;
using devicetest::DigitalProgram;
using devicetest::FrameMessage;
using devicetest::Receivers;

class DeviceManagerDispatchTest : public devicetest::SelectionTest {};

TEST_F(DeviceManagerDispatchTest, StopHandsTheCurrentRoleOnOnlyForTheCurrentDevice) {
  Start({18, 18, 18});
  States({kStateLive, kStateLive, kStateLive}, 1);
  m_.SetPlayMode(kPlayLiveTv, 2);
  m_.StopDevice(2);
  EXPECT_EQ(m_.GetDeviceState(2), kStateIdle);
  EXPECT_EQ(m_.GetPlayMode(2), kPlayNothing);
  m_.StopDevice(1);
  EXPECT_EQ(m_.GetCurrentDevice(), 1) << "stopped by its explicit index, the current device stays current";
  EXPECT_TRUE(received_.empty());
  m_.StopDevice(-1);
  EXPECT_EQ(m_.GetCurrentDevice(), 0) << "the first running device takes over";
  EXPECT_EQ(received_, (std::vector<FrameMessage>{Current(0)}));
  m_.StopDevice(-1);
  EXPECT_EQ(m_.GetCurrentDevice(), 0) << "none running: the role stays";
  EXPECT_EQ(m_.StopDevice(9), 0);
}

TEST_F(DeviceManagerDispatchTest, APictureBesideTheCurrentOneIsShownInItsTitledFrame) {
  // Device 1's video window lives in a popup frame of its own, as picture in picture has it.
  HWND popup = Window();
  DestroyWindow(videos_[1]);
  videos_[1] = CreateWindowEx(0, "DeviceManagerTestWindow", "", WS_CHILD, 0, 0, 32, 24, popup, nullptr, nullptr,
                              nullptr);
  Start({18, 18}, {1, 0, 1, 0});
  States({kStateLive});
  GraphProgram program = DigitalProgram(1, 1, 0, 4);
  m_.PlayProgram(&program);
  char title[64] = {};
  GetWindowText(popup, title, sizeof title);
  EXPECT_STREQ(title, "Service 4 #2");
  EXPECT_TRUE(IsWindowVisible(popup));
  EXPECT_TRUE(IsWindowVisible(videos_[1]));
  m_.StopDevice(1);
  EXPECT_FALSE(IsWindowVisible(popup)) << "its frame hides with it";
  m_.ReleaseDevices();
  DestroyWindow(popup);  // and its child
  videos_[1] = nullptr;
}

TEST_F(DeviceManagerDispatchTest, PickAndFindByProgramType) {
  Start({18, 14, 14});  // placed as terrestrial, terrestrial, satellite
  struct Case {
    int input, start, type;
    std::vector<int> states;
    int picked, found;  // found: what FindDeviceForType answers beforehand
  } cases[] = {
      {-1, 0, 3, {}, -1, 0},          // no input: the analog device, the preference cleared
      {0, 2, 1, {}, 2, 2},            // the start device is of the family
      {0, 2, 3, {}, 0, 0},            // else the family's first device
      {0, 0, 2, {}, -1, -1},          // no cable device
      {0, 2, 3, {kStateLive}, 0, 1},  // a pick does not trade a live device; the question does
      {0, 1, 4, {}, 1, 1},            // analog TV from the start device on
      {0, 2, 4, {}, 0, 0},            // ... else the first analog-capable device
      {0, 0, 4, {kStateLive}, 1, 0},  // the busy one gives way to its free twin; asked, a twin needs the input
      {0, 0, 10, {}, 0, 0},           // FM on the start device
      {0, 2, 10, {}, 0, -1},          // not FM-capable: the first that is; the question counts positions
      {0, 1, 998, {}, 1, -1},         // an AV input: the analog-capable device at that position
      {0, 5, 998, {}, 0, -1},
      {0, 0, 7, {}, -1, -1},          // any other type: the analog device
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " from " << c.start);
    States(c.states);
    m_.SelectTunerInput(0, 2);
    const int before = m_.GetPreferredDevice();
    if (c.type != 998) {
      EXPECT_EQ(m_.FindDeviceForType(c.input, c.start, c.type), c.found);
    }
    EXPECT_EQ(m_.GetPreferredDevice(), before) << "the question changes nothing";
    EXPECT_EQ(m_.PickDeviceForType(c.input, c.start, c.type), c.picked);
    if (c.picked >= 0) {
      EXPECT_EQ(m_.GetPreferredDevice(), c.picked);
    }
  }
}

TEST_F(DeviceManagerDispatchTest, AutomaticTunerInputNumbering) {
  struct Case {
    std::vector<int> rows;
    std::vector<int> table;
  } cases[] = {
      {{25, 26, 27, 28}, {1, 0, 1, 0, 1, 0, 2, 0}},
      // After a row-28 and a row-25 device, row 26 serves two inputs; the file-playback graph gets the plain row.
      {{28, 25, 26}, {1, 0, 1, 0, 2, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    m_.ReleaseDevices();
    Start(c.rows, {100});
    const int* table = m_.ComputeTunerInputs();
    EXPECT_EQ(std::vector<int>(table, table + 8), c.table);
  }
  Start({25}, {3, 0});
  const int* table = m_.ComputeTunerInputs();
  EXPECT_EQ(table[0], 3) << "numbers set by hand stay";
}

TEST_F(DeviceManagerDispatchTest, WhatTheDevicesDo) {
  StartHardware(Receivers({14, 18}) + AnalogReceivers({"PCI-1"}));
  States({kStateRecording, kStateIdle, kStateTransition});
  m_.SetDeviceState(kStateLive, 1);
  EXPECT_EQ(m_.CountActiveDevices(), 2);
  EXPECT_EQ(m_.GetLastActiveDevice(), 1);
  States({});
  EXPECT_EQ(m_.CountActiveDevices(), 0);
  EXPECT_EQ(m_.GetLastActiveDevice(), 0);
  EXPECT_EQ(m_.GetDeviceClass(m_.GetPlaybackDeviceIndex()), 8);
  EXPECT_EQ(m_.GetDeviceClass(9), 1) << "no graph";
  EXPECT_EQ(m_.GetCurrentProgram(0), nullptr) << "nothing played yet";
  GraphProgram program = DigitalProgram(3, 0, 0, 6, 474000);
  m_.PlayProgram(&program);
  ASSERT_NE(m_.GetCurrentProgram(0), nullptr);
  EXPECT_STREQ(m_.GetCurrentProgram(0)->name, "Service 6");
  EXPECT_EQ(m_.GetCurrentProgram(9), nullptr);
  EXPECT_EQ(m_.GetPlayFileTitle(0), "");
  const auto slot = m_.FindAnalogCaptureRecord();
  EXPECT_EQ(slot.index, 0);
  EXPECT_TRUE(slot.found);
  EXPECT_EQ(CDeviceManager().FindAnalogCaptureRecord().index, 0);
  EXPECT_FALSE(CDeviceManager().FindAnalogCaptureRecord().found);
}

}  // namespace
