#include "timeshift/TimeShiftInputPin.h"

#include "timeshift/TimeShiftFilter.h"

CTimeShiftInputPin::CTimeShiftInputPin(CTimeShiftFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin("Stream In", filter, lock, phr, L"Stream In"), filter_(filter) {}

CTimeShiftInputPin::~CTimeShiftInputPin() { ReleaseUpstream(); }

STDMETHODIMP CTimeShiftInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IMemInputPin) {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  return CBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CTimeShiftInputPin::CheckMediaType(const CMediaType* mt) {
  filter_->SetAudioOnly(*mt->Type() == MEDIATYPE_Stream && *mt->Subtype() == MEDIASUBTYPE_MPEG2_AUDIO);
  return S_OK;
}

void CTimeShiftInputPin::ReleaseUpstream() {
  if (upstreamAllocator_) upstreamAllocator_->Release();
  if (reader_) reader_->Release();
  upstreamAllocator_ = nullptr;
  reader_ = nullptr;
}

HRESULT CTimeShiftInputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBaseInputPin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  if (reader_) return VFW_E_ALREADY_CONNECTED;
  IAsyncReader* reader = nullptr;
  hr = pin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader));
  if (FAILED(hr)) return hr;
  HRESULT ahr = S_OK;
  auto* mine = new (std::nothrow) CMemAllocator("CSequential Allocator", nullptr, &ahr);
  if (!mine) {
    reader->Release();
    return E_OUTOFMEMORY;
  }
  mine->NonDelegatingAddRef();
  ALLOCATOR_PROPERTIES props{3, 0x10000, 0, 0};
  IMemAllocator* actual = nullptr;
  hr = reader->RequestAllocator(mine, &props, &actual);
  mine->NonDelegatingRelease();
  if (FAILED(hr)) {
    reader->Release();
    return hr;
  }
  reader_ = reader;
  upstreamAllocator_ = actual;
  return S_OK;
}

HRESULT CTimeShiftInputPin::CompleteConnect(IPin* receivePin) {
  HRESULT hr = CBaseInputPin::CompleteConnect(receivePin);
  if (FAILED(hr)) return hr;
  CMediaType type(&MEDIATYPE_Stream);
  type.SetType(m_mt.Type());
  type.SetSubtype(m_mt.Subtype());
  filter_->SetOutputType(type);
  return filter_->SetInputPin(receivePin);
}

HRESULT CTimeShiftInputPin::BreakConnect() {
  filter_->DisconnectOutput();
  ReleaseUpstream();
  return CBaseInputPin::BreakConnect();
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
