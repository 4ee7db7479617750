#include <gtest/gtest.h>

#include <filesystem>

#include "com/objbase.h"
#include "filtertest/clock_pump.h"
#include "filtertest/graph_test.h"
#include "filtertest/wait_until.h"
#include "live_filters.h"
#include "timeshift/TimeShiftFilter.h"

namespace fs = std::filesystem;
using filtertest::WaitUntil;

namespace {

constexpr LONG kChunk = 0x2000;
constexpr uint64_t kRate = 1000;  // bytes per clock millisecond

// The sink's bytes are the aired sequence from `from` on, without a gap.
::testing::AssertionResult Contiguous(const std::vector<uint8_t>& data, size_t begin, uint64_t from) {
  for (size_t i = begin; i < data.size(); ++i)
    if (data[i] != tstest::LiveByte(from + (i - begin)))
      return ::testing::AssertionFailure() << "byte " << i << " is not aired byte " << from + (i - begin);
  return ::testing::AssertionSuccess();
}

size_t RingFiles(const std::string& dir) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("timeshift", 0) == 0) ++n;
  return n;
}

// "Stream 1" of a live source -> "DVB Time-Shift" -> a pulling sink, on the virtual clock.
class LiveGraphTest : public filtertest::GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    if (HasFatalFailure()) return;
    source_ = new tstest::CLiveSource(kRate);
    ts_ = new CTimeShiftFilter(nullptr, 1 << 20);  // 1 MiB files: the ring spans several
    sink_ = new tstest::CPullSink(kChunk, Queued());
    ts_->NonDelegatingQueryInterface(IID_ITimeShiftControl, reinterpret_cast<void**>(&tsc_));
    ASSERT_EQ(tsc_->SetBufferSize(4 << 20), S_OK);
    // As the playback graph is built: the time-shift filter goes in after what
    // it feeds, so a render of "Stream 1" takes it first.
    ASSERT_EQ(Add(source_, L"DVB Source"), S_OK);
    ASSERT_EQ(Add(sink_, L"Sink"), S_OK);
    ASSERT_EQ(Add(ts_, L"DVB Time-Shift"), S_OK);
    ASSERT_EQ(graph_->ConnectDirect(source_->OutPin(), ts_->GetPin(0), nullptr), S_OK);
    ASSERT_EQ(graph_->ConnectDirect(ts_->GetPin(1), sink_->InPin(), nullptr), S_OK);
  }
  void TearDown() override {
    if (tsc_) tsc_->Release();
    GraphTest::TearDown();
  }
  virtual bool Queued() const { return false; }
  LONG State() {
    LONG s = -1;
    tsc_->GetState(&s);
    return s;
  }
  void WaitReceived(size_t n) { ASSERT_TRUE(WaitUntil([&] { return sink_->Received() >= n; })) << sink_->Received(); }
  // After a pause: the read under way when it came has reached the sink.
  void WaitSinkIdle() { ASSERT_TRUE(WaitUntil([&] { return sink_->Idle(); })); }
  void WaitClock(uint64_t ms) {
    uint64_t end = win32::ClockMs() + ms;
    ASSERT_TRUE(WaitUntil([&] { return win32::ClockMs() >= end; }));
  }

  filtertest::ClockPump pump_{2};  // the writer and the sink
  tstest::CLiveSource* source_ = nullptr;
  CTimeShiftFilter* ts_ = nullptr;
  tstest::CPullSink* sink_ = nullptr;
  ITimeShiftControl* tsc_ = nullptr;
};

TEST_F(LiveGraphTest, LivePassThroughDeliversEveryByteInOrder) {
  ASSERT_EQ(control_->Run(), S_OK);
  WaitReceived(600 * 1024);
  control_->Stop();
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(RingFiles(home_.Path()), 0u) << "pass-through keeps no files";
  auto data = sink_->Data();
  EXPECT_TRUE(Contiguous(data, 0, 0));
}

// The same graph with a sink that reads through queued requests.
class QueuedGraphTest : public LiveGraphTest {
 protected:
  bool Queued() const override { return true; }
};

TEST_F(QueuedGraphTest, QueuedRequestsDeliverLiveAndTimeShiftedBytesInOrder) {
  ASSERT_EQ(control_->Run(), S_OK);
  WaitReceived(200 * 1024);
  ASSERT_EQ(control_->Pause(), S_OK);
  WaitClock(500);
  size_t atPause = sink_->Received();
  ASSERT_EQ(control_->Run(), S_OK);
  WaitReceived(atPause + 800 * 1024);
  control_->Stop();
  EXPECT_EQ(State(), 0);
  EXPECT_TRUE(Contiguous(sink_->Data(), 0, 0));
}

TEST_F(LiveGraphTest, PausedPartIsDeliveredThenTheReaderCatchesUp) {
  ASSERT_EQ(control_->Run(), S_OK);
  WaitReceived(200 * 1024);
  ASSERT_EQ(control_->Pause(), S_OK);
  EXPECT_EQ(State(), 1);
  WaitSinkIdle();
  size_t atPause = sink_->Received();
  // 2 MB of the live stream go to the ring while nothing is read.
  LONGLONG buffered = 0, played = 0;
  ASSERT_TRUE(WaitUntil([&] {
    tsc_->GetBufferedLength(&buffered);
    return buffered >= 2000 * 1000;
  }));
  EXPECT_EQ(sink_->Received(), atPause);
  EXPECT_GE(RingFiles(home_.Path()), 2u) << "2 MB in 1 MiB files";

  ASSERT_EQ(control_->Run(), S_OK);
  EXPECT_EQ(State(), 1) << "running again keeps time-shifting";
  WaitReceived(atPause + 2500 * 1000);
  // Behind by the pause at first; the sink reads faster than the air, so it closes up.
  ASSERT_TRUE(WaitUntil([&] {
    tsc_->GetBufferedLength(&buffered);
    tsc_->GetPlayPosition(&played);
    return buffered - played < 4 * kChunk;
  }));
  auto data = sink_->Data();
  EXPECT_TRUE(Contiguous(data, 0, 0)) << "live part, paused part and catch-up join without a gap";

  // Back to live: the ring goes, reads come from the air again.
  control_->Stop();
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(RingFiles(home_.Path()), 0u);
  size_t before = sink_->Received();
  uint64_t liveAt = source_->Cursor();
  ASSERT_EQ(control_->Run(), S_OK);
  WaitReceived(before + 100 * 1024);
  control_->Stop();
  EXPECT_EQ(State(), 0);
  EXPECT_TRUE(Contiguous(sink_->Data(), before, liveAt));
}

TEST_F(LiveGraphTest, PausingAStoppedGraphStartsNoTimeShift) {
  ASSERT_EQ(control_->Pause(), S_OK);
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(RingFiles(home_.Path()), 0u);
  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_EQ(control_->Pause(), S_OK);
  EXPECT_EQ(State(), 1);
  ASSERT_EQ(control_->Pause(), S_OK);  // a second pause keeps the one ring
  EXPECT_EQ(RingFiles(home_.Path()), 1u);
  control_->Stop();
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(RingFiles(home_.Path()), 0u);
}

TEST_F(LiveGraphTest, SeekReplaysFromTheWindowAndRefusesOutsideIt) {
  ASSERT_EQ(tsc_->SetBufferSize(256 << 20), S_OK);  // the window never fills here: it starts at the pause
  ASSERT_EQ(control_->Run(), S_OK);
  WaitReceived(100 * 1024);
  ASSERT_EQ(control_->Pause(), S_OK);
  WaitSinkIdle();
  const size_t atPause = sink_->Received();  // the first byte the ring holds
  WaitClock(1000);
  ASSERT_EQ(control_->Run(), S_OK);
  WaitReceived(atPause + 300 * 1024);

  LONGLONG size = 0, played = 0, playedAfter = 0;
  tsc_->GetBufferSize(&size);
  ASSERT_EQ(control_->Pause(), S_OK);
  WaitSinkIdle();
  tsc_->GetPlayPosition(&played);
  EXPECT_EQ(tsc_->Seek(size + 1), S_OK) << "beyond anything buffered: ignored";
  tsc_->GetPlayPosition(&playedAfter);
  EXPECT_EQ(playedAfter, played);
  OAFilterState paused = 0;
  control_->GetState(0, &paused);
  EXPECT_EQ(paused, State_Paused) << "the graph was left alone";
  EXPECT_EQ(tsc_->Seek(-1), E_INVALIDARG);
  ASSERT_EQ(control_->Run(), S_OK);
  // A push started while paused stays until it is ended; seeks wait for that.
  ASSERT_EQ(control_->Pause(), S_OK);
  WaitSinkIdle();
  ASSERT_EQ(tsc_->StartPushForward(1), S_OK);
  EXPECT_EQ(tsc_->Seek(0), E_FAIL) << "a push runs";
  LONG pushing = 0;
  tsc_->IsPushing(&pushing);
  EXPECT_EQ(pushing, 1);
  ASSERT_EQ(tsc_->EndPushForward(0), S_OK);  // seeks to the play position and runs
  tsc_->IsPushing(&pushing);
  EXPECT_EQ(pushing, 0);
  OAFilterState graphState = 0;
  control_->GetState(0, &graphState);
  EXPECT_EQ(graphState, State_Running);

  // Seek(0): the graph stops, is rendered again from "Stream 1" and runs from
  // the oldest byte; time-shift goes on.
  size_t before = sink_->Received();
  ASSERT_EQ(tsc_->Seek(0), S_OK);
  EXPECT_EQ(State(), 1);
  EXPECT_TRUE(ts_->GetPin(0)->IsConnected());
  EXPECT_TRUE(ts_->GetPin(1)->IsConnected());
  // The sink reads the ring faster than the air: before the seek stopped the
  // graph it may have taken many bytes more, so the replay is waited for from here.
  WaitReceived(sink_->Received() + 64 * 1024);
  auto data = sink_->Data();
  auto startsOver = [&](size_t j) {
    for (size_t k = 0; k < 64; ++k)
      if (data[j + k] != tstest::LiveByte(atPause + k)) return false;
    return true;
  };
  size_t j = before;
  while (j + 64 < data.size() && !startsOver(j)) ++j;
  ASSERT_LT(j + 64, data.size()) << "no replay from the window start";
  EXPECT_TRUE(Contiguous(std::vector<uint8_t>(data.begin(), data.begin() + before), 0, 0));
  data.resize(std::min(data.size(), j + 64 * 1024));
  EXPECT_TRUE(Contiguous(data, j, atPause));
}

// A reader that stopped taking bytes while the writer goes on: about to be
// overwritten, the filter seeks to the oldest byte, which stops and restarts
// the graph, so the sink drops what it held and reads on from there.
TEST_F(LiveGraphTest, ALaggingReaderIsFlushedAndStartsOverAtTheOldestByte) {
  ASSERT_EQ(control_->Run(), S_OK);
  WaitReceived(100 * 1024);
  ASSERT_EQ(control_->Pause(), S_OK);
  WaitSinkIdle();
  const size_t atPause = sink_->Received();  // the first byte the ring holds
  const size_t breaksBefore = sink_->Breaks().size();
  sink_->Hold();
  ASSERT_EQ(control_->Run(), S_OK);
  ASSERT_TRUE(WaitUntil([&] { return sink_->Breaks().size() > breaksBefore; })) << "the writer's seek stops the graph";
  WaitReceived(atPause + 256 * 1024);
  ASSERT_EQ(control_->Pause(), S_OK);
  WaitSinkIdle();
  const std::vector<size_t> breaks = sink_->Breaks();
  const auto data = sink_->Data();
  EXPECT_EQ(breaks.back(), atPause) << "nothing came while paused";
  EXPECT_TRUE(Contiguous(std::vector<uint8_t>(data.begin(), data.begin() + atPause), 0, 0));
  // The reader went to W - (C - 1 MiB), W a whole number of writer blocks.
  const uint64_t window = (4 << 20), block = CTimeShiftStream::kWriterBlock;
  const uint64_t firstLag = ((window + CTimeShiftStream::kMargin - CTimeShiftStream::kWriterSlack) / block + 1) * block;
  uint64_t from = 0;
  bool found = false;
  for (uint64_t w = firstLag; w <= ts_->Stream().Written() && !found; w += block) {
    from = w - window;
    found = true;
    for (size_t k = 0; k < 64 && found; ++k) found = data[atPause + k] == tstest::LiveByte(atPause + from + k);
  }
  ASSERT_TRUE(found) << "the replay does not start at the oldest byte of a full window";
  EXPECT_TRUE(Contiguous(data, atPause, atPause + from));
}

TEST_F(LiveGraphTest, RestartGraphReturnsToLive) {
  ASSERT_EQ(control_->Run(), S_OK);
  WaitReceived(100 * 1024);
  ASSERT_EQ(control_->Pause(), S_OK);
  WaitClock(500);
  ASSERT_EQ(control_->Run(), S_OK);
  EXPECT_EQ(State(), 1);
  EXPECT_GT(RingFiles(home_.Path()), 0u);

  const uint64_t liveBefore = source_->Cursor();
  ASSERT_EQ(tsc_->RestartGraph(), S_OK);
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(RingFiles(home_.Path()), 0u);
  EXPECT_TRUE(ts_->GetPin(0)->IsConnected());
  EXPECT_TRUE(ts_->GetPin(1)->IsConnected()) << "rendered again down to the sink";
  OAFilterState graphState = 0;
  control_->GetState(0, &graphState);
  EXPECT_EQ(graphState, State_Running);
  const size_t before = sink_->Received();  // from here on the sink reads the air
  WaitReceived(before + 64 * 1024);
  auto data = sink_->Data();
  data.resize(before + 64 * 1024);
  auto airedFrom = [&](uint64_t at) {
    for (size_t k = 0; k < 64; ++k)
      if (data[before + k] != tstest::LiveByte(at + k)) return false;
    return true;
  };
  uint64_t at = liveBefore;
  while (at < source_->Cursor() && !airedFrom(at)) ++at;
  ASSERT_LT(at, source_->Cursor()) << "no live bytes after the restart";
  EXPECT_TRUE(Contiguous(data, before, at));
}

// With nothing left to take "Stream Out", the render of a seek and of the
// return to live fails. Both still do every step and restart the graph, and
// answer the failure: the graph shows no picture.
class NoSinkGraphTest : public LiveGraphTest {
 protected:
  void TimeShiftWithoutTheSink() {
    ASSERT_EQ(control_->Run(), S_OK);
    WaitReceived(100 * 1024);
    ASSERT_EQ(control_->Pause(), S_OK);
    WaitSinkIdle();
    WaitClock(500);
    ASSERT_EQ(graph_->RemoveFilter(sink_), S_OK);
  }
  OAFilterState GraphState() {
    OAFilterState s = -1;
    control_->GetState(0, &s);
    return s;
  }
};

TEST_F(NoSinkGraphTest, SeekMovesAndRestartsButAnswersTheFailedRender) {
  TimeShiftWithoutTheSink();
  ASSERT_EQ(tsc_->Seek(1000), VFW_E_CANNOT_RENDER);
  LONGLONG played = -1;
  tsc_->GetPlayPosition(&played);
  EXPECT_EQ(played, 1000);
  EXPECT_EQ(State(), 1) << "time-shift goes on";
  EXPECT_EQ(GraphState(), State_Paused) << "restarted as it was";
}

TEST_F(NoSinkGraphTest, RestartGraphEndsTimeShiftAndRunsButAnswersTheFailedRender) {
  TimeShiftWithoutTheSink();
  EXPECT_EQ(tsc_->RestartGraph(), VFW_E_CANNOT_RENDER);
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(RingFiles(home_.Path()), 0u);
  EXPECT_EQ(GraphState(), State_Running);
}

}  // namespace
