#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <filesystem>

#include "filtertest/clock_pump.h"
#include "filtertest/sync_reader.h"
#include "filtertest/wait_until.h"
#include "sarn/temp_home.h"
#include "timeshift/TimeShiftFilter.h"
#include "win32/drive.h"

namespace {

constexpr LONGLONG kMiB = 1 << 20;

TEST(TimeShiftControlFree, FreeSpaceOfFixedDrivesOnly) {
  sarn::test::TempHome home;
  struct Case {
    UINT type;
    int64_t free;
    HRESULT hr;
    LONGLONG answer;
  } cases[] = {
      {DRIVE_FIXED, 300 * kMiB, S_OK, 0},
      {DRIVE_FIXED, 300 * kMiB + 1, S_OK, 200 * kMiB + 1},
      {DRIVE_FIXED, 10 * kMiB, S_OK, 0},
      {DRIVE_REMOVABLE, 900 * kMiB, E_FAIL, 0},
      {DRIVE_CDROM, 900 * kMiB, E_FAIL, 0},
      {DRIVE_REMOTE, 900 * kMiB, E_FAIL, 0},
  };
  CTimeShiftFilter filter(nullptr);
  for (const Case& c : cases) {
    win32::DriveInfo d;
    d.letter = 'T';
    d.hostRoot = home.Path();
    d.type = c.type;
    d.freeBytes = c.free;
    win32::MapDrive(d);
    LONGLONG answer = -1;
    EXPECT_EQ(filter.GetFreeSpace("T:", &answer), c.hr) << c.type << " " << c.free;
    EXPECT_EQ(answer, c.answer) << c.type << " " << c.free;
  }
  LONGLONG answer = -1;
  EXPECT_EQ(filter.GetFreeSpace("Q:", &answer), E_FAIL) << "no such drive";
  EXPECT_EQ(answer, 0);
}

TEST(TimeShiftControlPath, BasePathIsBoundedAndKept) {
  CTimeShiftFilter filter(nullptr);
  std::string longPath(400, 'x');
  ASSERT_EQ(filter.SetBasePath(longPath.c_str()), S_OK);
  char out[260];
  std::memset(out, 'z', sizeof out);
  ASSERT_EQ(filter.GetBasePath(out), S_OK);
  EXPECT_EQ(std::strlen(out), 259u);
  EXPECT_EQ(filter.SetBasePath(nullptr), E_POINTER);
}

TEST(TimeShiftControlSize, BufferSizeIsCapacityLessTheMargin) {
  CTimeShiftFilter filter(nullptr);
  EXPECT_EQ(filter.SetBufferSize(95 * kMiB), S_OK);
  LONGLONG size = 0;
  filter.GetBufferSize(&size);
  EXPECT_EQ(size, 95 * kMiB);
  EXPECT_EQ(filter.Stream().Capacity(), 96u * kMiB);
  EXPECT_EQ(filter.SetBufferSize(0), E_INVALIDARG);
  EXPECT_EQ(filter.SetBufferSize(-5), E_INVALIDARG);
}

// Ending a push answers S_OK and ends it, also when the seek it makes is
// refused (here: no time-shift runs).
TEST(TimeShiftControlPush, EndingAPushAnswersOkWhateverItsSeekAnswers) {
  CTimeShiftFilter filter(nullptr);
  for (LONG arg : {1, 0}) {
    LONG pushing = -1;
    ASSERT_EQ(filter.StartPushForward(1), S_OK);
    EXPECT_EQ(filter.EndPushForward(arg), S_OK);
    filter.IsPushing(&pushing);
    EXPECT_EQ(pushing, 0);
    ASSERT_EQ(filter.StartPushBackward(0), S_OK);
    EXPECT_EQ(filter.EndPushBackward(arg), S_OK);
    filter.IsPushing(&pushing);
    EXPECT_EQ(pushing, 0);
  }
  EXPECT_EQ(filter.Seek(0), E_FAIL) << "the seek itself still refuses";
}

// An upstream that always has data: the writer fills the ring as fast as it can.
class EndlessReader final : public filtertest::SyncReader {
 public:
  STDMETHODIMP SyncRead(LONGLONG, LONG length, BYTE* buffer) override {
    if (!open) return S_FALSE;
    for (LONG i = 0; i < length; ++i) buffer[i] = static_cast<BYTE>(next++ * 31);
    return S_OK;
  }
  std::atomic<bool> open{true};
  uint64_t next = 0;
};

class StreamStateTest : public sarn::test::HomeTest {
 protected:
  void Start(uint64_t capacity) {
    stream_.SetCapacity(capacity);
    stream_.SetSource(std::make_shared<CUpstreamReader>(&reader_));
    ASSERT_TRUE(stream_.StartTimeShift());
  }
  filtertest::ClockPump pump_{1};
  EndlessReader reader_;
  CTimeShiftStream stream_{1 << 20};
};

// A reader about to be overwritten is moved to the oldest byte of the window
// (here without an owner that could restart a graph), in normal play as
// during a push, and the writer never stalls the live stream for it.
TEST_F(StreamStateTest, WriterMovesALaggingReaderToTheOldestByte) {
  const uint64_t capacity = 4 << 20;
  for (PushMode mode : {kPushNone, kPushForward, kPushBackward}) {
    SCOPED_TRACE(mode);
    Start(capacity);
    stream_.SetPushMode(mode);
    ASSERT_TRUE(filtertest::WaitUntil([&] { return stream_.Written() > 3 * capacity; }));
    const uint64_t w = stream_.Written(), r = stream_.ReadTotal();
    EXPECT_GT(r, 0u);
    EXPECT_LE(w - r, capacity - CTimeShiftStream::kWriterSlack + 2 * CTimeShiftStream::kWriterBlock);
    EXPECT_EQ(stream_.GetPushMode(), mode) << "the push goes on";
    stream_.EndTimeShift();
  }
}

TEST_F(StreamStateTest, StarvedReadReportsNothingRead) {
  reader_.open = false;
  Start(4 << 20);
  std::vector<BYTE> buf(0x1000, 0xEE);
  LONG actual = -1;
  stream_.Lock();
  HRESULT hr = stream_.Read(buf.data(), 0x1000, &actual);
  stream_.Unlock();
  EXPECT_EQ(hr, VFW_E_TIMEOUT);
  EXPECT_EQ(actual, 0);
  EXPECT_EQ(buf[0], 0xEE);
}

// An upstream that answers its first read with a given result, writing part
// of the buffer as a short read may, and then serves byte n as n * 7.
class FirstReadFails final : public filtertest::SyncReader {
 public:
  explicit FirstReadFails(HRESULT first) : first_(first) {}
  STDMETHODIMP SyncRead(LONGLONG position, LONG length, BYTE* buffer) override {
    for (LONG i = 0; i < length / 2; ++i) buffer[i] = 0x11;
    if (reads_++ == 0) return first_;
    for (LONG i = 0; i < length; ++i) buffer[i] = static_cast<BYTE>((position + i) * 7);
    return S_OK;
  }

 private:
  HRESULT first_;
  int reads_ = 0;
};

// Pass-through reports only what the upstream delivered: a read it answers
// with S_FALSE (short, or nothing on the air yet) or an error gives no bytes
// and that answer, and the next read goes on at the same byte.
TEST(PassThroughTest, AReadTheUpstreamDidNotDeliverGivesNoBytes) {
  for (HRESULT first : {S_FALSE, VFW_E_WRONG_STATE, E_FAIL}) {
    SCOPED_TRACE(first);
    FirstReadFails reader(first);
    CTimeShiftStream stream(1 << 20);
    stream.SetSource(std::make_shared<CUpstreamReader>(&reader));
    std::vector<BYTE> buf(0x100, 0xEE);
    LONG actual = -1;
    stream.Lock();
    EXPECT_EQ(stream.Read(buf.data(), 0x100, &actual), first);
    EXPECT_EQ(actual, 0);
    EXPECT_EQ(stream.Read(buf.data(), 0x100, &actual), S_OK);
    stream.Unlock();
    ASSERT_EQ(actual, 0x100);
    for (int i = 0; i < 0x100; ++i) ASSERT_EQ(buf[i], static_cast<BYTE>(i * 7)) << "byte " << i;
  }
}

// A read waiting for data holds no lock the control side needs: a move, a
// capacity change and the end of time-shift answer at once, and a move or
// the end also ends the read.
TEST(ReadWaitTest, ControlCallsAnswerWhileAReadWaitsAndEndIt) {
  sarn::test::TempHome home;
  win32::UseVirtualClock(true);  // the clock stands still: the read waits until something ends it
  EndlessReader reader;
  reader.open = false;
  CTimeShiftStream stream(1 << 20);
  stream.SetCapacity(4 << 20);
  stream.SetSource(std::make_shared<CUpstreamReader>(&reader));
  ASSERT_TRUE(stream.StartTimeShift());
  enum Step { kMove, kCapacity, kEnd };
  for (Step step : {kMove, kCapacity, kEnd}) {
    SCOPED_TRACE(step);
    std::atomic<bool> done{false};
    HRESULT hr = E_UNEXPECTED;
    std::thread reading([&] {
      std::vector<BYTE> buf(0x1000);
      LONG actual = -1;
      stream.Lock();
      hr = stream.Read(buf.data(), 0x1000, &actual);
      stream.Unlock();
      done = true;
    });
    ASSERT_TRUE(win32::WaitForClockWaiters(2)) << "the writer and the read wait on the clock";
    if (step == kMove) {
      EXPECT_TRUE(stream.MoveReadTo(0));
    } else if (step == kCapacity) {
      EXPECT_TRUE(stream.SetCapacity(8 << 20));
    } else {
      EXPECT_TRUE(stream.EndTimeShift());
    }
    if (step == kCapacity) {
      EXPECT_FALSE(done) << "a capacity change leaves the read waiting";
      stream.SetAborting(true);
    }
    reading.join();
    stream.SetAborting(false);
    EXPECT_EQ(hr, VFW_E_WRONG_STATE);
  }
  win32::UseVirtualClock(false);
}

TEST_F(StreamStateTest, CapacityChangeWaitsWhileTheRingHasWrapped) {
  Start(2 << 20);
  ASSERT_TRUE(filtertest::WaitUntil([&] { return stream_.Written() > stream_.Capacity(); })) << "wrapped";
  EXPECT_FALSE(stream_.SetCapacity(8 << 20)) << "deferred";
  EXPECT_EQ(stream_.Capacity(), 2u << 20);
  stream_.EndTimeShift();
  EXPECT_EQ(stream_.Capacity(), 8u << 20) << "in effect from the next start";
  ASSERT_TRUE(stream_.StartTimeShift());
  EXPECT_EQ(stream_.Capacity(), 8u << 20);
}

TEST_F(StreamStateTest, EndJoinsTheWriterAndDeletesTheFiles) {
  Start(2 << 20);
  ASSERT_TRUE(filtertest::WaitUntil([&] { return stream_.Written() > 0; }));
  auto files = stream_.FileSet().Files();
  ASSERT_FALSE(files.empty());
  EXPECT_TRUE(stream_.EndTimeShift());
  EXPECT_FALSE(stream_.Active());
  for (const auto& f : files) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  EXPECT_FALSE(stream_.EndTimeShift());
  EXPECT_EQ(reader_.ref.load(), 1u) << "only the stream's source holds the reader now";
}

// An upstream with nothing on the air: a read waits until it is flushed.
class DeadAirReader final : public filtertest::SyncReader {
 public:
  STDMETHODIMP SyncRead(LONGLONG, LONG, BYTE*) override {
    std::unique_lock<std::mutex> l(lock_);
    ++waiting;
    cv_.wait(l, [this] { return flushing_ || released_; });
    --waiting;
    return VFW_E_WRONG_STATE;
  }
  STDMETHODIMP BeginFlush() override {
    std::lock_guard<std::mutex> l(lock_);
    flushing_ = true;
    cv_.notify_all();
    return S_OK;
  }
  STDMETHODIMP EndFlush() override {
    std::lock_guard<std::mutex> l(lock_);
    flushing_ = false;
    return S_OK;
  }
  // Lets every read go, so that a test that failed still ends.
  void LetGo() {
    std::lock_guard<std::mutex> l(lock_);
    released_ = true;
    cv_.notify_all();
  }
  std::atomic<int> waiting{0};

 private:
  std::mutex lock_;
  std::condition_variable cv_;
  bool flushing_ = false, released_ = false;
};

// Ending time-shift and flushing "Stream Out" do not wait for data that does
// not come: the read waiting upstream is flushed.
TEST(DeadAirTest, EndAndFlushReturnWhileTheUpstreamHasNoData) {
  sarn::test::TempHome home;
  filtertest::ClockPump pump(1);
  DeadAirReader reader;
  {
    CTimeShiftStream stream(1 << 20);
    stream.SetSource(std::make_shared<CUpstreamReader>(&reader));
    std::atomic<bool> done{false};
    std::thread reading([&] {
      std::vector<BYTE> buf(0x1000);
      LONG actual = -1;
      stream.Lock();
      EXPECT_EQ(stream.Read(buf.data(), 0x1000, &actual), VFW_E_WRONG_STATE) << "pass-through";
      stream.Unlock();
      EXPECT_EQ(actual, 0);
      done = true;
    });
    ASSERT_TRUE(filtertest::WaitUntil([&] { return reader.waiting == 1; }));
    stream.SetAborting(true);
    bool returned = filtertest::WaitUntil([&] { return done.load(); });
    if (!returned) reader.LetGo();
    reading.join();
    EXPECT_TRUE(returned) << "a flush of the output reaches the read waiting upstream";
    stream.SetAborting(false);

    ASSERT_TRUE(stream.StartTimeShift());
    ASSERT_TRUE(filtertest::WaitUntil([&] { return reader.waiting == 1; }));
    done = false;
    std::thread ending([&] {
      EXPECT_TRUE(stream.EndTimeShift());
      done = true;
    });
    returned = filtertest::WaitUntil([&] { return done.load(); });
    if (!returned) reader.LetGo();
    ending.join();
    EXPECT_TRUE(returned) << "the writer was not held in its read";
  }
}

}  // namespace
