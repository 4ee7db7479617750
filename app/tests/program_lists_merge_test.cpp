// Scan results merged into the frame's lists: which channels each list holds
// afterwards, their numbers and names, what the user gave them (lock, class,
// tick, own name), and the list as its file holds it after the merge's save.
#include "program_lists_fixture.h"

namespace apptest {
namespace {

struct MergeCase {
  const char* name;
  int list;  // kListCable, kListTerrestrial or kListSatellite
  // Rows in list order. The order matters, since the expected text lists the channels one after
  // another.
  std::vector<Rec> before;
  // New channels count on from here and not from the list's length: with 11 and an empty list, the
  // first new channel gets 12.
  int highest;  // the frame's highest program number before the merges
  // An empty name or "No Name", in any case and with spaces around it, counts as no name. A new
  // channel then gets "TV " and its number, so " no name " with number 14 becomes "TV 14".
  std::vector<Rec> scan;
  // Above one, this shows that merging the same scan again is stable: channels already taken in
  // are found again and use up no new numbers.
  int scans;    // the same scan merged this many times
  // In the form Describe writes. It is compared with the list in memory and with the list read
  // back from its file.
  std::string after;
  int highestAfter;
  // Tree makes a transponder for each new satellite it meets in the rows, so a satellite without
  // one cannot be written as a row and is added by the test.
  const char* bareSatellite = nullptr;  // a satellite of the tree without transponders
  bool lcn = false;                     // channel numbers are used for scanning
};

class MergeTableTest : public ProgramListsTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeTableTest, ListsAfterTheScan) {
  const MergeCase& c = GetParam();
  const int kind = KindOfList(c.list);
  frame_.m_nHighestProgramNumber = c.highest;
  frame_.m_nLcnSelect = c.lcn ? 1 : 0;
  // Both counters start above zero and differ from each other, so a step down by one, a reset and
  // no change at all can be told apart below.
  frame_.m_nAscendTimes = 3;
  frame_.m_nAscend = 2;
  if (c.list == kListSatellite) {
    frame_.m_pSatelliteTree = Tree(c.before);
    if (c.bareSatellite) {
      // The bare satellite goes to the end of the tree, after the ones built from rows, which is
      // where the expected text has it.
      SatelliteNode** tail = &frame_.m_pSatelliteTree;
      while (*tail) tail = &(*tail)->next;
      *tail = new SatelliteNode{};
      (*tail)->fileStem = c.bareSatellite;
    }
  } else {
    (c.list == kListCable ? frame_.m_pCableList : frame_.m_pTerrestrialList) = List(c.before, kind);
  }

  // Each round builds its scan afresh, because the merge takes over the records it is given.
  // Handing over the same list twice would reuse nodes that are already linked in or freed.
  for (int i = 0; i < c.scans; ++i) {
    if (c.list == kListSatellite) frame_.MergeSatelliteScanResults(Tree(c.scan));
    else if (c.list == kListCable) frame_.MergeCableScanResults(List(c.scan, kind));
    else frame_.MergeTerrestrialScanResults(List(c.scan, kind));
  }

  std::string after, saved;
  if (c.list == kListSatellite) {
    after = Describe(frame_.m_pSatelliteTree);
    // The loaded tree is a second, separate set of records that belongs to the test, so it is
    // freed here while the frame keeps its own.
    SatelliteNode* fromFiles = frame_.LoadSatelliteTree();
    saved = Describe(fromFiles);
    CMainFrameLists::FreeSatelliteTree(fromFiles);
  } else {
    after = Describe(c.list == kListCable ? frame_.m_pCableList : frame_.m_pTerrestrialList);
    ProgramNode* fromFile = frame_.LoadProgramList(c.list, FALSE);
    saved = Describe(fromFile);
    CMainFrameLists::FreeProgramList(fromFile);
  }
  EXPECT_EQ(after, c.after);
  // Describe includes lock, class, tick and display name, so this also proves that the user's
  // marks survive the way through the file.
  EXPECT_EQ(saved, c.after) << "the merge saves the list";
  EXPECT_EQ(frame_.m_nHighestProgramNumber, c.highestAfter);
  // With channel numbers in use the merge takes one off each counter, 3 to 2 and 2 to 1. Otherwise
  // both stay as they were.
  EXPECT_EQ(frame_.m_nAscendTimes, c.lcn ? 2 : 3);
  EXPECT_EQ(frame_.m_nAscend, c.lcn ? 1 : 2);
}

constexpr int kCab = kListCable, kTer = kListTerrestrial, kSat = kListSatellite;

// In the cable rescan "My News" keeps number, name and marks, while the made-up "TV 4" gives way
// to "Beta". "Gone" stays, as cable drops nothing. Terrestrial does drop: all channels of 506 go,
// "Mine" returns as 6 with its marks, and 107 is lost. In the three satellite scans "nordsat"
// matches "Nordsat" whatever the case. Transponder 11000 takes the scan's order, keeps 2 and 1,
// gives D 7 and loses 106; 12000, not scanned, stays; E gets 8.
INSTANTIATE_TEST_SUITE_P(
    Merges, MergeTableTest,
    ::testing::Values(
        // Cable: a channel found again stays at its place with its number; new ones follow.
        MergeCase{"CableIntoAnEmptyListNumbersAfterTheHighest", kCab, {}, 11,
                  {{506, 101, 0, ""}, {506, 102, 0, "Beta"}, {514, 103, 0, " no name "}}, 1,
                  "506/12 TV 12, 506/13 Beta, 514/14 TV 14", 14},
        MergeCase{"CableFoundAgainWithNoNameKeepsNumberAndName", kCab, {{506, 101, 5, "Alpha"}}, 5,
                  {{506, 101, 0, "No Name"}}, 1, "506/5 Alpha", 5},
        MergeCase{"CableRescanKeepsWhatTheUserGave", kCab,
                  {{506, 101, 3, "My News", 1, "News", 0}, {506, 102, 4, "TV 4"}, {522, 106, 7, "Gone"}}, 7,
                  {{506, 102, 0, "Beta"}, {506, 101, 0, "Valley News"}, {530, 105, 0, "Gamma"}}, 1,
                  "506/3 My News L #News -, 506/4 Beta, 522/7 Gone, 530/8 Gamma", 8},
        // Terrestrial: the scanned frequencies' channels are replaced and follow the others.
        MergeCase{"TerrestrialIntoAnEmptyList", kTer, {}, 0, {{474, 101, 0, "Alpha"}, {474, 102, 0, ""}}, 1,
                  "474/1 Alpha, 474/2 TV 2", 2},
        MergeCase{"TerrestrialOneFrequencyReplaced", kTer,
                  {{474, 101, 1, "T1"}, {506, 103, 2, "Mine", 1, "Kids"}, {474, 102, 3, "T2"}, {506, 104, 4, "TV 4"},
                   {506, 107, 5, "Gone"}},
                  5, {{506, 103, 0, "R1"}, {506, 104, 0, ""}, {506, 105, 0, "R3"}}, 1,
                  "474/1 T1, 474/3 T2, 506/6 Mine L #Kids, 506/7 TV 7, 506/8 R3", 8},
        MergeCase{"TerrestrialWithChannelNumbersSortsByThem", kTer, {}, 0, {{474, 101, 0, "Alpha"}}, 1,
                  "474/1 Alpha", 1, nullptr, true},
        // Satellite: transponders found again keep their channels' numbers.
        MergeCase{"SatelliteIntoAnEmptyTree", kSat, {}, 0,
                  {{11000, 101, 0, "A", 0, "", 1, "Nordsat"}, {12000, 102, 0, "", 0, "", 1, "Nordsat"}}, 1,
                  "Nordsat: 11000/1 A | 12000/2 TV 2", 2},
        MergeCase{"SatelliteNewToTheTreeIsAppended", kSat, {{11000, 101, 1, "A", 0, "", 1, "Nordsat"}}, 1,
                  {{11500, 201, 0, "X", 0, "", 1, "Sudsat"}, {11500, 202, 0, "", 0, "", 1, "Sudsat"}}, 1,
                  "Nordsat: 11000/1 A; Sudsat: 11500/2 X, 11500/3 TV 3", 3},
        MergeCase{"ThreeSatelliteScansKeepTheNumbers", kSat,
                  {{11000, 101, 1, "A", 0, "", 1, "Nordsat"},
                   {11000, 102, 2, "B", 1, "", 1, "Nordsat"},
                   {11000, 106, 6, "Gone", 0, "", 1, "Nordsat"},
                   {12000, 103, 3, "C", 0, "", 1, "Nordsat"}},
                  6,
                  {{11000, 102, 0, "B", 0, "", 1, "nordsat"},
                   {11000, 101, 0, "A", 0, "", 1, "nordsat"},
                   {11000, 104, 0, "D", 0, "", 1, "nordsat"},
                   {12500, 105, 0, "E", 0, "", 1, "nordsat"}},
                  3, "Nordsat: 11000/2 B L, 11000/1 A, 11000/7 D | 12000/3 C | 12500/8 E", 8},
        MergeCase{"SatelliteWithoutTranspondersTakesTheScan", kSat, {{11000, 101, 1, "A", 0, "", 1, "Nordsat"}}, 1,
                  {{11500, 201, 0, "X", 0, "", 1, "Sudsat"}, {11600, 202, 0, "Y", 0, "", 1, "Sudsat"}}, 1,
                  "Nordsat: 11000/1 A; Sudsat: 11500/2 X | 11600/3 Y", 3, "Sudsat"},
        MergeCase{"ATransponderWithoutServicesKeepsItsChannels", kSat,
                  {{11000, 101, 1, "A", 0, "", 1, "Nordsat"}}, 1,
                  {{11000, 0, 0, nullptr, 0, "", 1, "Nordsat"}, {12000, 102, 0, "B", 0, "", 1, "Nordsat"}}, 1,
                  "Nordsat: 11000/1 A | 12000/2 B", 2}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apptest
