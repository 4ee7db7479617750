// A sink for "Output": while the graph runs it pulls chunks through queued
// requests and keeps the bytes each one brought, until a read answers other
// than S_OK (the end of the file).
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "dshow/amfilter.h"
#include "dshow/uuids.h"
#include "filtertest/reader_pin.h"
#include "win32/clock.h"

namespace rcvtest {

DEFINE_GUID(CLSID_ReceiveSink, 0x7A3C0003, 0x2222, 0x4B4B, 0x90, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02);

// Pulls on a thread of its own, one request at a time. Pause starts that thread; Stop and the
// destructor join it. The test thread may look in meanwhile: data_ is read and grown under
// dataLock_, while the flags and the last result are atomics.
class CReceiveSink final : public CBaseFilter {
 public:
  explicit CReceiveSink(LONG chunk)
      : CBaseFilter("Receive sink", nullptr, &lock_, CLSID_ReceiveSink), chunk_(chunk), pin_(this, &lock_, &reader_) {}
  ~CReceiveSink() override { Halt(); }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? &pin_ : nullptr; }
  IPin* InPin() { return &pin_; }

  STDMETHODIMP Pause() override {
    // Pause may come again while the thread runs, and assigning to a joinable std::thread would
    // end the process. A thread that has finished by itself stays joinable, so pulling starts anew
    // only after Stop. data_ is not cleared then: a second run appends to the first.
    if (!thread_.joinable() && reader_) {
      halt_ = false;
      ended_ = false;
      thread_ = std::thread([this] { Pull(); });
    }
    return CBaseFilter::Pause();
  }
  STDMETHODIMP Stop() override {
    Halt();
    return CBaseFilter::Stop();
  }

  bool Ended() const { return ended_; }
  HRESULT LastResult() const { return last_; }
  std::vector<uint8_t> Data() {
    std::lock_guard<std::mutex> l(dataLock_);
    return data_;
  }
  size_t Received() {
    std::lock_guard<std::mutex> l(dataLock_);
    return data_.size();
  }

 private:
  void Halt() {
    // The flag goes up before the join, or Pull would go on to the file's end. A second call finds
    // nothing to join.
    halt_ = true;
    if (thread_.joinable()) thread_.join();
  }
  void Pull() {
    ALLOCATOR_PROPERTIES props{1, chunk_, 1, 0};
    IMemAllocator* alloc = nullptr;
    if (FAILED(reader_->RequestAllocator(nullptr, &props, &alloc))) return;
    alloc->Commit();
    LONGLONG pos = 0;
    while (!halt_ && !ended_) {
      IMediaSample* sample = nullptr;
      if (FAILED(alloc->GetBuffer(&sample, nullptr, nullptr, 0))) break;
      // IAsyncReader takes byte positions as times, one byte counting as 10,000,000 units: with
      // chunk_ 1000 the second request runs from 10,000,000,000 to 20,000,000,000.
      REFERENCE_TIME start = pos * 10000000, stop = (pos + chunk_) * 10000000;
      sample->SetTime(&start, &stop);
      if (FAILED(reader_->Request(sample, 1))) {
        sample->Release();
        break;
      }
      IMediaSample* done = nullptr;
      DWORD_PTR user = 0;
      HRESULT hr;
      while ((hr = reader_->WaitForNext(100, &done, &user)) == VFW_E_TIMEOUT) {
      }
      // The bytes are kept before the result is looked at, because the file's last, short chunk
      // comes along with S_FALSE.
      if (done) {
        BYTE* p = nullptr;
        done->GetPointer(&p);
        std::lock_guard<std::mutex> l(dataLock_);
        data_.insert(data_.end(), p, p + done->GetActualDataLength());
        // Moves on by what was delivered, not by chunk_, so the next request starts right behind
        // the last byte kept.
        pos += done->GetActualDataLength();
        done->Release();
      }
      last_ = hr;
      if (hr != S_OK) ended_ = true;
    }
    alloc->Decommit();
    alloc->Release();
  }

  CCritSec lock_;
  LONG chunk_;
  filtertest::ReaderInputPin pin_;
  IAsyncReader* reader_ = nullptr;
  std::atomic<bool> halt_{false}, ended_{false};
  std::atomic<HRESULT> last_{S_OK};
  std::thread thread_;
  std::mutex dataLock_;
  std::vector<uint8_t> data_;
};

}  // namespace rcvtest
