// The device a scan runs on, by scan kind, and the analog half that a scan or
// a play of analog TV or FM prepares.
#include <gtest/gtest.h>

#include "selection_fixture.h"

namespace {

using devicetest::AnalogReceivers;
using devicetest::DigitalProgram;
using devicetest::Receivers;

class DeviceManagerScanDispatchTest : public devicetest::SelectionTest {};

TEST_F(DeviceManagerScanDispatchTest, ScanDeviceByKind) {
  Start({14, 20, 18});  // placed as terrestrial 30, satellite 28, cable 29
  struct Case {
    int kind, preferred, device;
  } cases[] = {
      {2, 0, 2},   // cable: the preferred device is not cable, the first cable device is
      {3, 2, 2},
      {4, 0, 1},   // satellite
      {0, 1, 0},   // terrestrial
      {8, 0, 0},
      {1, 2, 0},
      {9, 1, -1},  // open cable: none, and no receiver of another family stands in
      {4, 0, 1},
      {11, 0, -1}, // above 10: nothing starts
  };
  for (const Case& c : cases) {
    States({});
    m_.SelectTunerInput(0, c.preferred);
    m_.SetScanKind(c.kind);
    m_.StartScan(nullptr, nullptr);
    for (int i = 0; i <= m_.GetLastDeviceIndex(); ++i)
      EXPECT_EQ(m_.GetDeviceState(i) == kStateScanning, i == c.device) << "kind " << c.kind << " device " << i;
    EXPECT_EQ(m_.GetScanningDevice(), c.device) << c.kind;
    // A scan that found no device leaves no start event of an earlier one to set.
    EXPECT_EQ(m_.GetScanEvent() != nullptr, c.device >= 0) << c.kind;
  }
}

TEST_F(DeviceManagerScanDispatchTest, AnAnalogScanPreparesTheAnalogHalfAtIndexZero) {
  StartHardware(Receivers({14}) + AnalogReceivers({"PCI-1"}));
  m_.SetScanKind(6);
  m_.StartScan(nullptr, nullptr);
  EXPECT_EQ(m_.GetAnalogDeviceIndex(), 0);
  EXPECT_EQ(m_.GetScanningDevice(), 0);
  EXPECT_EQ(m_.GetDeviceState(0), kStateScanning);
}

TEST_F(DeviceManagerScanDispatchTest, WithoutAnAnalogHalfNothingIsStoppedForIt) {
  Start({18});
  States({kStateLive});
  m_.SetScanKind(6);
  m_.StartScan(nullptr, nullptr);
  EXPECT_FALSE(m_.PrepareAnalogDevice());
  EXPECT_FALSE(m_.PrepareFmDevice());
  EXPECT_EQ(m_.GetDeviceState(0), kStateLive);
  EXPECT_TRUE(received_.empty());
  EXPECT_EQ(m_.GetAnalogDeviceIndex(), -1);
  EXPECT_EQ(m_.GetFmDeviceIndex(), -1);
  GraphProgram fm = DigitalProgram(10, 0, 0);
  EXPECT_FALSE(m_.PlayFmProgram(&fm));
  EXPECT_FALSE(m_.PlayAnalogProgram(DigitalProgram(4, 0, 0), FALSE));
}

TEST_F(DeviceManagerScanDispatchTest, TheTunerHalfIsAskedForBeforeItsCaptureHalfPlays) {
  StartHardware(Receivers({14}) + AnalogReceivers({"PCI-1"}));
  struct Case {
    bool fm, releases;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fm ? "FM" : "analog TV");
    States({kStateLive});
    releases_ = c.releases;
    GraphProgram program = DigitalProgram(c.fm ? 10 : 4, 0, 0);
    // The capture graphs are not built, so nothing plays; the tuner half has let go all the same.
    EXPECT_FALSE(c.fm ? m_.PlayFmProgram(&program) : m_.PlayAnalogProgram(program, FALSE));
    ASSERT_FALSE(received_.empty());
    EXPECT_EQ(received_[0], devicetest::Release(0, 0));
    EXPECT_EQ(m_.GetDeviceState(0), kStateIdle) << "its playback stopped, asked or not";
    EXPECT_EQ(c.fm ? m_.GetFmDeviceIndex() : m_.GetAnalogDeviceIndex(), 0);
  }
}

}  // namespace
