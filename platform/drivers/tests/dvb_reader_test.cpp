/*
 * Tests "Stream 1" as a pin that is read by position through IAsyncReader, while the multiplex
 * behind it arrives at its own pace on a virtual clock. The fixture connects the source to a
 * passive sink, tunes, selects a service and runs the graph, and it computes the bytes that
 * service should deliver. A read beyond what has arrived blocks, so such reads run on a second
 * thread while the test thread moves the clock. What they return is compared with the computed
 * bytes.
 */
#include <future>

#include "dvb_fixture.h"

namespace {

using namespace dvbtest;

// An input that takes no pushed samples, so "Stream 1" connects as a reader pin.
class ReaderSink final : public CBaseFilter {
 public:
  // Deriving from CBasePin and not CBaseInputPin leaves out IMemInputPin, the interface a pushing
  // output pin needs.
  class Input final : public CBasePin {
   public:
    explicit Input(ReaderSink* f) : CBasePin("Reader input", f, &f->lock_, nullptr, L"In", PINDIR_INPUT) {}
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }
  };
  ReaderSink() : CBaseFilter("Reader sink", nullptr, &lock_, GUID_NULL), input(this) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &input : nullptr; }

  // Declared before input, so the lock exists before the pin that is given its address and
  // outlives it.
  CCritSec lock_;
  Input input;
};

class ReaderTest : public SourceTest {
 protected:
  void SetUp() override {
    SourceTest::SetUp();
    // Must come before Tune, which looks at the clock mode to decide whether it has to advance the
    // time itself while the driver waits for its lock.
    win32::UseVirtualClock(true);
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                     reinterpret_cast<void**>(&graph_)));
    media_ = Query<IMediaControl>(graph_, IID_IMediaControl);
    sink_ = new ReaderSink;
    // A new filter starts with a count of zero. This reference keeps the sink alive when the graph
    // lets go of it, and TearDown gives it back.
    sink_->NonDelegatingAddRef();
    ASSERT_EQ(graph_->AddFilter(filter_, L"DVB Source"), S_OK);
    ASSERT_EQ(graph_->AddFilter(sink_, L"Sink"), S_OK);
    IPin* out = nullptr;
    ASSERT_EQ(filter_->FindPin(L"Stream 1", &out), S_OK);
    // ConnectDirect puts no other filter in between, so reader_ reads what the source pin itself
    // provides.
    ASSERT_EQ(graph_->ConnectDirect(out, &sink_->input, nullptr), S_OK);
    reader_ = Query<IAsyncReader>(out, IID_IAsyncReader);
    out->Release();
    ASSERT_NE(reader_, nullptr);
    // 474000 kHz with 8 MHz bandwidth is the fixture's strong "Town 1" carrier, and 0x1001 below
    // is its service "Town One".
    ASSERT_TRUE(Tune(474000, 8, 0, 0, 0));
    ASSERT_EQ(control_->SetStream(0, 0, 0, 0, 0x1001, 0, 0, 0), S_OK);
    // The expected bytes cover four passes of the multiplex loop, which lasts one second by its
    // Duration setting.
    file_ = AiredProgram(0x1001, 4 * Source()->LockedStream()->bytes.size());
    ASSERT_EQ(media_->Run(), S_OK);
  }
  void TearDown() override {
    // TearDown runs even when an assertion ended SetUp early, so any of these pointers may still
    // be null.
    if (media_) {
      media_->Stop();
      media_->Release();
    }
    if (reader_) reader_->Release();
    if (graph_) {
      graph_->RemoveFilter(sink_);
      graph_->RemoveFilter(filter_);
      graph_->Release();
    }
    if (sink_) sink_->NonDelegatingRelease();
    // Comes last because it releases filter_ and closes COM, which the calls above still need.
    SourceTest::TearDown();
  }
  // Moves the clock on while the future is not ready (at most maxMs).
  template <class T>
  T Pump(std::future<T>& f, uint64_t maxMs = 20000) {
    // Each round waits 1 ms of real time and then adds 5 ms of virtual time, but only if some
    // thread waits on the clock. Rounds without a waiter count too, so the default limit means
    // 4000 rounds. After that, get() blocks until the result is there.
    for (uint64_t t = 0; t < maxMs && f.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready; t += 5)
      if (win32::ClockWaiterCount() > 0) win32::AdvanceClock(5);
    return f.get();
  }

  IGraphBuilder* graph_ = nullptr;
  IMediaControl* media_ = nullptr;
  ReaderSink* sink_ = nullptr;
  IAsyncReader* reader_ = nullptr;
  std::string file_;
};

TEST_F(ReaderTest, ReadsPastTheLiveEdgeWaitForTheClock) {
  const LONG n = 188 * 200;
  ASSERT_GT(file_.size(), static_cast<size_t>(2 * n));
  std::string got(2 * n, '\0');
  const uint64_t start = win32::ClockMs();
  auto first = std::async(std::launch::async, [&] { return reader_->SyncRead(0, n, reinterpret_cast<BYTE*>(got.data())); });
  // Once a thread waits on the clock, and nobody moves it, the short look below can show that the
  // read is really held back.
  ASSERT_TRUE(win32::WaitForClockWaiters(1, 5000));
  EXPECT_NE(first.wait_for(std::chrono::milliseconds(20)), std::future_status::ready) << "the bytes are not on the air yet";
  ASSERT_EQ(Pump(first), S_OK);
  const double rate = Source()->LockedStream()->bytesPerSecond;
  // A lower bound: the rate is that of the whole multiplex, and one service gets just a share of
  // it. One feed chunk is taken off because data arrives in chunks, and 20 ms are allowed for
  // rounding.
  EXPECT_GE(win32::ClockMs() - start + 20, static_cast<uint64_t>(1000.0 * (n - drivers::DvbSourceStream::kSampleBytes) / rate))
      << "bytes arrive at the multiplex's rate";
  // A second reader position, and bytes already read stay readable.
  auto second = std::async(std::launch::async, [&] { return reader_->SyncRead(n, n, reinterpret_cast<BYTE*>(got.data() + n)); });
  ASSERT_EQ(Pump(second), S_OK);
  EXPECT_EQ(got, file_.substr(0, 2 * n));
  std::string again(100, '\0');
  // Called on this thread with nobody moving the clock, so it has to be answered from bytes
  // already kept. Position 10 shows that reads need not start on a packet boundary.
  EXPECT_EQ(reader_->SyncRead(10, 100, reinterpret_cast<BYTE*>(again.data())), S_OK);
  EXPECT_EQ(again, file_.substr(10, 100));
  LONGLONG total = 0, available = 0;
  ASSERT_EQ(reader_->Length(&total, &available), S_OK);
  EXPECT_GE(available, 2 * n);
  // The reported total stays ahead of what has arrived, so a reader does not take the live edge
  // for the end.
  EXPECT_GT(total, available);
}

TEST_F(ReaderTest, QueuedRequestsCompleteInOrderAndAFlushEndsThem) {
  // Two buffers of 1880 bytes, one for each request below. Both samples are held until the end, so
  // a third GetBuffer would block.
  ALLOCATOR_PROPERTIES props{2, 188 * 10, 1, 0};
  IMemAllocator* alloc = nullptr;
  ASSERT_EQ(reader_->RequestAllocator(nullptr, &props, &alloc), S_OK);
  // GetBuffer fails on an allocator that has not been committed.
  ASSERT_EQ(alloc->Commit(), S_OK);
  IMediaSample *a = nullptr, *b = nullptr;
  ASSERT_EQ(alloc->GetBuffer(&a, nullptr, nullptr, 0), S_OK);
  ASSERT_EQ(alloc->GetBuffer(&b, nullptr, nullptr, 0), S_OK);
  const struct {
    IMediaSample* sample;
    LONGLONG pos;
    DWORD_PTR user;
  } cases[] = {{a, 0, 1}, {b, 188 * 10, 2}};
  for (const auto& c : cases) {
    // A request carries its byte range as sample times, with one byte equal to UNITS (10,000,000).
    // The second one covers bytes 1880 to 3760, so its times are 18,800,000,000 and
    // 37,600,000,000.
    REFERENCE_TIME t0 = c.pos * UNITS, t1 = (c.pos + 188 * 10) * UNITS;
    c.sample->SetTime(&t0, &t1);
    ASSERT_EQ(reader_->Request(c.sample, c.user), S_OK);
  }
  for (const auto& c : cases) {
    auto next = std::async(std::launch::async, [&] {
      IMediaSample* s = nullptr;
      DWORD_PTR user = 0;
      HRESULT hr;
      // A timeout means that the data is not there yet, so the wait is repeated until a sample or
      // another result comes back.
      while ((hr = reader_->WaitForNext(100, &s, &user)) == VFW_E_TIMEOUT) {
      }
      return std::make_tuple(hr, s, user);
    });
    auto [hr, s, user] = Pump(next);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(s, c.sample);
    EXPECT_EQ(user, c.user);
    BYTE* p = nullptr;
    s->GetPointer(&p);
    ASSERT_EQ(s->GetActualDataLength(), 188 * 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 188 * 10), file_.substr(c.pos, 188 * 10));
  }

  // A read far past the edge waits until a flush ends it; while flushing nothing is taken.
  std::string buf(188, '\0');
  // Position 67,108,864 lies far beyond anything aired so far, and the clock is not moved here, so
  // the flush alone can end this read.
  auto waiting = std::async(std::launch::async, [&] { return reader_->SyncRead(1 << 26, 188, reinterpret_cast<BYTE*>(buf.data())); });
  ASSERT_TRUE(win32::WaitForClockWaiters(1, 5000));
  ASSERT_EQ(reader_->BeginFlush(), S_OK);
  EXPECT_EQ(waiting.get(), VFW_E_WRONG_STATE);
  EXPECT_EQ(reader_->Request(a, 3), VFW_E_WRONG_STATE);
  IMediaSample* none = nullptr;
  DWORD_PTR user = 0;
  // Even with a timeout of 0 the answer is the flushing state, not a timeout.
  EXPECT_EQ(reader_->WaitForNext(0, &none, &user), VFW_E_WRONG_STATE);
  ASSERT_EQ(reader_->EndFlush(), S_OK);
  EXPECT_EQ(reader_->Request(a, 3), S_OK);
  auto after = std::async(std::launch::async, [&] {
    IMediaSample* s = nullptr;
    DWORD_PTR u = 0;
    HRESULT hr;
    while ((hr = reader_->WaitForNext(100, &s, &u)) == VFW_E_TIMEOUT) {
    }
    return std::make_pair(hr, u);
  });
  EXPECT_EQ(Pump(after), std::make_pair(S_OK, DWORD_PTR{3}));
  // Both samples go back before Decommit, so the allocator has no buffer outstanding when it shuts
  // down.
  a->Release();
  b->Release();
  alloc->Decommit();
  alloc->Release();
}

// Long after the window first fills (and its dropped front has been let go
// more than once), the last window of bytes behind the edge still reads back
// as aired, and what lies behind it is refused.
TEST_F(ReaderTest, TheWindowBehindTheEdgeStaysReadableAsTheFeedMovesOn) {
  using Stream = drivers::DvbSourceStream;
  // Two and a quarter windows, enough for the front to have been dropped repeatedly.
  const LONGLONG end = 2 * static_cast<LONGLONG>(Stream::kWindowBytes) + Stream::kWindowBytes / 4;
  // The multiplex bytes that carry that much of the program, by the share the fixture's loops show.
  const double share = static_cast<double>(file_.size()) / (4.0 * Source()->LockedStream()->bytes.size());
  // Converts program bytes to multiplex bytes. With a share of 0.25 the program needs 4 times end,
  // and the extra 5 percent makes that 4.2, because the share is an estimate. The next line checks
  // that it was enough.
  const std::string aired = AiredProgram(0x1001, static_cast<uint64_t>(1.05 * end / share));
  ASSERT_GE(static_cast<LONGLONG>(aired.size()), end);
  std::string got(100, '\0');
  auto last = std::async(std::launch::async, [&] { return reader_->SyncRead(end - 100, 100, reinterpret_cast<BYTE*>(got.data())); });
  // Steps of a whole second, and no upper limit as in Pump, because more than two windows of data
  // have to go by.
  while (last.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
    if (win32::ClockWaiterCount() > 0) win32::AdvanceClock(1000);
  ASSERT_EQ(last.get(), S_OK);
  EXPECT_EQ(got, aired.substr(end - 100, 100));

  // The edge is at most one feed chunk past the read's end, and at least a window stays behind it.
  const LONGLONG inside = end + Stream::kSampleBytes - Stream::kWindowBytes;
  std::string old(1000, '\0');
  ASSERT_EQ(reader_->SyncRead(inside, 1000, reinterpret_cast<BYTE*>(old.data())), S_OK);
  EXPECT_EQ(old, aired.substr(inside, 1000));
  // These 188 bytes finish one chunk before the earliest window start, which is end minus a
  // window. The spare chunk allows for the front being dropped a little late. The refusal comes at
  // once, so the call needs no second thread.
  const LONGLONG behind = end - Stream::kWindowBytes - Stream::kSampleBytes - 188;
  EXPECT_EQ(reader_->SyncRead(behind, 188, reinterpret_cast<BYTE*>(old.data())), E_INVALIDARG);
}

}  // namespace
