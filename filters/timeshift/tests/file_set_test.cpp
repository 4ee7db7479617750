#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <random>

#include "sarn/child_process.h"
#include "sarn/temp_home.h"
#include "timeshift/TimeShiftShared.h"
#include "win32/path.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kFile = 1000;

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

// Host paths of the ring files in folder whose tag names process pid.
std::vector<std::string> RingFilesOf(const std::string& folder, int pid) {
  char tag[32];
  std::snprintf(tag, sizeof tag, "timeshift.%x.", static_cast<unsigned>(pid));
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(tag, 0) == 0) out.push_back(e.path().string());
  return out;
}

// Waits up to 20 s of real time for the two files of a child's ring.
bool WaitForRingOf(const std::string& folder, int pid) {
  for (int i = 0; i < 2000; ++i) {
    if (RingFilesOf(folder, pid).size() == 2) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class FileSetTest : public sarn::test::HomeTest {
 protected:
  // Reads n bytes at the model's read position and checks them.
  void ReadAndCheck(TimeShiftShared& ring, StreamModel& m, size_t n) {
    std::vector<uint8_t> got(n);
    uint32_t read = 0;
    ASSERT_TRUE(ring.ReadAt(m.readTotal, got.data(), static_cast<uint32_t>(n), &read));
    ASSERT_EQ(read, n);
    ASSERT_TRUE(std::equal(got.begin(), got.end(), m.bytes.begin() + m.readTotal)) << "at " << m.readTotal;
    m.readTotal += n;
  }
  void Write(TimeShiftShared& ring, StreamModel& m, size_t n) {
    auto block = m.Next(n);
    uint32_t written = 0;
    ASSERT_TRUE(ring.Append(block.data(), static_cast<uint32_t>(n), &written));
    ASSERT_EQ(written, n);
    ASSERT_EQ(ring.written, m.Written());
  }
  // A ring of small files with the capacity, opened in the home folder.
  static void Open(TimeShiftShared& ring, uint64_t capacity) {
    ring.Reset(capacity);
    ASSERT_TRUE(ring.files.Open("C:\\timeshift"));
  }
};

// Random writes and reads over a ring of 3.5 small files: every block that
// crosses a file end or the wrap, and every read anywhere in the window,
// reads back what the model says lies there.
TEST_F(FileSetTest, ReadsBackWhatTheModelHoldsAcrossFilesAndTheWrap) {
  for (uint64_t capacity : {uint64_t{3500}, uint64_t{4000}, uint64_t{999}}) {
    SCOPED_TRACE(capacity);
    TimeShiftShared ring(kFile);
    Open(ring, capacity);
    StreamModel m;
    std::mt19937 rng(static_cast<unsigned>(capacity));
    for (int step = 0; step < 3000; ++step) {
      // The writer never laps the reader.
      size_t room = static_cast<size_t>(capacity - (m.Written() - m.readTotal));
      if (room > 0 && rng() % 2) Write(ring, m, 1 + rng() % std::min<size_t>(room, 1700));
      uint64_t unread = m.Written() - m.readTotal;
      if (rng() % 3) {
        if (unread) ReadAndCheck(ring, m, 1 + rng() % unread);
      } else {  // anywhere in what the ring holds
        uint64_t oldest = m.Written() > capacity ? m.Written() - capacity : 0;
        if (m.Written() > oldest) m.readTotal = oldest + rng() % (m.Written() - oldest);
      }
    }
    EXPECT_GT(m.Written(), 10 * capacity);
    EXPECT_EQ(ring.files.Files().size(), static_cast<size_t>((capacity + kFile - 1) / kFile));
  }
}

TEST_F(FileSetTest, BlockEndingAtAFileEndOpensTheNextFileAtOnce) {
  TimeShiftShared ring(kFile);
  Open(ring, 3000);
  StreamModel m;
  Write(ring, m, kFile);
  ASSERT_EQ(ring.files.Files().size(), 2u);
  EXPECT_EQ(fs::file_size(ring.files.Files()[0]), kFile);
  EXPECT_EQ(fs::file_size(ring.files.Files()[1]), 0u);
  Write(ring, m, 1);
  ASSERT_EQ(ring.files.Files().size(), 2u);
  EXPECT_EQ(fs::file_size(ring.files.Files()[1]), 1u);
  Write(ring, m, 2 * kFile - 1);  // ends at the capacity: the wrap makes no file 3
  EXPECT_EQ(ring.files.Files().size(), 3u);
}

// A capacity change while the writer is busy takes effect between two
// blocks, never in the middle of one: the ring never holds more than its
// capacity.
TEST_F(FileSetTest, CapacityChangeRacingTheWriterNeverOverrunsTheRing) {
  for (int round = 0; round < 20; ++round) {
    TimeShiftShared ring(1 << 20);
    Open(ring, 64 << 20);
    std::atomic<bool> failed{false}, done{false};
    std::thread writer([&] {
      std::vector<uint8_t> block(0x6000, 9);
      uint32_t n = 0;
      while (ring.written < ring.capacity && !failed)
        if (!ring.Append(block.data(), static_cast<uint32_t>(block.size()), &n)) failed = true;
      done = true;
    });
    while (!done && ring.written < (1u << 20)) std::this_thread::yield();
    for (unsigned i = 1; !done; ++i) ring.Resize(ring.written + 1 + (i * 977) % 0x6000);
    writer.join();
    EXPECT_FALSE(failed) << "round " << round;
    uint64_t onDisk = 0;
    for (const auto& f : ring.files.Files()) onDisk += fs::file_size(f);
    EXPECT_LE(onDisk, ring.capacity) << "round " << round;
    if (HasFailure()) break;
  }
}

TEST_F(FileSetTest, WrapKeepsTheOlderLapBehindTheWritePosition) {
  TimeShiftShared ring(kFile);
  Open(ring, 1500);
  StreamModel m;
  Write(ring, m, 1500);
  Write(ring, m, 100);  // overwrites 0..99 of file 0 only
  EXPECT_EQ(fs::file_size(ring.files.Files()[0]), kFile);
  m.readTotal = 300;
  ReadAndCheck(ring, m, 1300);  // the older lap, across the file end and the wrap
}

TEST_F(FileSetTest, CapacityChangesOnlyWhileNothingWouldBeLost) {
  TimeShiftShared ring(kFile);
  Open(ring, 3000);
  EXPECT_FALSE(ring.Resize(0));
  StreamModel m;
  Write(ring, m, 1200);
  EXPECT_FALSE(ring.Resize(1200));  // at W: refused
  EXPECT_EQ(ring.capacity, 3000u);
  EXPECT_TRUE(ring.Resize(1500));  // shrinks above W before the first wrap
  Write(ring, m, 500);             // wraps at the new capacity
  EXPECT_FALSE(ring.Resize(5000));  // after a wrap the lap layout is fixed
  EXPECT_EQ(ring.capacity, 1500u);
  m.readTotal = 400;
  ReadAndCheck(ring, m, 1300);
}

TEST_F(FileSetTest, ReadsOnlyWhatWasWritten) {
  CTimeShiftFileSet ring(kFile);
  std::vector<uint8_t> buf(100);
  uint32_t n = 7;
  EXPECT_FALSE(ring.ReadAt(0, buf.data(), 10, &n));
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(ring.WriteAt(0, buf.data(), 10, &n));
  EXPECT_EQ(n, 0u);
  ASSERT_TRUE(ring.Open("C:\\timeshift"));
  ASSERT_TRUE(ring.WriteAt(0, buf.data(), 50));
  EXPECT_FALSE(ring.ReadAt(0, buf.data(), 100, &n));  // a short read is a failure with its true count
  EXPECT_EQ(n, 50u);
  EXPECT_FALSE(ring.ReadAt(2500, buf.data(), 10, &n));  // file 2 was never made
  EXPECT_EQ(n, 0u);
}

// Two rings on one base path and files that exist beforehand: each ring
// creates and deletes only its own files.
TEST_F(FileSetTest, RingsOwnTheirFilesAlone) {
  home_.Write("timeshift0", "foreign 0");
  home_.Write("timeshift1", "foreign 1");
  CTimeShiftFileSet a(kFile), b(kFile);
  ASSERT_TRUE(a.Open("C:\\timeshift"));
  ASSERT_TRUE(b.Open("C:\\timeshift"));
  EXPECT_NE(a.Prefix(), b.Prefix());
  EXPECT_EQ(a.Prefix().rfind("C:\\timeshift", 0), 0u);
  std::vector<uint8_t> one(2400, 1), two(2400, 2);
  ASSERT_TRUE(a.WriteAt(0, one.data(), 2400));
  ASSERT_TRUE(b.WriteAt(0, two.data(), 2400));
  auto aFiles = a.Files();
  ASSERT_EQ(aFiles.size(), 3u);
  ASSERT_TRUE(a.DeleteFiles());
  for (const auto& f : aFiles) EXPECT_FALSE(fs::exists(f)) << f;
  for (const auto& f : b.Files()) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_EQ(home_.Read("timeshift0"), "foreign 0");
  EXPECT_EQ(home_.Read("timeshift1"), "foreign 1");
  std::vector<uint8_t> back(2400);
  ASSERT_TRUE(b.ReadAt(0, back.data(), 2400));
  EXPECT_EQ(back, two);
  EXPECT_FALSE(a.IsOpen());
}

TEST_F(FileSetTest, OpenFailsWhereNoFileCanBeMade) {
  CTimeShiftFileSet ring(kFile);
  EXPECT_FALSE(ring.Open("C:\\no such folder\\timeshift"));
  EXPECT_FALSE(ring.IsOpen());
  EXPECT_TRUE(ring.Files().empty());
}

TEST_F(FileSetTest, DefaultGeometryKeepsOneFileForTheDefaultCapacity) {
  static_assert(0x6000000 <= CTimeShiftFileSet::kFileSize, "the default capacity of 96 MiB fits file 0");
  // A small capacity under the default file size wraps inside file 0 as the default one does.
  constexpr uint32_t kCapacity = 0x30000, kBlock = 0x6000;
  TimeShiftShared ring(CTimeShiftFileSet::kFileSize);
  Open(ring, kCapacity);
  std::vector<uint8_t> block(kBlock, 3);
  uint32_t n = 0;
  for (uint32_t i = 0; i < kCapacity / kBlock + 4; ++i) ASSERT_TRUE(ring.Append(block.data(), kBlock, &n));
  EXPECT_EQ(ring.files.Files().size(), 1u);
  EXPECT_EQ(fs::file_size(ring.files.Files()[0]), kCapacity);
}

// A process that keeps a ring open until it is killed.
SARN_CHILD(HoldARing) {
  win32::SetHomeFolder(args.at(0));
  CTimeShiftFileSet ring(kFile);
  std::vector<uint8_t> block(1500, 4);
  if (!ring.Open("C:\\timeshift") || !ring.WriteAt(0, block.data(), 1500)) return 2;
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}


// The rings of a process that died stay behind; the next ring opened on the
// base path removes them, and leaves alone the rings of a process that still
// runs, the other open rings of its own process, and files of other names.
TEST_F(FileSetTest, OpeningARingRemovesTheRingsOfEndedProcesses) {
  sarn::test::Child dead("HoldARing", {home_.Path()}), living("HoldARing", {home_.Path()});
  for (sarn::test::Child* c : {&dead, &living})
    ASSERT_TRUE(WaitForRingOf(home_.Path(), c->pid())) << "child " << c->pid() << " made no ring";
  dead.Kill();
  dead.Wait();
  ASSERT_EQ(RingFilesOf(home_.Path(), dead.pid()).size(), 2u) << "a killed process deletes nothing";
  home_.Write("timeshift0", "foreign");
  home_.Write("timeshift.1.2", "other name");
  home_.Write("timeshift.7fffffff.0.0.old", "other name");

  CTimeShiftFileSet mine(kFile), again(kFile);
  ASSERT_TRUE(mine.Open("C:\\timeshift"));
  ASSERT_TRUE(again.Open("C:\\TIMESHIFT"));  // names match without regard to case
  EXPECT_TRUE(RingFilesOf(home_.Path(), dead.pid()).empty());
  EXPECT_EQ(RingFilesOf(home_.Path(), living.pid()).size(), 2u) << "its process still runs";
  EXPECT_TRUE(fs::exists(mine.Files()[0])) << "an open ring of this process";
  EXPECT_TRUE(fs::exists(again.Files()[0]));
  for (const char* other : {"timeshift0", "timeshift.1.2", "timeshift.7fffffff.0.0.old"})
    EXPECT_TRUE(fs::exists(home_.File(other))) << other;
  living.Kill();
  living.Wait();
}

}  // namespace
