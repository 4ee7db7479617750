/*
 * Forwards samples, end of stream, flushes and segments from one input pin to the connected
 * outputs. The input has to be connected first, because outputs offer and accept just its current
 * type; a connected output in turn ties the input to that type. Ordinary outputs pass on the same
 * sample, while a preview output copies it into its own buffer. Samples and end of stream are
 * serialized by the receive lock, and flushes stay outside it. A growing tee appends a new output
 * when its last free one is taken.
 */
#include "tee.h"

#include <cstring>
#include <string>

#include "dshow/stdfilters.h"
#include "renderers.h"

namespace dshow {

CTeeInputPin::CTeeInputPin(CTeeFilter* tee, HRESULT* phr)
    : CBaseInputPin("Tee input", tee, tee->FilterLock(), phr, L"Input"), m_pTee(tee) {}

HRESULT CTeeInputPin::CheckMediaType(const CMediaType* mt) {
  for (auto& out : m_pTee->Outputs())
    if (out->IsConnected() && out->CurrentMediaType() != *mt) return S_FALSE;
  return mt->IsValid() ? S_OK : S_FALSE;
}

HRESULT CTeeInputPin::CompleteConnect(IPin* receivePin) {
  HRESULT hr = CBaseInputPin::CompleteConnect(receivePin);
  m_pTee->IncrementPinVersion();
  return hr;
}

STDMETHODIMP CTeeInputPin::Receive(IMediaSample* sample) {
  CAutoLock l(m_pTee->ReceiveLock());
  HRESULT hr = CBaseInputPin::Receive(sample);
  // Anything but S_OK from the base, as during a flush, means the sample must not reach the
  // outputs.
  if (hr != S_OK) return hr;
  // Delivery results are not passed upstream, so an output that refuses a sample does not keep it
  // from the others.
  for (auto& out : m_pTee->Outputs())
    if (out->IsConnected()) out->DeliverSample(sample);
  return S_OK;
}

STDMETHODIMP CTeeInputPin::EndOfStream() {
  // Waits for a sample still being delivered, so the end of the stream cannot overtake it.
  CAutoLock l(m_pTee->ReceiveLock());
  for (auto& out : m_pTee->Outputs())
    if (out->IsConnected()) out->DeliverEndOfStream();
  return S_OK;
}

STDMETHODIMP CTeeInputPin::BeginFlush() {
  // The input refuses new samples before the outputs start flushing. The receive lock is not
  // taken: a blocked Receive may hold it, and this flush is what frees that call.
  CBaseInputPin::BeginFlush();
  for (auto& out : m_pTee->Outputs())
    if (out->IsConnected()) out->DeliverBeginFlush();
  return S_OK;
}

STDMETHODIMP CTeeInputPin::EndFlush() {
  // The reverse order of BeginFlush: the outputs leave the flush first, so no new sample can reach
  // a filter that is still flushing.
  for (auto& out : m_pTee->Outputs())
    if (out->IsConnected()) out->DeliverEndFlush();
  return CBaseInputPin::EndFlush();
}

STDMETHODIMP CTeeInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CBasePin::NewSegment(start, stop, rate);
  for (auto& out : m_pTee->Outputs())
    if (out->IsConnected()) out->DeliverNewSegment(start, stop, rate);
  return S_OK;
}

CTeeOutputPin::CTeeOutputPin(CTeeFilter* tee, HRESULT* phr, LPCWSTR name, const GUID& category, bool preview)
    : CBaseOutputPin("Tee output", tee, tee->FilterLock(), phr, name),
      m_pTee(tee),
      m_category(category),
      m_preview(preview) {}

STDMETHODIMP CTeeOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // Outputs without a category, such as those of the Kernel Tee, do not expose the property set at
  // all.
  if (riid == detail::kIID_KsPropertySet && m_category != GUID_NULL)
    return GetInterface(static_cast<detail::KsPropertySet*>(this), ppv);
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CTeeOutputPin::CheckConnect(IPin* pin) {
  if (!m_pTee->Input()->IsConnected()) return VFW_E_NOT_CONNECTED;
  return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTeeOutputPin::CheckMediaType(const CMediaType* mt) {
  return m_pTee->Input()->IsConnected() && *mt == m_pTee->Input()->CurrentMediaType() ? S_OK : S_FALSE;
}

HRESULT CTeeOutputPin::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0 || !m_pTee->Input()->IsConnected()) return VFW_S_NO_MORE_ITEMS;
  *mt = m_pTee->Input()->CurrentMediaType();
  return S_OK;
}

HRESULT CTeeOutputPin::CompleteConnect(IPin* receivePin) {
  HRESULT hr = CBaseOutputPin::CompleteConnect(receivePin);
  if (SUCCEEDED(hr)) m_pTee->OutputConnected();
  return hr;
}

HRESULT CTeeOutputPin::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) {
  // Requests are raised but never lowered: one buffer of 1000 bytes, with a sample size of 1000,
  // becomes four of 65536 bytes.
  ALLOCATOR_PROPERTIES want = *props, got{};
  if (want.cBuffers < 4) want.cBuffers = 4;
  ULONG size = m_pTee->Input()->CurrentMediaType().GetSampleSize();
  if (want.cbBuffer < static_cast<LONG>(size)) want.cbBuffer = static_cast<LONG>(size);
  if (want.cbBuffer < 64 * 1024) want.cbBuffer = 64 * 1024;
  if (want.cbAlign < 1) want.cbAlign = 1;
  return alloc->SetProperties(&want, &got);
}

HRESULT CTeeOutputPin::DeliverSample(IMediaSample* sample) {
  if (!m_preview) return Deliver(sample);
  IMediaSample* copy = nullptr;
  // Not waiting for a buffer keeps a slow preview from holding up the capture output. The drop is
  // counted and reported as success.
  if (FAILED(GetDeliveryBuffer(&copy, nullptr, nullptr, AM_GBF_NOWAIT))) {
    ++m_dropped;
    return S_OK;
  }
  BYTE *src = nullptr, *dst = nullptr;
  sample->GetPointer(&src);
  copy->GetPointer(&dst);
  // Bounded by both the data present and the room in the copy, so the copying cannot overrun the
  // preview buffer.
  LONG n = std::min(sample->GetActualDataLength(), copy->GetSize());
  std::memcpy(dst, src, static_cast<size_t>(n));
  copy->SetActualDataLength(n);
  copy->SetTime(nullptr, nullptr);  // the preview runs unclocked
  copy->SetSyncPoint(sample->IsSyncPoint() == S_OK);
  copy->SetDiscontinuity(sample->IsDiscontinuity() == S_OK);
  HRESULT hr = Deliver(copy);
  copy->Release();
  return hr;
}

STDMETHODIMP CTeeOutputPin::Get(REFGUID set, DWORD id, LPVOID, DWORD, LPVOID data, DWORD length, DWORD* returned) {
  return GetPinCategoryProperty(m_category, set, id, data, length, returned);
}

STDMETHODIMP CTeeOutputPin::QuerySupported(REFGUID set, DWORD id, DWORD* support) {
  return QueryPinCategorySupport(set, id, support);
}

CTeeFilter::CTeeFilter(LPCSTR name, LPUNKNOWN outer, REFCLSID clsid, bool growing)
    : CBaseFilter(name, outer, &m_csFilter, clsid), m_growing(growing) {
  HRESULT hr = S_OK;
  m_input = std::make_unique<CTeeInputPin>(this, &hr);
}

CTeeFilter::~CTeeFilter() = default;

int CTeeFilter::GetPinCount() {
  CAutoLock l(&m_csFilter);
  return 1 + static_cast<int>(m_outputs.size());
}

CBasePin* CTeeFilter::GetPin(int n) {
  CAutoLock l(&m_csFilter);
  // Index 0 is the input and outputs follow from 1, so n = 2 gives m_outputs[1].
  if (n == 0) return m_input.get();
  if (n < 1 || n > static_cast<int>(m_outputs.size())) return nullptr;
  return m_outputs[static_cast<size_t>(n - 1)].get();
}

void CTeeFilter::OutputConnected() {
  CAutoLock l(&m_csFilter);
  if (!m_growing) return;
  // One free output is enough. Once Output1 is connected, Output2 is added; reconnecting Output1
  // while Output2 is free adds nothing.
  for (auto& out : m_outputs)
    if (!out->IsConnected()) return;
  HRESULT hr = S_OK;
  std::wstring name = L"Output" + std::to_wstring(m_outputs.size() + 1);
  m_outputs.push_back(std::make_unique<CTeeOutputPin>(this, &hr, name.c_str(), GUID_NULL, false));
  IncrementPinVersion();
}

namespace {

class CSmartTee final : public CTeeFilter {
 public:
  explicit CSmartTee(LPUNKNOWN outer) : CTeeFilter("Smart Tee", outer, CLSID_SmartTee, false) {
    HRESULT hr = S_OK;
    // Outputs are served in list order, so capture gets each sample before the preview copy is
    // made.
    m_outputs.push_back(std::make_unique<CTeeOutputPin>(this, &hr, L"Capture", PIN_CATEGORY_CAPTURE, false));
    m_outputs.push_back(std::make_unique<CTeeOutputPin>(this, &hr, L"Preview", PIN_CATEGORY_PREVIEW, true));
  }
};

class CKernelTee final : public CTeeFilter {
 public:
  explicit CKernelTee(LPUNKNOWN outer) : CTeeFilter("Kernel Tee", outer, CLSID_KernelTee, true) {
    HRESULT hr = S_OK;
    // The tee starts with one free output; OutputConnected adds the later ones.
    m_outputs.push_back(std::make_unique<CTeeOutputPin>(this, &hr, L"Output1", GUID_NULL, false));
  }
};

template <class T>
HRESULT Make(LPUNKNOWN outer, REFIID riid, void** ppv) {
  auto* f = new (std::nothrow) T(outer);
  if (!f) return E_OUTOFMEMORY;
  // Holds the object through the query. On success the caller's reference remains after the
  // release; on failure the release destroys the object.
  f->NonDelegatingAddRef();
  HRESULT hr = f->NonDelegatingQueryInterface(riid, ppv);
  f->NonDelegatingRelease();
  return hr;
}

}  // namespace

HRESULT CreateSmartTee(LPUNKNOWN outer, REFIID riid, void** ppv) { return Make<CSmartTee>(outer, riid, ppv); }
HRESULT CreateKernelTee(LPUNKNOWN outer, REFIID riid, void** ppv) { return Make<CKernelTee>(outer, riid, ppv); }

}  // namespace dshow
