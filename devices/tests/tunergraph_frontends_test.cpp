/*
 * Checks how the graph turns the network kinds of its front ends into type bits, finds a kind for
 * a family and switches between the BDA path and the source filter's path. A fake tuner select
 * supplies the front ends and records which were selected. QueryNetworkKinds must run before a
 * selection by type, as it fills the type table that the selection searches. The list of BDA kinds
 * is a separate table, set directly by the tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devices/TunerGraph.h"
#include "fake_source.h"
#include "tunergraph_access.h"

namespace {

using devicetest::FakeTunerSelect;

// Types keep the position of their front end and the mask is all of them or-ed together: kinds 40
// and 35 give 64 and 128, so 192. An unknown kind still takes its place, with type 0, so later
// entries do not shift.
TEST(TunerGraphFrontEndsTest, NetworkKindsGiveTheirTypeBits) {
  struct Case {
    std::vector<int> kinds;
    std::vector<int> types;
    int mask;
  } cases[] = {
      {{2, 3, 4, 5, 6, 7, 25, 24, 1}, {2, 128, 4, 8, 32, 16, 256, 64, 1}, 0x1FF},
      {{31, 29, 32, 30, 33, 39, 34, 36, 28}, {2, 128, 4, 8, 32, 16, 256, 64, 1}, 0x1FF},
      {{40, 35}, {64, 128}, 64 | 128},  // the open-cable front end is a cable front end
      {{0, 41, 28}, {0, 0, 1}, 1},      // kinds outside 1..40 add nothing
      {{}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.kinds));
    FakeTunerSelect select(c.kinds);
    CTunerGraph g;
    TunerGraphTestAccess::SetTunerSelect(g, &select);
    EXPECT_EQ(g.QueryNetworkKinds(), static_cast<int>(c.kinds.size()));
    const int* types = TunerGraphTestAccess::FrontEndTypes(g);
    EXPECT_EQ(std::vector<int>(types, types + c.kinds.size()), c.types);
    EXPECT_EQ(g.GetDeviceTypeFlags(), c.mask);
  }
}

TEST(TunerGraphFrontEndsTest, FrontEndsBeyondTheSixteenTheGraphKeepsAreLeftOut) {
  // Kind 28 has type bit 1. Index 15 is the last one kept and adds 64; index 16 would add 128, so
  // a mask of exactly 65 shows that it was not counted.
  std::vector<int> kinds(20, 28);
  kinds[15] = 36;
  kinds[16] = 29;  // a seventeenth front end would write past the table
  FakeTunerSelect select(kinds);
  CTunerGraph g;
  TunerGraphTestAccess::SetTunerSelect(g, &select);
  EXPECT_EQ(g.QueryNetworkKinds(), 16);
  EXPECT_EQ(TunerGraphTestAccess::FrontEndTypes(g)[15], 64);
  EXPECT_EQ(g.GetDeviceTypeFlags(), 1 | 64);
}

TEST(TunerGraphFrontEndsTest, WithoutTheSourceFilterNoFrontEndIsFound) {
  CTunerGraph g;
  EXPECT_EQ(g.QueryNetworkKinds(), 0);
  EXPECT_EQ(g.GetDeviceTypeFlags(), 0);
  EXPECT_EQ(g.GetCurrentTunerType(), 0);
}

// A result of 0 means that no kind fits. Order matters in some lists: in {25, 28, 31, 34} the 25
// rules out 28 and 31, which would otherwise count for family 0, and leaves 34.
TEST(TunerGraphFrontEndsTest, FindNetworkKindTakesTheFirstKindOfTheFamily) {
  struct Case {
    std::initializer_list<int> kinds;
    int family;
    int kind;
  } cases[] = {
      {{28}, 0, 28},
      {{31, 34}, 0, 31},
      {{25, 28, 31, 34}, 0, 34},  // after a 25 only 34 counts
      {{25, 28}, 0, 0},
      {{30, 29}, 1, 29},
      {{35}, 5, 35},
      {{32}, 1, 32},
      {{30, 36}, 2, 30},
      {{24, 30, 33, 40}, 2, 40},  // after a 24, 26 or 27 only 36 and 40 count
      {{27, 38}, 2, 0},
      {{29, 0, 28}, 0, 0},        // a zero ends the list
      {{28}, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.kinds)) + " family " + std::to_string(c.family));
    CTunerGraph g;
    TunerGraphTestAccess::SetNetworkKinds(g, c.kinds);
    EXPECT_EQ(g.FindNetworkKind(c.family), c.kind);
  }
}

TEST(TunerGraphFrontEndsTest, SelectTunerTypeSelectsTheLastFrontEndOfTheTypeAndSetsTheBdaPath) {
  FakeTunerSelect select({30, 36, 29, 40});  // types 8, 64, 128, 64
  CTunerGraph g;
  TunerGraphTestAccess::SetTunerSelect(g, &select);
  TunerGraphTestAccess::SetFrontEndCount(g, g.QueryNetworkKinds());
  TunerGraphTestAccess::SetNetworkKinds(g, {36});

  // Type 64 sits at positions 2 and 4, and the last one wins; positions passed to the selection
  // count from one. Kind 36 in the BDA list is of the same type, so the BDA path is switched on.
  g.SelectTunerType(64);
  EXPECT_EQ(select.selected, std::vector<int>({4}));
  EXPECT_TRUE(g.IsBdaActive());
  EXPECT_EQ(g.GetCurrentTunerType(), 64);

  g.SelectTunerType(128);  // no cable kind among the BDA kinds: the source filter's path
  EXPECT_EQ(select.selected, std::vector<int>({4, 3}));
  EXPECT_FALSE(g.IsBdaActive());
  EXPECT_EQ(g.GetCurrentTunerType(), 128);
}

TEST(TunerGraphFrontEndsTest, SelectTunerTypeOfAMissingTypeChangesNothing) {
  // The flag is tried from both states, so a call that wrongly set or cleared it would be caught
  // in one of them.
  for (bool bda : {false, true}) {
    SCOPED_TRACE(bda);
    FakeTunerSelect select({30, 29});  // types 8, 128
    CTunerGraph g;
    TunerGraphTestAccess::SetTunerSelect(g, &select);
    TunerGraphTestAccess::SetFrontEndCount(g, g.QueryNetworkKinds());
    TunerGraphTestAccess::SetNetworkKinds(g, bda ? std::initializer_list<int>{} : std::initializer_list<int>{30, 29});
    TunerGraphTestAccess::SetBdaActive(g, bda);
    g.SelectTunerType(1);
    g.SelectTunerType(64);
    EXPECT_TRUE(select.selected.empty());
    EXPECT_EQ(g.IsBdaActive(), bda);
  }
}

}  // namespace
