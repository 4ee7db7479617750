#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <random>

#include "sarn/temp_home.h"
#include "timeshift/TimeShiftFileSet.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kFile = 1000;
constexpr uint64_t kMargin = 200;

// The stream as written, by total position: the model the ring is checked against.
struct StreamModel {
  std::vector<uint8_t> bytes;
  uint64_t readTotal = 0;
  std::mt19937 rng{7};

  std::vector<uint8_t> Next(size_t n) {
    std::vector<uint8_t> out(n);
    for (auto& b : out) b = static_cast<uint8_t>(rng());
    bytes.insert(bytes.end(), out.begin(), out.end());
    return out;
  }
  uint64_t Written() const { return bytes.size(); }
};

class FileSetTest : public sarn::test::HomeTest {
 protected:
  // Reads n bytes and checks them against the model at its read position.
  void ReadAndCheck(CTimeShiftFileSet& ring, StreamModel& m, size_t n) {
    std::vector<uint8_t> got(n);
    uint32_t read = 0;
    ASSERT_TRUE(ring.Read(got.data(), static_cast<uint32_t>(n), &read));
    ASSERT_EQ(read, n);
    ASSERT_TRUE(std::equal(got.begin(), got.end(), m.bytes.begin() + m.readTotal)) << "at " << m.readTotal;
    m.readTotal += n;
  }
  void Write(CTimeShiftFileSet& ring, StreamModel& m, size_t n) {
    auto block = m.Next(n);
    uint32_t written = 0;
    ASSERT_TRUE(ring.Write(block.data(), static_cast<uint32_t>(n), &written));
    ASSERT_EQ(written, n);
  }
};

// Random writes and reads over a ring of 3.5 small files: every block that
// crosses a file end or the wrap, every seek and seek back reads back what
// the model says lies there.
TEST_F(FileSetTest, ReadsBackWhatTheModelHoldsAcrossFilesWrapAndSeeks) {
  for (uint64_t capacity : {uint64_t{3500}, uint64_t{4000}, uint64_t{999}}) {
    SCOPED_TRACE(capacity);
    CTimeShiftFileSet ring(kFile, kMargin);
    ASSERT_TRUE(ring.SetCapacity(capacity));
    ASSERT_TRUE(ring.Open("C:\\timeshift"));
    StreamModel m;
    std::mt19937 rng(static_cast<unsigned>(capacity));
    const uint64_t window = capacity - kMargin;
    for (int step = 0; step < 3000; ++step) {
      uint64_t unread = m.Written() - m.readTotal;
      // The writer never laps the reader: keep the margin free ahead of it.
      size_t room = static_cast<size_t>(window - unread);
      if (room > 0 && rng() % 2) Write(ring, m, 1 + rng() % std::min<size_t>(room, 1700));
      unread = m.Written() - m.readTotal;
      switch (rng() % 4) {
        case 0:
        case 1:
          if (unread) ReadAndCheck(ring, m, 1 + rng() % unread);
          break;
        case 2: {  // seek to any byte of the window
          uint64_t oldest = m.Written() > window ? m.Written() - window : 0;
          uint64_t span = m.Written() - oldest;
          if (!span) break;
          uint64_t target = oldest + rng() % span;
          ASSERT_TRUE(ring.Seek(target % capacity));
          m.readTotal = target;
          break;
        }
        case 3: {  // seek back: allowed exactly while the target stays in the window
          uint64_t count = rng() % (capacity + 1);
          bool inWindow = count <= m.readTotal && m.Written() - (m.readTotal - count) < window;
          uint64_t before = ring.ReadOffset();
          ASSERT_EQ(ring.SeekBack(count), inWindow) << "count " << count << " read " << m.readTotal;
          if (inWindow) m.readTotal -= count;
          else ASSERT_EQ(ring.ReadOffset(), before);
          break;
        }
      }
      ASSERT_EQ(ring.WriteOffset(), m.Written() % capacity);
      ASSERT_EQ(ring.ReadOffset(), m.readTotal % capacity);
    }
    EXPECT_TRUE(ring.Wrapped());
    EXPECT_EQ(ring.Files().size(), static_cast<size_t>((capacity + kFile - 1) / kFile));
  }
}

TEST_F(FileSetTest, BlockEndingAtAFileEndOpensTheNextFileAtOnce) {
  CTimeShiftFileSet ring(kFile, kMargin);
  ASSERT_TRUE(ring.SetCapacity(3000));
  ASSERT_TRUE(ring.Open("C:\\timeshift"));
  StreamModel m;
  Write(ring, m, kFile);
  ASSERT_EQ(ring.Files().size(), 2u);
  EXPECT_EQ(fs::file_size(ring.Files()[0]), kFile);
  EXPECT_EQ(fs::file_size(ring.Files()[1]), 0u);
  Write(ring, m, 1);
  ASSERT_EQ(ring.Files().size(), 2u);
  EXPECT_EQ(fs::file_size(ring.Files()[1]), 1u);
  Write(ring, m, 2 * kFile - 1);  // ends at the capacity: the wrap makes no file 3
  EXPECT_EQ(ring.WriteOffset(), 0u);
  EXPECT_EQ(ring.Files().size(), 3u);
}

// A capacity change while the writer is busy takes effect between two
// blocks, never in the middle of one: the ring never holds more than its
// capacity, and the write offset stays below it.
TEST_F(FileSetTest, CapacityChangeRacingTheWriterNeverOverrunsTheRing) {
  for (int round = 0; round < 20; ++round) {
    CTimeShiftFileSet ring(1 << 20, kMargin);
    ASSERT_TRUE(ring.SetCapacity(64 << 20));
    ASSERT_TRUE(ring.Open("C:\\timeshift"));
    std::atomic<bool> overrun{false}, done{false};
    std::thread writer([&] {
      std::vector<uint8_t> block(0x6000, 9);
      while (!ring.Wrapped() && !overrun) {
        if (!ring.Write(block.data(), static_cast<uint32_t>(block.size()))) overrun = true;
        if (ring.WriteOffset() >= ring.Capacity()) overrun = true;
      }
      done = true;
    });
    while (!done && ring.WriteOffset() < (1u << 20)) std::this_thread::yield();
    for (unsigned i = 1; !done; ++i) ring.SetCapacity(ring.WriteOffset() + 1 + (i * 977) % 0x6000);
    writer.join();
    EXPECT_FALSE(overrun) << "round " << round;
    uint64_t onDisk = 0;
    for (const auto& f : ring.Files()) onDisk += fs::file_size(f);
    EXPECT_LE(onDisk, ring.Capacity());
    EXPECT_LT(ring.WriteOffset(), ring.Capacity());
    if (HasFailure()) break;
  }
}

TEST_F(FileSetTest, WrapKeepsTheOlderLapBehindTheWritePosition) {
  CTimeShiftFileSet ring(kFile, kMargin);
  ASSERT_TRUE(ring.SetCapacity(1500));
  ASSERT_TRUE(ring.Open("C:\\timeshift"));
  StreamModel m;
  Write(ring, m, 1500);
  EXPECT_TRUE(ring.Wrapped());
  EXPECT_EQ(ring.WriteOffset(), 0u);
  Write(ring, m, 100);  // overwrites 0..99 of file 0 only
  EXPECT_EQ(fs::file_size(ring.Files()[0]), kFile);
  m.readTotal = 300;
  ASSERT_TRUE(ring.Seek(300));
  ReadAndCheck(ring, m, 1300);  // the older lap, across the file end and the wrap
}

TEST_F(FileSetTest, SeekBackRefusals) {
  struct Case {
    const char* what;
    uint64_t written;  // total written into a ring of 2000
    uint64_t readAt;   // ring offset of the reader
    uint64_t count;
    bool moves;
  } cases[] = {
      {"before the first byte, not wrapped", 500, 100, 101, false},
      {"to the first byte", 500, 100, 100, true},
      {"over the wrap into the older lap", 2500, 100, 300, true},
      {"into the margin after the writer", 2500, 100, 1400, false},
      {"just past the margin", 2500, 100, 1399, true},
      {"reader a lap behind, into the margin", 2500, 1000, 301, false},
      {"reader a lap behind, past the margin", 2500, 1000, 299, true},
      {"same lap, the writer about to wrap onto it", 1950, 100, 50, false},
      {"more than the ring", 2500, 100, 2001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTimeShiftFileSet ring(kFile, kMargin);
    ASSERT_TRUE(ring.SetCapacity(2000));
    ASSERT_TRUE(ring.Open("C:\\timeshift"));
    std::vector<uint8_t> block(c.written, 0x5A);
    ASSERT_TRUE(ring.Write(block.data(), static_cast<uint32_t>(block.size())));
    ASSERT_TRUE(ring.Seek(c.readAt));
    EXPECT_EQ(ring.SeekBack(c.count), c.moves);
    EXPECT_EQ(ring.ReadOffset(), c.moves ? (c.readAt + 2000 - c.count) % 2000 : c.readAt);
  }
}

TEST_F(FileSetTest, CapacityChangesOnlyWhileNothingWouldBeLost) {
  CTimeShiftFileSet ring(kFile, kMargin);
  ASSERT_FALSE(ring.SetCapacity(0));
  ASSERT_TRUE(ring.SetCapacity(3000));
  ASSERT_TRUE(ring.Open("C:\\timeshift"));
  StreamModel m;
  Write(ring, m, 1200);
  EXPECT_FALSE(ring.SetCapacity(1200));  // at the write offset: refused
  EXPECT_EQ(ring.Capacity(), 3000u);
  EXPECT_TRUE(ring.SetCapacity(1500));  // shrinks above it before the first wrap
  Write(ring, m, 500);                  // wraps at the new capacity
  EXPECT_TRUE(ring.Wrapped());
  EXPECT_EQ(ring.WriteOffset(), 200u);
  EXPECT_FALSE(ring.SetCapacity(5000));  // after a wrap the lap layout is fixed
  m.readTotal = 400;
  ASSERT_TRUE(ring.Seek(400));
  ReadAndCheck(ring, m, 1300);
  EXPECT_EQ(ring.ReadOffset(), 200u);
}

TEST_F(FileSetTest, ReadsOnlyWhatWasWritten) {
  CTimeShiftFileSet ring(kFile, kMargin);
  std::vector<uint8_t> buf(100);
  uint32_t n = 7;
  EXPECT_FALSE(ring.Read(buf.data(), 10, &n));
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(ring.Write(buf.data(), 10, &n));
  EXPECT_EQ(n, 0u);
  ASSERT_TRUE(ring.SetCapacity(3000));
  ASSERT_TRUE(ring.Open("C:\\timeshift"));
  ASSERT_TRUE(ring.Write(buf.data(), 50));
  EXPECT_FALSE(ring.Read(buf.data(), 100, &n));  // a short read is a failure with its true count
  EXPECT_EQ(n, 50u);
  EXPECT_FALSE(ring.Seek(3000));
  ASSERT_TRUE(ring.Seek(2500));
  EXPECT_FALSE(ring.Read(buf.data(), 10, &n));  // file 2 was never made
  EXPECT_EQ(n, 0u);
}

// Two rings on one base path and files that exist beforehand: each ring
// creates and deletes only its own files.
TEST_F(FileSetTest, RingsOwnTheirFilesAlone) {
  home_.Write("timeshift0", "foreign 0");
  home_.Write("timeshift1", "foreign 1");
  CTimeShiftFileSet a(kFile, kMargin), b(kFile, kMargin);
  ASSERT_TRUE(a.SetCapacity(2500));
  ASSERT_TRUE(b.SetCapacity(2500));
  ASSERT_TRUE(a.Open("C:\\timeshift"));
  ASSERT_TRUE(b.Open("C:\\timeshift"));
  EXPECT_NE(a.Prefix(), b.Prefix());
  EXPECT_EQ(a.Prefix().rfind("C:\\timeshift", 0), 0u);
  std::vector<uint8_t> one(2400, 1), two(2400, 2);
  ASSERT_TRUE(a.Write(one.data(), 2400));
  ASSERT_TRUE(b.Write(two.data(), 2400));
  auto aFiles = a.Files();
  ASSERT_EQ(aFiles.size(), 3u);
  ASSERT_TRUE(a.DeleteFiles());
  for (const auto& f : aFiles) EXPECT_FALSE(fs::exists(f)) << f;
  for (const auto& f : b.Files()) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_EQ(home_.Read("timeshift0"), "foreign 0");
  EXPECT_EQ(home_.Read("timeshift1"), "foreign 1");
  std::vector<uint8_t> back(2400);
  ASSERT_TRUE(b.Read(back.data(), 2400));
  EXPECT_EQ(back, two);
  EXPECT_EQ(a.Capacity(), 2500u);
  EXPECT_EQ(a.WriteOffset(), 0u);
  EXPECT_FALSE(a.IsOpen());
}

TEST_F(FileSetTest, OpenFailsWhereNoFileCanBeMade) {
  CTimeShiftFileSet ring(kFile, kMargin);
  EXPECT_FALSE(ring.Open("C:\\no such folder\\timeshift"));
  EXPECT_FALSE(ring.IsOpen());
  EXPECT_TRUE(ring.Files().empty());
}

TEST_F(FileSetTest, DefaultGeometryKeepsOneFileForTheDefaultCapacity) {
  static_assert(CTimeShiftFileSet::kDefaultCapacity <= CTimeShiftFileSet::kFileSize);
  // A small capacity under the default file size wraps inside file 0 as the default one does.
  constexpr uint32_t kCapacity = 0x30000, kBlock = 0x6000;
  CTimeShiftFileSet ring;
  ASSERT_TRUE(ring.SetCapacity(kCapacity));
  ASSERT_TRUE(ring.Open("C:\\timeshift"));
  std::vector<uint8_t> block(kBlock, 3);
  for (uint32_t i = 0; i < kCapacity / kBlock + 4; ++i) ASSERT_TRUE(ring.Write(block.data(), kBlock));
  EXPECT_TRUE(ring.Wrapped());
  EXPECT_EQ(ring.WriteOffset(), 4u * kBlock);
  EXPECT_EQ(ring.Files().size(), 1u);
  EXPECT_EQ(fs::file_size(ring.Files()[0]), kCapacity);
}

}  // namespace
