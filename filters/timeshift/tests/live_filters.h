// Test filters around "DVB Time-Shift": a live source whose reader pin
// "Stream 1" airs a known byte sequence on the clock, and a sink that pulls
// from an asynchronous-reader pin while the graph runs.
#pragma once

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "dshow/amfilter.h"
#include "filtertest/reader_pin.h"
#include "win32/clock.h"

namespace tstest {

DEFINE_GUID(CLSID_LiveSource, 0x7A3C0001, 0x2222, 0x4B4B, 0x90, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);
DEFINE_GUID(CLSID_PullSink, 0x7A3C0002, 0x2222, 0x4B4B, 0x90, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);

// Byte n of the aired stream.
inline uint8_t LiveByte(uint64_t n) {
  uint64_t x = n * 0x9E3779B97F4A7C15ULL;
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ULL;
  return static_cast<uint8_t>(x >> 32);
}

inline CMediaType ProgramType() {
  CMediaType mt(&MEDIATYPE_Stream);
  mt.SetSubtype(&MEDIASUBTYPE_MPEG2_PROGRAM);
  mt.SetFormatType(&FORMAT_None);
  return mt;
}

// Airs bytesPerMs bytes per clock millisecond from its creation; reads take
// the next aired bytes whatever position they name, as a live tuner does.
class CLiveSource final : public CBaseFilter {
 public:
  class Pin final : public CBasePin, public IAsyncReader {
   public:
    explicit Pin(CLiveSource* f) : CBasePin("Stream 1", f, &f->lock_, nullptr, L"Stream 1", PINDIR_OUTPUT), f_(f) {}
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
      if (riid == IID_IAsyncReader) return GetInterface(static_cast<IAsyncReader*>(this), ppv);
      return CBasePin::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT CheckMediaType(const CMediaType* mt) override { return *mt == f_->type ? S_OK : S_FALSE; }
    HRESULT GetMediaType(int pos, CMediaType* mt) override {
      if (pos < 0) return E_INVALIDARG;
      if (pos > 0) return VFW_S_NO_MORE_ITEMS;
      *mt = f_->type;
      return S_OK;
    }
    STDMETHODIMP RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                  IMemAllocator** actual) override {
      if (!preferred) return E_FAIL;
      ALLOCATOR_PROPERTIES want = *props, got{};
      if (want.cbAlign < 1) want.cbAlign = 1;
      HRESULT hr = preferred->SetProperties(&want, &got);
      if (FAILED(hr)) return hr;
      preferred->AddRef();
      *actual = preferred;
      return S_OK;
    }
    STDMETHODIMP Request(IMediaSample*, DWORD_PTR) override { return E_NOTIMPL; }
    STDMETHODIMP WaitForNext(DWORD, IMediaSample**, DWORD_PTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SyncReadAligned(IMediaSample*) override { return E_NOTIMPL; }
    STDMETHODIMP SyncRead(LONGLONG, LONG length, BYTE* buffer) override { return f_->Air(length, buffer); }
    STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override {
      *total = *available = 1LL << 40;
      return S_OK;
    }
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }

   private:
    CLiveSource* f_;
  };

  explicit CLiveSource(uint64_t bytesPerMs)
      : CBaseFilter("Live source", nullptr, &lock_, CLSID_LiveSource), rate_(bytesPerMs), start_(win32::ClockMs()),
        pin_(this) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &pin_ : nullptr; }
  IPin* OutPin() { return &pin_; }
  uint64_t Cursor() { return cursor_; }

  HRESULT Air(LONG length, BYTE* buffer) {
    std::lock_guard<std::mutex> l(airLock_);
    uint64_t aired = (win32::ClockMs() - start_) * rate_;
    if (cursor_ + length > aired) return S_FALSE;  // not on the air yet
    for (LONG i = 0; i < length; ++i) buffer[i] = LiveByte(cursor_ + i);
    cursor_ += length;
    return S_OK;
  }

  CMediaType type = ProgramType();

 private:
  CCritSec lock_;
  std::mutex airLock_;
  uint64_t rate_;
  uint64_t start_;
  std::atomic<uint64_t> cursor_{0};
  Pin pin_;
};

// Pulls chunk bytes at a time while the graph runs, through SyncRead or
// (queued) through Request and WaitForNext; keeps them.
class CPullSink final : public CBaseFilter {
 public:
  explicit CPullSink(LONG chunk, bool queued = false)
      : CBaseFilter("Pull sink", nullptr, &lock_, CLSID_PullSink),
        chunk_(chunk),
        queued_(queued),
        pin_(this, &lock_, &reader_) {}
  ~CPullSink() override { Halt(); }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &pin_ : nullptr; }
  IPin* InPin() { return &pin_; }

  STDMETHODIMP Run(REFERENCE_TIME start) override {
    HRESULT hr = CBaseFilter::Run(start);
    running_ = true;
    return hr;
  }
  STDMETHODIMP Pause() override {
    running_ = false;
    if (!thread_.joinable() && reader_) {
      halt_ = false;
      thread_ = std::thread([this] { Pull(); });
    }
    return CBaseFilter::Pause();
  }
  STDMETHODIMP Stop() override {
    Halt();
    hold_ = false;  // a flush frees a stalled decoder
    {
      std::lock_guard<std::mutex> l(dataLock_);
      breaks_.push_back(data_.size());
    }
    return CBaseFilter::Stop();
  }

  // Stops reading while the graph runs, as a decoder that takes nothing, until the next stop.
  void Hold() { hold_ = true; }
  bool HeldIdle() const { return hold_ && !reading_; }
  // No read is under way and none starts until the graph runs again: what
  // Received answers from here on stays.
  bool Idle() const { return !running_ && !reading_; }
  size_t Received() {
    std::lock_guard<std::mutex> l(dataLock_);
    return data_.size();
  }
  std::vector<uint8_t> Data() {
    std::lock_guard<std::mutex> l(dataLock_);
    return data_;
  }
  // Where the bytes stood at each stop: what came after a break followed a flush.
  std::vector<size_t> Breaks() {
    std::lock_guard<std::mutex> l(dataLock_);
    return breaks_;
  }

 private:
  void Halt() {
    running_ = false;
    halt_ = true;
    if (reader_) reader_->BeginFlush();  // a read waiting for data returns
    if (thread_.joinable()) thread_.join();
    if (reader_) reader_->EndFlush();
  }
  void Pull() {
    if (queued_) return PullQueued();
    std::vector<BYTE> buf(chunk_);
    while (!halt_) {
      Reading r(this);
      if (!running_ || hold_ || reader_->SyncRead(0, chunk_, buf.data()) != S_OK) {
        r.Done();
        Sleep(1);
        continue;
      }
      std::lock_guard<std::mutex> l(dataLock_);
      data_.insert(data_.end(), buf.begin(), buf.end());
    }
  }

  void PullQueued() {
    ALLOCATOR_PROPERTIES props{2, chunk_, 1, 0};
    IMemAllocator* alloc = nullptr;
    if (FAILED(reader_->RequestAllocator(nullptr, &props, &alloc))) return;
    alloc->Commit();
    while (!halt_) {
      Reading r(this);
      IMediaSample* sample = nullptr;
      if (!running_ || hold_ || FAILED(alloc->GetBuffer(&sample, nullptr, nullptr, 0))) {
        r.Done();
        Sleep(1);
        continue;
      }
      REFERENCE_TIME start = 0, stop = static_cast<REFERENCE_TIME>(chunk_) * 10000000;
      sample->SetTime(&start, &stop);
      if (FAILED(reader_->Request(sample, 7))) {
        sample->Release();
        r.Done();
        Sleep(1);
        continue;
      }
      IMediaSample* done = nullptr;
      DWORD_PTR user = 0;
      // Without a clock deadline: the reader's worker is the thread that waits on the
      // clock for data, and a timed wait here would let the clock run on while it reads.
      HRESULT hr = reader_->WaitForNext(INFINITE, &done, &user);
      if (done) {
        BYTE* p = nullptr;
        done->GetPointer(&p);
        if (hr == S_OK && user == 7 && done->GetActualDataLength() == chunk_) {
          std::lock_guard<std::mutex> l(dataLock_);
          data_.insert(data_.end(), p, p + chunk_);
        }
        done->Release();
      }
      r.Done();
      if (hr != S_OK) Sleep(1);
    }
    alloc->Decommit();
    alloc->Release();
  }

  // Marks one turn of the pull loop, from before it looks at running_ until
  // its bytes are kept, so Idle never misses a read that started.
  struct Reading {
    explicit Reading(CPullSink* f) : f_(f) { f_->reading_ = true; }
    ~Reading() { Done(); }
    void Done() { f_->reading_ = false; }
    CPullSink* f_;
  };

  CCritSec lock_;
  LONG chunk_;
  bool queued_;
  filtertest::ReaderInputPin pin_;
  IAsyncReader* reader_ = nullptr;
  std::atomic<bool> running_{false}, halt_{false}, reading_{false}, hold_{false};
  std::thread thread_;
  std::mutex dataLock_;
  std::vector<uint8_t> data_;
  std::vector<size_t> breaks_;
};

}  // namespace tstest
