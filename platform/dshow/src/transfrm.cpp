/*
 * Turns samples that arrive at an input pin into samples sent from an output pin, within the call
 * that brought them. The pins hold little logic of their own: they pass connection, type and
 * streaming calls to the filter, whose overridable methods decide, and then to their base classes.
 * The input has to be connected first, because the output's types are checked against the input's
 * current type. m_csFilter guards state changes and flushes, and m_csReceive is held while a
 * sample or the end of the stream goes through. Stop and Pause take m_csFilter before m_csReceive,
 * so code that holds m_csReceive must not wait for m_csFilter.
 */
#include "dshow/transfrm.h"

#include <cwchar>

CTransformInputPin::CTransformInputPin(LPCSTR objectName, CTransformFilter* filter, HRESULT* phr, LPCWSTR name)
    : CBaseInputPin(objectName, filter, &filter->m_csFilter, phr, name), m_pTransformFilter(filter) {}

HRESULT CTransformInputPin::CheckConnect(IPin* pin) {
  // The filter is asked first, so its refusal ends the attempt before the base class looks at the
  // other pin.
  HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_INPUT, pin);
  return FAILED(hr) ? hr : CBaseInputPin::CheckConnect(pin);
}

HRESULT CTransformInputPin::BreakConnect() {
  m_pTransformFilter->BreakConnect(PINDIR_INPUT);
  return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::CompleteConnect(IPin* receivePin) {
  HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_INPUT, receivePin);
  return FAILED(hr) ? hr : CBaseInputPin::CompleteConnect(receivePin);
}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType* mt) {
  HRESULT hr = m_pTransformFilter->CheckInputType(mt);
  // Compares with S_OK rather than using FAILED, so an S_FALSE from the filter also counts as a
  // refusal and goes back unchanged.
  if (hr != S_OK) return hr;
  CTransformOutputPin* out = m_pTransformFilter->m_pOutput;
  // With the output already connected, a new input type must also convert to the type agreed
  // downstream, or the two connections would no longer fit together.
  if (out && out->IsConnected()) return m_pTransformFilter->CheckTransform(mt, &out->CurrentMediaType());
  return S_OK;
}

HRESULT CTransformInputPin::SetMediaType(const CMediaType* mt) {
  HRESULT hr = CBasePin::SetMediaType(mt);
  return FAILED(hr) ? hr : m_pTransformFilter->SetMediaType(PINDIR_INPUT, mt);
}

HRESULT CTransformInputPin::CheckStreaming() {
  CTransformOutputPin* out = m_pTransformFilter->m_pOutput;
  if (!out || !out->IsConnected()) return VFW_E_NOT_CONNECTED;
  return CBaseInputPin::CheckStreaming();
}

STDMETHODIMP CTransformInputPin::Receive(IMediaSample* sample) {
  // Held through Transform and the delivery downstream, so samples go through one at a time and
  // Stop can wait for the one in progress.
  CAutoLock l(&m_pTransformFilter->m_csReceive);
  HRESULT hr = CBaseInputPin::Receive(sample);
  // S_FALSE from the base class ends here too and reaches the caller as it is; the sample is then
  // not transformed.
  if (hr != S_OK) return hr;
  return m_pTransformFilter->Receive(sample);
}

STDMETHODIMP CTransformInputPin::EndOfStream() {
  CAutoLock l(&m_pTransformFilter->m_csReceive);
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  return m_pTransformFilter->EndOfStream();
}

STDMETHODIMP CTransformInputPin::BeginFlush() {
  // Takes the filter lock and not m_csReceive: a Receive blocked downstream holds that one, and
  // the flush is what has to release it.
  CAutoLock l(&m_pTransformFilter->m_csFilter);
  if (!IsConnected() || !m_pTransformFilter->m_pOutput->IsConnected()) return VFW_E_NOT_CONNECTED;
  // The input enters its flushing state before downstream is told, so no new sample slips in
  // behind the flush.
  HRESULT hr = CBaseInputPin::BeginFlush();
  return FAILED(hr) ? hr : m_pTransformFilter->BeginFlush();
}

STDMETHODIMP CTransformInputPin::EndFlush() {
  CAutoLock l(&m_pTransformFilter->m_csFilter);
  if (!IsConnected() || !m_pTransformFilter->m_pOutput->IsConnected()) return VFW_E_NOT_CONNECTED;
  // The reverse order of BeginFlush: downstream leaves the flush first, so it is ready when the
  // input takes samples again.
  HRESULT hr = m_pTransformFilter->EndFlush();
  return FAILED(hr) ? hr : CBaseInputPin::EndFlush();
}

STDMETHODIMP CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CBasePin::NewSegment(start, stop, rate);
  return m_pTransformFilter->NewSegment(start, stop, rate);
}

CTransformOutputPin::CTransformOutputPin(LPCSTR objectName, CTransformFilter* filter, HRESULT* phr, LPCWSTR name)
    : CBaseOutputPin(objectName, filter, &filter->m_csFilter, phr, name), m_pTransformFilter(filter) {}

HRESULT CTransformOutputPin::CheckConnect(IPin* pin) {
  if (!m_pTransformFilter->m_pInput->IsConnected()) return E_UNEXPECTED;
  HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_OUTPUT, pin);
  return FAILED(hr) ? hr : CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransformOutputPin::BreakConnect() {
  m_pTransformFilter->BreakConnect(PINDIR_OUTPUT);
  return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* receivePin) {
  HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_OUTPUT, receivePin);
  return FAILED(hr) ? hr : CBaseOutputPin::CompleteConnect(receivePin);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) {
  return m_pTransformFilter->DecideBufferSize(alloc, props);
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* mt) {
  if (!m_pTransformFilter->m_pInput->IsConnected()) return E_INVALIDARG;
  return m_pTransformFilter->CheckTransform(&m_pTransformFilter->m_pInput->CurrentMediaType(), mt);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType* mt) {
  HRESULT hr = CBasePin::SetMediaType(mt);
  return FAILED(hr) ? hr : m_pTransformFilter->SetMediaType(PINDIR_OUTPUT, mt);
}

HRESULT CTransformOutputPin::GetMediaType(int pos, CMediaType* mt) {
  // Without an input type there is nothing to offer, so the list is empty rather than in error; a
  // negative position is still an invalid argument.
  if (!m_pTransformFilter->m_pInput->IsConnected()) return pos < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
  return m_pTransformFilter->GetMediaType(pos, mt);
}

CTransformFilter::CTransformFilter(LPCSTR name, LPUNKNOWN outer, REFCLSID clsid)
    : CBaseFilter(name, outer, &m_csFilter, clsid) {}

CTransformFilter::~CTransformFilter() {
  delete m_pInput;
  delete m_pOutput;
}

CBasePin* CTransformFilter::CreatePinsIfNeeded() {
  // The pins are made together on first use, so testing m_pInput stands for both.
  if (!m_pInput) {
    HRESULT hr = S_OK;
    m_pInput = new (std::nothrow) CTransformInputPin("Transform input pin", this, &hr, L"XForm In");
    m_pOutput = new (std::nothrow) CTransformOutputPin("Transform output pin", this, &hr, L"XForm Out");
  }
  return m_pInput;
}

CBasePin* CTransformFilter::GetPin(int n) {
  CreatePinsIfNeeded();
  if (n == 0) return m_pInput;
  if (n == 1) return m_pOutput;
  return nullptr;
}

STDMETHODIMP CTransformFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (!id || !pin) return E_POINTER;
  CreatePinsIfNeeded();
  // The ids "In" and "Out" differ from the pins' display names, "XForm In" and "XForm Out"; other
  // ids go to the base class.
  if (std::wcscmp(id, L"In") == 0) return GetInterface(static_cast<IPin*>(m_pInput), reinterpret_cast<void**>(pin));
  if (std::wcscmp(id, L"Out") == 0) return GetInterface(static_cast<IPin*>(m_pOutput), reinterpret_cast<void**>(pin));
  return CBaseFilter::FindPin(id, pin);
}

STDMETHODIMP CTransformFilter::Stop() {
  CAutoLock l(&m_csFilter);
  if (m_State == State_Stopped) return S_OK;
  CreatePinsIfNeeded();
  // With a side unconnected StartStreaming was not called by Pause, so only the state and the
  // end-of-stream mark are reset.
  if (!m_pInput->IsConnected() || !m_pOutput->IsConnected()) {
    m_State = State_Stopped;
    m_bEOSDelivered = FALSE;
    return S_OK;
  }
  m_pInput->Inactive();
  // Waits for a Receive in progress before the output goes.
  CAutoLock r(&m_csReceive);
  m_pOutput->Inactive();
  HRESULT hr = StopStreaming();
  // If StopStreaming fails the state stays as it was, although both pins are already inactive.
  if (SUCCEEDED(hr)) {
    m_State = State_Stopped;
    m_bEOSDelivered = FALSE;
  }
  return hr;
}

STDMETHODIMP CTransformFilter::Pause() {
  CAutoLock l(&m_csFilter);
  CreatePinsIfNeeded();
  HRESULT hr = S_OK;
  if (m_State == State_Paused) return S_OK;
  if (!m_pInput->IsConnected()) {
    // Nothing will arrive: downstream hears the end at once.
    if (m_pOutput->IsConnected() && !m_bEOSDelivered) {
      // Sent once per pause from stopped: m_bEOSDelivered keeps a later Pause from repeating it
      // until Stop clears it.
      m_pOutput->DeliverEndOfStream();
      m_bEOSDelivered = TRUE;
    }
    m_State = State_Paused;
    return S_OK;
  }
  if (!m_pOutput->IsConnected()) {
    m_State = State_Paused;
    return S_OK;
  }
  // Coming from running, streaming has already started, so StartStreaming is left out. From
  // stopped it comes before the base class's Pause activates the pins, so the derived filter is
  // ready when samples arrive.
  if (m_State == State_Stopped) {
    CAutoLock r(&m_csReceive);
    hr = StartStreaming();
  }
  if (SUCCEEDED(hr)) hr = CBaseFilter::Pause();
  return hr;
}

// On success the caller owns a reference on *out and must release it; on failure there is none to
// release.
HRESULT CTransformFilter::InitializeOutputSample(IMediaSample* in, IMediaSample** out) {
  HRESULT hr = m_pOutput->GetDeliveryBuffer(out, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  REFERENCE_TIME start, stop;
  // S_OK copies both times and VFW_S_NO_STOP_TIME the start alone; with other results the output
  // sample's times are not touched.
  HRESULT th = in->GetTime(&start, &stop);
  if (th == S_OK)
    (*out)->SetTime(&start, &stop);
  else if (th == VFW_S_NO_STOP_TIME)
    (*out)->SetTime(&start, nullptr);
  (*out)->SetSyncPoint(in->IsSyncPoint() == S_OK);
  (*out)->SetDiscontinuity(in->IsDiscontinuity() == S_OK);
  (*out)->SetPreroll(in->IsPreroll() == S_OK);
  LONGLONG ms, me;
  if (in->GetMediaTime(&ms, &me) == S_OK) (*out)->SetMediaTime(&ms, &me);
  return S_OK;
}

HRESULT CTransformFilter::Receive(IMediaSample* sample) {
  IMediaSample* out = nullptr;
  HRESULT hr = InitializeOutputSample(sample, &out);
  if (FAILED(hr)) return hr;
  hr = Transform(sample, out);
  // S_FALSE from Transform means there is no output for this sample. It becomes S_OK so that
  // upstream goes on sending; errors are returned as they are.
  if (hr == S_OK) {
    hr = m_pOutput->Deliver(out);
  } else if (hr == S_FALSE) {
    hr = S_OK;
  }
  // Gives back the reference from InitializeOutputSample, whether or not the sample was delivered.
  out->Release();
  return hr;
}

HRESULT CTransformFilter::EndOfStream() { return m_pOutput->DeliverEndOfStream(); }
HRESULT CTransformFilter::BeginFlush() { return m_pOutput->DeliverBeginFlush(); }
HRESULT CTransformFilter::EndFlush() { return m_pOutput->DeliverEndFlush(); }
HRESULT CTransformFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  return m_pOutput->DeliverNewSegment(start, stop, rate);
}
