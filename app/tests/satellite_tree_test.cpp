/*
 * Checks how a tree of satellite, transponders and services is saved to a list file and how such a
 * file is read back. The file is a 24-byte header followed by blocks, each a 32-bit count and that
 * many 976-byte records; a count of 0 ends it. The tests build these bytes by hand and compare
 * them with what the frame writes, or feed them to the loader and walk the returned chain of
 * blocks. Files written under List/ are the ones the loader opens under C:\List.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/MainFrameLists.h"
#include "list_home.h"

namespace {

const std::string kDst = "KXPGLIST VERSION3.0  DST";

using apptest::U32;

// A satellite service at raw offsets: number, frequency, symbol rate, polarisation, audio PID, name.
std::string Service(int number, int frequency, int polarisation, int audioPid, const char* name) {
  std::string b(976, '\0');
  auto put = [&](size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); };
  put(60, 1);
  put(64, number);
  put(112, frequency);
  put(116, 27500);
  put(120, polarisation);
  put(176, audioPid);
  put(844, 1);
  std::memcpy(&b[245], name, std::strlen(name));
  return b;
}

// Only the record part is overwritten, so the link to the next node is not touched by the copy.
// The tree that the node is hung into frees it.
ProgramNode* Node(const std::string& bytes) {
  auto* n = new ProgramNode();
  std::memcpy(static_cast<ProgramRecord*>(n), bytes.data(), 976);
  return n;
}

using SatelliteTreeTest = apptest::ListHomeTest<CMainFrameLists>;

TEST_F(SatelliteTreeTest, WritesOneFilePerSatelliteAndReadsItsBlocks) {
  const std::string a1 = Service(1, 11778, 0, 0x101, "A1"), a2 = Service(2, 11778, 0, 0x102, "A2");
  const std::string b1 = Service(3, 12515, 1, 0x103, "B1");

  auto* sat = new SatelliteNode();
  sat->fileStem = "0192";
  auto* empty = new TransponderNode();  // a first transponder without records
  auto* t1 = new TransponderNode();
  t1->count = 2;
  t1->records = Node(a1);
  t1->records->pNext = Node(a2);
  auto* t2 = new TransponderNode();
  t2->count = 1;
  t2->records = Node(b1);
  sat->transponders = empty;
  empty->next = t1;
  t1->next = t2;

  ASSERT_TRUE(frame_.SaveSatelliteTree(sat));
  // The transponder without records leaves no trace: a count of 0 written for it would end the
  // file for the reader before the first real block.
  const std::string file = kDst + U32(2) + a1 + a2 + U32(1) + b1;
  EXPECT_EQ(home_.Read("List/0192.lst"), file);
  CMainFrameLists::FreeSatelliteTree(sat);

  // A duplicate inside a block is dropped; the same program in another block is kept.
  home_.Write("List/0192.lst", file + U32(2) + b1 + b1 + U32(0) + U32(1) + a1);
  CProgramList* lists = frame_.GetProgramListFile();
  TransponderNode* blocks = lists->LoadSatelliteFile("C:\\List\\0192.lst", FALSE);
  ASSERT_NE(blocks, nullptr);
  // The blocks are handed to the caller and are not linked into the list object.
  EXPECT_EQ(lists->head, nullptr);
  // The third block says 2 and holds the same record twice: its count stays 2, but one node
  // remains. Frequency and polarisation are not stored per block, so they have to come from its
  // records.
  const struct {
    int count, frequency, polarisation, records;
  } want[] = {{2, 11778, 0, 2}, {1, 12515, 1, 1}, {2, 12515, 1, 1}};
  TransponderNode* tp = blocks;
  for (const auto& w : want) {
    ASSERT_NE(tp, nullptr);
    EXPECT_EQ(tp->count, w.count);
    EXPECT_EQ(tp->frequency, w.frequency);
    EXPECT_EQ(tp->symbolRate, 27500);
    EXPECT_EQ(tp->polarisation, w.polarisation);
    int n = 0;
    for (ProgramNode* p = tp->records; p; p = p->pNext) ++n;
    EXPECT_EQ(n, w.records);
    tp = tp->next;
  }
  EXPECT_EQ(tp, nullptr);  // reading stops at a count of 0
  // The second and third blocks both have 12515 and polarisation 1; the first has 11778 and 0.
  EXPECT_TRUE(CMainFrameLists::IsSameTransponder(blocks->next, blocks->next->next));
  EXPECT_FALSE(CMainFrameLists::IsSameTransponder(blocks, blocks->next));

  // Freeing starts from a satellite node, so the loose blocks are hung into one first.
  auto* holder = new SatelliteNode();
  holder->transponders = blocks;
  CMainFrameLists::FreeSatelliteTree(holder);
}

// The cable file is complete apart from its header tag, so the tag alone must make the loader
// return null. The other file ends after 10 of the 24 header bytes.
TEST_F(SatelliteTreeTest, RefusesAShortOrForeignSatelliteFile) {
  const std::string a1 = Service(1, 11778, 0, 0x101, "A1");
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"cable header", "KXPGLIST VERSION3.0  DCT" + U32(1) + a1},
      {"header cut", kDst.substr(0, 10)},
  };
  for (const auto& c : cases) {
    home_.Write("List/0192.lst", c.content);
    EXPECT_EQ(frame_.GetProgramListFile()->LoadSatelliteFile("C:\\List\\0192.lst", FALSE), nullptr) << c.what;
  }
}

// A file cut short keeps the whole records of its last block and drops the cut tail.
TEST_F(SatelliteTreeTest, FileCutShortYieldsItsWholeRecords) {
  const std::string a1 = Service(1, 11778, 0, 0x101, "A1");
  const std::string b1 = Service(2, 12188, 0, 0x102, "B1");
  const std::string b2 = Service(3, 12188, 0, 0x103, "B2");
  // A block is kept once it has one whole record: 300 of 976 bytes add nothing, and a block with
  // only those is left out, as is one whose count has just 2 of its 4 bytes.
  const struct {
    const char* what;
    std::string content;
    std::vector<int> counts;
  } cases[] = {
      {"second block short of a record", kDst + U32(1) + a1 + U32(3) + b1 + b2, {1, 2}},
      {"second block cut inside a record", kDst + U32(1) + a1 + U32(2) + b1 + b2.substr(0, 300), {1, 1}},
      {"second block without a whole record", kDst + U32(1) + a1 + U32(2) + b1.substr(0, 300), {1}},
      {"count cut", kDst + U32(1) + a1 + U32(2).substr(0, 2), {1}},
  };
  for (const auto& c : cases) {
    home_.Write("List/0192.lst", c.content);
    TransponderNode* blocks = frame_.GetProgramListFile()->LoadSatelliteFile("C:\\List\\0192.lst", FALSE);
    std::vector<int> counts;
    for (TransponderNode* tp = blocks; tp; tp = tp->next) {
      int n = 0;
      for (ProgramNode* p = tp->records; p; p = p->pNext) ++n;
      // Here the count is lowered to what was read: the first case announces 3 records, holds 2
      // and must report 2.
      EXPECT_EQ(tp->count, n) << c.what;
      counts.push_back(n);
    }
    EXPECT_EQ(counts, c.counts) << c.what;
    // The last two cases yield a single block. Where there is a second, it must have its tuning
    // although it was cut short.
    if (blocks && blocks->next) {
      EXPECT_EQ(blocks->next->frequency, 12188) << c.what;
    }
    auto* holder = new SatelliteNode();
    holder->transponders = blocks;
    CMainFrameLists::FreeSatelliteTree(holder);
  }
}

// A file is emptied only if it has the .lst extension, the satellite header and a name that is not
// one of the fixed lists. Each untouched case fails at least one of these conditions. Emptied
// means the header and a count of 0 remain, 28 bytes in all; the file is not deleted.
TEST_F(SatelliteTreeTest, WithoutATreeEmptiesOnlySatelliteFiles) {
  const std::string rec = Service(1, 11778, 0, 0x101, "A1");
  const struct {
    const char* file;
    std::string content;
    bool emptied;
  } cases[] = {
      {"List/0192.lst", kDst + U32(1) + rec, true},
      {"List/0130.lst", kDst + U32(1) + rec, true},
      {"List/FMScan.lst", std::string(24, '\0') + U32(1) + rec, false},
      {"List/Cable.lst", "KXPGLIST VERSION3.0  DCT" + U32(1) + rec, false},
      {"List/Terrestrial.lst", kDst + U32(1) + rec, false},  // a fixed list name is never touched
      {"List/notes.lst", "some text the user keeps here", false},
      {"List/0192.txt", kDst + U32(1) + rec, false},
  };
  // All files are in place before the single save, so it has to tell them apart within one folder.
  for (const auto& c : cases) home_.Write(c.file, c.content);
  ASSERT_TRUE(frame_.SaveSatelliteTree(nullptr));
  for (const auto& c : cases)
    EXPECT_EQ(home_.Read(c.file), c.emptied ? kDst + U32(0) : c.content) << c.file;
}

}  // namespace
