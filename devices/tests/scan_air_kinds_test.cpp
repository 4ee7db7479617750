// Each scan kind on the default air, run through the device manager on the
// scan thread: the services found are exactly the air's, step by step, with
// the progress and tune-state messages in their order.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "scan_air_fixture.h"

namespace {

using devicetest::AirCarrier;
using devicetest::BandBlock;
using devicetest::ScanList;

ScanParams SatelliteBlock() {
  ScanParams b{};
  b.switchPort = 1;
  b.lnbPower = 1;
  return b;
}

std::vector<int> Band(int from, int to, int step) {
  std::vector<int> f;
  for (int k = from; k <= to; k += step) f.push_back(k);
  return f;
}

// What a step's progress message carries.
enum class Carries { kBlock, kItem, kNothing, kSatelliteItem };

struct KindCase {
  const char* name;
  int kind;
  ScanParams block;
  std::vector<ScanItem> items;
  int recordKind;
  size_t probed;           // leading steps found through the LNB probe: their records unticked, no tune states
  std::array<int, 3> lnb;  // the records' LNB type and oscillators
  Carries carries;
  std::vector<int> stepFrequencies;  // of each progress message; 0 where it carries none
  std::vector<AirCarrier> found;
};

// clang-format off
const KindCase kKindCases[] = {
    {"TerrestrialBand", 0, BandBlock(466000, 8, 0), {ScanItem{626000}},
     kSourceTerrestrial, 0, {}, Carries::kBlock, Band(466000, 626000, 8000),
     {{"Valley 1", 474000}, {"Valley 2", 522000}, {"Valley 3", 618000}}},
    {"TerrestrialList", 1, ScanParams{}, {ScanItem{474000, 8}, ScanItem{522000, 8}, ScanItem{618000, 8}},
     kSourceTerrestrial, 0, {}, Carries::kItem, {474000, 522000, 618000},
     {{"Valley 1", 474000}, {"Valley 2", 522000}, {"Valley 3", 618000}}},
    // Every QAM size walks the band: 354 MHz locks at 64, 346 MHz at 256.
    {"CableBand", 2, BandBlock(346000, 6900, 8), {ScanItem{354000}},
     kSourceCable, 0, {}, Carries::kBlock,
     {346000, 354000, 346000, 354000, 346000, 354000, 346000, 354000, 346000, 354000},
     {{"Cable 2", 354000}, {"Cable 1", 346000}}},
    // The second item has no symbol rate: the manager's table gives it.
    {"CableSymbolRates", 3, ScanParams{}, {ScanItem{346000, 6900, 256}, ScanItem{354000, 0, 64}},
     kSourceCable, 0, {}, Carries::kNothing, {0, 0},
     {{"Cable 1", 346000}, {"Cable 2", 354000}}},
    {"OpenCableBand", 9, BandBlock(555000, 5361, 6), {ScanItem{555000}},
     kSourceOpenCable, 0, {}, Carries::kBlock, {555000, 555000},
     {{"Metro 1", 555000}}},
    {"CableQam", 10, ScanParams{}, {ScanItem{555000}},
     kSourceOpenCable, 0, {}, Carries::kNothing, {0},
     {{"Metro 1", 555000}}},
    // No LNB given (the 19.2E dish on port A, the LNB powered): the probe finds the
    // universal LNB on the first item, which goes into the block, so the later items
    // tune with it as given; every record keeps it. 13.0E is behind another port.
    {"SatelliteList", 4, SatelliteBlock(),
     {ScanItem{11494, 22000, 1}, ScanItem{12188, 27500, 1}, ScanItem{10719, 27500, 0}},
     kSourceSatellite, 1, {1, 10600, 9750}, Carries::kSatelliteItem, {11494, 12188, 10719},
     {{"Sat A 1", 11494}, {"Sat A 2", 12188}}},
};
// clang-format on

class ScanAirThreadedTest : public devicetest::ScanAirTest, public ::testing::WithParamInterface<KindCase> {
 protected:
  void SetUp() override {
    ScanAirTest::SetUp();
    std::vector<std::string> locked;
    for (const AirCarrier& c : GetParam().found) locked.push_back(c.multiplex);
    StartAir(devicetest::DefaultHardware(), locked);
  }
};

TEST_P(ScanAirThreadedTest, FindsExactlyTheServicesOfTheAir) {
  const KindCase& c = GetParam();
  const int rates[6] = {6111, 6900, 0, 0, 0, 0};  // 6111 is too far off to lock
  manager_.SetScanParameters(rates, 6);
  ScanList list(c.items);
  ASSERT_TRUE(Scan(c.kind, c.block, list.Head())) << "the scan ends";
  EXPECT_EQ(manager_.GetDeviceState(device_), kStateIdle);
  ASSERT_EQ(Of(WM_SCAN_DONE).size(), 1u);
  EXPECT_EQ(messages_.back().message, WM_SCAN_DONE) << "nothing after the end";

  const auto steps = Steps();
  ASSERT_EQ(steps.size(), c.stepFrequencies.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    const auto& p = *steps[i].progress;
    ASSERT_NE(steps[i].result, nullptr);
    EXPECT_EQ(p.wParam, i + 1);
    switch (c.carries) {
      case Carries::kBlock:
        EXPECT_EQ(p.words[4], c.stepFrequencies[i]);
        break;
      case Carries::kItem:
        EXPECT_EQ(p.words[0], c.stepFrequencies[i]);
        break;
      case Carries::kNothing:
        EXPECT_EQ(p.lParam, 0);
        break;
      case Carries::kSatelliteItem:
        EXPECT_EQ(p.words[0], c.stepFrequencies[i]);
        EXPECT_EQ(p.words[4], 1) << "the copy is marked";
        EXPECT_NE(p.lParam, reinterpret_cast<LPARAM>(&list.Head()[i])) << "a copy, not the item";
        break;
    }
    const auto& r = *steps[i].result;
    EXPECT_EQ(static_cast<size_t>(r.lParam), r.records.size()) << "the count is the list's length";
    EXPECT_EQ(r.wParam == 0, r.records.empty());
    for (const ProgramRecord& rec : r.records) {
      EXPECT_EQ(rec.kind, c.recordKind);
      EXPECT_EQ(rec.checked, i < c.probed ? 0 : 1);
      EXPECT_EQ(rec.deviceIndex, device_);
      EXPECT_EQ((std::array<int, 3>{rec.tuning.lnbType, rec.tuning.lnbFrequency1, rec.tuning.lnbFrequency2}), c.lnb);
    }
    // A probed transponder sends no tune states; the others say each tune
    // attempt, then for a found carrier when its collection began and ended.
    std::vector<LPARAM> states = steps[i].tuneStates;
    if (i < c.probed) {
      EXPECT_TRUE(states.empty());
      continue;
    }
    if (!r.records.empty()) {
      ASSERT_GE(states.size(), 3u);
      EXPECT_EQ(std::vector<LPARAM>(states.end() - 2, states.end()), (std::vector<LPARAM>{2, 3}));
      states.resize(states.size() - 2);
    }
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states, std::vector<LPARAM>(states.size(), 1)) << "tune attempts only";
  }
  ExpectFound(Found(), c.found);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScanAirThreadedTest, ::testing::ValuesIn(kKindCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

}  // namespace
