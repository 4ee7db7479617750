// "Stream 1" of "DVB Source": the source's feed, waiting on the process clock
// until each chunk is due, read through IAsyncReader or pushed.
#include <algorithm>
#include <cstring>

#include "drivers/dvb_source.h"
#include "win32/clock.h"
#include "win32/handle.h"
#include "win32/sync.h"

namespace drivers {

DvbSourceStream::DvbSourceStream(DvbSource* source, HRESULT* phr)
    : CSourceStream("Stream 1", phr, source, L"Stream 1"), source_(source) {
  // The event is manual-reset, so one Wake releases the worker and reader calls waiting at that
  // moment. A signal set just before a wait also stays visible until someone resets it.
  wake_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

DvbSourceStream::~DvbSourceStream() {
  if (wake_) CloseHandle(wake_);
}

STDMETHODIMP DvbSourceStream::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // Offering the reader interface on the pin itself is what lets a downstream filter pull from it
  // instead of being pushed to.
  if (riid == IID_IAsyncReader) return GetInterface(static_cast<IAsyncReader*>(this), ppv);
  return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT DvbSourceStream::CheckConnect(IPin* pin) {
  HRESULT hr = CBasePin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  // The other pin's interfaces choose the mode. With IMemInputPin samples are pushed by the
  // worker; without it the connection is still accepted, and the other side is expected to read.
  hr = pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&m_pInputPin));
  pulled_ = FAILED(hr);
  // The base class uses and releases this pointer, so it must be null when no interface was
  // obtained.
  if (pulled_) m_pInputPin = nullptr;
  return S_OK;
}

HRESULT DvbSourceStream::CompleteConnect(IPin* receivePin) {
  // The base step negotiates an allocator through IMemInputPin, which a pulled connection does not
  // have.
  return pulled_ ? S_OK : CSourceStream::CompleteConnect(receivePin);
}

HRESULT DvbSourceStream::BreakConnect() {
  // The mode belongs to one connection; the next CheckConnect decides it afresh.
  pulled_ = false;
  return CSourceStream::BreakConnect();
}

HRESULT DvbSourceStream::GetMediaType(CMediaType* mt) {
  CMediaType t(&MEDIATYPE_Stream);
  t.SetSubtype(source_->RadioFeed() ? &MEDIASUBTYPE_MPEG2_AUDIO : &MEDIASUBTYPE_MPEG2_PROGRAM);
  t.SetFormatType(&FORMAT_None);
  t.SetTemporalCompression(FALSE);
  t.SetVariableSize();
  *mt = t;
  return S_OK;
}

HRESULT DvbSourceStream::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) {
  ALLOCATOR_PROPERTIES want{8, static_cast<LONG>(kSampleBytes), 1, 0}, got{};
  // Eight buffers are the minimum. A request for 20 is honoured, while one for 2 is raised to 8.
  if (props && props->cBuffers > want.cBuffers) want.cBuffers = props->cBuffers;
  HRESULT hr = alloc->SetProperties(&want, &got);
  if (FAILED(hr)) return hr;
  // An allocator may succeed and still grant smaller buffers, so the size it actually gave is
  // checked.
  return got.cbBuffer >= static_cast<LONG>(kSampleBytes) ? S_OK : E_FAIL;
}

void DvbSourceStream::Wake() {
  if (wake_) SetEvent(wake_);
}

// The worker must not start a wait on the clock while it is being stopped:
// nothing may advance a virtual clock then.
HRESULT DvbSourceStream::Inactive() {
  if (pulled_) {
    // Pull mode has no worker to stop. Raising the counter lets a ReadLive that is in progress
    // notice the stop even if the pin is started again before it wakes.
    std::lock_guard<std::mutex> l(readLock_);
    running_ = false;
    ++stops_;
    Wake();
    return S_OK;
  }
  // The flag must be set before Wake, because the worker then stops resetting the event and its
  // waits return at once. It is cleared only after the base class has ended the thread.
  stopping_ = true;
  Wake();
  HRESULT hr = CSourceStream::Inactive();
  stopping_ = false;
  return hr;
}

HRESULT DvbSourceStream::Active() {
  if (!pulled_) return CSourceStream::Active();
  std::lock_guard<std::mutex> l(readLock_);
  // Each run starts with an empty window, so position 0 means the first byte delivered after this
  // start.
  window_.clear();
  windowHead_ = 0;
  windowStart_ = 0;
  edge_ = 0;
  running_ = true;
  return S_OK;
}

HRESULT DvbSourceStream::FillBuffer(IMediaSample* sample) {
  BYTE* p = nullptr;
  sample->GetPointer(&p);
  const size_t room = static_cast<size_t>(sample->GetSize());
  DWORD wait = 0;
  const size_t n = source_->NextChunk(p, room, &wait);
  sample->SetActualDataLength(static_cast<LONG>(n));
  // S_FALSE would end the stream in the base class loop. DoBufferProcessingLoop replaces that loop
  // and fetches chunks itself, so an empty feed there only means waiting.
  return n ? S_OK : S_FALSE;
}

HRESULT DvbSourceStream::DoBufferProcessingLoop() {
  DWORD com;
  for (;;) {
    for (;;) {
      // The reset comes before the request check and the feed call. A Wake that arrives after it
      // stays signalled and ends the next wait; a reset just before waiting could erase it.
      if (!stopping_ && wake_) ResetEvent(wake_);
      if (CheckRequest(&com)) break;
      DWORD wait = 0;
      IMediaSample* sample = nullptr;
      HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
      if (FAILED(hr)) {
        // No buffer is available, for instance because the allocator is decommitted. The short
        // pause keeps the loop from spinning until a command arrives.
        WaitForSingleObject(wake_, 1);
        continue;
      }
      BYTE* p = nullptr;
      sample->GetPointer(&p);
      const size_t room = static_cast<size_t>(sample->GetSize());
      const size_t n = source_->NextChunk(p, room, &wait);
      if (n == 0) {
        // The empty buffer goes back before the wait, so it is not withheld from the allocator
        // meanwhile.
        sample->Release();
        // Bounded, so a request that comes without Wake is still seen.
        WaitForSingleObject(wake_, wait == INFINITE ? 200 : wait);
        continue;
      }
      sample->SetActualDataLength(static_cast<LONG>(n));
      // A downstream filter that is not running yet gets the same bytes again
      // shortly; S_FALSE means it wants no more until the next command.
      hr = Deliver(sample);
      // Up to 100 retries at 5 ms give the receiver about half a second. A pending command ends
      // them early, and the sample is then released undelivered.
      for (int retry = 0; FAILED(hr) && retry < 100 && !CheckRequest(&com); ++retry) {
        WaitForSingleObject(wake_, 5);
        hr = Deliver(sample);
      }
      sample->Release();
      if (hr == S_FALSE) return S_OK;
    }
    // Run and pause are answered here and streaming continues. Other commands stay pending,
    // because CheckRequest only peeks, and the base class thread procedure handles them after the
    // return.
    if (com == CMD_RUN || com == CMD_PAUSE) {
      GetRequest();
      Reply(S_OK);
    } else {
      return S_OK;
    }
  }
}

// --- Reader side ---

HRESULT DvbSourceStream::ReadLive(LONGLONG position, LONG length, BYTE* buffer, uint64_t deadlineMs) {
  if (position < 0 || length < 0 || (length > 0 && !buffer)) return E_INVALIDARG;
  std::unique_lock<std::mutex> l(readLock_);
  const LONGLONG end = position + length;
  // The snapshot lets the loop tell a stop during this call from one that happened before it.
  const uint64_t stops = stops_;
  for (;;) {
    // A read in progress when the run stops ends; one made while stopped waits for the run.
    if (flushing_ || stops_ != stops) return VFW_E_WRONG_STATE;
    DWORD wait = INFINITE;
    if (running_) {
      // Bytes before the window have been dropped and cannot be read again. A range too long for
      // the window also ends here once its start is dropped.
      if (position < windowStart_) return E_INVALIDARG;
      // The range is complete when the window reaches its end. With a window start of 1000 and 500
      // bytes held, a read ending at 1500 is served and one ending at 1501 needs more data.
      if (end <= windowStart_ + static_cast<LONGLONG>(window_.size() - windowHead_)) break;
      if (!stopping_ && wake_) ResetEvent(wake_);
      // The feed writes straight behind the window's end.
      const size_t at = window_.size();
      window_.resize(at + kSampleBytes);
      const size_t n = source_->NextChunk(reinterpret_cast<uint8_t*>(window_.data() + at), kSampleBytes, &wait);
      // The room added for the chunk is cut back to what arrived, so an empty feed leaves the
      // window as it was.
      window_.resize(at + n);
      if (n) {
        const size_t held = window_.size() - windowHead_;
        // Trimming waits for one sample's excess and then cuts back to the window size. If the
        // sizes were 100 and 10, holding 112 would drop 12 and move head and start on by 12. The
        // string itself is erased only when the head has grown to a full window, which saves
        // moving the data each time.
        if (held > kWindowBytes + kSampleBytes) {
          const size_t drop = held - kWindowBytes;
          windowHead_ += drop;
          windowStart_ += static_cast<LONGLONG>(drop);
          if (windowHead_ >= kWindowBytes) {
            window_.erase(0, windowHead_);
            windowHead_ = 0;
          }
        }
        edge_ = windowStart_ + static_cast<LONGLONG>(window_.size() - windowHead_);
        continue;
      }
    }
    const uint64_t now = win32::ClockMs();
    // The deadline is tested after the window, so a read with no time left still succeeds when its
    // bytes are there.
    if (now >= deadlineMs) return VFW_E_TIMEOUT;
    // Bounded, so a stop or a flush that comes without Wake is still seen.
    DWORD ms = wait == INFINITE ? 200 : std::max<DWORD>(wait, 1);
    ms = static_cast<DWORD>(std::min<uint64_t>(ms, deadlineMs - now));
    // The lock must be free during the wait, or Active and Inactive could not change the run
    // state. The loop then checks everything again.
    l.unlock();
    WaitForSingleObject(wake_, ms);
    l.lock();
  }
  if (length) std::memcpy(buffer, window_.data() + windowHead_ + (position - windowStart_), static_cast<size_t>(length));
  return S_OK;
}

STDMETHODIMP DvbSourceStream::RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                               IMemAllocator** actual) {
  if (!props || !actual) return E_POINTER;
  *actual = nullptr;
  ALLOCATOR_PROPERTIES want = *props, got{};
  // Properties left unset get usable defaults; values the caller did set are kept.
  if (want.cBuffers < 1) want.cBuffers = 3;
  if (want.cbBuffer < 1) want.cbBuffer = static_cast<LONG>(kSampleBytes);
  if (want.cbAlign < 1) want.cbAlign = 1;
  // The caller's allocator is used if it accepts the properties, with a reference added for the
  // returned pointer. Otherwise one is created here.
  if (preferred && SUCCEEDED(preferred->SetProperties(&want, &got))) {
    preferred->AddRef();
    *actual = preferred;
    return S_OK;
  }
  HRESULT hr = S_OK;
  auto* mine = new (std::nothrow) CMemAllocator("Stream 1 allocator", nullptr, &hr);
  if (!mine) return E_OUTOFMEMORY;
  // A new allocator starts without references. This one passes to the caller on success, or its
  // release deletes the object on failure.
  mine->NonDelegatingAddRef();
  hr = mine->SetProperties(&want, &got);
  if (FAILED(hr)) {
    mine->NonDelegatingRelease();
    return hr;
  }
  *actual = mine;
  return S_OK;
}

namespace {

// The byte range a sample's times name, bounded by its size.
HRESULT SampleRange(IMediaSample* sample, LONGLONG* pos, LONG* length, BYTE** buffer) {
  // In pull mode sample times carry byte positions multiplied by UNITS, which is 10,000,000. A
  // start of 20,480,000,000 and a stop of 40,960,000,000 mean 2048 bytes from position 2048.
  REFERENCE_TIME start = 0, stop = 0;
  HRESULT hr = sample->GetTime(&start, &stop);
  if (FAILED(hr)) return hr;
  if (start < 0 || stop < start) return E_INVALIDARG;
  *pos = start / UNITS;
  *length = static_cast<LONG>(std::min<LONGLONG>((stop - start) / UNITS, sample->GetSize()));
  return sample->GetPointer(buffer);
}

}  // namespace

STDMETHODIMP DvbSourceStream::Request(IMediaSample* sample, DWORD_PTR user) {
  if (!sample) return E_POINTER;
  if (flushing_) return VFW_E_WRONG_STATE;
  LONGLONG pos = 0;
  LONG length = 0;
  BYTE* buffer = nullptr;
  HRESULT hr = SampleRange(sample, &pos, &length, &buffer);
  if (FAILED(hr)) return hr;
  {
    std::lock_guard<std::mutex> l(queueLock_);
    queue_.push_back(Pending{sample, user});
  }
  Wake();  // a WaitForNext on an empty queue looks again
  return S_OK;
}

STDMETHODIMP DvbSourceStream::WaitForNext(DWORD msTimeout, IMediaSample** sample, DWORD_PTR* user) {
  if (!sample || !user) return E_POINTER;
  *sample = nullptr;
  *user = 0;
  const uint64_t deadline = msTimeout == INFINITE ? UINT64_MAX : win32::ClockMs() + msTimeout;
  Pending next{};
  {
    std::lock_guard<std::mutex> l(queueLock_);
    if (queue_.empty()) {
      if (flushing_) return VFW_E_WRONG_STATE;
    } else {
      // The request is only looked at, not removed, so a timeout leaves it for the next call.
      // Overlapping calls would work on the same entry.
      next = queue_.front();
    }
  }
  if (!next.sample) {
    // Nothing queued: wait for a request or a flush until the timeout.
    WaitForSingleObject(wake_, msTimeout == INFINITE ? 200 : msTimeout);
    return VFW_E_TIMEOUT;
  }
  LONGLONG pos = 0;
  LONG length = 0;
  BYTE* buffer = nullptr;
  // During a flush each queued sample is still handed back, marked as aborted, so the reader
  // regains its buffers one call at a time.
  HRESULT hr = flushing_ ? HRESULT_FROM_WIN32(ERROR_OPERATION_ABORTED) : SampleRange(next.sample, &pos, &length, &buffer);
  if (hr == S_OK) {
    hr = ReadLive(pos, length, buffer, deadline);
    if (hr == VFW_E_TIMEOUT) return hr;  // still queued
    if (hr == VFW_E_WRONG_STATE) hr = HRESULT_FROM_WIN32(ERROR_OPERATION_ABORTED);
  }
  {
    std::lock_guard<std::mutex> l(queueLock_);
    queue_.pop_front();
  }
  // A failed read returns its sample too, with length zero so that old contents are not taken for
  // data.
  next.sample->SetActualDataLength(hr == S_OK ? length : 0);
  *sample = next.sample;
  *user = next.user;
  return hr;
}

STDMETHODIMP DvbSourceStream::SyncReadAligned(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  LONGLONG pos = 0;
  LONG length = 0;
  BYTE* buffer = nullptr;
  HRESULT hr = SampleRange(sample, &pos, &length, &buffer);
  if (FAILED(hr)) return hr;
  // Without a deadline this returns when the data is there, when a stop or flush interrupts it, or
  // when the range has left the window.
  hr = ReadLive(pos, length, buffer, UINT64_MAX);
  sample->SetActualDataLength(hr == S_OK ? length : 0);
  return hr;
}

STDMETHODIMP DvbSourceStream::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
  return ReadLive(position, length, buffer, UINT64_MAX);
}

STDMETHODIMP DvbSourceStream::Length(LONGLONG* total, LONGLONG* available) {
  // A live feed has no real end, so the total is a fixed constant. The available part is the end
  // of the window, read from edge_ without taking the read lock.
  if (!total || !available) return E_POINTER;
  *total = kLiveLength;
  *available = edge_.load();
  return S_OK;
}

STDMETHODIMP DvbSourceStream::BeginFlush() {
  // The flag is set before the event, so a thread that wakes sees the flush.
  flushing_ = true;
  Wake();
  return S_OK;
}

STDMETHODIMP DvbSourceStream::EndFlush() {
  flushing_ = false;
  return S_OK;
}

}  // namespace drivers
