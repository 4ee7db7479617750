// ITimeShiftControl of "DVB Time-Shift".
#include <algorithm>
#include <cstring>
#include <string>

#include "filters/GraphUtil.h"
#include "timeshift/TimeShiftFilter.h"
#include "win32/clock.h"
#include "win32/debug.h"
#include "win32/drive.h"

using filters::Ref;

STDMETHODIMP CTimeShiftFilter::SetBasePath(const char* path) {
  if (!path) return E_POINTER;
  stream_.SetBasePath(path);
  return S_OK;
}

// The buffer's size is not passed in, so the caller must supply 260 bytes: at most 259 characters
// and the closing zero are written, and a longer path is cut without an error.
STDMETHODIMP CTimeShiftFilter::GetBasePath(char* buffer) {
  if (!buffer) return E_POINTER;
  std::string path = stream_.BasePath();
  size_t n = std::min<size_t>(path.size(), 259);
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  return S_OK;
}

STDMETHODIMP CTimeShiftFilter::GetFreeSpace(const char* path, LONGLONG* freeBytes) {
  if (!path || !freeBytes) return E_POINTER;
  *freeBytes = 0;
  // GetDriveTypeA wants a root with its closing backslash, so "C:" is turned into "C:\" before
  // both calls.
  std::string root = std::string(path) + "\\";
  if (GetDriveTypeA(root.c_str()) != DRIVE_FIXED) return E_FAIL;
  ULARGE_INTEGER avail{}, total{}, free{};
  if (!GetDiskFreeSpaceExA(root.c_str(), &avail, &total, &free)) return E_FAIL;
  // Reports what a ring may take, not what the disk has: 100 MiB are held back, and with 300 MiB
  // or less available the answer stays 0 with S_OK. With 1024 MiB available it is 924 MiB.
  if (avail.QuadPart > 0x12C00000ULL) *freeBytes = static_cast<LONGLONG>(avail.QuadPart - 0x6400000ULL);
  return S_OK;
}

// A partial render is a success code and passes as one; both callers look only for failures.
HRESULT CTimeShiftFilter::Render(IGraphBuilder* graph, IPin* pin) {
  OutputDebugStringA("Render\n");
  HRESULT hr = graph->Render(pin);
  if (SUCCEEDED(hr)) OutputDebugStringA("Render OK\n");
  return hr;
}

void CTimeShiftFilter::ReRenderDecoder(IGraphBuilder* graph) {
  if (reconnectDecoder_) filters::RenderDecoderSecondOutput(graph);
}

// Takes a byte offset counted from the oldest byte still held, and gets there by stopping the
// graph, moving the reader, rebuilding the chain behind the source pin and starting again.
// seekLock_ lets one seek run at a time. Outside time-shift, or while a push is on, it answers
// E_FAIL.
STDMETHODIMP CTimeShiftFilter::Seek(LONGLONG position) {
  CAutoLock seek(&seekLock_);
  OutputDebugStringA("Start Seek\n");
  if (!stream_.Active() || stream_.GetPushMode() != kPushNone) return E_FAIL;
  FILTER_STATE state;
  {
    // Held just for the copy, as the graph calls below bring this filter's Stop() and Pause() to
    // take the same lock.
    CAutoLock l(&stateLock_);
    state = m_State;
  }
  if (position < 0) return E_INVALIDARG;
  LONGLONG buffered = 0;
  GetBufferedLength(&buffered);
  // A position beyond the buffered data is ignored.
  if (position > buffered) return S_OK;
  Ref<IMediaControl> control;
  Ref<IGraphBuilder> builder;
  if (!m_pGraph || FAILED(m_pGraph->QueryInterface(IID_IMediaControl, control.out())) ||
      FAILED(m_pGraph->QueryInterface(IID_IGraphBuilder, builder.out()))) {
    // With no graph to stop and rebuild, just the reader moves.
    return stream_.MoveReadTo(static_cast<uint64_t>(position)) ? S_OK : E_FAIL;
  }
  OutputDebugStringA("Now Seek\n");
  // Must be set before the graph stops: Stop() of this filter would otherwise end the time-shift
  // that the seek is moving within.
  seeking_ = true;
  // Every step runs whatever the one before answered; the first failure is
  // the answer, as the graph may be left without a picture.
  HRESULT hr = control.p->Stop();
  OutputDebugStringA("Stop All\n");
  if (!stream_.MoveReadTo(static_cast<uint64_t>(position)) && SUCCEEDED(hr)) hr = E_FAIL;
  if (IPin* source = input_->GetConnected()) {
    // Disconnecting drops the pin's own reference, so source is held until it has been rendered
    // again.
    source->AddRef();
    filters::DisconnectAll(builder.p);
    HRESULT rhr = Render(builder.p, source);
    if (SUCCEEDED(hr) && FAILED(rhr)) hr = rhr;
    ReRenderDecoder(builder.p);
    source->Release();
  }
  // The graph is paused only if it was paused before and no push has just ended; from any other
  // state it runs. The exchange uses up the request of EndPushForward() or EndPushBackward().
  HRESULT restart = resumeRunning_.exchange(false) || state != State_Paused ? control.p->Run() : control.p->Pause();
  if (SUCCEEDED(hr) && FAILED(restart)) hr = restart;
  Sleep(kSeekSettleMs);
  seeking_ = false;
  OutputDebugStringA("Set Pos OK ---------------------\n");
  return hr;
}

// Gives the offset in the terms Seek() takes, from the oldest byte held. With the window starting
// at 1000 and the reader at 1500 the answer is 500; a reader behind the window gives 0 instead of
// wrapping round.
STDMETHODIMP CTimeShiftFilter::GetPlayPosition(LONGLONG* position) {
  if (!position) return E_POINTER;
  uint64_t start = stream_.WindowStart(), r = stream_.ReadTotal();
  *position = r > start ? static_cast<LONGLONG>(r - start) : 0;
  return S_OK;
}

// Grows with the bytes written until the ring is full, then stays at the capacity less kMargin.
STDMETHODIMP CTimeShiftFilter::GetBufferedLength(LONGLONG* length) {
  if (!length) return E_POINTER;
  *length = static_cast<LONGLONG>(
      std::min<uint64_t>(stream_.Written(), stream_.Capacity() - CTimeShiftStream::kMargin));
  return S_OK;
}

STDMETHODIMP CTimeShiftFilter::GetBufferSize(LONGLONG* size) {
  if (!size) return E_POINTER;
  *size = static_cast<LONGLONG>(stream_.Capacity() - CTimeShiftStream::kMargin);
  return S_OK;
}

STDMETHODIMP CTimeShiftFilter::SetBufferSize(LONGLONG size) {
  if (size <= 0) return E_INVALIDARG;
  // Adds the margin that GetBufferSize() takes off again. A refusal is S_FALSE, which SUCCEEDED()
  // counts as success, so callers must compare with S_OK.
  return stream_.SetCapacity(static_cast<uint64_t>(size) + CTimeShiftStream::kMargin) ? S_OK : S_FALSE;
}

STDMETHODIMP CTimeShiftFilter::GetState(LONG* state) {
  if (!state) return E_POINTER;
  *state = stream_.Active() ? 1 : 0;
  return S_OK;
}

STDMETHODIMP CTimeShiftFilter::RestartGraph() {
  if (!input_->IsConnected()) return E_FAIL;
  Ref<IMediaControl> control;
  Ref<IGraphBuilder> builder;
  if (!m_pGraph || FAILED(m_pGraph->QueryInterface(IID_IMediaControl, control.out())) ||
      FAILED(m_pGraph->QueryInterface(IID_IGraphBuilder, builder.out())))
    return E_UNEXPECTED;
  HRESULT hr = control.p->Stop();  // the seeking flag is clear: time-shift ends here
  if (IPin* source = input_->GetConnected()) {
    source->AddRef();
    // Disconnect on the graph breaks one pin's side only, so both ends need a call before source
    // can be rendered anew.
    builder.p->Disconnect(input_.get());
    builder.p->Disconnect(source);
    HRESULT rhr = Render(builder.p, source);
    if (SUCCEEDED(hr) && FAILED(rhr)) hr = rhr;
    source->Release();
  }
  ReRenderDecoder(builder.p);
  HRESULT run = control.p->Run();
  return FAILED(hr) ? hr : FAILED(run) ? run : S_OK;
}

STDMETHODIMP CTimeShiftFilter::StartPushForward(LONG rule) {
  OutputDebugStringA("StartPushForward\n");
  stream_.StartPush(kPushForward, rule);
  return S_OK;
}

STDMETHODIMP CTimeShiftFilter::SetDirectionForward() {
  stream_.SetPushMode(kPushForward);
  return S_OK;
}

STDMETHODIMP CTimeShiftFilter::StartPushBackward(LONG rule) {
  OutputDebugStringA("StartPushBackward\n");
  stream_.StartPush(kPushBackward, rule);
  return S_OK;
}

STDMETHODIMP CTimeShiftFilter::SetDirectionBackward() {
  stream_.SetPushMode(kPushBackward);
  return S_OK;
}

// The order matters: Seek() refuses while a push mode is set, and it reads resumeRunning_ to run
// the graph even if it was paused. A push that reached the end goes to the live edge, any other
// resumes where the reader stands.
STDMETHODIMP CTimeShiftFilter::EndPushForward(LONG reachedEnd) {
  OutputDebugStringA("EndPushForward\n");
  stream_.SetPushMode(kPushNone);
  resumeRunning_ = true;
  LONGLONG target = 0;
  if (reachedEnd == 1) GetBufferedLength(&target);
  else GetPlayPosition(&target);
  // The push has ended whatever the seek answers (it refuses outside time-shift).
  if (FAILED(Seek(target))) OutputDebugStringA("EndPushForward: seek refused\n");
  return S_OK;
}

STDMETHODIMP CTimeShiftFilter::EndPushBackward(LONG reachedStart) {
  OutputDebugStringA("EndPushBackward\n");
  stream_.SetPushMode(kPushNone);
  resumeRunning_ = true;
  // A push that reached the start resumes 65536 bytes after the oldest byte held, not on it.
  LONGLONG target = 0x10000;
  if (reachedStart != 1) GetPlayPosition(&target);
  if (FAILED(Seek(target))) OutputDebugStringA("EndPushBackward: seek refused\n");
  return S_OK;
}

STDMETHODIMP CTimeShiftFilter::IsPushing(LONG* pushing) {
  if (!pushing) return E_POINTER;
  *pushing = stream_.GetPushMode() != kPushNone ? 1 : 0;
  return S_OK;
}

STDMETHODIMP CTimeShiftFilter::SetReconnectDecoder(LONG flag) {
  // Read by ReRenderDecoder() at the next Seek() or RestartGraph(); nothing is reconnected here.
  reconnectDecoder_ = flag != 0;
  return S_OK;
}
