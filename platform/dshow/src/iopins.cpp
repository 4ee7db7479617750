/*
 * Connects an output pin to an input pin, settles which allocator supplies the buffers, and passes
 * samples and stream events downstream. On connection the output side fetches the peer's
 * IMemInputPin and then negotiates the allocator, which the input side stores through
 * NotifyAllocator. Samples travel through that transport interface, while end of stream, flushes
 * and new segments go to the connected IPin. The input side's flushing, end-of-stream and error
 * flags decide whether a sample is let in.
 */
#include "dshow/iopins.h"

CBaseOutputPin::CBaseOutputPin(LPCSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name)
    : CBasePin(objectName, filter, lock, phr, name, PINDIR_OUTPUT) {}

// The transport interface is fetched here because CompleteConnect negotiates through it. The
// reference stays in m_pInputPin until BreakConnect releases it.
HRESULT CBaseOutputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBasePin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  hr = pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&m_pInputPin));
  return FAILED(hr) ? VFW_E_NO_TRANSPORT : S_OK;
}

HRESULT CBaseOutputPin::CompleteConnect(IPin*) { return DecideAllocator(m_pInputPin, &m_pAllocator); }

// Handles a half-made connection too: each pointer is tested, released and nulled, so a second
// call does nothing.
HRESULT CBaseOutputPin::BreakConnect() {
  if (m_pAllocator) {
    // Decommit comes before Release because the input pin may hold its own reference, which would
    // keep the allocator alive and committed.
    m_pAllocator->Decommit();
    m_pAllocator->Release();
    m_pAllocator = nullptr;
  }
  if (m_pInputPin) {
    m_pInputPin->Release();
    m_pInputPin = nullptr;
  }
  return S_OK;
}

// GetBuffer hands out samples only from a committed allocator, so this must succeed before
// streaming. Decommitting in Inactive also frees a thread waiting in GetBuffer.
HRESULT CBaseOutputPin::Active() { return m_pAllocator ? m_pAllocator->Commit() : VFW_E_NO_ALLOCATOR; }
HRESULT CBaseOutputPin::Inactive() { return m_pAllocator ? m_pAllocator->Decommit() : VFW_E_NO_ALLOCATOR; }

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** alloc) {
  HRESULT hr = S_OK;
  auto* a = new (std::nothrow) CMemAllocator("Output allocator", nullptr, &hr);
  if (!a) return E_OUTOFMEMORY;
  // GetInterface adds the reference that the caller will own; the new object has none before this.
  return GetInterface(static_cast<IMemAllocator*>(a), reinterpret_cast<void**>(alloc));
}

// Tries the input pin's allocator first, then one of our own. An allocator is settled only when
// both DecideBufferSize and NotifyAllocator succeed. On success the caller owns one reference in
// *alloc; on failure *alloc is null and the last error is returned.
HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** alloc) {
  *alloc = nullptr;
  ALLOCATOR_PROPERTIES props{};
  // The result is ignored because a pin may state no requirements, as CBaseInputPin does with
  // E_NOTIMPL. The properties then stay zero, apart from the alignment raised to 1 below.
  pin->GetAllocatorRequirements(&props);
  if (props.cbAlign == 0) props.cbAlign = 1;
  HRESULT hr = pin->GetAllocator(alloc);
  if (SUCCEEDED(hr)) {
    hr = DecideBufferSize(*alloc, &props);
    if (SUCCEEDED(hr)) {
      hr = pin->NotifyAllocator(*alloc, FALSE);
      if (SUCCEEDED(hr)) return S_OK;
    }
  }
  // The rejected allocator has to be let go before InitAllocator overwrites the pointer.
  if (*alloc) {
    (*alloc)->Release();
    *alloc = nullptr;
  }
  hr = InitAllocator(alloc);
  if (SUCCEEDED(hr)) {
    hr = DecideBufferSize(*alloc, &props);
    if (SUCCEEDED(hr)) {
      hr = pin->NotifyAllocator(*alloc, FALSE);
      if (SUCCEEDED(hr)) return S_OK;
    }
  }
  if (*alloc) {
    (*alloc)->Release();
    *alloc = nullptr;
  }
  return hr;
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                          DWORD flags) {
  if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
  return m_pAllocator->GetBuffer(sample, start, stop, flags);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* sample) {
  if (!m_pInputPin) return VFW_E_NOT_CONNECTED;
  return m_pInputPin->Receive(sample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream() {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->EndOfStream();
}

HRESULT CBaseOutputPin::DeliverBeginFlush() {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->BeginFlush();
}

HRESULT CBaseOutputPin::DeliverEndFlush() {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->EndFlush();
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->NewSegment(start, stop, rate);
}

CBaseInputPin::CBaseInputPin(LPCSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name)
    : CBasePin(objectName, filter, lock, phr, name, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() {
  if (m_pAllocator) m_pAllocator->Release();
}

STDMETHODIMP CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IMemInputPin) return GetInterface(static_cast<IMemInputPin*>(this), ppv);
  return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseInputPin::CheckConnect(IPin* pin) { return CBasePin::CheckConnect(pin); }

HRESULT CBaseInputPin::BreakConnect() {
  // Drops the allocator agreed for this connection, so the next GetAllocator call creates a new
  // one.
  if (m_pAllocator) {
    m_pAllocator->Decommit();
    m_pAllocator->Release();
    m_pAllocator = nullptr;
  }
  return S_OK;
}

// Clears the state of the finished run. The run-time error flag survives EndFlush, so stopping is
// what resets it here.
HRESULT CBaseInputPin::Inactive() {
  m_bRunTimeError = FALSE;
  m_bAtEndOfStream = FALSE;
  m_bFlushing = FALSE;
  return S_OK;
}

STDMETHODIMP CBaseInputPin::GetAllocator(IMemAllocator** allocator) {
  if (!allocator) return E_POINTER;
  CAutoLock l(m_pLock);
  if (!m_pAllocator) {
    HRESULT hr = S_OK;
    auto* a = new (std::nothrow) CMemAllocator("Input allocator", nullptr, &hr);
    if (!a) return E_OUTOFMEMORY;
    // This first reference belongs to the pin; the caller's own is added below.
    a->NonDelegatingAddRef();
    m_pAllocator = static_cast<IMemAllocator*>(a);
  }
  *allocator = m_pAllocator;
  m_pAllocator->AddRef();
  return S_OK;
}

STDMETHODIMP CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
  if (!allocator) return E_POINTER;
  CAutoLock l(m_pLock);
  // The new allocator is referenced before the old one is released, since both may be the same
  // object when the peer hands back what GetAllocator gave it.
  allocator->AddRef();
  if (m_pAllocator) m_pAllocator->Release();
  m_pAllocator = allocator;
  m_bReadOnly = readOnly;
  return S_OK;
}

STDMETHODIMP CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

// The order sets the answer: flushing or end of stream yields S_FALSE, a quiet refusal, even when
// an error is also recorded. Callers must compare with S_OK, as SUCCEEDED would accept S_FALSE.
HRESULT CBaseInputPin::CheckStreaming() {
  if (IsStopped()) return VFW_E_WRONG_STATE;
  if (m_bFlushing || m_bAtEndOfStream) return S_FALSE;
  if (m_bRunTimeError) return VFW_E_RUNTIME_ERROR;
  return S_OK;
}

// Checks the sample and applies a type change attached to it, but does not touch its data. A
// result other than S_OK means the sample must not be processed.
STDMETHODIMP CBaseInputPin::Receive(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  AM_MEDIA_TYPE* mt = nullptr;
  if (sample->GetMediaType(&mt) == S_OK && mt) {
    CMediaType changed(*mt);
    // The local copy owns its own format block, so the sample's copy can be freed at once.
    DeleteMediaType(mt);
    hr = CheckMediaType(&changed);
    if (hr != S_OK) {
      // The error flag makes later samples fail in CheckStreaming until Inactive clears it.
      m_bRunTimeError = TRUE;
      EndOfStream();
      m_pFilter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
      return VFW_E_INVALIDMEDIATYPE;
    }
    hr = SetMediaType(&changed);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// *processed is both the index of the next sample and the count accepted. With three samples and
// S_FALSE for the second, it ends at 1 and S_FALSE is returned.
STDMETHODIMP CBaseInputPin::ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) {
  if (!samples || !processed) return E_POINTER;
  HRESULT hr = S_OK;
  *processed = 0;
  while (count-- > 0) {
    hr = Receive(samples[*processed]);
    if (hr != S_OK) break;
    ++*processed;
  }
  return hr;
}

// S_OK tells the upstream filter that Receive may block; S_FALSE would promise that it does not.
STDMETHODIMP CBaseInputPin::ReceiveCanBlock() { return S_OK; }

STDMETHODIMP CBaseInputPin::BeginFlush() {
  CAutoLock l(m_pLock);
  m_bFlushing = TRUE;
  return S_OK;
}

// End of stream is cleared along with flushing, so data can flow again after a seek from a stream
// that had already ended.
STDMETHODIMP CBaseInputPin::EndFlush() {
  CAutoLock l(m_pLock);
  m_bFlushing = FALSE;
  m_bAtEndOfStream = FALSE;
  return S_OK;
}
