/*
 * Exposes one stream object as a DirectShow source filter. Simple control calls check their
 * argument and pass straight to `stream_`, which serves either a ring filled by the client or a
 * loaded file. Calls that move or restart playback also work on the graph: they stop it, take
 * connections apart, change the stream and render again from `output_`. That order matters,
 * because pins can't be disconnected while their filters run.
 */
#include "receive/ReceiveFilter.h"

#include <new>

#include "dshow/cprop.h"
#include "filters/GraphUtil.h"
#include "win32/debug.h"

using filters::Ref;

// Base classes are built before members, so the base is handed the address of a stream that hasn't
// been constructed yet.
CReceiveFilter::CReceiveFilter(LPUNKNOWN outer, HRESULT* phr)
    : CAsyncReader("DVB Receive Filter", outer, &stream_, phr, CLSID_ReceiveFilter),
      output_(phr, this, Io(), &m_csFilter) {
  // A constructor can't return an error, so a missing ring is reported through `phr`;
  // CreateInstance then deletes the object.
  if (!stream_.Ring() && phr) *phr = E_OUTOFMEMORY;
}

CReceiveFilter::~CReceiveFilter() = default;

CUnknown* CReceiveFilter::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
  HRESULT hr = S_OK;
  auto* f = new (std::nothrow) CReceiveFilter(outer, &hr);
  if (f && FAILED(hr)) {
    delete f;
    f = nullptr;
  }
  // With `f` null but `hr` still a success code, the allocation itself failed, hence
  // E_OUTOFMEMORY; otherwise the constructor's own error is passed on.
  if (!f && phr) *phr = FAILED(hr) ? hr : E_OUTOFMEMORY;
  return f;
}

STDMETHODIMP CReceiveFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  if (riid == IID_IReceiveSettings) return GetInterface(static_cast<IReceiveSettings*>(this), ppv);
  if (riid == IID_IReceiveControl) return GetInterface(static_cast<IReceiveControl*>(this), ppv);
  if (riid == IID_IReceiveRecord) return GetInterface(static_cast<IReceiveRecord*>(this), ppv);
  return CAsyncReader::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CReceiveFilter::Pause() {
  CAsyncReader::Pause();
  return S_OK;
}

STDMETHODIMP CReceiveFilter::Stop() {
  HRESULT hr = CAsyncReader::Stop();
  // After a stop, the next run reads again from the ring's start up to the write index.
  stream_.RewindRead();
  return SUCCEEDED(hr) ? S_OK : hr;
}

STDMETHODIMP CReceiveFilter::GetPages(CAUUID* pages) { return dshow::FillPages(pages, {CLSID_ReceivePropertyPage}); }

// The client writes its bytes into the ring obtained from GetValue first, then publishes the new
// end here; this call is what makes them readable.
STDMETHODIMP CReceiveFilter::SetValue(LONG writeIndex) {
  stream_.SetWriteIndex(writeIndex);
  return S_OK;
}

STDMETHODIMP CReceiveFilter::GetValue(BYTE** ring) {
  if (!ring) return E_POINTER;
  *ring = stream_.Ring();
  return S_OK;
}

STDMETHODIMP CReceiveFilter::SetFlag(LONG video) {
  output_.SetVideoFlag(video);
  return S_OK;
}

// Works only while both filters sit in the same graph and the splitter carries exactly this name;
// otherwise the value is dropped with E_FAIL.
STDMETHODIMP CReceiveFilter::NotifySplitter(LONG value) {
  if (!m_pGraph) return E_FAIL;
  Ref<IBaseFilter> splitter;
  if (FAILED(m_pGraph->FindFilterByName(L"DVB TS Splitter", &splitter.p)) || !splitter.p) return E_FAIL;
  Ref<ISplitterStreamInfo> info;
  if (FAILED(splitter.p->QueryInterface(IID_ISplitterStreamInfo, info.out())) || !info.p) return E_FAIL;
  info.p->SetStreamValue(value);
  return S_OK;
}

STDMETHODIMP CReceiveFilter::StopAndDisconnect() {
  if (m_pGraph) {
    Ref<IMediaControl> control;
    if (SUCCEEDED(m_pGraph->QueryInterface(IID_IMediaControl, control.out()))) control.p->Stop();
    filters::DisconnectAll(m_pGraph);
  }
  // Done even without a graph, and after the stop, so that leftover bytes don't reach the next
  // playback.
  stream_.ResetRing();
  return S_OK;
}

STDMETHODIMP CReceiveFilter::LoadFile(const char* path) { return stream_.LoadFile(path); }

STDMETHODIMP CReceiveFilter::GetPosition(LONGLONG* position) {
  if (!position) return E_POINTER;
  *position = stream_.FilePosition();
  return S_OK;
}

STDMETHODIMP CReceiveFilter::Seek(LONGLONG position) {
  if (!stream_.HasFile()) return E_FAIL;
  if (position < 0) return E_INVALIDARG;
  Ref<IMediaControl> control;
  Ref<IGraphBuilder> builder;
  if (m_pGraph) {
    m_pGraph->QueryInterface(IID_IMediaControl, control.out());
    m_pGraph->QueryInterface(IID_IGraphBuilder, builder.out());
  }
  // The last kMinFileSize bytes count as the end. GetLength leaves out the same amount, so seeking
  // to the length it reports ends playback instead of moving.
  if (position >= stream_.FileSize() - CReceiveStream::kMinFileSize) {
    if (control.p) control.p->Stop();
    stream_.MarkEnded();
    return S_OK;
  }
  if (control.p) control.p->Stop();
  StopAndDisconnect();
  const bool moved = stream_.MoveTo(position);
  // Rendering goes ahead even when the move failed, so the graph isn't left in pieces; the failure
  // shows only in the return value.
  Rerender(builder.p, control.p, true);
  return moved ? S_OK : E_FAIL;
}

// Seek asks for the decoder's second output as well, having disconnected the graph; StopTrick
// doesn't, since it only parts this filter's own pin from its peer.
void CReceiveFilter::Rerender(IGraphBuilder* builder, IMediaControl* control, bool decoder) {
  if (!builder) return;
  builder->Render(&output_);
  if (decoder) filters::RenderDecoderSecondOutput(builder);
  if (control) control->Run();
  // The caller takes the restart as done whatever the graph answered; with
  // "Output" left unconnected nothing reads the file again, so its playback
  // ends the way the file's end does, which the player polls for.
  if (!output_.IsConnected() && stream_.HasFile()) stream_.MarkEnded();
}

STDMETHODIMP CReceiveFilter::GetLength(LONGLONG* length) {
  if (!length) return E_POINTER;
  LONGLONG size = stream_.FileSize();
  *length = size > 0 ? size - CReceiveStream::kMinFileSize : 0;
  return size > 0 ? S_OK : E_FAIL;
}

STDMETHODIMP CReceiveFilter::GetState(LONG* ended) {
  if (!ended) return E_POINTER;
  *ended = stream_.Ended() ? 1 : 0;
  return S_OK;
}

STDMETHODIMP CReceiveFilter::CloseFile() {
  stream_.CloseFile();
  return S_OK;
}

STDMETHODIMP CReceiveFilter::StartFastForward() { return stream_.StartTrick(CReceiveTrickPlay::kForward); }
STDMETHODIMP CReceiveFilter::StartFastBackward() { return stream_.StartTrick(CReceiveTrickPlay::kBackward); }
STDMETHODIMP CReceiveFilter::StopFastForward(LONG reachedEnd) { return StopTrick(CReceiveTrickPlay::kForward, reachedEnd); }
STDMETHODIMP CReceiveFilter::StopFastBackward(LONG reachedStart) {
  return StopTrick(CReceiveTrickPlay::kBackward, reachedStart);
}

HRESULT CReceiveFilter::StopTrick(CReceiveTrickPlay::Mode mode, LONG reachedEnd) {
  // Once the end is reached there is nothing to resume, so only the push mode is cleared and the
  // graph is left as it is.
  bool restart = reachedEnd == 0 && !stream_.Ended();
  Ref<IMediaControl> control;
  Ref<IGraphBuilder> builder;
  if (restart && m_pGraph) {
    m_pGraph->QueryInterface(IID_IMediaControl, control.out());
    m_pGraph->QueryInterface(IID_IGraphBuilder, builder.out());
  }
  if (control.p) control.p->Stop();
  stream_.StopTrick(mode);
  if (!restart || !builder.p) return S_OK;
  if (IPin* peer = output_.GetConnected()) {
    // GetConnected doesn't add a reference, and disconnecting makes the pins drop theirs, so the
    // peer is held across the call.
    peer->AddRef();
    builder.p->Disconnect(peer);
    peer->Release();
  }
  // The graph's Disconnect breaks one side only, so each pin needs its own call.
  builder.p->Disconnect(&output_);
  Rerender(builder.p, control.p, false);
  return S_OK;
}

STDMETHODIMP CReceiveFilter::StartRecord(const char* path, LONG mode, LONG) {
  return stream_.StartRecord(path, mode);
}

STDMETHODIMP CReceiveFilter::StopRecord() { return stream_.StopRecord(); }
