/*
 * Ends the filter graph: its single input pin writes each sample to the capture file and then
 * passes the same bytes to the transport stream parser. Both targets default to process-wide
 * objects, which is how the dialog reaches the stream's data without holding the filter.
 */
#include "check/CaptureSink.h"

#include "com/objbase.h"
#include "dshow/stdfilters.h"
#include "dshow/uuids.h"

CCaptureInputPin::CCaptureInputPin(CCaptureSinkFilter* filter, CCritSec* lock, HRESULT* phr, CTsCaptureFile* capture,
                                   CTsPacketTest* test)
    : CBaseInputPin("Capture input", filter, lock, phr, L"Input"), capture_(capture), cutter_(test) {}

STDMETHODIMP CCaptureInputPin::Receive(IMediaSample* sample) {
  // Empty or unreadable samples are skipped with S_OK, so they do not stop the stream.
  if (!sample) return S_OK;
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || !data) return S_OK;
  const LONG length = sample->GetActualDataLength();
  if (length <= 0) return S_OK;
  capture_->Write(data, static_cast<size_t>(length));
  ParseTransportStream(data, static_cast<size_t>(length));
  return S_OK;
}

CCaptureSinkFilter::CCaptureSinkFilter(HRESULT* phr, CTsCaptureFile* capture, CTsPacketTest* test)
    : CBaseFilter("CLOCK", nullptr, &lock_, GUID_NULL) {
  HRESULT hr = S_OK;
  pin_ = new CCaptureInputPin(this, &lock_, &hr, capture ? capture : &CaptureOfProcess(),
                              test ? test : &PacketTestOfProcess());
  if (FAILED(CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                              reinterpret_cast<void**>(&clock_))))
    clock_ = nullptr;
  if (phr) *phr = hr;
}

CCaptureSinkFilter::~CCaptureSinkFilter() {
  delete pin_;
  if (clock_) clock_->Release();
}

STDMETHODIMP CCaptureSinkFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // The filter answers for a reference clock with the system clock; without one, the base class
  // handles the request.
  if (riid == IID_IReferenceClock && clock_) {
    if (!ppv) return E_POINTER;
    clock_->AddRef();
    *ppv = clock_;
    return S_OK;
  }
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* CCaptureSinkFilter::GetPin(int n) { return n == 0 ? pin_ : nullptr; }

// Created on first use and not destroyed, so it remains valid for streaming threads up to the end
// of the process.
CTsCaptureFile& CaptureOfProcess() {
  static CTsCaptureFile* capture = new CTsCaptureFile;
  return *capture;
}

CTsPacketTest& PacketTestOfProcess() {
  static CTsPacketTest* test = new CTsPacketTest;
  return *test;
}
