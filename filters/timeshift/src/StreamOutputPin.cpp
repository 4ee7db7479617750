#include "timeshift/StreamOutputPin.h"

#include <chrono>

namespace {

constexpr LONGLONG kUnits = 10000000;  // sample times count bytes in these units

// Bytes a request asks for: from its times when set, else the whole buffer.
LONG RequestLength(IMediaSample* sample) {
  REFERENCE_TIME start = 0, stop = 0;
  if (SUCCEEDED(sample->GetTime(&start, &stop)) && stop > start) {
    LONGLONG n = (stop - start) / kUnits;
    if (n > 0 && n <= sample->GetSize()) return static_cast<LONG>(n);
  }
  return sample->GetSize();
}

HRESULT ReadInto(CTimeShiftStream* stream, IMediaSample* sample) {
  BYTE* p = nullptr;
  HRESULT hr = sample->GetPointer(&p);
  if (FAILED(hr)) return hr;
  LONG actual = 0;
  hr = stream->Read(p, RequestLength(sample), &actual);
  sample->SetActualDataLength(actual);
  return hr;
}

}  // namespace

CStreamIoWorker::~CStreamIoWorker() { Stop(); }

void CStreamIoWorker::Stop() {
  {
    std::lock_guard<std::mutex> l(lock_);
    exit_ = true;
  }
  cv_.NotifyAll();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> l(lock_);
  exit_ = false;
  for (Item& i : queued_) done_.push_back({i.sample, i.user, VFW_E_WRONG_STATE});
  queued_.clear();
}

HRESULT CStreamIoWorker::Request(IMediaSample* sample, DWORD_PTR user) {
  if (!sample) return E_POINTER;
  std::lock_guard<std::mutex> l(lock_);
  if (flushing_) return VFW_E_WRONG_STATE;
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  queued_.push_back({sample, user, S_OK});
  cv_.NotifyAll();
  return S_OK;
}

void CStreamIoWorker::Run() {
  std::unique_lock<std::mutex> l(lock_);
  while (true) {
    cv_.WaitFor(l, INFINITE, [this] { return exit_ || !queued_.empty(); });
    if (exit_) return;
    Item item = queued_.front();
    queued_.pop_front();
    ++inFlight_;
    l.unlock();
    stream_->Lock();
    item.hr = ReadInto(stream_, item.sample);
    stream_->Unlock();
    l.lock();
    --inFlight_;
    done_.push_back(item);
    cv_.NotifyAll();
  }
}

HRESULT CStreamIoWorker::WaitForNext(DWORD msTimeout, IMediaSample** sample, DWORD_PTR* user) {
  if (!sample || !user) return E_POINTER;
  *sample = nullptr;
  std::unique_lock<std::mutex> l(lock_);
  // While flushing, "nothing left" only once the request being read is back too.
  auto ready = [this] { return !done_.empty() || (flushing_ && queued_.empty() && inFlight_ == 0); };
  if (!cv_.WaitFor(l, msTimeout, ready)) return VFW_E_TIMEOUT;
  if (done_.empty()) return VFW_E_WRONG_STATE;
  Item item = done_.front();
  done_.pop_front();
  *sample = item.sample;
  *user = item.user;
  return item.hr;
}

HRESULT CStreamIoWorker::SyncReadAligned(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  stream_->Lock();
  HRESULT hr = ReadInto(stream_, sample);
  stream_->Unlock();
  return hr;
}

void CStreamIoWorker::BeginFlush() {
  std::lock_guard<std::mutex> l(lock_);
  flushing_ = true;
  for (Item& i : queued_) done_.push_back({i.sample, i.user, VFW_E_WRONG_STATE});
  queued_.clear();
  cv_.NotifyAll();
}

void CStreamIoWorker::EndFlush() {
  std::lock_guard<std::mutex> l(lock_);
  flushing_ = false;
}

CStreamOutputPin::CStreamOutputPin(CBaseFilter* filter, CCritSec* lock, CTimeShiftStream* stream, HRESULT* phr)
    : CBasePin("Stream Out", filter, lock, phr, L"Stream Out", PINDIR_OUTPUT),
      stream_(stream),
      worker_(stream),
      offered_(&MEDIATYPE_Stream) {}

CStreamOutputPin::~CStreamOutputPin() { worker_.Stop(); }

STDMETHODIMP CStreamOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IAsyncReader) return GetInterface(static_cast<IStreamAsyncReader*>(this), ppv);
  return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

void CStreamOutputPin::SetOfferedType(const CMediaType& mt) {
  CAutoLock l(m_pLock);
  offered_.InitMediaType();
  offered_.SetType(mt.Type());
  offered_.SetSubtype(mt.Subtype());
}

HRESULT CStreamOutputPin::CheckMediaType(const CMediaType* mt) {
  CAutoLock l(m_pLock);
  return *mt->Type() == *offered_.Type() && *mt->Subtype() == *offered_.Subtype() ? S_OK : S_FALSE;
}

HRESULT CStreamOutputPin::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  CAutoLock l(m_pLock);
  *mt = offered_;
  return S_OK;
}

HRESULT CStreamOutputPin::Active() {
  stream_->SetAborting(false);
  worker_.EndFlush();
  return S_OK;
}

HRESULT CStreamOutputPin::Inactive() {
  stream_->SetAborting(true);
  worker_.BeginFlush();
  worker_.Stop();
  worker_.EndFlush();
  stream_->SetAborting(false);
  return S_OK;
}

STDMETHODIMP CStreamOutputPin::RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                                IMemAllocator** actual) {
  if (!props || !actual) return E_POINTER;
  *actual = nullptr;
  ALLOCATOR_PROPERTIES want = *props, got{};
  if (want.cbAlign < 1) want.cbAlign = 1;
  if (preferred && SUCCEEDED(preferred->SetProperties(&want, &got))) {
    preferred->AddRef();
    *actual = preferred;
    return S_OK;
  }
  HRESULT hr = S_OK;
  auto* mine = new (std::nothrow) CMemAllocator("Stream Out allocator", nullptr, &hr);
  if (!mine) return E_OUTOFMEMORY;
  mine->NonDelegatingAddRef();
  hr = mine->SetProperties(&want, &got);
  if (FAILED(hr)) {
    mine->NonDelegatingRelease();
    return hr;
  }
  *actual = mine;
  return S_OK;
}

STDMETHODIMP CStreamOutputPin::Request(IMediaSample* sample, DWORD_PTR user) { return worker_.Request(sample, user); }

STDMETHODIMP CStreamOutputPin::WaitForNext(DWORD msTimeout, IMediaSample** sample, DWORD_PTR* user) {
  return worker_.WaitForNext(msTimeout, sample, user);
}

STDMETHODIMP CStreamOutputPin::SyncReadAligned(IMediaSample* sample) { return worker_.SyncReadAligned(sample); }

STDMETHODIMP CStreamOutputPin::SyncRead(LONGLONG, LONG length, BYTE* buffer) {
  if (!buffer) return E_POINTER;
  LONG actual = 0;
  stream_->Lock();
  HRESULT hr = stream_->Read(buffer, length, &actual);
  stream_->Unlock();
  if (hr == S_OK && actual < length) return S_FALSE;
  return hr;
}

STDMETHODIMP CStreamOutputPin::Length(LONGLONG* total, LONGLONG* available) {
  if (!total || !available) return E_POINTER;
  *total = *available = CTimeShiftStream::kLength;
  return S_OK;
}

STDMETHODIMP CStreamOutputPin::BeginFlush() {
  FlushWorker(true);
  return S_OK;
}

STDMETHODIMP CStreamOutputPin::EndFlush() {
  FlushWorker(false);
  return S_OK;
}

void CStreamOutputPin::FlushWorker(bool begin) {
  if (begin) {
    stream_->SetAborting(true);
    worker_.BeginFlush();
  } else {
    worker_.EndFlush();
    stream_->SetAborting(false);
  }
}

STDMETHODIMP CStreamOutputPin::ConnectedBeginFlush() {
  IPin* peer = GetConnected();
  return peer ? peer->BeginFlush() : VFW_E_NOT_CONNECTED;
}

STDMETHODIMP CStreamOutputPin::ConnectedEndFlush() {
  IPin* peer = GetConnected();
  return peer ? peer->EndFlush() : VFW_E_NOT_CONNECTED;
}

STDMETHODIMP CStreamOutputPin::ConnectedEndOfStream() {
  IPin* peer = GetConnected();
  return peer ? peer->EndOfStream() : VFW_E_NOT_CONNECTED;
}
