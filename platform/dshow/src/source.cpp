/*
 * Runs push sources, in which each output pin has a worker thread that obtains buffers, has them
 * filled and delivers them downstream. Pins enter the filter's list on construction and leave it
 * on destruction, so list and lifetimes move together. Activating a connected pin readies its
 * allocator, starts the worker and sends it init and then pause; deactivating decommits first,
 * then sends stop and exit. Commands travel by a request and reply handshake, and the fill loop
 * polls for them between samples. A stop flag and a generation counter cover a worker that stops
 * its own pin.
 */
#include "dshow/source.h"

#include <algorithm>
#include <chrono>
#include <cwchar>

#include "dshow/wstr.h"

CSource::CSource(LPCSTR name, LPUNKNOWN outer, CLSID clsid, HRESULT*)
    : CBaseFilter(name, outer, &m_cStateLock, clsid) {}

// The loop ends because each delete shrinks the vector. Pins must go in this body, while the list
// and lock they reach back into still exist.
CSource::~CSource() {
  // A stream's destructor removes it from the list.
  while (!m_paStreams.empty()) delete m_paStreams.back();
}

int CSource::GetPinCount() {
  CAutoLock l(&m_cStateLock);
  return static_cast<int>(m_paStreams.size());
}

CBasePin* CSource::GetPin(int n) {
  CAutoLock l(&m_cStateLock);
  if (n < 0 || n >= static_cast<int>(m_paStreams.size())) return nullptr;
  return m_paStreams[n];
}

STDMETHODIMP CSource::FindPin(LPCWSTR id, IPin** pin) {
  if (!id || !pin) return E_POINTER;
  // A number names a pin by position (1-based), as QueryId answers.
  wchar_t* end = nullptr;
  long n = std::wcstol(id, &end, 10);
  // The whole string must be consumed: "2" gives index 1, while "2x" and "0" fall through to the
  // base lookup.
  if (end && *end == 0 && n > 0) {
    CBasePin* p = GetPin(static_cast<int>(n - 1));
    if (!p) return VFW_E_NOT_FOUND;
    return GetInterface(static_cast<IPin*>(p), reinterpret_cast<void**>(pin));
  }
  return CBaseFilter::FindPin(id, pin);
}

HRESULT CSource::AddPin(CSourceStream* stream) {
  CAutoLock l(&m_cStateLock);
  m_paStreams.push_back(stream);
  IncrementPinVersion();
  return S_OK;
}

HRESULT CSource::RemovePin(CSourceStream* stream) {
  CAutoLock l(&m_cStateLock);
  auto it = std::find(m_paStreams.begin(), m_paStreams.end(), stream);
  if (it == m_paStreams.end()) return S_FALSE;
  m_paStreams.erase(it);
  IncrementPinVersion();
  return S_OK;
}

CSourceStream::CSourceStream(LPCSTR objectName, HRESULT* phr, CSource* source, LPCWSTR name)
    : CBaseOutputPin(objectName, source, source->pStateLock(), phr, name), m_pFilter(source) {
  HRESULT hr = source->AddPin(this);
  if (phr && FAILED(hr)) *phr = hr;
}

CSourceStream::~CSourceStream() { m_pFilter->RemovePin(this); }

// The id is the pin's current position, so removing an earlier pin changes it.
HRESULT CSourceStream::QueryId(LPWSTR* id) {
  if (!id) return E_POINTER;
  for (int i = 0, n = m_pFilter->GetPinCount(); i < n; ++i) {
    if (m_pFilter->GetPin(i) == this) {
      *id = dshow::TaskMemWide(std::to_wstring(i + 1).c_str());
      return *id ? S_OK : E_OUTOFMEMORY;
    }
  }
  return E_FAIL;
}

// Accepts exactly the one type from the single-argument GetMediaType; a stream offering several
// types must override this as well.
HRESULT CSourceStream::CheckMediaType(const CMediaType* mt) {
  CAutoLock l(m_pFilter->pStateLock());
  CMediaType mine;
  if (FAILED(GetMediaType(&mine))) return E_FAIL;
  return mine == *mt ? S_OK : E_FAIL;
}

HRESULT CSourceStream::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  return GetMediaType(mt);
}

HRESULT CSourceStream::GetMediaType(CMediaType*) { return E_UNEXPECTED; }

HRESULT CSourceStream::Active() {
  CAutoLock l(m_pFilter->pStateLock());
  if (m_pFilter->IsActive()) return S_FALSE;
  if (!IsConnected()) return S_OK;
  HRESULT hr = CBaseOutputPin::Active();
  if (FAILED(hr)) return hr;
  // The worker cannot send itself a command and wait for the answer; clearing the flag lets its
  // running loop carry on.
  if (IsWorkerThread()) {
    m_bStopSelf = false;
    return S_OK;
  }
  Close();  // a worker that left after stopping itself
  if (!Create()) return E_FAIL;
  // Init must be the first request, since ThreadProc refuses others until then; its reply carries
  // the result of OnThreadCreate.
  hr = Init();
  if (FAILED(hr)) return hr;
  return Pause();
}

HRESULT CSourceStream::Inactive() {
  CAutoLock l(m_pFilter->pStateLock());
  if (!IsConnected()) return S_OK;
  // Decommitting first wakes a worker blocked for a buffer.
  HRESULT hr = CBaseOutputPin::Inactive();
  if (FAILED(hr)) return hr;
  // Marks a sample now being filled as stale. The flag alone would miss a stop followed by a
  // restart, because Active clears it.
  ++m_generation;
  if (IsWorkerThread()) {
    m_bStopSelf = true;  // a thread cannot wait for itself
    return S_OK;
  }
  if (ThreadExists()) {
    Stop();
    Exit();
    Close();
  }
  return S_OK;
}

DWORD CSourceStream::ThreadProc() {
  DWORD com;
  do {
    com = GetRequest();
    if (com != CMD_INIT) Reply(static_cast<DWORD>(E_UNEXPECTED));
  } while (com != CMD_INIT);
  HRESULT hr = OnThreadCreate();
  if (FAILED(hr)) {
    OnThreadDestroy();
    Reply(static_cast<DWORD>(hr));
    return 1;
  }
  Reply(S_OK);
  for (;;) {
    com = GetRequest();
    switch (com) {
      case CMD_EXIT:
        Reply(S_OK);
        OnThreadDestroy();
        return 0;
      case CMD_RUN:
      case CMD_PAUSE:
        // Replying before the loop frees the caller, which would otherwise wait until streaming
        // ended.
        Reply(S_OK);
        DoBufferProcessingLoop();
        if (m_bStopSelf.exchange(false)) {
          OnThreadDestroy();
          return 0;
        }
        break;
      case CMD_STOP:
        Reply(S_OK);
        break;
      default:
        Reply(static_cast<DWORD>(E_NOTIMPL));
        break;
    }
  }
}

HRESULT CSourceStream::DoBufferProcessingLoop() {
  OnThreadStartPlay();
  DWORD com;
  for (;;) {
    // CheckRequest only peeks, so the command stays pending until GetRequest takes it.
    while (!CheckRequest(&com)) {
      if (m_bStopSelf) return S_OK;
      LONG generation = m_generation;
      IMediaSample* sample = nullptr;
      HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
      if (FAILED(hr)) {
        // A decommitted allocator fails at once; the pause avoids a busy spin until a command
        // arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      hr = FillBuffer(sample);
      if (m_bStopSelf || generation != m_generation) {
        sample->Release();  // stopped (and perhaps restarted) while filling
        continue;
      }
      if (hr == S_OK) {
        hr = Deliver(sample);
        sample->Release();
        if (hr != S_OK) return S_OK;  // downstream refuses: wait for the next command
      } else if (hr == S_FALSE) {
        sample->Release();
        DeliverEndOfStream();
        return S_OK;
      } else {
        sample->Release();
        DeliverEndOfStream();
        m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
        return hr;
      }
    }
    // Run and pause are answered here without interrupting the stream; others stay pending for
    // ThreadProc to answer.
    if (com == CMD_RUN || com == CMD_PAUSE) {
      GetRequest();
      Reply(S_OK);
    } else {
      return S_OK;  // the thread procedure takes this one
    }
  }
}
