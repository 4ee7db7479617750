/*
 * Receives samples on input pins and keeps a record for each pin: samples, bytes, subtype and
 * whether the stream has ended. The pins pass type checks, samples and stream events on to the
 * filter, which adds the records up and, as a renderer, reports completion. Each record has its
 * own lock, which is released before the filter is called, because the filter may read the record
 * again through Record.
 */
#include "sink.h"

namespace dshow {

CSinkInputPin::CSinkInputPin(CSinkFilter* sink, HRESULT* phr, LPCWSTR name)
    : CBaseInputPin("Sink input", sink, sink->FilterLock(), phr, name), m_pSink(sink) {}

HRESULT CSinkInputPin::CheckMediaType(const CMediaType* mt) { return m_pSink->AcceptsType(mt); }

HRESULT CSinkInputPin::CompleteConnect(IPin* receivePin) {
  HRESULT hr = CBaseInputPin::CompleteConnect(receivePin);
  if (FAILED(hr)) return hr;
  {
    std::lock_guard<std::mutex> g(m_recordLock);
    m_record.subtype = m_mt.subtype;
  }
  return m_pSink->OnConnected(this);
}

STDMETHODIMP CSinkInputPin::Receive(IMediaSample* sample) {
  HRESULT hr = CBaseInputPin::Receive(sample);
  // S_FALSE counts as a refusal too, so samples turned away during a flush are not recorded.
  if (hr != S_OK) return hr;
  BYTE* p = nullptr;
  sample->GetPointer(&p);
  LONG n = sample->GetActualDataLength();
  {
    std::lock_guard<std::mutex> g(m_recordLock);
    ++m_record.samples;
    m_record.bytes += n;
    // Keeps the content of the latest sample only, each one replacing the one before.
    if (m_keepBytes) m_record.last.assign(p, p + n);
  }
  return m_pSink->OnSample(this, sample);
}

STDMETHODIMP CSinkInputPin::EndOfStream() {
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  m_bAtEndOfStream = TRUE;
  {
    std::lock_guard<std::mutex> g(m_recordLock);
    m_record.endOfStream = true;
  }
  m_pSink->OnEndOfStream();
  return S_OK;
}

STDMETHODIMP CSinkInputPin::BeginFlush() {
  HRESULT hr = CBaseInputPin::BeginFlush();
  m_pSink->OnBeginFlush(this);
  return hr;
}

// The record lock is let go before the base takes the filter's lock: a
// connection takes the two the other way round.
STDMETHODIMP CSinkInputPin::EndFlush() {
  m_pSink->OnEndFlush(this);
  {
    std::lock_guard<std::mutex> g(m_recordLock);
    m_record.endOfStream = false;
  }
  return CBaseInputPin::EndFlush();
}

HRESULT CSinkInputPin::BreakConnect() {
  m_pSink->OnDisconnected(this);
  return CBaseInputPin::BreakConnect();
}

HRESULT CSinkInputPin::Inactive() {
  {
    std::lock_guard<std::mutex> g(m_recordLock);
    // A stop clears the end mark, so the next run has to end anew; the sample and byte counts go
    // on.
    m_record.endOfStream = false;
  }
  return CBaseInputPin::Inactive();
}

SinkRecord CSinkInputPin::Record() {
  std::lock_guard<std::mutex> g(m_recordLock);
  return m_record;
}

CSinkFilter::CSinkFilter(LPCSTR name, LPUNKNOWN outer, REFCLSID clsid, bool renderer)
    : CBaseFilter(name, outer, &m_csFilter, clsid), m_renderer(renderer) {}

CSinkFilter::~CSinkFilter() = default;

int CSinkFilter::GetPinCount() { return static_cast<int>(m_inputs.size()); }

CBasePin* CSinkFilter::GetPin(int n) {
  if (n < 0 || n >= static_cast<int>(m_inputs.size())) return nullptr;
  return m_inputs[static_cast<size_t>(n)].get();
}

void CSinkFilter::AddInput(std::unique_ptr<CSinkInputPin> pin) {
  m_inputs.push_back(std::move(pin));
  IncrementPinVersion();
}

SinkRecord CSinkFilter::Record() {
  SinkRecord all;
  for (auto& pin : m_inputs) {
    SinkRecord r = pin->Record();
    all.samples += r.samples;
    all.bytes += r.bytes;
    // With several inputs, the content comes from the last one in the list that has received
    // samples, not from the most recent sample.
    if (r.samples) all.last = r.last;
    if (pin->IsConnected()) all.subtype = r.subtype;
    all.endOfStream = all.endOfStream || r.endOfStream;
  }
  return all;
}

void CSinkFilter::OnEndOfStream() {
  if (!m_renderer) return;
  // With two connected inputs, the first to end returns here and the second sends EC_COMPLETE.
  // Unconnected inputs do not count.
  for (auto& pin : m_inputs)
    if (pin->IsConnected() && !pin->Record().endOfStream) return;
  NotifyEvent(EC_COMPLETE, S_OK, 0);
}

bool IsUncompressedVideo(const CMediaType* mt) {
  if (*mt->Type() != MEDIATYPE_Video) return false;
  for (const GUID* g : {&MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_YUY2, &MEDIASUBTYPE_UYVY, &MEDIASUBTYPE_YV12})
    if (*mt->Subtype() == *g) return true;
  return false;
}

bool IsPcmAudio(const CMediaType* mt) { return *mt->Type() == MEDIATYPE_Audio && *mt->Subtype() == MEDIASUBTYPE_PCM; }

bool GetSinkRecord(IBaseFilter* filter, SinkRecord* out) {
  // Gives null for a filter of another kind or a null pointer; out is then left untouched.
  auto* sink = dynamic_cast<CSinkFilter*>(filter);
  if (!sink || !out) return false;
  *out = sink->Record();
  return true;
}

}  // namespace dshow
