// One transponder of a scan on a stand-in source: the records it makes, the
// offset search, the weak-signal reject, the bounds of the service
// collection and a cancel, which ends the scan at once and keeps what was found.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "scan_fixture.h"
#include "win32/clock.h"

namespace devicetest {
namespace {

// The names, identifiers and video PIDs all differ, so a record filled from the wrong entry is
// noticed. The zero video PID of the second one has to come through unchanged.
const std::vector<ScanService> kServices = {{201, "Alpha TV", 0x200, 0x201}, {202, "Beta FM", 0, 0x211},
                                            {203, "Gamma", 0x220, 0x221}};

// The frequency and rate stay zero because the list items supply them. The modulation value 3 is a
// marker that can be found again in a record's tuning.
ScanParams TerrestrialBlock() {
  ScanParams p{};
  p.lnbPower = 0;
  p.modulation = 3;
  return p;
}

struct RecordKindCase {
  int deviceType;
  int scanKind;
  int recordKind;
};

class ScanRecordKindTest : public ScanGraphTest, public ::testing::WithParamInterface<RecordKindCase> {};

// The carrier's zero rate and polarisation accept whatever is tuned, so one carrier serves all the
// kinds, although they tune with different values. What varies is therefore the device type and
// the scan kind alone.
TEST_P(ScanRecordKindTest, RecordsTakeTheKindOfTheDeviceOrOfTheFamilyAHybridScans) {
  const RecordKindCase& c = GetParam();
  SetDeviceType(c.deviceType);
  source_.carriers = {{474000, 0, 0, {}, kServices}};
  ScanParams block{};
  block.lnbType = 1;  // satellite kinds take the block as a transponder
  std::vector<ScanItem> items = {Item(474000, 8, 0)};
  Scan(c.scanKind, block, &items);
  // Must stop the test when nothing was found, since the next line reads the first record.
  ASSERT_FALSE(window_.found.empty()) << c.deviceType << " kind " << c.scanKind;
  EXPECT_EQ(window_.found[0].kind, c.recordKind) << c.deviceType << " kind " << c.scanKind;
}

// The device decides as long as it belongs to the family scanned: type 128 gives 2 even for kind
// 10, and type 0x100000 gives 5 even for kind 3. When a device scans outside its own family, the
// kind decides: type 64 gives 3 for kind 1, but 2 for kind 3 and 5 for kind 10, and type 256 gives
// 3 for kind 1.
INSTANTIATE_TEST_SUITE_P(Types, ScanRecordKindTest,
                         ::testing::Values(RecordKindCase{64, 1, 3}, RecordKindCase{8, 1, 3},
                                           RecordKindCase{128, 3, 2}, RecordKindCase{4, 3, 2},
                                           RecordKindCase{0x400000, 10, 5}, RecordKindCase{0x100000, 3, 5},
                                           RecordKindCase{128, 10, 2}, RecordKindCase{256, 4, 1},
                                           RecordKindCase{1, 5, 1},
                                           // the hybrid terrestrial receiver's open-cable front end
                                           RecordKindCase{64, 10, 5}, RecordKindCase{64, 3, 2},
                                           RecordKindCase{256, 1, 3}),
                         [](const ::testing::TestParamInfo<RecordKindCase>& info) {
                           // The pair of type and kind is unique in the list, which test names
                           // have to be. The type is printed in decimal.
                           return "Type" + std::to_string(info.param.deviceType) + "Kind" +
                                  std::to_string(info.param.scanKind);
                         });

TEST_F(ScanGraphTest, RecordsCarryTheBlockTheFinderAndTheServicesInTableOrderNewestFirst) {
  SetDeviceType(64);
  source_.carriers = {{474000, 8, 0, {}, kServices}};
  ScanParams block = TerrestrialBlock();
  std::vector<ScanItem> items = {Item(474000, 8)};
  Scan(1, block, &items);

  ASSERT_EQ(window_.found.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const FoundRecord& r = window_.found[i];
    EXPECT_EQ(r.name, kServices[i].name);
    EXPECT_EQ(r.serviceId, kServices[i].serviceId);
    EXPECT_EQ(r.videoPid, kServices[i].videoPid);
    EXPECT_EQ(r.kind, kSourceTerrestrial);
    EXPECT_EQ(r.checked, 1);
    EXPECT_EQ(r.parentalLock, 0);
    EXPECT_EQ(r.number, 0);
    EXPECT_EQ(r.deviceIndex, 3);
    EXPECT_EQ(r.tunerInput, 1);
    // The tuning is merged from two sources: 4 and 5 come from the list item, as the block has
    // zeros there, and 12 is the block's modulation.
    EXPECT_EQ(r.tuning[4], 474000);
    EXPECT_EQ(r.tuning[5], 8);
    EXPECT_EQ(r.tuning[12], 3);
  }
  // The source's stream set-up is cleared after the fill.
  EXPECT_EQ(source_.calls.back(), "stream zeros");
}

// One item at 474000 is scanned against a carrier placed on, near or far from it; tunes lists the
// expected attempts, separated by spaces.
struct OffsetCase {
  const char* what;
  int kind;
  bool offsetSearch;
  int carrier;
  const char* tunes;
  int recordFrequency;  // 0: nothing found
};

class ScanOffsetTest : public ScanGraphTest, public ::testing::WithParamInterface<OffsetCase> {};

// The attempts go in a fixed order and stop at the first lock: 474000, then 474000 + 167 = 474167,
// then 474000 - 167 = 473833. A carrier above therefore takes two tunes and one below takes three.
// The record must keep the frequency that locked, not the one in the list, or the service could
// not be tuned again later.
TEST_P(ScanOffsetTest, AFailedTerrestrialLockIsRetried167KHzEitherSide) {
  const OffsetCase& c = GetParam();
  // Kind 3 runs on a cable device, so that its missing retry is due to the family and not to an
  // unsuitable device.
  SetDeviceType(c.kind == 1 ? 64 : 128);
  graph_.SetOffsetSearch(c.offsetSearch);
  source_.carriers = {{c.carrier, 0, 0, {}, kServices}};
  std::vector<ScanItem> items = {Item(474000, 8)};
  Scan(c.kind, TerrestrialBlock(), &items);
  std::string tunes;
  for (const auto& t : Tunes()) tunes += (tunes.empty() ? "" : " ") + t;
  EXPECT_EQ(tunes, c.tunes) << c.what;
  if (c.recordFrequency) {
    ASSERT_EQ(window_.found.size(), 3u) << c.what;
    EXPECT_EQ(window_.found[0].tuning[4], c.recordFrequency) << c.what;
  } else {
    EXPECT_TRUE(window_.found.empty()) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Carriers, ScanOffsetTest,
    ::testing::Values(
        OffsetCase{"above", 1, true, 474167, "474000/8/0 474167/8/0", 474167},
        OffsetCase{"below", 1, true, 473833, "474000/8/0 474167/8/0 473833/8/0", 473833},
        OffsetCase{"on the frequency", 1, true, 474000, "474000/8/0", 474000},
        OffsetCase{"neither", 1, true, 480000, "474000/8/0 474167/8/0 473833/8/0", 0},
        OffsetCase{"search off", 1, false, 474167, "474000/8/0", 0},
        OffsetCase{"cable is never retried", 3, true, 474167, "474000/8/0", 0}),
    [](const ::testing::TestParamInfo<OffsetCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ScanGraphTest, WeakSignalModeRejectsATransponderBelowQualitySix) {
  // Runs the same carrier just below and exactly at the limit: quality 5 is refused and 6 is
  // accepted.
  SetDeviceType(64);
  // The signal is read from the front end in use.
  FakeTunerSelect select({40});
  TunerGraphTestAccess::SetTunerSelect(graph_, &select);
  TunerGraphTestAccess::SetFrontEndCount(graph_, graph_.QueryNetworkKinds());
  graph_.SetWeakSignalLimits(1, 0, 0);
  for (int quality : {5, 6}) {
    // The window keeps what the first pass left. Without clearing, index 2 and the record count
    // below would still refer to quality 5.
    window_.messages.clear();
    window_.found.clear();
    source_.carriers = {{474000, 8, 0, {}, kServices, 0, drivers::sdk::kCollected, quality}};
    std::vector<ScanItem> items = {Item(474000, 8)};
    Scan(1, TerrestrialBlock(), &items);
    EXPECT_EQ(window_.found.size(), quality < 6 ? 0u : 3u) << quality;
    // Index 0 is the progress and 1 is "status 1", so index 2 is where the paths part. A refused
    // transponder goes straight to "result 0" after the lock, before any collection is announced.
    EXPECT_EQ(window_.messages[2], quality < 6 ? "result 0" : "status 2") << quality;
  }
  // The selector is local to this test and the graph belongs to the fixture, so the pointer has to
  // be withdrawn before the selector is destroyed.
  TunerGraphTestAccess::SetTunerSelect(graph_, nullptr);
}

TEST_F(ScanGraphTest, TheServiceFilterGoesToTheSourceBeforeATerrestrialCollectionOnly) {
  graph_.SetScanServiceOption(true);
  source_.carriers = {{474000, 0, 0, {}, kServices}};
  for (int kind : {1, 3}) {
    source_.calls.clear();
    std::vector<ScanItem> items = {Item(474000, 8)};
    Scan(kind, TerrestrialBlock(), &items);
    const auto option = std::find(source_.calls.begin(), source_.calls.end(), "option 1,1");
    const auto collect = std::find(source_.calls.begin(), source_.calls.end(), "collect");
    // The order of the iterators is the order of the calls. A missing option would be the end
    // iterator, which is not less than the position of the collection, so the terrestrial branch
    // also fails when the filter was never sent.
    if (kind == 1)
      EXPECT_LT(option, collect);
    else
      EXPECT_EQ(option, source_.calls.end());
  }
}

// What the source answers to a collection: pollsBeforeDone is the number of polls until it
// finishes, with -1 for never, and status is how it finishes.
struct CollectionCase {
  const char* what;
  int pollsBeforeDone;
  int status;
  std::vector<ScanService> services;
  int found;
};

class ScanCollectionTest : public ScanGraphTest, public ::testing::WithParamInterface<CollectionCase> {};

// The lock succeeds in all the cases, so the messages have a fixed layout: progress, status 1,
// status 2, status 3, result. This is why indexes 3 and 4 can be read directly, even where nothing
// is found.
TEST_P(ScanCollectionTest, ATransponderEndsWithinFifteenSecondsWhateverTheSourceAnswers) {
  const CollectionCase& c = GetParam();
  SetDeviceType(64);
  source_.carriers = {{474000, 8, 0, {}, c.services, c.pollsBeforeDone, c.status}};
  std::vector<ScanItem> items = {Item(474000, 8)};
  const uint64_t start = win32::ClockMs();
  Scan(1, TerrestrialBlock(), &items);
  EXPECT_LE(win32::ClockMs() - start, 15000u) << c.what;
  EXPECT_EQ(window_.found.size(), static_cast<size_t>(c.found)) << c.what;
  // The frame hears the collection end whatever its outcome.
  EXPECT_EQ(window_.messages[3], "status 3") << c.what;
  EXPECT_EQ(window_.messages[4], "result " + std::to_string(c.found)) << c.what;
}

// The endless and the failing collection do have services on their carrier, yet expect 0: services
// must not be handed on unless the collection has finished well. The case of 20 polls shows that a
// merely slow source is still waited for.
INSTANTIATE_TEST_SUITE_P(
    Answers, ScanCollectionTest,
    ::testing::Values(CollectionCase{"tables that never come", -1, drivers::sdk::kCollected, kServices, 0},
                      CollectionCase{"a collection that fails", 0, drivers::sdk::kCollectionFailed, kServices, 0},
                      CollectionCase{"a stream without services", 0, drivers::sdk::kCollected, {}, 0},
                      CollectionCase{"tables after 20 polls", 20, drivers::sdk::kCollected, kServices, 3}),
    [](const ::testing::TestParamInfo<CollectionCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ScanGraphTest, ANeverEndingCollectionGivesUpWellBeforeItsSixHundredPolls) {
  SetDeviceType(64);
  source_.carriers = {{474000, 8, 0, {}, kServices, -1}};
  // The same carrier is listed twice, because a time limit that was not restarted for the second
  // transponder, or not applied to it, would not show with one.
  std::vector<ScanItem> items = {Item(474000, 8), Item(474000, 8)};
  const uint64_t start = win32::ClockMs();
  Scan(1, TerrestrialBlock(), &items);
  // Two transponders, each within its bound.
  EXPECT_LE(win32::ClockMs() - start, 2 * 15000u);
  // The poll count runs on over both transponders, hence twice the limit of 101 for one.
  EXPECT_LE(source_.pollCount, 2 * 101);
}

// The source announces 5 services but fills 3. The announced number decides how many records are
// handed on, so indexes 3 and 4 exist with empty names instead of leftover data.
TEST_F(ScanGraphTest, ASourceCountingMoreServicesThanItFillsHandsOnWhatWasMade) {
  SetDeviceType(64);
  source_.carriers = {{474000, 8, 0, {}, kServices}};
  source_.countAnswer = 5;
  std::vector<ScanItem> items = {Item(474000, 8)};
  Scan(1, TerrestrialBlock(), &items);
  ASSERT_EQ(window_.found.size(), 5u);
  EXPECT_EQ(window_.found[0].name, "Alpha TV");
  EXPECT_EQ(window_.found[4].name, "") << "records the source did not fill stay empty";
}

TEST_F(ScanGraphTest, ACancelDuringABandScanEndsItAtOnceKeepingWhatWasFound) {
  SetDeviceType(64);
  source_.carriers = {{474000, 8, 0, {}, kServices}, {490000, 8, 0, {}, kServices}};
  // Tunes are counted from 0, so 1 is the step at 482000, between the two carriers. The band would
  // go on to 490000 and find three more services there, so 3 records rather than 6 show that the
  // scan stopped.
  source_.cancelAtTune = 1;  // asked while the second carrier is tuned
  std::vector<ScanItem> items = {Item(506000)};
  Scan(0, [] {
    ScanParams p{};
    p.frequency = 474000;
    p.symbolRate = 8;
    return p;
  }(), &items);
  EXPECT_EQ(window_.messages.back(), "done");
  EXPECT_EQ(std::count(window_.messages.begin(), window_.messages.end(), "done"), 1);
  EXPECT_EQ(Tunes().size(), 2u) << "no carrier after the cancel is tuned";
  EXPECT_EQ(window_.found.size(), 3u) << "the first carrier's services were handed on";
  EXPECT_EQ(graph_.GetDeviceState(), kStateIdle);
  // A request left standing would end the next scan as soon as it looked for one.
  EXPECT_EQ(TunerGraphTestAccess::TakeScanCancel(graph_), 0) << "the cancel was taken";
}

// The moment of the cancel is given either as a tune or as a poll. Both are optional because 0 is
// a real position, the first tune, and cannot stand for "not used".
struct CancelCase {
  const char* what;
  int kind;
  ScanParams params;
  std::vector<ScanCarrier> carriers;
  std::optional<size_t> atTune;
  std::optional<int> atPoll;
  size_t tunes;
};

class ScanCancelTest : public ScanGraphTest, public ::testing::WithParamInterface<CancelCase> {};

// The limit of 1000 ms is far below the 15 seconds a collection may take, so a scan that merely
// ran into its own time limit would not pass.
TEST_P(ScanCancelTest, TheScanEndsBeforeItsNextAttemptAndStillSaysDone) {
  const CancelCase& c = GetParam();
  SetDeviceType(64);
  // Without the offset search a failed lock in the list would have no further attempts for the
  // cancel to cut off.
  graph_.SetOffsetSearch(true);
  source_.carriers = c.carriers;
  source_.cancelAtTune = c.atTune;
  source_.cancelAtPoll = c.atPoll;
  // For the list kind these are two carriers; for the band kind the first item's frequency is the
  // end, 480000.
  std::vector<ScanItem> items = {Item(480000, 8), Item(490000, 8)};
  const uint64_t start = win32::ClockMs();
  Scan(c.kind, c.params, &items);
  EXPECT_EQ(Tunes().size(), c.tunes) << c.what;
  EXPECT_EQ(window_.messages.back(), "done") << c.what;
  EXPECT_LT(win32::ClockMs() - start, 1000u) << c.what;
}

// In each case one tune is made where more would follow. The band would try 474000 again at 7 and
// 6, the list would retry 480000 at 480167 and 479833, and after the endless collection, cancelled
// at poll 3, the list would move on to 490000.
INSTANTIATE_TEST_SUITE_P(
    Moments, ScanCancelTest,
    ::testing::Values(
        CancelCase{"between the bandwidth attempts", 0, [] {
                     ScanParams p{};
                     p.frequency = 474000;
                     return p;
                   }(), {}, 0, std::nullopt, 1},
        CancelCase{"between the offset attempts", 1, ScanParams{}, {}, 0, std::nullopt, 1},
        CancelCase{"while the collection polls", 1, ScanParams{}, {{480000, 8, 0, {}, kServices, -1}}, std::nullopt,
                   3, 1}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace devicetest
