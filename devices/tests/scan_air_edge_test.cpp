// Scans over carriers that are hard to scan: one 167 kHz off the list, a weak
// one, one whose tables never come and one without services, where every
// step ends within 15 s of virtual time; and scans that the user cancels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan_air_fixture.h"

namespace {

using devicetest::AirCarrier;
using devicetest::ScanList;

constexpr uint64_t kStepLimitMs = 15000;

class ScanAirEdgeThreadedTest : public devicetest::ScanAirTest {
 protected:
  void SetUp() override {
    ScanAirTest::SetUp();
    StartAir(devicetest::kScanEdgeAir);
  }
};

TEST_F(ScanAirEdgeThreadedTest, OffsetSearchFindsTheShiftedCarrierAndWeakModeDropsTheWeakOne) {
  struct Case {
    const char* what;
    bool offsetSearch;
    int weakMode;
    std::vector<int> counts;  // services of each step: 474, 522, 546, 554, 570 MHz
    std::vector<AirCarrier> found;
  };
  const Case cases[] = {
      {"neither", false, 0, {0, 1, 0, 0, 1}, {{"Edge Weak", 522000}, {"Edge Plain", 570000}}},
      // The lock 167 kHz above is kept as the records' frequency.
      {"offset search", true, 0, {2, 1, 0, 0, 1},
       {{"Edge Off", 474167}, {"Edge Weak", 522000}, {"Edge Plain", 570000}}},
      {"weak-signal mode", false, 1, {0, 0, 0, 0, 1}, {{"Edge Plain", 570000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    manager_.SetOffsetSearchAll(c.offsetSearch);
    manager_.SetWeakSignalLimitsAll(c.weakMode, 0, 0);
    ScanList list(
        {ScanItem{474000, 8}, ScanItem{522000, 8}, ScanItem{546000, 8}, ScanItem{554000, 8}, ScanItem{570000, 8}});
    ASSERT_TRUE(Scan(1, ScanParams{}, list.Head()));
    const auto steps = Steps();
    ASSERT_EQ(steps.size(), c.counts.size());
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      ASSERT_NE(steps[i].result, nullptr);
      EXPECT_EQ(steps[i].result->lParam, c.counts[i]);
      EXPECT_LE(steps[i].result->atMs - steps[i].progress->atMs, kStepLimitMs);
    }
    // The carrier whose tables never come was waited on, but not for ever; the one
    // without services was collected, and gave none. Both locked and were collected from.
    EXPECT_GT(steps[2].result->atMs - steps[2].progress->atMs, 1000u);
    for (size_t i : {2, 3}) EXPECT_EQ(steps[i].tuneStates, (std::vector<LPARAM>{1, 2, 3})) << "step " << i + 1;
    ExpectFound(Found(), c.found);
    EXPECT_EQ(manager_.GetDeviceState(device_), kStateIdle);
  }
}

class ScanAirCancelThreadedTest : public devicetest::ScanAirTest {
 protected:
  void SetUp() override {
    ScanAirTest::SetUp();
    StartAir(devicetest::DefaultHardware(), {"Valley 1"});
    patienceMs_ = 3000;  // the time from the cancel to the end is measured
  }
  void TearDown() override {
    patienceMs_ = 200;
    ScanAirTest::TearDown();
  }
};

// A cancel ends the scan before its next step, wherever it comes: during a
// step's progress (a band scan still looking for its bandwidth tunes three
// times per step) or with a result. What was found before stays with the window.
TEST_F(ScanAirCancelThreadedTest, ACancelEndsTheScanAtOnceAndKeepsWhatWasFound) {
  struct Case {
    const char* what;
    int bandwidth;
    UINT cancelOn;     // the message whose handling asks for the cancel
    int cancelOnStep;  // its step number, counting the progress messages so far
    std::vector<AirCarrier> kept;
  };
  const Case cases[] = {
      {"while the bandwidth is sought", 0, WM_SCAN_PROGRESS, 1, {}},
      {"after a step found nothing", 8, WM_SCAN_RESULT, 3, {{"Valley 1", 474000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    uint64_t cancelAt = 0;
    int progressSeen = 0;
    onMessage_ = [&](const devicetest::ScanMessage& m) {
      if (m.message == WM_SCAN_PROGRESS) ++progressSeen;
      if (m.message == c.cancelOn && progressSeen == c.cancelOnStep && !cancelAt) {
        cancelAt = m.atMs;
        manager_.CancelScan(1);
      }
    };
    ScanList list({ScanItem{626000}});
    ASSERT_TRUE(Scan(0, devicetest::BandBlock(466000, c.bandwidth, 0), list.Head()));
    onMessage_ = nullptr;
    ASSERT_NE(cancelAt, 0u);
    EXPECT_EQ(Of(WM_SCAN_PROGRESS).size(), static_cast<size_t>(c.cancelOnStep)) << "no step after the cancel";
    ASSERT_EQ(Of(WM_SCAN_DONE).size(), 1u);
    // At once: no more than one tune attempt's lock wait (20 polls of 25 ms) and its pause.
    EXPECT_LE(Of(WM_SCAN_DONE)[0]->atMs - cancelAt, 700u);
    EXPECT_EQ(manager_.GetDeviceState(device_), kStateIdle);
    ExpectFound(Found(), c.kept);
  }
}

}  // namespace
