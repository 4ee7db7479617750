/*
 * Pulls a byte range from an IAsyncReader on a worker thread and hands each sample to Receive.
 * Connect obtains the reader and settles the allocator, Active commits the buffers and starts the
 * thread, and Process reads until the range ends, an error occurs or a stop or command is seen.
 * Positions travel as reference times that are byte offsets multiplied by UNITS. The thread has to
 * be gone before reader and allocator are released, which is why Disconnect begins with Inactive.
 */
#include "dshow/pullpin.h"

#include <algorithm>
#include <climits>

CPullPin::CPullPin() = default;

CPullPin::~CPullPin() { Disconnect(); }

HRESULT CPullPin::Connect(IUnknown* pin, IMemAllocator* allocator, BOOL sync) {
  if (!pin) return E_POINTER;
  CAutoLock l(&m_pinLock);
  if (m_pReader) return VFW_E_ALREADY_CONNECTED;
  HRESULT hr = pin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&m_pReader));
  if (FAILED(hr)) {
    m_pReader = nullptr;
    return hr;
  }
  LONGLONG total = 0, available = 0;
  m_pReader->Length(&total, &available);
  // Byte counts beyond what sample times can hold end the range at their limit.
  m_tDuration = total <= 0 ? 0 : total > LLONG_MAX / UNITS ? LLONG_MAX : total * UNITS;
  // The range starts out as the whole stream: 1000 bytes give a stop of 1000 * UNITS =
  // 10,000,000,000.
  m_tStart = 0;
  m_tStop = m_tDuration;
  m_tCurrent = 0;
  m_bSync = sync;
  ALLOCATOR_PROPERTIES props{};
  if (allocator) allocator->GetProperties(&props);
  hr = DecideAllocator(allocator, &props);
  // A set m_pReader is the mark of a connection, so a failure clears it and Connect can be tried
  // again.
  if (FAILED(hr)) {
    m_pReader->Release();
    m_pReader = nullptr;
  }
  return hr;
}

// The allocator passed in is only a proposal; the reader decides which one ends up in m_pAlloc.
// Missing values become 3 buffers of 65536 bytes.
HRESULT CPullPin::DecideAllocator(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) {
  if (props->cBuffers <= 0) props->cBuffers = 3;
  if (props->cbBuffer <= 0) props->cbBuffer = 0x10000;
  if (m_pAlloc) {
    m_pAlloc->Release();
    m_pAlloc = nullptr;
  }
  HRESULT hr = m_pReader->RequestAllocator(allocator, props, &m_pAlloc);
  if (FAILED(hr)) return hr;
  ALLOCATOR_PROPERTIES actual{};
  m_pAlloc->GetProperties(&actual);
  m_align = std::max<LONG>(1, actual.cbAlign);
  return S_OK;
}

HRESULT CPullPin::Disconnect() {
  // Runs before the lock is taken, since it waits for the worker, and a Receive that calls
  // GetAllocator needs the same lock to return.
  Inactive();
  CAutoLock l(&m_pinLock);
  if (m_pReader) m_pReader->Release();
  m_pReader = nullptr;
  if (m_pAlloc) m_pAlloc->Release();
  m_pAlloc = nullptr;
  return S_OK;
}

IMemAllocator* CPullPin::GetAllocator() {
  CAutoLock l(&m_pinLock);
  if (m_pAlloc) m_pAlloc->AddRef();
  return m_pAlloc;
}

HRESULT CPullPin::Duration(REFERENCE_TIME* duration) {
  if (!duration) return E_POINTER;
  *duration = m_tDuration;
  return S_OK;
}

HRESULT CPullPin::Active() {
  {
    CAutoLock l(&m_pinLock);
    if (!m_pReader || !m_pAlloc) return E_UNEXPECTED;
    if (m_bRunning) return S_FALSE;
    HRESULT hr = m_pAlloc->Commit();
    if (FAILED(hr)) return hr;
    m_bRunning = TRUE;
    if (IsWorkerThread()) {
      // Restarted from within Receive: the loop goes on instead of leaving.
      m_bStopSelf = false;
      return S_OK;
    }
  }
  Close();  // a thread that left after stopping itself
  m_tCurrent = m_tStart;
  if (!Create()) return E_FAIL;
  // ThreadProc replies before it enters Process, so this returns without waiting for the reading.
  return static_cast<HRESULT>(CallWorker(TM_Start));
}

HRESULT CPullPin::Inactive() {
  {
    CAutoLock l(&m_pinLock);
    if (!m_bRunning) return S_OK;
    m_bRunning = FALSE;
    if (IsWorkerThread()) {
      // The pulling thread cannot wait for itself: it leaves when Receive returns.
      m_bStopSelf = true;
      m_pAlloc->Decommit();
      return S_OK;
    }
  }
  // Decommitting wakes a thread waiting for a buffer; it sees the stop and leaves.
  m_bStopping = true;
  // Ends a wait in WaitForNext, as the Decommit does for GetBuffer; without both the worker might
  // never come to answer TM_Exit.
  m_pReader->BeginFlush();
  if (m_pAlloc) m_pAlloc->Decommit();
  CallWorker(TM_Exit);
  Close();
  m_pReader->EndFlush();
  m_bStopping = false;
  return S_OK;
}

HRESULT CPullPin::Seek(REFERENCE_TIME start, REFERENCE_TIME stop) {
  if (start < 0 || stop < start) return E_INVALIDARG;
  // With an alignment of 512, a start at byte 1000 moves back to byte 512.
  start = AlignDown(start / UNITS, m_align) * UNITS;
  stop = std::min(stop, m_tDuration);
  // The worker cannot send itself a command and wait for the reply, so it leaves a flag for the
  // outer loop of Process.
  if (m_bRunning && IsWorkerThread()) {
    m_tStart = start;
    m_tStop = stop;
    m_tCurrent = start;
    m_bRestart = true;
    return S_OK;
  }
  bool running = m_bRunning && ThreadExists();
  // Answered only once Process has returned, so the range below changes while the worker is idle.
  if (running) CallWorker(TM_Pause);
  m_tStart = start;
  m_tStop = stop;
  m_tCurrent = start;
  if (!running) return S_OK;
  BeginFlush();
  EndFlush();
  return static_cast<HRESULT>(CallWorker(TM_Start));
}

DWORD CPullPin::ThreadProc() {
  for (;;) {
    DWORD cmd = GetRequest();
    switch (cmd) {
      case TM_Exit:
        Reply(S_OK);
        return 0;
      case TM_Start:
        Reply(S_OK);
        Process();
        if (m_bStopSelf.exchange(false)) return 0;
        break;
      default:
        Reply(S_OK);
        break;
    }
  }
}

// Takes back reads still queued in the reader, so that their samples return to the allocator; the
// flush makes them come back early.
void CPullPin::CollectQueued(int outstanding) {
  if (outstanding <= 0) return;
  m_pReader->BeginFlush();
  while (outstanding-- > 0) {
    IMediaSample* s = nullptr;
    DWORD_PTR user = 0;
    m_pReader->WaitForNext(INFINITE, &s, &user);
    if (!s) break;
    s->Release();
  }
  m_pReader->EndFlush();
}

HRESULT CPullPin::Deliver(IMediaSample* sample, REFERENCE_TIME end) {
  HRESULT hr = Receive(sample);
  sample->Release();
  // If Receive called Seek, m_tCurrent already holds the new start and must not be overwritten.
  if (hr == S_OK && !m_bRestart) m_tCurrent = end;
  return hr;
}

// CheckRequest only peeks: a waiting command ends Process, and ThreadProc then fetches and answers
// it.
bool CPullPin::StopThread() { return m_bStopSelf || m_bStopping || CheckRequest(nullptr); }

void CPullPin::Process() {
  ALLOCATOR_PROPERTIES props{};
  m_pAlloc->GetProperties(&props);
  REFERENCE_TIME next = m_tCurrent;
  int outstanding = 0;
  auto range = [&](REFERENCE_TIME from) {
    LONGLONG pos = from / UNITS;
    // With 65536-byte buffers and a stop at 100000, the reads end at 65536 and 100000; only an end
    // short of the stop is rounded down.
    LONGLONG end = std::min<LONGLONG>(pos + props.cbBuffer, m_tStop / UNITS);
    if (end < m_tStop / UNITS) end = AlignDown(end, m_align);
    return end * UNITS;
  };
  for (;;) {
    if (StopThread()) break;
    if (m_bRestart.exchange(false)) {
      CollectQueued(outstanding);
      outstanding = 0;
      next = m_tCurrent;
    }
    // Queue as many reads as there are free buffers (the first may wait for one).
    while (next < m_tStop && outstanding < std::max<LONG>(1, props.cBuffers)) {
      IMediaSample* s = nullptr;
      HRESULT hr = m_pAlloc->GetBuffer(&s, nullptr, nullptr, outstanding ? AM_GBF_NOWAIT : 0);
      if (FAILED(hr)) {
        if (outstanding || StopThread()) break;
        OnError(hr);
        CollectQueued(outstanding);
        return;
      }
      REFERENCE_TIME start = next, end = range(next);
      s->SetTime(&start, &end);
      hr = m_bSync ? m_pReader->SyncReadAligned(s) : m_pReader->Request(s, 0);
      if (FAILED(hr) && m_bSync && !StopThread() && RetryRead(hr)) {
        s->Release();
        // next has not moved, so the same range is read again.
        continue;
      }
      if (FAILED(hr)) {
        s->Release();
        if (!StopThread()) OnError(hr);
        CollectQueued(outstanding);
        return;
      }
      next = end;
      if (m_bSync) {
        if (Deliver(s, end) != S_OK || StopThread()) return;
        continue;
      }
      ++outstanding;
    }
    if (StopThread()) break;
    if (outstanding == 0) {
      if (next >= m_tStop && !m_bRestart) {
        EndOfStream();
        return;
      }
      continue;
    }
    IMediaSample* s = nullptr;
    DWORD_PTR user = 0;
    HRESULT hr = m_pReader->WaitForNext(INFINITE, &s, &user);
    --outstanding;
    if (FAILED(hr)) {
      if (s) s->Release();
      if (!StopThread()) OnError(hr);
      break;
    }
    REFERENCE_TIME start = 0, end = 0;
    // The end comes from the sample, because next is already past it when several reads are
    // queued.
    s->GetTime(&start, &end);
    hr = Deliver(s, end);
    if (FAILED(hr)) {
      OnError(hr);
      break;
    }
    if (hr != S_OK) break;  // S_FALSE: downstream wants no more
  }
  CollectQueued(outstanding);
}
