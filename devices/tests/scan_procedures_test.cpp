// The scan procedures of each kind on a stand-in source: the steps they tune,
// the messages they send in order and the band edges.
#include <gtest/gtest.h>

#include <algorithm>

#include "scan_fixture.h"

namespace devicetest {
namespace {

// Flattens a sequence into one string, so that a single comparison checks contents, order and
// count together and a failure prints both whole sequences. The separator depends on the text
// gathered so far, so nothing precedes the first part and no parts give an empty string.
std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& p : parts) text += (text.empty() ? "" : "; ") + p;
  return text;
}

// Builds a scan block with everything not named here at zero. The fields change meaning with the
// kind: a terrestrial band puts its bandwidth in symbolRate, so Block(474000, 8) is tuned as
// 474000/8/0, and a cable band puts its QAM size in polarisation, so Block(306000, 6900, 64, 8)
// starts at 306000/6900/64.
ScanParams Block(int frequency, int rate, int polarisation = 0, int step = 0) {
  ScanParams p{};
  p.step = step;
  p.frequency = frequency;
  p.symbolRate = rate;
  p.polarisation = polarisation;
  return p;
}

// A carrier holding both services is what makes a locked step end in "result 2"; a step without a
// lock ends in "result 0".
const std::vector<ScanService> kTwo = {{101, "One", 0x100, 0x101}, {102, "Radio", 0, 0x111}};

// One scan and its whole expected trace. For list kinds the items are the carriers to visit; for
// band kinds the start is in params and the single item holds the end frequency. Expected tunes
// are written frequency/rate/polarisation and joined with "; ", as are the messages.
struct ProcedureCase {
  const char* what;
  int kind;
  int deviceType;
  ScanParams params;
  std::vector<ScanItem> items;
  std::vector<ScanCarrier> carriers;
  std::vector<int> symbolRates;
  const char* tunes;
  const char* messages;
};

class ScanProcedureTest : public ScanGraphTest, public ::testing::WithParamInterface<ProcedureCase> {};

TEST_P(ScanProcedureTest, TunesEachStepAndReportsItInOrder) {
  const ProcedureCase& c = GetParam();
  SetDeviceType(c.deviceType);
  source_.carriers = c.carriers;
  // An empty list leaves the graph's rate table alone. The table matters where a cable list item
  // has rate 0.
  if (!c.symbolRates.empty()) graph_.SetScanParameters(c.symbolRates.data(), static_cast<int>(c.symbolRates.size()));
  // The case is const, while a scan takes a mutable list and may write to it, as a terrestrial
  // band without an end does, so each run works on its own copy.
  std::vector<ScanItem> items = c.items;
  Scan(c.kind, c.params, &items);
  EXPECT_EQ(Join(Tunes()), c.tunes);
  EXPECT_EQ(Join(window_.messages), c.messages);
  // The state must be idle again after the last message, whether or not a carrier locked.
  EXPECT_EQ(graph_.GetDeviceState(), kStateIdle);
}

// Tunes and progress steps need not match in number. While the bandwidth is sought, 474000 is
// tried at 8, 7 and 6 under one progress message without "status 1"; 475000 locks at 8 and is
// tuned again as a transponder, which gives seven tunes for four steps. In the cable list, the
// item at 314000 has rate 0, so the table is walked: 6875 fails, the 0 is skipped, 6900 brings
// services and 6111 is never tried. That walk is one step with two "status 1" messages. Cable
// lists report the block's frequency, here 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ScanProcedureTest,
    ::testing::Values(
        ProcedureCase{"terrestrial list: the item's carrier, then one that does not lock", 1, 64, Block(0, 0),
                      {Item(474000, 8), Item(500000, 8)}, {{474000, 8, 0, {}, kTwo}},
                      {}, "474000/8/0; 500000/8/0",
                      "progress 1 474000; status 1; status 2; status 3; result 2; progress 2 500000; status 1; "
                      "result 0; done"},
        ProcedureCase{"terrestrial band of known bandwidth: steps of 8000 kHz up to the end", 0, 64,
                      Block(474000, 8), {Item(490000)}, {{482000, 8, 0, {}, kTwo}}, {},
                      "474000/8/0; 482000/8/0; 490000/8/0",
                      "progress 1 474000; status 1; result 0; progress 2 482000; status 1; status 2; status 3; "
                      "result 2; progress 3 490000; status 1; result 0; done"},
        ProcedureCase{"terrestrial band finding its bandwidth: 8 MHz fixed at the first lock, 1000 kHz steps", 0,
                      64, Block(474000, 0), {Item(477000)}, {{475000, 8, 0, {}, kTwo}}, {},
                      "474000/8/0; 474000/7/0; 474000/6/0; 475000/8/0; 475000/8/0; 476000/8/0; 477000/8/0",
                      "progress 1 474000; result 0; progress 2 475000; status 1; status 2; status 3; result 2; "
                      "progress 3 476000; status 1; result 0; progress 4 477000; status 1; result 0; done"},
        ProcedureCase{"cable band without a QAM size: every size in turn on each step", 2, 128,
                      Block(306000, 6900, 0, 8), {Item(306000)}, {{306000, 6900, 64, {}, kTwo}}, {},
                      "306000/6900/16; 306000/6900/32; 306000/6900/64; 306000/6900/128; 306000/6900/256",
                      "progress 1 306000; status 1; result 0; progress 2 306000; status 1; result 0; "
                      "progress 3 306000; status 1; status 2; status 3; result 2; progress 4 306000; status 1; "
                      "result 0; progress 5 306000; status 1; result 0; done"},
        ProcedureCase{"cable band with a QAM size: one walk in steps of block 0 MHz", 2, 128,
                      Block(306000, 6900, 64, 8), {Item(314000)}, {}, {},
                      "306000/6900/64; 314000/6900/64",
                      "progress 1 306000; status 1; result 0; progress 2 314000; status 1; result 0; done"},
        ProcedureCase{"open-cable band: QAM 64, then 256, the step number running on", 9, 0x400000,
                      Block(306000, 0, 0, 8), {Item(314000)}, {{314000, 0, 256, {}, kTwo}}, {},
                      "306000/0/64; 314000/0/64; 306000/0/256; 314000/0/256",
                      "progress 1 306000; status 1; result 0; progress 2 314000; status 1; result 0; "
                      "progress 3 306000; status 1; result 0; progress 4 314000; status 1; status 2; status 3; "
                      "result 2; done"},
        ProcedureCase{"cable list: the item's rate, else the table's non-zero rates until services come", 3, 128,
                      Block(0, 0), {Item(306000, 6900, 64), Item(314000, 0, 256)},
                      {{314000, 6900, 256, {}, kTwo}}, {6875, 0, 6900, 6111},
                      "306000/6900/64; 314000/6875/256; 314000/6900/256",
                      "progress 1 0; status 1; result 0; progress 2 0; status 1; status 1; status 2; status 3; "
                      "result 2; done"},
        ProcedureCase{"open-cable list: the item's QAM when it has a rate, else 64 then 256; rate 0", 10, 0x400000,
                      Block(0, 0), {Item(306000, 1, 128), Item(314000)},
                      {{314000, 0, 256, {}, kTwo}}, {},
                      "306000/0/128; 314000/0/64; 314000/0/256",
                      "progress 1 0; status 1; result 0; progress 2 0; status 1; status 1; status 2; status 3; "
                      "result 2; done"},
        ProcedureCase{"satellite list with its LNB: each item as a transponder", 4, 256,
                      [] {
                        // A non-zero lnbType spares the scan the search for an LNB: the items are
                        // tuned with these values, and the second carrier, which names the same
                        // three, locks.
                        ScanParams p = Block(0, 0);
                        p.lnbType = 1, p.lnbFrequency1 = 9750, p.lnbFrequency2 = 10600;
                        return p;
                      }(),
                      {Item(11778, 27500, 0), Item(12188, 27500, 1)},
                      {{12188, 27500, 1, {1, 9750, 10600}, kTwo}}, {}, "11778/27500/0; 12188/27500/1",
                      "progress 1 11778; status 1; result 0; progress 2 12188; status 1; status 2; status 3; "
                      "result 2; done"}),
    [](const ::testing::TestParamInfo<ProcedureCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ScanGraphTest, SatelliteListWithoutLnbFindsTheUniversalLnbOnTheSecondProbeAndKeepsItForLaterItems) {
  SetDeviceType(256);
  // Both carriers name the LNB 1,10600,9750, which is the second one probed, so the first probe
  // has to fail. The second carrier has one service instead of two, which tells the two results
  // apart: "result 2", then "result 1".
  source_.carriers = {{11778, 27500, 0, {1, 10600, 9750}, kTwo}, {12188, 27500, 1, {1, 10600, 9750}, {kTwo[0]}}};
  std::vector<ScanItem> items = {Item(11778, 27500, 0), Item(12188, 27500, 1)};
  Scan(5, Block(0, 0), &items);

  // The first item costs two tunes, one for each LNB tried. The second is tuned once, with the LNB
  // already found, so a repeated probe would show up here as an extra "lnb 0,5150,5750".
  EXPECT_EQ(Join(source_.calls),
            "lnb 0,5150,5750; tune 11778/27500/0; lnb 1,10600,9750; tune 11778/27500/0; collect; fill; "
            "stream zeros; lnb 1,10600,9750; tune 12188/27500/1; collect; fill; stream zeros");
  // The probe's transponder sends no tune status; the later one, tuned with the found LNB, does.
  EXPECT_EQ(Join(window_.messages),
            "progress 1 11778; result 2; progress 2 12188; status 1; status 2; status 3; result 1; done");
  // The LNB found is written into the graph's own scan block, at 1 to 3. This is what later items
  // rely on, since the block passed in had zeros there.
  const int32_t* block = TunerGraphTestAccess::ScanParams(graph_);
  EXPECT_EQ((std::vector<int>{block[1], block[2], block[3]}), (std::vector<int>{1, 10600, 9750}));
  // Two records from the first item and one from the second, so index 2 below is the record made
  // by normal tuning after the probe.
  ASSERT_EQ(window_.found.size(), 3u);
  EXPECT_EQ(window_.found[0].checked, 0) << "the probe's records come unchecked";
  EXPECT_EQ(window_.found[2].checked, 1);
  EXPECT_EQ(window_.found[2].tuning[1], 1);
  EXPECT_EQ(window_.found[2].tuning[2], 10600);
  // The progress copy carries the item's carrier and the mark at 16.
  ASSERT_EQ(window_.satelliteCopies.size(), 2u);
  EXPECT_EQ(window_.satelliteCopies[1].frequency, 12188);
  EXPECT_EQ(window_.satelliteCopies[1].polarisation, 1);
  EXPECT_EQ(window_.satelliteCopies[1].progressMark, 1);
  EXPECT_EQ(items[1].progressMark, 0) << "the list itself is left as it was";
}

// With no carriers each probe fails, so no LNB is stored and the second item has to start the
// search again. One try of "lnb 2,11300,0" per item gives the count of 2. A failed probe still
// closes its step with "result 0", but without a status.
TEST_F(ScanGraphTest, SatelliteProbeThatNeverLocksReportsNothingAndProbesAgainOnTheNextItem) {
  SetDeviceType(256);
  std::vector<ScanItem> items = {Item(11778, 27500, 0), Item(12188, 27500, 1)};
  Scan(4, Block(0, 0), &items);
  EXPECT_EQ(Join(window_.messages), "progress 1 11778; result 0; progress 2 12188; result 0; done");
  EXPECT_EQ(std::count(source_.calls.begin(), source_.calls.end(), "lnb 2,11300,0"), 2);
}

// A zero end frequency selects the full range and overrides the block's start too: 123000 is not
// tuned. Steps of 8000 from 40000 reach 856000 after 102 steps, hence 103 carriers; the next,
// 864000, would pass the end at 860000.
TEST_F(ScanGraphTest, TerrestrialBandWithoutEndScans40000To860000AndWritesTheEndIntoTheItem) {
  SetDeviceType(64);
  std::vector<ScanItem> items = {Item(0)};
  Scan(0, Block(123000, 8), &items);
  EXPECT_EQ(items[0].frequency, 860000);
  const std::vector<std::string> tunes = Tunes();
  ASSERT_EQ(tunes.size(), 103u);
  EXPECT_EQ(tunes.front(), "40000/8/0");
  EXPECT_EQ(tunes.back(), "856000/8/0");
  EXPECT_EQ(graph_.ExchangeScanTotal(nullptr), 103);
  EXPECT_EQ(window_.messages.back(), "done");
}

// There are no carriers, so nothing locks and the walks run their full length. The total is the
// steps on the raster times the sizes tried: 306000, 314000 and 322000 with two sizes make 6. The
// announced total must equal the number of progress messages sent, or the two would disagree for
// whoever shows them.
TEST_F(ScanGraphTest, BandStepTotalsCountEveryWalk) {
  struct Case {
    int kind;
    ScanParams params;
    int end;
    int total;
  };
  const Case cases[] = {
      {0, Block(474000, 0), 477000, 4},         // 1000 kHz steps while the bandwidth is sought
      {2, Block(306000, 6900, 0, 8), 314000, 10},  // two steps, five QAM sizes
      {9, Block(306000, 0, 0, 0), 322000, 6},   // no step: the 8 MHz raster, two sizes
      {2, Block(314000, 6900, 64, 8), 306000, 0},  // an end below the start scans nothing
  };
  for (const Case& c : cases) {
    // The window outlives the loop pass, so messages left from the previous case would be counted
    // again.
    window_.messages.clear();
    std::vector<ScanItem> items = {Item(c.end)};
    Scan(c.kind, c.params, &items);
    EXPECT_EQ(graph_.ExchangeScanTotal(nullptr), c.total) << c.kind << " to " << c.end;
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    EXPECT_EQ(std::count_if(window_.messages.begin(), window_.messages.end(),
                            [](const std::string& m) { return m.rfind("progress", 0) == 0; }),
              c.total);
  }
}

// Front ends are numbered from 1 in the receiver's order: with {40, 35}, a terrestrial kind
// selects 1 and a cable kind selects 2. The vector records each selection, so it also shows that
// exactly one is made, or none for the analog kind.
TEST_F(ScanGraphTest, EachKindScansOnTheFrontEndOfItsFamily) {
  struct Case {
    std::vector<int> frontEnds;  // network kinds, in the receiver's order
    int kind;
    std::vector<int> selected;
  };
  const Case cases[] = {
      {{40, 35}, 0, {1}}, {{40, 35}, 1, {1}}, {{40, 35}, 2, {2}}, {{40, 35}, 9, {2}}, {{40, 35}, 10, {2}},
      {{30, 32}, 3, {2}},  // a terrestrial front end of type 8 and a cable one of type 4
      {{31, 34}, 4, {2}},  // the type-256 front end before the other satellite type
      {{31}, 5, {1}},
      {{40, 35}, 6, {}},  // analog: the tuning graph stops, no front end is chosen
  };
  for (const Case& c : cases) {
    FakeTunerSelect select(c.frontEnds);
    TunerGraphTestAccess::SetTunerSelect(graph_, &select);
    // The selector is installed first, so that the network kinds are queried from this case's
    // receiver before their number is stored.
    TunerGraphTestAccess::SetFrontEndCount(graph_, graph_.QueryNetworkKinds());
    Scan(c.kind, Block(0, 0), nullptr);
    EXPECT_EQ(select.selected, c.selected) << "kind " << c.kind;
    // The selector lives for one loop pass, while the graph keeps a pointer to it. Clearing the
    // pointer here keeps the graph from using a destroyed object.
    TunerGraphTestAccess::SetTunerSelect(graph_, nullptr);
  }
}

// Comparing the complete message list shows that kind 6 sends neither progress nor the plain
// "done" that ends the other kinds.
TEST_F(ScanGraphTest, AnalogKindEndsWithTheAnalogDoneMessageOnly) {
  Scan(6, Block(0, 0), nullptr);
  EXPECT_EQ(Join(window_.messages), "analog done 0");
  EXPECT_EQ(graph_.GetDeviceState(), kStateIdle);
}

// Eight values are passed and the first six are checked in order. The zero in third place is
// stored as it is, not squeezed out; skipping it is left to the cable list scan. The sixteen
// integers of the scan block must stay zero, because this call fills the rate table alone.
TEST_F(ScanGraphTest, ScanParametersFillTheSymbolRateTableAndLeaveTheScanBlock) {
  const int values[] = {6875, 6900, 0, 6111, 5000, 6952, 7777, 8888};
  graph_.SetScanParameters(values, 8);
  const int* rates = TunerGraphTestAccess::ScanSymbolRates(graph_);
  EXPECT_EQ((std::vector<int>(rates, rates + 6)), (std::vector<int>{6875, 6900, 0, 6111, 5000, 6952}));
  const int32_t* block = TunerGraphTestAccess::ScanParams(graph_);
  EXPECT_TRUE(std::all_of(block, block + 16, [](int32_t v) { return v == 0; }));
}

}  // namespace
}  // namespace devicetest
