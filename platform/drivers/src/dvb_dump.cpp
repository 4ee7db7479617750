// "DVB TS Dump" / "DVB Dump": an input pin that takes any stream, learns the
// receiver of its upstream tuner, and hands what it receives to the source
// filter it is attached to.
#include "drivers/dvb_dump.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "drivers/dvb_filters.h"
#include "drivers/receiver_state.h"
#include "dshow/iopins.h"

namespace drivers {

int DumpChannel::Receiver() const {
  std::lock_guard<std::mutex> l(lock_);
  return receiver_;
}

void DumpChannel::SetReceiver(int receiver) {
  std::lock_guard<std::mutex> l(lock_);
  receiver_ = receiver;
}

// Detaching discards what is queued, so a later attachment starts with fresh data.
void DumpChannel::SetAttached(bool on) {
  std::lock_guard<std::mutex> l(lock_);
  attached_ = on;
  if (!on) {
    chunks_.clear();
    bytes_ = front_ = 0;
  }
}

void DumpChannel::Push(const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> l(lock_);
  // Data that arrives while nothing is attached is dropped, not queued.
  if (!attached_ || size == 0) return;
  chunks_.emplace_back(reinterpret_cast<const char*>(data), size);
  bytes_ += size;
  // bytes_ is the total size of the queued chunks and front_ the part of the first one already
  // taken, so the difference is what is unread. The oldest chunks go first; the newest stays even
  // if it alone exceeds the limit.
  while (bytes_ - front_ > kMaxBytes && chunks_.size() > 1) {
    bytes_ -= chunks_.front().size();
    chunks_.pop_front();
    front_ = 0;
  }
}

// Does not wait for data: returns the number of bytes copied, which may be less than size, or 0
// when the queue is empty.
size_t DumpChannel::Take(uint8_t* out, size_t size) {
  std::lock_guard<std::mutex> l(lock_);
  size_t n = 0;
  while (n < size && !chunks_.empty()) {
    const std::string& c = chunks_.front();
    // With two chunks of 188 bytes and a size of 200, the first pass copies 188 and drops that
    // chunk; the second copies 12 and leaves front_ at 12.
    const size_t k = std::min(size - n, c.size() - front_);
    std::memcpy(out + n, c.data() + front_, k);
    n += k;
    front_ += k;
    if (front_ == c.size()) {
      bytes_ -= c.size();
      chunks_.pop_front();
      front_ = 0;
    }
  }
  return n;
}

namespace {

std::mutex g_dumpLock;
std::map<LONG_PTR, std::shared_ptr<DumpChannel>> g_dumps;
// Incremented before use, so the first handle is 0x4401.
LONG_PTR g_nextHandle = 0x4400;

class DvbDump;

class DumpInput final : public CBaseInputPin {
 public:
  DumpInput(DvbDump* dump, CCritSec* lock, HRESULT* phr);
  HRESULT CheckMediaType(const CMediaType* mt) override {
    // GUID_NULL is accepted so that a type with an open major type passes too.
    return *mt->Type() == MEDIATYPE_Stream || *mt->Type() == GUID_NULL ? S_OK : S_FALSE;
  }
  HRESULT CompleteConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  // The end of the stream is accepted without being passed on; data already queued can still be
  // taken.
  STDMETHODIMP EndOfStream() override { return S_OK; }

 private:
  // Not owned: the filter creates this pin and deletes it in its destructor.
  DvbDump* dump_;
};

class DvbDump final : public CBaseFilter, public IDvbDumpControl {
 public:
  explicit DvbDump(LPUNKNOWN outer)
      : CBaseFilter("DVB TS Dump", outer, &lock_, CLSID_DvbTsDump), channel(std::make_shared<DumpChannel>()) {
    HRESULT hr = S_OK;
    input_ = new DumpInput(this, &lock_, &hr);
    handle_ = RegisterDumpChannel(channel);
  }
  ~DvbDump() override {
    // Unregistering comes first, so the handle can no longer be found while the filter is torn
    // down. Whoever already holds the channel keeps it alive through the shared pointer.
    UnregisterDumpChannel(handle_);
    delete input_;
  }

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IDvbDumpControl) return GetInterface(static_cast<IDvbDumpControl*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override { return n == 0 ? input_ : nullptr; }
  // Hands out the handle under which FindDumpChannel finds this filter's channel.
  STDMETHODIMP GetValue(LONG_PTR* value) override {
    if (!value) return E_POINTER;
    *value = handle_;
    return S_OK;
  }

  std::shared_ptr<DumpChannel> channel;

 private:
  CCritSec lock_;
  DumpInput* input_;
  LONG_PTR handle_;
};

DumpInput::DumpInput(DvbDump* dump, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin("DVB Dump input", dump, lock, phr, L"Input"), dump_(dump) {}

HRESULT DumpInput::CompleteConnect(IPin* pin) {
  // The receiver is recorded only after the base class has accepted the connection.
  HRESULT hr = CBaseInputPin::CompleteConnect(pin);
  if (FAILED(hr)) return hr;
  // The tuner (or receiver) filter whose output this is names its receiver.
  dump_->channel->SetReceiver(ReceiverIndexOfPin(pin));
  return S_OK;
}

HRESULT DumpInput::BreakConnect() { return CBaseInputPin::BreakConnect(); }

STDMETHODIMP DumpInput::Receive(IMediaSample* sample) {
  // The base class decides whether the sample may be taken; any result other than S_OK, including
  // S_FALSE, goes back to the sender without queuing data.
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  BYTE* p = nullptr;
  // A negative length is raised to 0, which Push ignores.
  if (SUCCEEDED(sample->GetPointer(&p)) && p)
    dump_->channel->Push(p, static_cast<size_t>(std::max<LONG>(0, sample->GetActualDataLength())));
  return S_OK;
}

}  // namespace

LONG_PTR RegisterDumpChannel(std::shared_ptr<DumpChannel> channel) {
  std::lock_guard<std::mutex> l(g_dumpLock);
  const LONG_PTR h = ++g_nextHandle;
  g_dumps[h] = std::move(channel);
  return h;
}

void UnregisterDumpChannel(LONG_PTR handle) {
  std::lock_guard<std::mutex> l(g_dumpLock);
  g_dumps.erase(handle);
}

// Returns a shared pointer copied under the lock, so the channel outlives a later
// UnregisterDumpChannel; null for an unknown handle.
std::shared_ptr<DumpChannel> FindDumpChannel(LONG_PTR handle) {
  std::lock_guard<std::mutex> l(g_dumpLock);
  auto it = g_dumps.find(handle);
  return it == g_dumps.end() ? nullptr : it->second;
}

HRESULT CreateDvbDump(LPUNKNOWN outer, REFIID riid, void** ppv) {
  auto* f = new (std::nothrow) DvbDump(outer);
  if (!f) return E_OUTOFMEMORY;
  // A new object starts with a count of 0. This temporary reference lets the release below delete
  // the filter if the query fails, while a successful query leaves the caller's reference.
  f->NonDelegatingAddRef();
  HRESULT hr = f->NonDelegatingQueryInterface(riid, ppv);
  f->NonDelegatingRelease();
  return hr;
}

}  // namespace drivers
