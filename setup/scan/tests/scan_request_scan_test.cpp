// A scan request starts its scan through the main frame's device manager with
// the kind, block and items of its kind, the frame shows the scan dialogs, the
// page of a list scan hears of every carrier, and the services found reach the
// program lists; the answer says whether any were found.
#include "ScanRequestFrame.h"

namespace scantest {
namespace {

using V = std::vector<std::string>;

// The block's words as the device manager got them: the sixteen 32-bit words.
std::vector<int32_t> Words(const ScanParams& block) {
  std::vector<int32_t> words(16);
  std::memcpy(words.data(), &block, sizeof block);
  return words;
}

// Words 0, 4, 5 and 6 given, all others 0.
std::vector<int32_t> Block(int32_t w0, int32_t w4, int32_t w5, int32_t w6) {
  std::vector<int32_t> words(16);
  words[0] = w0;
  words[4] = w4;
  words[5] = w5;
  words[6] = w6;
  return words;
}

struct BandCase {
  const char* name;
  bool cable, openCable;
  TerrestrialScanRange terrestrial;
  CableScanRange cableRange;
  std::vector<int32_t> block;
  int endFrequency;
  V calls;  // the device calls of the scan's start
};

class BandScanTest : public ScanRequestTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(BandScanTest, HandsTheBandAndMergesWithoutPageMessages) {
  const BandCase& c = GetParam();
  frame_.m_nSelectWeakSignal = 1;
  frame_.m_nStrengthLimit = 40;
  frame_.m_nQualityLimit = 30;
  servicesAt[c.block[4]] = 2;
  CTerrestrialScanRequest terrestrial(&terrestrialPage_);
  CCableScanRequest cable(&cablePage_);
  BOOL found;
  if (c.cable) {
    cable.SetRange(c.cableRange);
    found = cable.ScanRange(c.openCable);
  } else {
    terrestrial.SetRange(c.terrestrial);
    found = terrestrial.ScanRange();
  }

  EXPECT_TRUE(found);
  EXPECT_EQ(scanner_.CallsOf("S"), c.calls);
  EXPECT_EQ(Words(scanner_.block), c.block);
  ASSERT_EQ(scanner_.items.size(), 1u);
  const ScanItem& end = scanner_.items[0];
  EXPECT_EQ(end.frequency, c.endFrequency);
  EXPECT_EQ(end.symbolRate | end.polarisation | end.reserved1 | end.progressMark | end.modulation, 0);
  // Band scans tell no page; what they found is in the list of their kind.
  EXPECT_TRUE(PageMessages().empty());
  const int mhz = c.block[4] / 1000;
  EXPECT_EQ(Names(c.cable ? frame_.m_pCableList : frame_.m_pTerrestrialList),
            (V{std::to_string(mhz) + "-1", std::to_string(mhz) + "-2"}));
  EXPECT_EQ(frame_.summaries, (V{"1 TV, 1 Radio"}));
  EXPECT_EQ(frame_.m_pTerrestrialScanRequest, nullptr);
  EXPECT_EQ(frame_.m_pCableScanRequest, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, BandScanTest,
    ::testing::Values(
        // An end of 0 is the whole band: the worker walks 40000 to 860000 kHz from what it is handed.
        BandCase{"WholeTerrestrialBand", false, false, {40000, 0, 8, 2, 1, 0}, {}, Block(0, 40000, 8, 0), 0,
                 V{"SetWeakSignalLimitsAll(1,40,30)", "SetScanKind(0)", "StartScan()"}},
        // FFT mode and inversion are kept, never handed on; the sixth value is word 0.
        BandCase{"TerrestrialWithSixthValue", false, false, {474000, 618000, 0, 1, 2, 3}, {},
                 Block(3, 474000, 0, 0), 618000,
                 V{"SetWeakSignalLimitsAll(1,40,30)", "SetScanKind(0)", "StartScan()"}},
        BandCase{"Cable", true, false, {}, {110000, 862000, 6900, 8, 64}, Block(8, 110000, 6900, 64), 862000,
                 V{"SetScanKind(2)", "StartScan()"}},
        BandCase{"OpenCable", true, true, {}, {75000, 585000, 0, 6, 0}, Block(6, 75000, 0, 0), 585000,
                 V{"SetScanKind(9)", "StartScan()"}}),
    [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

struct ListCase {
  const char* name;
  int kind;  // 1 terrestrial, 3 cable, 10 open cable
  V calls;
};

class ListScanTest : public ScanRequestTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListScanTest, TellsThePageOfEveryCarrierAndMergesWhatWasFound) {
  const ListCase& c = GetParam();
  frame_.m_nSelectWeakSignal = 1;
  servicesAt = {{474000, 2}, {618000, 1}};
  RecordingPage& page = c.kind == 1 ? terrestrialPage_ : cablePage_;
  ScanItem* items = Items({{474000, 8}, {522000, 8}, {618000, 8}});
  CTerrestrialScanRequest terrestrial;
  CCableScanRequest cable;
  const BOOL found = c.kind == 1 ? terrestrial.ScanList(items, &page) : cable.ScanList(items, &page, c.kind == 10);

  EXPECT_TRUE(found);
  EXPECT_EQ(scanner_.CallsOf("S"), c.calls);
  EXPECT_EQ(Words(scanner_.block), std::vector<int32_t>(16)) << "a list scan's block is all 0";
  ASSERT_EQ(scanner_.items.size(), 3u);
  EXPECT_EQ(scanner_.items[2].frequency, 618000);
  EXPECT_EQ(page.got, (V{"ITEM(1,0)", "FOUND(2,2)", "ITEM(2,0)", "FOUND(0,0)", "ITEM(3,0)", "FOUND(1,1)", "END"}));
  EXPECT_EQ(Names(c.kind == 1 ? frame_.m_pTerrestrialList : frame_.m_pCableList), (V{"474-1", "474-2", "618-1"}));
  EXPECT_EQ(frame_.summaries, (V{"2 TV, 1 Radio"}));
  // The end of the scan freed the items; the request keeps its count of what was found.
  const CScanRequest& request = c.kind == 1 ? static_cast<CScanRequest&>(terrestrial) : cable;
  EXPECT_EQ(request.m_pItems, nullptr);
  EXPECT_EQ(request.m_pFound, nullptr);
  EXPECT_EQ(request.m_nFoundServices, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ListScanTest,
    ::testing::Values(ListCase{"Terrestrial", 1, V{"SetWeakSignalLimitsAll(1,0,0)", "SetScanKind(1)", "StartScan()"}},
                      ListCase{"Cable", 3, V{"SetScanKind(3)", "StartScan()"}},
                      ListCase{"OpenCable", 10, V{"SetScanKind(10)", "StartScan()"}}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST_F(ScanRequestTest, AScanThatFindsNothingAnswersFalseWithBothCountsZero) {
  CTerrestrialScanRequest request;
  EXPECT_FALSE(request.ScanList(Items({{474000, 8}, {522000, 8}}), &terrestrialPage_));
  EXPECT_EQ(frame_.summaries, (V{"0 TV, 0 Radio"}));
  EXPECT_EQ(frame_.m_nScanTvCount, 0);
  EXPECT_EQ(frame_.m_nScanRadioCount, 0);
  EXPECT_EQ(frame_.m_pTerrestrialList, nullptr);
}

}  // namespace
}  // namespace scantest
