/*
 * Tests the asynchronous reader and the pulling input pin, from single requests up to a whole
 * filter graph. An in-memory stream with a gate can hold a read in progress, so queueing and
 * flushing are looked at in a known state. Further on, a sink filter pulls from the reader,
 * gathers the bytes under m_ and signals cv_ at the end of the stream; the tests wait for that
 * signal before they compare. The PullPinTest cases are set up for both queued and synchronous
 * reading.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "dshow/asyncrdr.h"
#include "dshow/pullpin.h"
#include "com/objbase.h"
#include "sarn/temp_home.h"
#include "win32/registry.h"

namespace {

// Bytes 0, 1, 2 ... in memory; reads can be held at a gate and are logged.
class CMemStream final : public CAsyncStream {
 public:
  explicit CMemStream(size_t size, DWORD align = 1) : data_(size), align_(align) {
    // Seven is odd, so the pattern repeats only after 256 bytes, and data from a slightly wrong
    // position does not match At.
    for (size_t i = 0; i < size; ++i) data_[i] = static_cast<BYTE>(i * 7);
  }
  HRESULT SetPointer(LONGLONG pos) override {
    // The end itself is a valid position: a read there gets 0 bytes and S_FALSE.
    if (pos > static_cast<LONGLONG>(data_.size())) return S_FALSE;
    pos_ = pos;
    return S_OK;
  }
  HRESULT Read(BYTE* buffer, DWORD length, BOOL, LPDWORD read) override {
    {
      std::unique_lock<std::mutex> g(m_);
      // The read is logged and counted before it stops at the gate, so WaitEntered can return
      // while the read is still held, and Log shows reads in the order they began.
      log_.push_back(pos_);
      ++entered_;
      cv_.notify_all();
      cv_.wait(g, [&] { return open_; });
    }
    // Near the end the read is cut short: 100 bytes asked for at 4000 of 4096 gives n = 96 and
    // S_FALSE.
    DWORD n = static_cast<DWORD>(std::min<LONGLONG>(length, static_cast<LONGLONG>(data_.size()) - pos_));
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    *read = n;
    return n == length ? S_OK : S_FALSE;
  }
  LONGLONG Size(LONGLONG* available) override {
    if (available) *available = static_cast<LONGLONG>(data_.size());
    return static_cast<LONGLONG>(data_.size());
  }
  DWORD Alignment() override { return align_; }
  void Lock() override { lock_.lock(); }
  void Unlock() override { lock_.unlock(); }

  void Close() { Set(false); }
  void Open() { Set(true); }
  void WaitEntered(int n) {
    std::unique_lock<std::mutex> g(m_);
    cv_.wait(g, [&] { return entered_ >= n; });
  }
  std::vector<LONGLONG> Log() {
    std::lock_guard<std::mutex> g(m_);
    return log_;
  }
  BYTE At(LONGLONG i) const { return data_[static_cast<size_t>(i)]; }

 private:
  void Set(bool open) {
    std::lock_guard<std::mutex> g(m_);
    // Changed under m_, which the waiting read also holds while it tests open_, so the wake-up
    // cannot fall between its test and its sleep.
    open_ = open;
    cv_.notify_all();
  }
  std::vector<BYTE> data_;
  DWORD align_;
  LONGLONG pos_ = 0;
  std::mutex lock_;
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = true;
  int entered_ = 0;
  std::vector<LONGLONG> log_;
};

TEST(AsyncIoTest, OverlappingRequestsAreServedInOrder) {
  CMemStream stream(4096);
  CAsyncIo io(&stream);
  stream.Close();
  // Overlapping and out-of-order ranges, all queued before the first read ends.
  const LONGLONG positions[] = {1000, 0, 1010, 500, 4000, 1005};
  // Each request has a buffer of its own, so overlapping ranges can be checked separately, and the
  // buffer's address doubles as the context that must come back.
  std::vector<std::vector<BYTE>> buffers(std::size(positions), std::vector<BYTE>(100));
  for (size_t i = 0; i < std::size(positions); ++i)
    ASSERT_EQ(io.Request(positions[i], 100, FALSE, buffers[i].data(), &buffers[i], i), S_OK);
  stream.WaitEntered(1);
  // The request held at the gate still counts as outstanding, so all six are expected here.
  EXPECT_EQ(io.Outstanding(), std::size(positions));
  stream.Open();
  for (size_t i = 0; i < std::size(positions); ++i) {
    LPVOID context = nullptr;
    DWORD_PTR user = 99;
    LONG actual = 0;
    HRESULT hr = io.WaitForNext(5000, &context, &user, &actual);
    EXPECT_EQ(user, i);
    EXPECT_EQ(context, &buffers[i]);
    // Of the six, just the one at 4000 crosses the end, as 4000 + 100 is 4100; it must report 96
    // bytes and S_FALSE.
    bool atEnd = positions[i] + 100 > 4096;
    EXPECT_EQ(hr, atEnd ? S_FALSE : S_OK) << "position " << positions[i];
    EXPECT_EQ(actual, atEnd ? 96 : 100);
    for (LONG b = 0; b < actual; ++b) ASSERT_EQ(buffers[i][b], stream.At(positions[i] + b));
  }
  // The log equals the request list, so ranges were neither sorted by position nor merged, and
  // none was read twice.
  EXPECT_EQ(stream.Log(), std::vector<LONGLONG>(std::begin(positions), std::end(positions)));
  LPVOID context = nullptr;
  DWORD_PTR user = 0;
  EXPECT_EQ(io.WaitForNext(0, &context, &user, nullptr), VFW_E_TIMEOUT);
}

TEST(AsyncIoTest, FlushAbortsWaitingRequestsAndHandsBackEveryOne) {
  CMemStream stream(4096);
  CAsyncIo io(&stream);
  // With the gate shut the first read cannot finish, which fixes the state the flush meets: one
  // request in progress and two waiting.
  stream.Close();
  BYTE buf[3][64];
  for (int i = 0; i < 3; ++i) ASSERT_EQ(io.Request(i * 64, 64, FALSE, buf[i], buf[i], i), S_OK);
  stream.WaitEntered(1);  // the first is being read, two wait

  ASSERT_EQ(io.BeginFlush(), S_OK);
  // New requests are refused from BeginFlush until EndFlush.
  EXPECT_EQ(io.Request(0, 64, FALSE, buf[0], buf[0], 9), VFW_E_WRONG_STATE);
  LPVOID context = nullptr;
  DWORD_PTR user = 0;
  EXPECT_EQ(io.WaitForNext(50, &context, &user, nullptr), VFW_E_TIMEOUT)
      << "the aborted ones wait behind the read still going on";
  stream.Open();
  // Results come back in request order: the read already under way completes with its 64 bytes,
  // and the two behind it are handed back as aborted with 0 bytes, so the owner gets each buffer
  // back.
  const HRESULT expected[] = {S_OK, HRESULT_FROM_WIN32(ERROR_OPERATION_ABORTED),
                              HRESULT_FROM_WIN32(ERROR_OPERATION_ABORTED)};
  for (int i = 0; i < 3; ++i) {
    LONG actual = -1;
    EXPECT_EQ(io.WaitForNext(5000, &context, &user, &actual), expected[i]) << i;
    EXPECT_EQ(user, static_cast<DWORD_PTR>(i));
    EXPECT_EQ(actual, i == 0 ? 64 : 0);
  }
  // The endless timeout is deliberate: if an empty queue did not answer during a flush, the test
  // would hang here.
  EXPECT_EQ(io.WaitForNext(INFINITE, &context, &user, nullptr), VFW_E_WRONG_STATE)
      << "while flushing an empty queue answers at once";
  EXPECT_EQ(context, nullptr);
  EXPECT_EQ(stream.Log(), (std::vector<LONGLONG>{0})) << "aborted requests are never read";

  ASSERT_EQ(io.EndFlush(), S_OK);
  // After EndFlush the queue must take and serve requests again; user value 7 shows that this
  // result belongs to the new request.
  EXPECT_EQ(io.Request(128, 64, FALSE, buf[2], buf[2], 7), S_OK);
  EXPECT_EQ(io.WaitForNext(5000, &context, &user, nullptr), S_OK);
  EXPECT_EQ(user, 7u);
}

TEST(AsyncIoTest, SynchronousReadsAndTheirRefusals) {
  // An alignment of 4 makes position 3, length 15 and position 2 break the grid in the cases
  // below, while position 8 with length 16 keeps to it.
  CMemStream stream(1000, 4);
  CAsyncIo io(&stream);
  // The buffer is aligned beyond the stream's 4 bytes, so a refusal can come only from the
  // position or the length.
  alignas(8) BYTE buf[64];
  LONG actual = 0;
  // The calls run while the array is being initialised, in the order written, so they share buf
  // and the later ones overwrite it.
  struct Case {
    const char* what;
    HRESULT expected;
    HRESULT got;
  } cases[] = {
      {"aligned read", S_OK, io.SyncReadAligned(8, 16, buf, &actual)},
      {"aligned read at an odd position", VFW_E_BADALIGN, io.SyncReadAligned(3, 16, buf, &actual)},
      {"aligned read of an odd length", VFW_E_BADALIGN, io.SyncReadAligned(8, 15, buf, &actual)},
      {"queued aligned read off the grid", VFW_E_BADALIGN, io.Request(2, 16, TRUE, buf, nullptr, 0)},
      {"plain read anywhere", S_OK, io.SyncRead(3, 5, buf)},
      {"plain read past the end", S_FALSE, io.SyncRead(990, 20, buf)},
      {"request beyond the end", HRESULT_FROM_WIN32(ERROR_HANDLE_EOF), io.Request(2000, 4, FALSE, buf, nullptr, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  // The last call to fill buf was the plain read at 990, which got the 10 bytes left of 1000; the
  // refused request after it must not have touched the buffer.
  EXPECT_EQ(buf[0], stream.At(990));
  LONGLONG total = 0, available = 0;
  EXPECT_EQ(io.Length(&total, &available), S_OK);
  EXPECT_EQ(total, 1000);
}

const GUID kStreamSubtype = MEDIASUBTYPE_MPEG2_TRANSPORT;

// A sink whose input pulls from the reader with CPullPin and keeps the bytes.
class CPullSink final : public CBaseFilter {
 public:
  class Puller final : public CPullPin {
   public:
    explicit Puller(CPullSink* f) : owner_(f) {}
    HRESULT Receive(IMediaSample* s) override { return owner_->OnSample(s); }
    HRESULT EndOfStream() override {
      std::lock_guard<std::mutex> g(owner_->m_);
      owner_->ended_ = true;
      owner_->cv_.notify_all();
      return S_OK;
    }
    // Called on the pulling thread without m_, so error_ is atomic and a test can poll it.
    void OnError(HRESULT hr) override { owner_->error_ = hr; }
    // Only timeouts are retried, and only when the test asks; other errors end the pulling.
    bool RetryRead(HRESULT hr) override { return owner_->retryTimeouts_ && hr == VFW_E_TIMEOUT; }
    HRESULT BeginFlush() override {
      std::lock_guard<std::mutex> g(owner_->m_);
      owner_->bytes_.clear();
      return S_OK;
    }
    HRESULT EndFlush() override { return S_OK; }

   private:
    CPullSink* owner_;
  };
  class Input final : public CBasePin {
   public:
    Input(CPullSink* f, HRESULT* phr) : CBasePin("Pull input", f, &f->lock_, phr, L"In", PINDIR_INPUT), owner_(f) {}
    HRESULT CheckMediaType(const CMediaType* mt) override {
      return *mt->Subtype() == kStreamSubtype ? S_OK : S_FALSE;
    }
    HRESULT CompleteConnect(IPin* peer) override {
      // Three buffers of 256 bytes, small enough that the 5000-byte file needs many samples and
      // the buffers have to be reused.
      ALLOCATOR_PROPERTIES props{3, 256, 1, 0};
      HRESULT hr = S_OK;
      auto* a = new CMemAllocator("Sink allocator", nullptr, &hr);
      // The reference taken here keeps the allocator alive through SetProperties and Connect; it
      // is dropped afterwards, and the puller must hold its own if it goes on using it.
      a->NonDelegatingAddRef();
      ALLOCATOR_PROPERTIES got{};
      a->SetProperties(&props, &got);
      hr = owner_->puller_.Connect(peer, a, owner_->sync_);
      a->NonDelegatingRelease();
      return hr;
    }
    HRESULT BreakConnect() override { return owner_->puller_.Disconnect(); }
    HRESULT Active() override { return owner_->puller_.Active(); }
    HRESULT Inactive() override { return owner_->puller_.Inactive(); }
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }

   private:
    CPullSink* owner_;
  };

  explicit CPullSink(bool sync) : CBaseFilter("Pull sink", nullptr, &lock_, GUID_NULL), sync_(sync), input_(this, nullptr) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &input_ : nullptr; }

  HRESULT OnSample(IMediaSample* s) {
    BYTE* p = nullptr;
    s->GetPointer(&p);
    std::lock_guard<std::mutex> g(m_);
    bytes_.insert(bytes_.end(), p, p + s->GetActualDataLength());
    ++samples_;
    // Zero means never stop. The test is for equality, so the stop happens once, at that very
    // sample, though samples_ goes on counting over later runs.
    if (stopAfter_ && samples_ == stopAfter_) {
      // Stops itself on the pulling thread, as a filter that rebuilds its graph does.
      m_.unlock();
      Stop();
      // m_ was given up for Stop because the puller's BeginFlush locks it too, and a std::mutex
      // cannot be taken twice by one thread. It must be held again here, since the guard g unlocks
      // it on leaving.
      m_.lock();
      stoppedItself_ = true;
      cv_.notify_all();
    }
    return S_OK;
  }
  bool WaitEnded() {
    std::unique_lock<std::mutex> g(m_);
    return cv_.wait_for(g, std::chrono::seconds(10), [&] { return ended_; });
  }

  CCritSec lock_;
  std::mutex m_;
  std::condition_variable cv_;
  bool sync_;
  bool ended_ = false;
  int samples_ = 0;
  int stopAfter_ = 0;
  bool stoppedItself_ = false;
  bool retryTimeouts_ = false;
  std::atomic<HRESULT> error_{S_OK};
  std::vector<BYTE> bytes_;
  Puller puller_{this};
  Input input_;
};

class PullPinTest : public sarn::test::HomeTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    std::string content(5000, '\0');
    // The pattern length 251 does not divide the 256-byte sample size, so each sample starts at
    // another value, the second at 256 % 251 = 5, and swapped or repeated samples show up.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
    home_.Write("stream.ts", content);
    expected_.assign(content.begin(), content.end());
    ASSERT_EQ(file_.Open("C:\\stream.ts"), S_OK);
    reader_ = new CAsyncReader("Reader", nullptr, &file_, nullptr);
    reader_->NonDelegatingAddRef();
    CMediaType mt(&MEDIATYPE_Stream);
    mt.SetSubtype(&kStreamSubtype);
    reader_->SetLoadType(mt);
    sink_ = new CPullSink(GetParam());
    sink_->NonDelegatingAddRef();
  }
  void TearDown() override {
    // Both filters are stopped before their pins are disconnected, and released last. file_ is a
    // member and is destroyed after this, so the reader's stream outlives the reader.
    sink_->Stop();
    reader_->Stop();
    sink_->GetPin(0)->Disconnect();
    reader_->GetPin(0)->Disconnect();
    sink_->NonDelegatingRelease();
    reader_->NonDelegatingRelease();
  }
  HRESULT ConnectAndRun() {
    HRESULT hr = reader_->GetPin(0)->Connect(sink_->GetPin(0), nullptr);
    if (FAILED(hr)) return hr;
    reader_->Run(0);
    return sink_->Run(0);
  }

  CFileAsyncStream file_;
  CAsyncReader* reader_ = nullptr;
  CPullSink* sink_ = nullptr;
  std::vector<BYTE> expected_;
};

// A stream whose third and fourth reads time out, as a live source with a gap in its signal.
class CGappyStream final : public CAsyncStream {
 public:
  explicit CGappyStream(CAsyncStream* inner) : inner_(inner) {}
  HRESULT SetPointer(LONGLONG pos) override { return inner_->SetPointer(pos); }
  HRESULT Read(BYTE* buffer, DWORD length, BOOL cancel, LPDWORD read) override {
    // The count goes up once per call, in the first comparison; the second just looks at it. Calls
    // 3 and 4 return without touching the inner stream, so no bytes are lost in the gap.
    if (++reads_ == 3 || reads_ == 4) {
      *read = 0;
      return VFW_E_TIMEOUT;
    }
    return inner_->Read(buffer, length, cancel, read);
  }
  LONGLONG Size(LONGLONG* available) override { return inner_->Size(available); }
  DWORD Alignment() override { return inner_->Alignment(); }
  void Lock() override { inner_->Lock(); }
  void Unlock() override { inner_->Unlock(); }

 private:
  CAsyncStream* inner_;
  int reads_ = 0;
};

// A synchronous puller that retries timed-out reads goes on where the gap
// began; one that does not ends with the error.
TEST_P(PullPinTest, TimedOutReadsAreRetriedWhenThePinAsks) {
  if (!GetParam()) GTEST_SKIP() << "retries are for synchronous pulling";
  for (bool retry : {true, false}) {
    SCOPED_TRACE(retry);
    // Made anew in each round, so the read count starts at zero and both rounds meet the gap at
    // the same place. It must outlive the reader, which is released before the round ends.
    CGappyStream gappy(&file_);
    auto* reader = new CAsyncReader("Gappy reader", nullptr, &gappy, nullptr);
    reader->NonDelegatingAddRef();
    CMediaType mt(&MEDIATYPE_Stream);
    mt.SetSubtype(&kStreamSubtype);
    reader->SetLoadType(mt);
    auto* sink = new CPullSink(true);
    sink->NonDelegatingAddRef();
    // Set before the pin starts pulling, because the pulling thread reads it without a lock.
    sink->retryTimeouts_ = retry;
    ASSERT_EQ(reader->GetPin(0)->Connect(sink->GetPin(0), nullptr), S_OK);
    reader->Run(0);
    sink->Run(0);
    if (retry) {
      ASSERT_TRUE(sink->WaitEnded());
      std::lock_guard<std::mutex> g(sink->m_);
      EXPECT_EQ(sink->bytes_, expected_);
    } else {
      // Without retries no end of stream is expected, so the error is polled for, about ten
      // seconds at most.
      for (int i = 0; i < 10000 && sink->error_ == S_OK; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_EQ(sink->error_.load(), VFW_E_TIMEOUT);
    }
    sink->Stop();
    reader->Stop();
    sink->GetPin(0)->Disconnect();
    reader->GetPin(0)->Disconnect();
    sink->NonDelegatingRelease();
    reader->NonDelegatingRelease();
  }
}

TEST_P(PullPinTest, PullsTheWholeFileInOrder) {
  ASSERT_EQ(ConnectAndRun(), S_OK);
  ASSERT_TRUE(sink_->WaitEnded());
  EXPECT_EQ(sink_->error_.load(), S_OK);
  EXPECT_EQ(sink_->bytes_, expected_);
  // Rounded up: 19 full samples carry 4864 bytes and a twentieth the last 136.
  EXPECT_EQ(sink_->samples_, (5000 + 255) / 256);
  REFERENCE_TIME duration = 0;
  sink_->puller_.Duration(&duration);
  // The puller's times count one byte as one second, UNITS being a second in reference time; 5000
  // bytes last 5000 seconds.
  EXPECT_EQ(duration, 5000 * UNITS);
}

TEST_P(PullPinTest, SeekPullsTheNewRange) {
  ASSERT_EQ(reader_->GetPin(0)->Connect(sink_->GetPin(0), nullptr), S_OK);
  // In the same scale this asks for bytes 1000 up to but not including 1600, so 600 bytes must
  // arrive. Seeking before Run makes the first pull start there.
  ASSERT_EQ(sink_->puller_.Seek(1000 * UNITS, 1600 * UNITS), S_OK);
  ASSERT_EQ(sink_->Run(0), S_OK);
  ASSERT_TRUE(sink_->WaitEnded());
  EXPECT_EQ(sink_->bytes_, std::vector<BYTE>(expected_.begin() + 1000, expected_.begin() + 1600));
  EXPECT_EQ(sink_->puller_.CurrentPosition(), 1600 * UNITS);
}

TEST_P(PullPinTest, StoppingFromThePullingThreadDoesNotWaitForItself) {
  sink_->stopAfter_ = 2;
  ASSERT_EQ(ConnectAndRun(), S_OK);
  {
    std::unique_lock<std::mutex> g(sink_->m_);
    ASSERT_TRUE(sink_->cv_.wait_for(g, std::chrono::seconds(10), [&] { return sink_->stoppedItself_; }));
  }
  FILTER_STATE state;
  sink_->GetState(0, &state);
  EXPECT_EQ(state, State_Stopped);
  // Two samples are 512 of 5000 bytes, so the end cannot have been reached when the sink stopped
  // itself.
  EXPECT_FALSE(sink_->ended_);
  // Running again starts a fresh thread from the start.
  sink_->stopAfter_ = 0;
  // The bytes of the first run are dropped, so the comparison below shows that the second run
  // began at byte 0 and not where the first one stopped.
  sink_->bytes_.clear();
  ASSERT_EQ(sink_->Run(0), S_OK);
  ASSERT_TRUE(sink_->WaitEnded());
  EXPECT_EQ(sink_->bytes_, expected_);
}

INSTANTIATE_TEST_SUITE_P(QueuedAndSync, PullPinTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sync" : "Queued"; });

}  // namespace

namespace {

// A puller whose thread never reads: its owner reads with SyncRead, as the
// time-shift input does.
class CIdlePuller final : public CPullPin {
 public:
  // No sample should ever be delivered, as Process does nothing; if one came, this error would
  // refuse it.
  HRESULT Receive(IMediaSample*) override { return E_UNEXPECTED; }
  HRESULT EndOfStream() override { return S_OK; }
  void OnError(HRESULT hr) override { errors.push_back(hr); }
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }
  std::vector<HRESULT> errors;

 protected:
  void Process() override {}
};

TEST(IdlePullPinTest, ThreadAnswersCommandsWhileTheOwnerReadsSynchronously) {
  CMemStream stream(1 << 20);
  auto* reader = new CAsyncReader("Reader", nullptr, &stream, nullptr);
  reader->NonDelegatingAddRef();
  CIdlePuller puller;
  // Without an allocator from the caller the puller must supply its own, which the checks below
  // expect to have 3 buffers of 65536 bytes.
  ASSERT_EQ(puller.Connect(static_cast<IPin*>(reader->GetPin(0)), nullptr, TRUE), S_OK);
  IMemAllocator* alloc = puller.GetAllocator();
  ALLOCATOR_PROPERTIES props{};
  alloc->GetProperties(&props);
  // GetAllocator hands out a counted reference, so it is given back once the properties are read.
  alloc->Release();
  EXPECT_EQ(props.cBuffers, 3);
  EXPECT_EQ(props.cbBuffer, 0x10000);
  REFERENCE_TIME duration = 0;
  puller.Duration(&duration);
  EXPECT_EQ(duration, (1LL << 20) * UNITS);

  // Several rounds show that the thread can be started again after it has ended, with the
  // connection kept throughout.
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(puller.Active(), S_OK);
    BYTE buf[16];
    EXPECT_EQ(puller.GetReader()->SyncRead(100, 16, buf), S_OK);
    EXPECT_EQ(buf[0], stream.At(100));
    // Starting 8 bytes before the end, a read of 16 gets just 8 and so returns S_FALSE.
    EXPECT_EQ(puller.GetReader()->SyncRead((1 << 20) - 8, 16, buf), S_FALSE) << "short at the end";
    ASSERT_EQ(puller.Inactive(), S_OK);
    EXPECT_FALSE(puller.ThreadExists());
  }
  // Three rounds of two reads each; a read by the puller's own thread would raise the count.
  EXPECT_EQ(stream.Log().size(), 6u) << "only the owner's reads";
  EXPECT_TRUE(puller.errors.empty());
  puller.Disconnect();
  reader->NonDelegatingRelease();
}

class FileSourceTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    win32::ReloadRegistry();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::string ts(188 * 20, '\0');
    // Twenty packets of 188 bytes, each starting with the transport stream sync byte 0x47. The
    // filler reaches 0x47 too, at offsets 71 and 171 for example, so a single match does not mark
    // a packet start.
    for (size_t i = 0; i < ts.size(); ++i) ts[i] = static_cast<char>(i % 188 == 0 ? 0x47 : i % 100);
    home_.Write("record.ts", ts);
    expected_.assign(ts.begin(), ts.end());
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph_)),
              S_OK);
  }
  void TearDown() override {
    // The graph has to be released before CoUninitialize, while COM is still up for this thread.
    graph_->Release();
    CoUninitialize();
  }
  IGraphBuilder* graph_ = nullptr;
  std::vector<BYTE> expected_;
};

TEST_F(FileSourceTest, AddSourceFilterOpensTheFileForAPullingInput) {
  IBaseFilter* source = nullptr;
  // A missing file must fail with the file system's own error, and the same graph must still
  // accept the next source.
  EXPECT_EQ(graph_->AddSourceFilter(L"C:\\missing.ts", L"Missing", &source),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  ASSERT_EQ(graph_->AddSourceFilter(L"C:\\record.ts", L"Recording", &source), S_OK);
  IFileSourceFilter* file = nullptr;
  ASSERT_EQ(source->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&file)), S_OK);
  LPOLESTR name = nullptr;
  CMediaType mt;
  ASSERT_EQ(file->GetCurFile(&name, &mt), S_OK);
  EXPECT_STREQ(name, L"C:\\record.ts");
  EXPECT_EQ(mt.subtype, MEDIASUBTYPE_MPEG2_TRANSPORT) << "told by the packets' sync bytes";
  // The name was allocated for the caller with the COM task allocator, so the test frees it.
  CoTaskMemFree(name);
  file->Release();

  auto* sink = new CPullSink(false);
  // The test keeps its own reference beside the graph's, so bytes_ can still be read whatever the
  // graph does with the filter.
  sink->NonDelegatingAddRef();
  ASSERT_EQ(graph_->AddFilter(sink, L"Sink"), S_OK);
  IPin* out = nullptr;
  ASSERT_EQ(source->FindPin(L"Output", &out), S_OK);
  ASSERT_EQ(graph_->ConnectDirect(out, sink->GetPin(0), nullptr), S_OK);
  IMediaControl* control = nullptr;
  graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  ASSERT_EQ(control->Run(), S_OK);
  ASSERT_TRUE(sink->WaitEnded());
  EXPECT_EQ(sink->bytes_, expected_);
  control->Stop();
  control->Release();
  out->Release();
  source->Release();
  sink->NonDelegatingRelease();
}

TEST_F(FileSourceTest, RenderFileWithoutAPullingFilterLeavesNothingBehind) {
  EXPECT_EQ(graph_->RenderFile(L"C:\\record.ts", nullptr), VFW_E_CANNOT_RENDER);
  IEnumFilters* e = nullptr;
  graph_->EnumFilters(&e);
  IBaseFilter* f = nullptr;
  // S_FALSE for the first filter means the graph is empty: the source that RenderFile added for
  // the attempt was taken out again when nothing could be connected to it.
  EXPECT_EQ(e->Next(1, &f, nullptr), S_FALSE);
  e->Release();
}

}  // namespace
