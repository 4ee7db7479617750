/*
 * Drives the guide store through a real file and compares the result byte for byte with images
 * built by hand. Events makes recognisable records and NodeBytes lays them out as the file does: a
 * node count, then for each channel a 264-byte header and its events. Tests plant such an image
 * through home_, run Load, Merge, Save or Update on a store, and read the file back. The later
 * cases hold the store to one rule: a file it cannot use is moved aside or left alone before
 * anything new is written.
 */
#include "guide/EpgStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sarn/temp_home.h"
#include "win32/atomic_file.h"
#include "win32/debug.h"
#include "win32/file.h"
#include "win32/handle.h"
#include "win32/folders.h"

namespace {

// Names the same file that the tests reach as home_.Read("RecordEpgFile.txt"), so the store's path
// and the fixture's must stay in step.
const char kPath[] = "C:\\RecordEpgFile.txt";

// Makes n events that differ in each text, so a swapped or shifted record shows up in a
// comparison. With n = 0 the vector is empty.
std::vector<EpgEvent> Events(int n, const char* tag) {
  std::vector<EpgEvent> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    EpgEvent& e = v[static_cast<size_t>(i)];
    // Clears what lies behind the short texts too; whole records are compared with memcmp and as
    // file bytes, so stray bytes there would make equal events differ.
    std::memset(&e, 0, sizeof e);
    std::snprintf(e.startTime, sizeof e.startTime, "24,6,%d 20:00:00", i + 1);
    std::snprintf(e.duration, sizeof e.duration, "0:%02d:00", i);
    std::snprintf(e.title, sizeof e.title, "%s %d", tag, i);
    std::snprintf(e.description, sizeof e.description, "About %s %d", tag, i);
    e.flag = i < 2 ? 1 : 0;
    // Event 0 gets 1 to 7, event 1 gets 8 to 14: nonzero values, so a store that dropped or
    // cleared these bytes would fail the round trip.
    for (int k = 0; k < 7; ++k) e.reserved[k] = static_cast<uint8_t>(i * 7 + k + 1);
  }
  return v;
}

// Copies the integer as it lies in memory, the form in which the file's counts and numbers are
// expected.
std::string Int32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// Builds one channel: the name zero-padded to 256 bytes, number, count, then the raw events. The
// count is passed apart from the events so that a test can make the two disagree. The name must
// fit in 256 bytes, as the copy has no check.
std::string NodeBytes(const char* name, int32_t number, int32_t count, const std::vector<EpgEvent>& events) {
  std::string s(256, '\0');
  std::memcpy(s.data(), name, std::strlen(name));
  s += Int32(number) + Int32(count);
  s.append(reinterpret_cast<const char*>(events.data()), events.size() * sizeof(EpgEvent));
  return s;
}

class EpgStoreTest : public sarn::test::HomeTest {
 protected:
  // The hook outlives a test body. A failed ASSERT returns early and skips the reset at the end of
  // the test, so it is cleared here as well.
  void TearDown() override { win32::SetAtomicWriteHook(nullptr); }
};

TEST_F(EpgStoreTest, RoundTripKeepsEveryByte) {
  CEpgStore store(kPath);
  auto a = Events(3, "News"), b = Events(1, "Film");
  ASSERT_TRUE(store.Merge("Das Erste", 1, a.data(), 3));  // a first merge starts the list
  ASSERT_TRUE(store.Merge("ZDF", 2, b.data(), 1));
  ASSERT_TRUE(store.Save());
  // 4 + (264 + 1752) + (264 + 584) = 2868 bytes, with 584 for each event.
  EXPECT_EQ(home_.Read("RecordEpgFile.txt").size(), 4 + (264 + 584 * 3) + (264 + 584 * 1));
  EXPECT_EQ(home_.Read("RecordEpgFile.txt"),
            Int32(2) + NodeBytes("Das Erste", 1, 3, a) + NodeBytes("ZDF", 2, 1, b));

  // A second store has nothing in memory, so what it returns must have come from the file.
  CEpgStore back(kPath);
  ASSERT_EQ(back.Load(), 2);
  const EpgServiceEvents* n0 = back.GetAt(0);
  ASSERT_NE(n0, nullptr);
  EXPECT_STREQ(n0->serviceName, "Das Erste");
  EXPECT_EQ(n0->channelNumber, 1);
  ASSERT_EQ(n0->EventCount(), 3);
  EXPECT_EQ(std::memcmp(n0->events.data(), a.data(), 3 * sizeof(EpgEvent)), 0);
  EXPECT_EQ(back.GetAt(1)->channelNumber, 2);
  // Valid indexes are 0 and 1; the index equal to the count gives null.
  EXPECT_EQ(back.GetAt(2), nullptr);
}

TEST_F(EpgStoreTest, MergeReplacesOrAppends) {
  CEpgStore store(kPath);
  auto a = Events(2, "A"), b = Events(4, "B");
  // A null array or a count of 0 is refused, and neither leaves an empty channel behind.
  EXPECT_FALSE(store.Merge("One", 1, nullptr, 2));
  EXPECT_FALSE(store.Merge("One", 1, a.data(), 0));
  EXPECT_EQ(store.GetCount(), 0);
  ASSERT_TRUE(store.Merge("One", 1, a.data(), 2));
  // The key is the name, compared without regard to case, together with the number. The four new
  // events take the place of the two old ones.
  ASSERT_TRUE(store.Merge("ONE", 1, b.data(), 4));  // same channel: replaced
  EXPECT_EQ(store.GetCount(), 1);
  EXPECT_EQ(store.Find("one", 1)->EventCount(), 4);
  ASSERT_TRUE(store.Merge("One", 7, a.data(), 2));  // another number: a new channel at the end
  EXPECT_EQ(store.GetCount(), 2);
  EXPECT_EQ(store.GetAt(1)->channelNumber, 7);
  EXPECT_EQ(store.Find("Two", 1), nullptr);

  // The store keeps its own copy: the caller may reuse or free its array.
  std::strcpy(b[0].title, "changed");
  EXPECT_STREQ(store.Find("One", 1)->events[0].title, "B 0");

  // A name longer than the field still finds its channel again.
  std::string longName(300, 'n');
  ASSERT_TRUE(store.Merge(longName.c_str(), 3, a.data(), 1));
  ASSERT_TRUE(store.Merge(longName.c_str(), 3, a.data(), 2));
  // One/1, One/7 and the long name. If the 300-character name were compared with the stored 255
  // characters uncut, the second merge would have added a fourth channel.
  EXPECT_EQ(store.GetCount(), 3);
  EXPECT_EQ(std::strlen(store.GetAt(2)->serviceName), 255u);
}

// Fields filled to their last byte have no terminator. Both ways in, Load and Merge, must put one
// in the last byte, which leaves 31 or 255 characters.
TEST_F(EpgStoreTest, UnterminatedTextsEndInTheirFields) {
  auto e = Events(1, "X");
  std::memset(e[0].startTime, '9', sizeof e[0].startTime);
  std::memset(e[0].title, 'T', sizeof e[0].title);
  std::memset(e[0].description, 'D', sizeof e[0].description);
  std::string raw = Int32(1) + NodeBytes("Raw", 5, 1, e);
  home_.Write("RecordEpgFile.txt", raw);
  CEpgStore store(kPath);
  ASSERT_EQ(store.Load(), 1);
  const EpgEvent& got = store.GetAt(0)->events[0];
  EXPECT_EQ(std::strlen(got.startTime), 31u);
  EXPECT_EQ(std::strlen(got.title), 255u);
  EXPECT_EQ(std::strlen(got.description), 255u);
  // The caller's array is still unterminated, so this checks Merge's own copy and not what Load
  // did.
  ASSERT_TRUE(store.Merge("Mine", 1, e.data(), 1));
  EXPECT_EQ(std::strlen(store.Find("Mine", 1)->events[0].title), 255u);
}

TEST_F(EpgStoreTest, DamagedFilesLoadEmptyAndTheNextSaveIsGood) {
  auto e = Events(2, "E");
  const std::string node = NodeBytes("Ch", 1, 2, e);
  // Each image breaks one length or count. The node is 264 + 2 * 584 = 1432 bytes, so cutting 100
  // ends it inside the second event. The byte strings are std::string because they contain zeros.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"cut header", std::string("\x01\x00", 2)},
      {"says 3 nodes, holds 2", Int32(3) + node + node},
      {"ends inside an event", Int32(1) + node.substr(0, node.size() - 100)},
      {"ends inside a node header", Int32(2) + node + node.substr(0, 100)},
      {"negative node count", Int32(-4) + node},
      {"huge node count", Int32(0x7FFFFFFF) + node},
      {"negative event count", Int32(1) + NodeBytes("Ch", 1, -1, {})},
      {"event count past the file", Int32(1) + NodeBytes("Ch", 1, 0x7FFFFFFF, e)},
  };
  for (const Case& c : cases) {
    home_.Write("RecordEpgFile.txt", c.bytes);
    // Removes the copy left by the previous case, which could otherwise pass for this one's.
    std::filesystem::remove(home_.File("RecordEpgFile.txt.damaged"));
    CEpgStore store(kPath);
    // Gives Load something to discard: a failed load must empty the list and not leave the old
    // channel in it.
    ASSERT_TRUE(store.Merge("Old", 9, e.data(), 1));
    EXPECT_EQ(store.Load(), 0) << c.what;
    EXPECT_EQ(store.GetCount(), 0) << c.what;
    // Bytes that may hold a guide are kept aside whole; an empty file holds none.
    if (c.bytes.empty())
      EXPECT_FALSE(std::filesystem::exists(home_.File("RecordEpgFile.txt.damaged"))) << c.what;
    else
      EXPECT_EQ(home_.Read("RecordEpgFile.txt.damaged"), c.bytes) << c.what;
    // The next change starts a good file again.
    ASSERT_TRUE(store.Update("Ch", 1, e.data(), 2)) << c.what;
    // Only the updated channel is in the file, so neither "Old" nor part of the damaged image came
    // through.
    EXPECT_EQ(home_.Read("RecordEpgFile.txt"), Int32(1) + node) << c.what;
  }
}

TEST_F(EpgStoreTest, ADamagedFileIsKeptAsideBeforeTheNextUpdateWritesOverIt) {
  // Gamma below claims 4 events but gets only the one in c, so the file ends early.
  auto a = Events(3, "A"), b = Events(2, "B"), c = Events(1, "C");
  // Two services in good order, then a third whose events end early.
  const std::string damaged = Int32(3) + NodeBytes("Alpha", 1, 3, a) + NodeBytes("Beta", 2, 2, b) +
                              NodeBytes("Gamma", 3, 4, c);
  home_.Write("RecordEpgFile.txt", damaged);
  win32::ClearDebugLog();
  CEpgStore store(kPath);
  // There is no Load before this: Update reads the file itself, finds it damaged and moves it
  // aside before writing. Alpha and Beta are whole but are not taken over, since a load takes all
  // nodes or none.
  ASSERT_TRUE(store.Update("Delta", 4, c.data(), 1));
  EXPECT_EQ(home_.Read("RecordEpgFile.txt"), Int32(1) + NodeBytes("Delta", 4, 1, c));
  EXPECT_EQ(home_.Read("RecordEpgFile.txt.damaged"), damaged) << "the other services' guide is kept";
  auto log = win32::DebugLog();
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("RecordEpgFile.txt.damaged"), std::string::npos) << log.back();

  // One copy: the next damaged file takes its place.
  home_.Write("RecordEpgFile.txt", Int32(5));
  // A bare count of 5 with no nodes is damaged too. Load alone moves it aside, so the original
  // name is free afterwards.
  EXPECT_EQ(store.Load(), 0);
  EXPECT_EQ(home_.Read("RecordEpgFile.txt.damaged"), Int32(5));
  EXPECT_FALSE(std::filesystem::exists(home_.File("RecordEpgFile.txt")));
}

TEST_F(EpgStoreTest, ADamagedFileThatCannotBeKeptAsideIsNotWrittenOver) {
  const std::string damaged = Int32(2) + NodeBytes("Alpha", 1, 1, Events(1, "A"));
  home_.Write("RecordEpgFile.txt", damaged);
  // A folder where the copy would go: the rename cannot replace it.
  std::filesystem::create_directory(home_.File("RecordEpgFile.txt.damaged"));
  CEpgStore store(kPath);
  auto e = Events(1, "E");
  // The count says 2 but one node follows, so the file must be moved aside first. As that fails,
  // the update fails and the damaged bytes stay in place.
  EXPECT_FALSE(store.Update("Delta", 4, e.data(), 1));
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(home_.Read("RecordEpgFile.txt"), damaged);
  std::filesystem::remove(home_.File("RecordEpgFile.txt.damaged"));
  // Delta stayed in memory when Update failed, so a plain Save tries the move again and then
  // writes it.
  EXPECT_TRUE(store.Save()) << "once the copy can be made, the save goes on";
  EXPECT_EQ(home_.Read("RecordEpgFile.txt.damaged"), damaged);
  EXPECT_EQ(home_.Read("RecordEpgFile.txt"), Int32(1) + NodeBytes("Delta", 4, 1, e));
}

TEST_F(EpgStoreTest, AFileThatCannotBeOpenedIsNotWrittenOver) {
  auto a = Events(2, "A"), e = Events(1, "E");
  const std::string good = Int32(1) + NodeBytes("Alpha", 1, 2, a);
  home_.Write("RecordEpgFile.txt", good);
  // Another writer holds the file unshared, as the original's save does.
  HANDLE writer = CreateFileA(kPath, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Share mode 0 makes other opens of the file fail with a sharing violation until this handle is
  // closed.
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  win32::ClearDebugLog();
  CEpgStore store(kPath);
  EXPECT_FALSE(store.Update("Delta", 4, e.data(), 1));
  // Read straight after Update, before another call can change the thread's last error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  auto log = win32::DebugLog();
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("cannot be read"), std::string::npos) << log.back();
  CloseHandle(writer);
  EXPECT_EQ(home_.Read("RecordEpgFile.txt"), good);
  // Once it can be read, the update keeps the other service.
  ASSERT_TRUE(store.Update("Delta", 4, e.data(), 1));
  EXPECT_EQ(home_.Read("RecordEpgFile.txt"), Int32(2) + NodeBytes("Alpha", 1, 2, a) + NodeBytes("Delta", 4, 1, e));
}

TEST_F(EpgStoreTest, SaveCountsOnlyWrittenChannelsAndKeepsTheOldFileOnFailure) {
  auto e = Events(1, "E");
  // A channel read with no events is kept in memory but not written.
  home_.Write("RecordEpgFile.txt", Int32(2) + NodeBytes("Empty", 1, 0, {}) + NodeBytes("Full", 2, 1, e));
  CEpgStore store(kPath);
  // Load counts both channels, the empty one included; Save writes a leading count of 1, since a
  // count of 2 would make the file read as cut short.
  ASSERT_EQ(store.Load(), 2);
  ASSERT_TRUE(store.Save());
  const std::string good = Int32(1) + NodeBytes("Full", 2, 1, e);
  EXPECT_EQ(home_.Read("RecordEpgFile.txt"), good);
  CEpgStore again(kPath);
  EXPECT_EQ(again.Load(), 1);

  // Makes the atomic write fail. The merge still succeeds, because it changes only memory, and the
  // file must keep its earlier content.
  win32::SetAtomicWriteHook([](const std::string&) { return false; });
  ASSERT_TRUE(store.Merge("New", 3, e.data(), 1));
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(home_.Read("RecordEpgFile.txt"), good);
  win32::SetAtomicWriteHook(nullptr);

  CEpgStore absent("C:\\missing\\RecordEpgFile.txt");
  // A file that does not exist counts as an empty guide.
  EXPECT_EQ(absent.Load(), 0);
  EXPECT_EQ(CEpgStore::DefaultPath("C:\\Sarnovite"), "C:\\Sarnovite\\RecordEpgFile.txt");
}

}  // namespace

namespace {

class FakeLive : public IEpgLiveSource {
 public:
  bool live = true;
  bool hasProgram = true;
  std::vector<EpgEvent> events;
  bool IsCurrentDeviceLive() const override { return live; }
  // Fills in name and number even when it returns false, so a store that ignored the result would
  // start a channel and fail the test.
  bool CurrentProgram(CString* name, int* number) const override {
    *name = "Das Erste";
    *number = 7;
    return hasProgram;
  }
  std::vector<EpgEvent> ReadCurrentEvents() override { return events; }
};

TEST_F(EpgStoreTest, StartFromCurrentProgramNeedsALiveDeviceAProgramAndEvents) {
  // The first row meets all three conditions; each other row takes one away.
  const struct {
    bool live, program;
    int events;
    bool started;
  } cases[] = {
      {true, true, 3, true},
      {false, true, 3, false},
      {true, false, 3, false},
      {true, true, 0, false},
  };
  for (const auto& c : cases) {
    // The first case leaves a saved file, which the reread in the later cases would otherwise
    // find.
    DeleteFileA(kPath);
    FakeLive src;
    src.live = c.live;
    src.hasProgram = c.program;
    src.events = Events(c.events, "Live");
    CEpgStore store(kPath);
    EXPECT_EQ(store.StartFromCurrentProgram(src), c.started ? TRUE : FALSE);
    EXPECT_EQ(store.GetCount(), c.started ? 1 : 0);
    // Shows that a successful start is already saved, with no call to Save here.
    CEpgStore reread(kPath);
    EXPECT_EQ(reread.Load(), c.started ? 1 : 0);
    if (c.started) {
      const EpgServiceEvents* node = reread.Find("das erste", 7);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->EventCount(), 3);
    }
  }
}

}  // namespace
