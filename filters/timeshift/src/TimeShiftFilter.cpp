/*
 * Ties the input pin, the stream with its ring and the output pin into one DirectShow filter.
 * Connecting the input gives the stream its source and the output its media type. Pausing a
 * running graph starts the time-shift, and stopping ends it unless the stop belongs to the
 * filter's own seek. Flushes and end of stream from the input pin pass through here to the output
 * pin. stateLock_ guards the decisions in Pause() and Stop(), while both pins share filterLock_.
 */
#include "timeshift/TimeShiftFilter.h"

#include <cstring>
#include <new>

#include "dshow/cprop.h"
#include "win32/debug.h"

CTimeShiftFilter::CTimeShiftFilter(LPUNKNOWN outer, uint64_t fileSize)
    : CBaseFilter("DVB Time-Shift", outer, &filterLock_, CLSID_TimeShiftFilter), stream_(fileSize),
      outputType_(&MEDIATYPE_Stream) {
  HRESULT hr = S_OK;
  input_ = std::make_unique<CTimeShiftInputPin>(this, &filterLock_, &hr);
  output_ = std::make_unique<CStreamOutputPin>(this, &filterLock_, &stream_, &hr);
  // A reader about to be overwritten starts over from the oldest byte through
  // the filter's own seek, which flushes everything downstream.
  stream_.SetLaggingHandler([this] { return Seek(0) == S_OK; });
  // Shown by the frame; writing goes on once the disk has room again.
  stream_.SetWriteFailedHandler(
      [this] { NotifyEvent(EC_STREAM_ERROR_STILLPLAYING, HRESULT_FROM_WIN32(ERROR_DISK_FULL), 0); });
}

// The time-shift ends first, while the handlers and pins it may use still exist. The handlers
// capture this, so they are cleared before the pins go.
CTimeShiftFilter::~CTimeShiftFilter() {
  stream_.EndTimeShift();
  stream_.SetLaggingHandler(nullptr);
  stream_.SetWriteFailedHandler(nullptr);
  output_.reset();
  input_.reset();
}

// The object is returned with no reference taken, as class factories of the base classes expect.
// *phr is written only when memory runs out.
CUnknown* CTimeShiftFilter::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
  auto* f = new (std::nothrow) CTimeShiftFilter(outer);
  if (!f && phr) *phr = E_OUTOFMEMORY;
  return f;
}

STDMETHODIMP CTimeShiftFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IMediaFilter) return GetInterface(static_cast<IBaseFilter*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  if (riid == IID_ITimeShiftControl) return GetInterface(static_cast<ITimeShiftControl*>(this), ppv);
  if (riid == IID_ITsStreamMode) return GetInterface(static_cast<ITsStreamMode*>(this), ppv);
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CTimeShiftFilter::GetPages(CAUUID* pages) {
  return dshow::FillPages(pages, {CLSID_TimeShiftSettingPage, CLSID_TimeShiftStatusPage});
}

STDMETHODIMP CTimeShiftFilter::QueryFilterInfo(FILTER_INFO* info) {
  if (!info) return E_POINTER;
  std::memset(info->achName, 0, sizeof info->achName);
  const wchar_t* name = L"DVB Time-Shift";
  // Stops at 30 characters; the cleared rest of achName supplies the closing zero.
  for (int i = 0; name[i] && i < 30; ++i) info->achName[i] = static_cast<WCHAR>(name[i]);
  info->pGraph = m_pGraph;
  // The caller receives a counted graph pointer and has to release it.
  if (m_pGraph) m_pGraph->AddRef();
  return S_OK;
}

STDMETHODIMP CTimeShiftFilter::SetStreamMode(LONG mode) { return mode == 0 || mode == 1 ? S_OK : E_INVALIDARG; }

HRESULT CTimeShiftFilter::Connect(IPin* pin, const AM_MEDIA_TYPE* mt) { return output_->Connect(pin, mt); }

CBasePin* CTimeShiftFilter::GetPin(int n) {
  if (n == 0) return input_.get();
  if (n == 1) return output_.get();
  return nullptr;
}

STDMETHODIMP CTimeShiftFilter::Pause() {
  {
    CAutoLock l(&stateLock_);
    // Only the step from running to paused starts a ring. A graph that starts up also passes
    // through Pause(), but from the stopped state, and so stays live; a seek's restart finds the
    // stream already active.
    if (input_->IsConnected() && !stream_.Active() && m_State == State_Running) {
      OutputDebugStringA("Start TimeShifting\n");
      // Without a ring the filter stays live; the graph is told, and pausing goes on.
      if (!stream_.StartTimeShift()) NotifyEvent(EC_ERROR_STILLPLAYING, E_FAIL, 0);
    }
  }
  return CBaseFilter::Pause();
}

STDMETHODIMP CTimeShiftFilter::Stop() {
  bool end = false;
  {
    CAutoLock l(&stateLock_);
    end = stream_.Active() && !seeking_;
  }
  // Joined outside the state lock, which a seek of the filter's own takes.
  if (end) {
    OutputDebugStringA("Stop TimeShifting\n");
    stream_.EndTimeShift();
  }
  return CBaseFilter::Stop();
}

// Called at the end of CompleteConnect(), once outputType_ has been set from the connected type.
// An error returned here makes the input connection fail.
HRESULT CTimeShiftFilter::SetInputPin(IPin* pin) {
  if (!pin) return S_FALSE;
  pin->BeginFlush();
  pin->EndFlush();
  output_->SetOfferedType(outputType_);
  IAsyncReader* reader = input_->Reader();
  if (!reader) return E_UNEXPECTED;
  auto source = std::shared_ptr<CUpstreamReader>(new (std::nothrow) CUpstreamReader(reader));
  if (!source) return E_OUTOFMEMORY;
  stream_.SetSource(std::move(source));
  stream_.Announce(CTimeShiftStream::kLength, CTimeShiftStream::kAnnouncedRate);
  return S_OK;
}

HRESULT CTimeShiftFilter::DisconnectOutput() {
  IPin* peer = output_->GetConnected();
  if (!peer) return S_FALSE;
  // output_->Disconnect() gives up the pin's reference, yet the peer must still be told to
  // disconnect its own end.
  peer->AddRef();
  output_->Disconnect();
  peer->Disconnect();
  peer->Release();
  return S_OK;
}

// Without a connected output there is nothing to flush, and that counts as success.
HRESULT CTimeShiftFilter::DeliverBeginFlush() {
  if (output_->IsConnected()) output_->FlushWorker(true);
  return S_OK;
}

HRESULT CTimeShiftFilter::DeliverEndFlush() {
  if (output_->IsConnected()) output_->FlushWorker(false);
  return S_OK;
}

HRESULT CTimeShiftFilter::DeliverEndOfStream() { return output_->ConnectedEndOfStream(); }
