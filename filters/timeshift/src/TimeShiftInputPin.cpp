/*
 * Connects to an upstream pin in pull mode and hands the filter what it needs to read from it.
 * CheckConnect() makes the allocator and attaches pull_, CompleteConnect() passes on the type and
 * source, and BreakConnect() undoes both. While streaming, pull_ calls back into Receive(),
 * EndOfStream() and the flush methods, which take the filter's lock. Samples are only checked
 * against the streaming state here; their bytes are not stored.
 */
#include "timeshift/TimeShiftInputPin.h"

#include "timeshift/TimeShiftFilter.h"

CTimeShiftInputPin::CTimeShiftInputPin(CTimeShiftFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin("Stream In", filter, lock, phr, L"Stream In"), filter_(filter), pull_(this, filter) {}

CTimeShiftInputPin::~CTimeShiftInputPin() {
  pull_.Disconnect();
  ReleaseAllocator();
}

STDMETHODIMP CTimeShiftInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // Hiding IMemInputPin keeps upstream filters from pushing samples, so a connection has to go
  // through the pull interface.
  if (riid == IID_IMemInputPin) {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  return CBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
}

// Accepts every type; the call serves to note whether the stream is pure MPEG-2 audio.
HRESULT CTimeShiftInputPin::CheckMediaType(const CMediaType* mt) {
  filter_->SetAudioOnly(*mt->Type() == MEDIATYPE_Stream && *mt->Subtype() == MEDIASUBTYPE_MPEG2_AUDIO);
  return S_OK;
}

void CTimeShiftInputPin::ReleaseAllocator() {
  if (allocator_) allocator_->NonDelegatingRelease();
  allocator_ = nullptr;
}

// Returns a counted pointer for the caller to release, or null when no connection has made an
// allocator.
IMemAllocator* CTimeShiftInputPin::OwnAllocator() {
  CAutoLock l(m_pLock);
  if (!allocator_) return nullptr;
  allocator_->NonDelegatingAddRef();
  return allocator_;
}

HRESULT CTimeShiftInputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBaseInputPin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  // An earlier attempt that was refused may have left an allocator behind.
  ReleaseAllocator();
  allocator_ = new (std::nothrow) CSequentialAllocator(nullptr, &hr);
  if (!allocator_) return E_OUTOFMEMORY;
  allocator_->NonDelegatingAddRef();
  return pull_.Connect(pin, allocator_, TRUE);
}

HRESULT CTimeShiftInputPin::CompleteConnect(IPin* receivePin) {
  HRESULT hr = CBaseInputPin::CompleteConnect(receivePin);
  if (FAILED(hr)) return hr;
  CMediaType type(&MEDIATYPE_Stream);
  type.SetType(m_mt.Type());
  type.SetSubtype(m_mt.Subtype());
  // Must come before SetInputPin(), which offers this type on the output pin.
  filter_->SetOutputType(type);
  return filter_->SetInputPin(receivePin);
}

HRESULT CTimeShiftInputPin::BreakConnect() {
  // Also called when a connection is refused, before any was made.
  if (IsConnected()) filter_->DisconnectOutput();
  // pull_ works with the allocator, so it lets go before the allocator is released.
  pull_.Disconnect();
  ReleaseAllocator();
  return CBaseInputPin::BreakConnect();
}

HRESULT CTimeShiftInputPin::Active() {
  // Each start pulls from the beginning of the source again, up to the stop already set.
  HRESULT hr = pull_.Seek(0, pull_.RangeStop());
  if (FAILED(hr)) return hr;
  return pull_.Active();
}

HRESULT CTimeShiftInputPin::Inactive() {
  pull_.Inactive();
  return CBaseInputPin::Inactive();
}

STDMETHODIMP CTimeShiftInputPin::EndOfStream() {
  CAutoLock l(m_pLock);
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  return filter_->DeliverEndOfStream();
}

STDMETHODIMP CTimeShiftInputPin::BeginFlush() {
  CAutoLock l(m_pLock);
  HRESULT hr = CBaseInputPin::BeginFlush();
  if (FAILED(hr)) return hr;
  return filter_->DeliverBeginFlush();
}

STDMETHODIMP CTimeShiftInputPin::EndFlush() {
  CAutoLock l(m_pLock);
  HRESULT hr = CBaseInputPin::EndFlush();
  if (FAILED(hr)) return hr;
  return filter_->DeliverEndFlush();
}

STDMETHODIMP CTimeShiftInputPin::Receive(IMediaSample*) {
  CAutoLock l(m_pLock);
  HRESULT hr = CheckStreaming();
  if (hr == S_FALSE) return EndOfStream();
  return hr;
}
