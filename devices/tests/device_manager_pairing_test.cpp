#include <gtest/gtest.h>

#include "device_manager_fixture.h"

namespace {

using namespace devicetest;

constexpr int kOpenCable = 5, kTerrestrial = 3;

TEST(DeviceManagerPairs, IsPairedDeviceByKind) {
  const struct {
    int row, partner;
    BOOL kinds[4];  // pair kinds 0..3
  } cases[] = {
      {1, 36, {TRUE, TRUE, FALSE, FALSE}},  {32, 47, {TRUE, TRUE, FALSE, FALSE}},
      {10, 39, {TRUE, TRUE, FALSE, FALSE}}, {34, 39, {TRUE, FALSE, TRUE, FALSE}},
      {35, 45, {TRUE, FALSE, TRUE, FALSE}}, {34, 10, {TRUE, FALSE, FALSE, TRUE}},
      {35, 16, {TRUE, FALSE, FALSE, TRUE}}, {36, 1, {FALSE, FALSE, FALSE, FALSE}},  // one way only
      {14, 41, {FALSE, FALSE, FALSE, FALSE}}, {10, 34, {FALSE, FALSE, FALSE, FALSE}},
  };
  for (const auto& c : cases) {
    DeviceRecord record;
    record.matchString = DeviceTableString(c.row);
    for (int kind = 0; kind < 4; ++kind)
      EXPECT_EQ(CDeviceManager::IsPairedDevice(&record, DeviceTableString(c.partner), kind), c.kinds[kind])
          << c.row << " " << c.partner << " kind " << kind;
  }
  DeviceRecord upper;
  upper.matchString = L"{36E5E5FB-5190-4EAF-AF45-5DA22515CA17}";  // row 14, compared ignoring case
  EXPECT_TRUE(CDeviceManager::IsPairedDevice(&upper, DeviceTableString(40), 1));
  EXPECT_FALSE(CDeviceManager::IsPairedDevice(&upper, L"", 0));
  EXPECT_FALSE(CDeviceManager::IsPairedDevice(nullptr, DeviceTableString(40), 0));
  EXPECT_FALSE(CDeviceManager::IsPairedDevice(&upper, DeviceTableString(40) + L"x", 0));  // whole strings
}

class DeviceManagerPairingTest : public DeviceManagerTest {
 protected:
  void SetUp() override {
    DeviceManagerTest::SetUp();
    InstallDefaultHome();
    Discover(m_);
  }
  int RowOfGraph(int index) { return DeviceTableRowOf(m_.GetGraph(index)->GetDeviceRecord()->matchString); }

  CDeviceManager m_;
};

// Row 32 pairs with row 47 for its analog TV, but FindTunerForCapture skips it.
TEST_F(DeviceManagerTest, FindTunerForCaptureSkipsRow32) {
  Install(Receivers({32, 10}) + AnalogReceivers({"PCI-3", "Q2"}));
  CDeviceManager m;
  Discover(m);
  ASSERT_EQ(GraphRows(m), (std::vector<int>{10, 32, 0}));
  EXPECT_EQ(m.FindTunerForCapture(&m.CaptureRecord(1)), -1);  // row 47
  EXPECT_EQ(m.FindTunerForCapture(&m.CaptureRecord(0)), 0);   // row 39 with row 10
  EXPECT_EQ(m.FindTunerForCapture(nullptr), -1);
  EXPECT_TRUE(m.HasAnalogTv(1));
  EXPECT_FALSE(m.HasFmRadio(1));
}

// The hybrid receiver (row 10) moves to its open-cable front end (row 34) and back.
TEST_F(DeviceManagerPairingTest, TheHybridSwitchesBetweenItsFrontEnds) {
  EXPECT_TRUE(m_.SwitchDevice(0, 0, 1));
  EXPECT_TRUE(m_.SwitchDevice(0, 0, 2));
  EXPECT_FALSE(m_.SwitchDevice(0, 0, 4));

  EXPECT_FALSE(m_.SwitchDevice(0, 0, kOpenCable));  // switched, not served as it was
  EXPECT_EQ(RowOfGraph(0), 34);
  EXPECT_EQ(m_.GetGraph(0)->GetDeviceRecord()->deviceType, 0x400000);
  EXPECT_TRUE(m_.HasAnalogTv(0));
  EXPECT_FALSE(m_.HasOpenCable(0));
  EXPECT_EQ(m_.GetDeviceRecord(0)->deviceType, 64);  // the tables stay as discovery left them
  // On the open-cable front end, but the tuner-input table does not list input 1 for it yet.
  EXPECT_TRUE(m_.ReplaceTunerRecord(kOpenCable, 0));
  EXPECT_EQ(RowOfGraph(0), 34);
  const int inputs[8] = {1, 2, 1, 0, 1, 0, 1, 0};
  m_.CopyIntArray(inputs, 4, 2);
  EXPECT_TRUE(m_.SwitchDevice(1, 0, kOpenCable));   // input 2, in the second column
  EXPECT_TRUE(m_.SwitchDevice(0, -1, kOpenCable));  // the current device

  // No other terrestrial device: back to the tuner record.
  EXPECT_FALSE(m_.SwitchDevice(0, 0, kTerrestrial));
  EXPECT_EQ(RowOfGraph(0), 10);
  EXPECT_EQ(m_.GetGraph(0)->GetDeviceRecord()->deviceType, 64);
  EXPECT_TRUE(m_.SwitchDevice(0, 0, kTerrestrial));
  EXPECT_TRUE(m_.ReplaceTunerRecord(kTerrestrial, 0));
  EXPECT_FALSE(m_.ReplaceTunerRecord(kOpenCable, 1));  // the cable tuner has no second front end
  EXPECT_FALSE(m_.ReplaceTunerRecord(1, 0));
}

// While a device is busy, a current device of the family serves before the index is looked at.
TEST_F(DeviceManagerPairingTest, ABusyCurrentDeviceServesWhateverTheIndex) {
  const int inputs[8] = {1, 0, 1, 0, 1, 0, 1, 0};
  m_.CopyIntArray(inputs, 4, 2);
  for (int programType : {kTerrestrial, kOpenCable}) {
    SCOPED_TRACE(programType);
    m_.SwitchDevice(0, 0, programType);  // the hybrid on the front end of that type
    m_.GetGraph(0)->SetDeviceState(1);
    EXPECT_TRUE(m_.SwitchDevice(0, 9, programType));
    m_.GetGraph(0)->SetDeviceState(2);
    EXPECT_FALSE(m_.SwitchDevice(0, 9, programType));
  }
}

// Indexes from list files or a stored -1 never reach past the tables.
TEST_F(DeviceManagerPairingTest, BadIndexes) {
  for (int index : {5, 16, 17, 100, 1000, -1000}) {
    SCOPED_TRACE(index);
    if (index >= 0) {
      EXPECT_EQ(m_.GetDeviceRecord(index), nullptr);
      EXPECT_EQ(m_.GetGraph(index), nullptr);
      EXPECT_FALSE(m_.HasAnalogTv(index));
      EXPECT_FALSE(m_.HasFmRadio(index));
      EXPECT_FALSE(m_.HasOpenCable(index));
      EXPECT_FALSE(m_.SwitchDevice(0, index, kTerrestrial));
      EXPECT_FALSE(m_.SwitchDevice(0, index, kOpenCable));
      EXPECT_FALSE(m_.ReplaceTunerRecord(kOpenCable, index));
    }
    m_.SelectDeviceByWindow(nullptr, TRUE, index);
    EXPECT_EQ(m_.GetCurrentDevice(), 0);
  }
  EXPECT_EQ(m_.GetDeviceRecord(-1), nullptr);
  EXPECT_TRUE(m_.HasOpenCable(-1));  // the current device, 0
  int many[64] = {};
  for (int& v : many) v = 7;
  m_.CopyIntArray(many, 8, 8);  // only the table's 4 x 2 are copied
  HWND windows[20] = {};
  m_.SetWindows(notify_, windows, 20);
  m_.SetWindows(notify_, windows, -3);
  EXPECT_EQ(m_.GetGraph(0)->GetVideoOwnerWindow(), videos_[0]);
}

TEST_F(DeviceManagerPairingTest, SelectDeviceByWindow) {
  m_.SelectDeviceByWindow(videos_[3], FALSE, 0);
  EXPECT_EQ(m_.GetCurrentDevice(), 3);
  m_.SelectDeviceByWindow(notify_, TRUE, 2);  // no graph owns that window: the index
  EXPECT_EQ(m_.GetCurrentDevice(), 2);
  m_.SelectDeviceByWindow(notify_, TRUE, 4);  // the file-playback graph
  EXPECT_EQ(m_.GetCurrentDevice(), 4);
  EXPECT_FALSE(m_.HasAnalogTv(-1));
}

}  // namespace
