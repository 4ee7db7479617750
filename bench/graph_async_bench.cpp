// Bytes per second through the async reader: queued requests of transport
// packets, and a CPullPin pulling a whole stream.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "dshow/asyncrdr.h"
#include "dshow/pullpin.h"

namespace {

// Measures the async reader over a stream held in memory, so no disk time enters the figures. One
// benchmark queues requests on CAsyncIo and collects as many completions; the other lets a
// CPullPin pull the whole stream through a CAsyncReader and waits on a condition variable until
// the puller reports the end.
class CMemoryStream final : public CAsyncStream {
 public:
  explicit CMemoryStream(size_t size) : data_(size, 0x47) {}
  HRESULT SetPointer(LONGLONG pos) override {
    pos_ = pos;
    return pos <= static_cast<LONGLONG>(data_.size()) ? S_OK : S_FALSE;
  }
  HRESULT Read(BYTE* buffer, DWORD length, BOOL, LPDWORD read) override {
    // Clamps to what is left: with 100 bytes remaining, a 1316-byte request copies 100 and returns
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
  DWORD Alignment() override { return 1; }
  void Lock() override { lock_.lock(); }
  void Unlock() override { lock_.unlock(); }

 private:
  std::vector<BYTE> data_;
  LONGLONG pos_ = 0;
  std::mutex lock_;
};

const LONG kChunk = 188 * 7;

void BM_QueuedReads(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  CMemoryStream stream(kChunk * 1024);
  CAsyncIo io(&stream);
  std::vector<std::vector<BYTE>> buffers(static_cast<size_t>(depth), std::vector<BYTE>(kChunk));
  int64_t bytes = 0;
  for (auto _ : state) {
    // Each request has its own buffer, and the loop below takes one completion per request before
    // the next round reuses them.
    for (int i = 0; i < depth; ++i) io.Request(static_cast<LONGLONG>(i) * kChunk, kChunk, FALSE, buffers[i].data(), nullptr, i);
    for (int i = 0; i < depth; ++i) {
      LPVOID context = nullptr;
      DWORD_PTR user = 0;
      LONG actual = 0;
      io.WaitForNext(INFINITE, &context, &user, &actual);
      bytes += actual;
    }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_QueuedReads)->Arg(1)->Arg(8)->Arg(32);

class CCountingPuller final : public CPullPin {
 public:
  HRESULT Receive(IMediaSample* s) override {
    bytes += s->GetActualDataLength();
    return S_OK;
  }
  HRESULT EndOfStream() override {
    // ended is set under the mutex so that the waiter cannot test it and then miss the
    // notification.
    std::lock_guard<std::mutex> g(m);
    ended = true;
    cv.notify_all();
    return S_OK;
  }
  // An error counts as the end too, otherwise the benchmark would go on waiting.
  void OnError(HRESULT) override { EndOfStream(); }
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }
  int64_t bytes = 0;
  bool ended = false;
  std::mutex m;
  std::condition_variable cv;
};

void BM_PullWholeStream(benchmark::State& state) {
  CMemoryStream stream(8 << 20);
  auto* reader = new CAsyncReader("Reader", nullptr, &stream, nullptr);
  // Held until after Disconnect, so the reader outlives the puller's use of it.
  reader->NonDelegatingAddRef();
  CCountingPuller puller;
  puller.Connect(static_cast<IPin*>(reader->GetPin(0)), nullptr, state.range(0) != 0);
  for (auto _ : state) {
    // Cleared before Active, since the end may arrive before the wait below begins.
    puller.ended = false;
    puller.Active();
    {
      std::unique_lock<std::mutex> g(puller.m);
      puller.cv.wait(g, [&] { return puller.ended; });
    }
    puller.Inactive();
  }
  // The count is not reset between iterations, so it sums 8 MiB for each complete pass.
  state.SetBytesProcessed(puller.bytes);
  puller.Disconnect();
  reader->NonDelegatingRelease();
}
BENCHMARK(BM_PullWholeStream)->Arg(0)->Arg(1)->ArgNames({"sync"});

}  // namespace
