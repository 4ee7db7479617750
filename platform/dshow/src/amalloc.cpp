/*
 * Lends out a fixed pool of media samples, and keeps each sample's times, flags and media type
 * until it is handed back. SetProperties fixes the sizes while the pool is decommitted, Commit
 * builds the buffers, GetBuffer takes a sample off the free list or waits for one, and the
 * sample's last Release puts it back through ReleaseBuffer. The allocator's m_lock guards the free
 * list, the waiter count and the commit state. A sample that is out holds a reference on its
 * allocator, so the pool outlives its users.
 */
#include "dshow/amalloc.h"

#include <cstdlib>
#include <cstring>

CMediaSample::CMediaSample(LPCSTR, CBaseAllocator* allocator, HRESULT*, BYTE* buffer, LONG length)
    : m_pBuffer(buffer), m_cbBuffer(length), m_pAllocator(allocator) {}

CMediaSample::~CMediaSample() {
  if (m_pMediaType) DeleteMediaType(m_pMediaType);
}

STDMETHODIMP CMediaSample::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IMediaSample) return GetInterface(static_cast<IMediaSample*>(this), ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CMediaSample::AddRef() { return static_cast<ULONG>(++m_cRef); }

// The last release does not delete the sample: it clears what the next user must not inherit and
// returns it to the pool. The result comes from the local n, because ReleaseBuffer may drop the
// allocator's last reference and delete this sample with it, or another thread may already have
// taken it.
STDMETHODIMP_(ULONG) CMediaSample::Release() {
  LONG n = --m_cRef;
  if (n == 0) {
    m_dwFlags = 0;
    m_dwTypeSpecificFlags = 0;
    if (m_pMediaType) {
      DeleteMediaType(m_pMediaType);
      m_pMediaType = nullptr;
    }
    m_pAllocator->ReleaseBuffer(this);
  }
  return static_cast<ULONG>(n);
}

// Points the sample at memory it does not own and counts the whole length as valid data.
HRESULT CMediaSample::SetPointer(BYTE* buffer, LONG length) {
  if (length < 0) return VFW_E_BUFFER_OVERFLOW;
  m_pBuffer = buffer;
  m_cbBuffer = length;
  m_lActual = length;
  return S_OK;
}

STDMETHODIMP CMediaSample::GetPointer(BYTE** buffer) {
  if (!buffer) return E_POINTER;
  *buffer = m_pBuffer;
  return S_OK;
}

STDMETHODIMP_(LONG) CMediaSample::GetSize() { return m_cbBuffer; }

STDMETHODIMP CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) {
  if (!(m_dwFlags & AM_SAMPLE_TIMEVALID)) return VFW_E_SAMPLE_TIME_NOT_SET;
  if (!start || !end) return E_POINTER;
  *start = m_Start;
  // With only a start known, the end is reported one unit later, so a start of 500 gives 500 to
  // 501, and the success code tells the caller that the stop is made up.
  if (!(m_dwFlags & AM_SAMPLE_STOPVALID)) {
    *end = m_Start + 1;
    return VFW_S_NO_STOP_TIME;
  }
  *end = m_End;
  return S_OK;
}

// A null start clears both times, whatever end holds. A null end keeps the start but drops a stop
// left by an earlier call.
STDMETHODIMP CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) {
  if (!start) {
    m_dwFlags &= ~(AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
    return S_OK;
  }
  m_Start = *start;
  m_dwFlags |= AM_SAMPLE_TIMEVALID;
  if (end) {
    m_End = *end;
    m_dwFlags |= AM_SAMPLE_STOPVALID;
  } else {
    m_dwFlags &= ~AM_SAMPLE_STOPVALID;
  }
  return S_OK;
}

STDMETHODIMP CMediaSample::IsSyncPoint() { return (m_dwFlags & AM_SAMPLE_SPLICEPOINT) ? S_OK : S_FALSE; }
STDMETHODIMP CMediaSample::SetSyncPoint(BOOL sync) {
  m_dwFlags = sync ? (m_dwFlags | AM_SAMPLE_SPLICEPOINT) : (m_dwFlags & ~AM_SAMPLE_SPLICEPOINT);
  return S_OK;
}
STDMETHODIMP CMediaSample::IsPreroll() { return (m_dwFlags & AM_SAMPLE_PREROLL) ? S_OK : S_FALSE; }
STDMETHODIMP CMediaSample::SetPreroll(BOOL preroll) {
  m_dwFlags = preroll ? (m_dwFlags | AM_SAMPLE_PREROLL) : (m_dwFlags & ~AM_SAMPLE_PREROLL);
  return S_OK;
}
STDMETHODIMP_(LONG) CMediaSample::GetActualDataLength() { return m_lActual; }
// The valid length may be anything from zero to the buffer size, and a refused value leaves the
// old one in place.
STDMETHODIMP CMediaSample::SetActualDataLength(LONG length) {
  if (length < 0 || length > m_cbBuffer) return VFW_E_BUFFER_OVERFLOW;
  m_lActual = length;
  return S_OK;
}

STDMETHODIMP CMediaSample::GetMediaType(AM_MEDIA_TYPE** mt) {
  if (!mt) return E_POINTER;
  *mt = nullptr;
  // The pointer is tested as well as the flag, since a SetMediaType that ran out of memory can
  // leave the flag set with no type behind it. The caller owns the copy it gets and frees it with
  // DeleteMediaType.
  if (!(m_dwFlags & AM_SAMPLE_TYPECHANGED) || !m_pMediaType) return S_FALSE;
  *mt = CreateMediaType(m_pMediaType);
  return *mt ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CMediaSample::SetMediaType(AM_MEDIA_TYPE* mt) {
  if (m_pMediaType) {
    DeleteMediaType(m_pMediaType);
    m_pMediaType = nullptr;
  }
  if (!mt) {
    m_dwFlags &= ~AM_SAMPLE_TYPECHANGED;
    return S_OK;
  }
  m_pMediaType = CreateMediaType(mt);
  if (!m_pMediaType) return E_OUTOFMEMORY;
  m_dwFlags |= AM_SAMPLE_TYPECHANGED;
  return S_OK;
}

STDMETHODIMP CMediaSample::IsDiscontinuity() { return (m_dwFlags & AM_SAMPLE_DATADISCONTINUITY) ? S_OK : S_FALSE; }
STDMETHODIMP CMediaSample::SetDiscontinuity(BOOL d) {
  m_dwFlags = d ? (m_dwFlags | AM_SAMPLE_DATADISCONTINUITY) : (m_dwFlags & ~AM_SAMPLE_DATADISCONTINUITY);
  return S_OK;
}

STDMETHODIMP CMediaSample::GetMediaTime(LONGLONG* start, LONGLONG* end) {
  if (!(m_dwFlags & AM_SAMPLE_MEDIATIMEVALID)) return VFW_E_MEDIA_TIME_NOT_SET;
  if (!start || !end) return E_POINTER;
  *start = m_MediaStart;
  *end = m_MediaStart + m_MediaEnd;
  return S_OK;
}

STDMETHODIMP CMediaSample::SetMediaTime(LONGLONG* start, LONGLONG* end) {
  if (!start) {
    m_dwFlags &= ~AM_SAMPLE_MEDIATIMEVALID;
    return S_OK;
  }
  if (!end) return E_POINTER;
  if (*end < *start) return VFW_E_MEDIA_TIME_NOT_SET;
  m_MediaStart = *start;
  // The end is stored as a distance from the start: 100 to 130 is kept as 100 and 30, and
  // GetMediaTime adds them up again.
  m_MediaEnd = static_cast<LONG>(*end - *start);
  m_dwFlags |= AM_SAMPLE_MEDIATIMEVALID;
  return S_OK;
}

// The list is linked through the samples themselves and works as a stack, so the buffer returned
// last is handed out first. Callers hold the allocator's lock.
void CBaseAllocator::CSampleList::Add(CMediaSample* s) {
  s->m_pNext = m_List;
  m_List = s;
  ++m_nOnList;
}

CMediaSample* CBaseAllocator::CSampleList::RemoveHead() {
  CMediaSample* s = m_List;
  if (s) {
    m_List = s->m_pNext;
    s->m_pNext = nullptr;
    --m_nOnList;
  }
  return s;
}

void CBaseAllocator::CSampleList::Remove(CMediaSample* s) {
  // Walking the links rather than the samples lets the head be unlinked like any other entry. A
  // sample that is not on the list changes nothing, not even the count.
  for (CMediaSample** p = &m_List; *p; p = &(*p)->m_pNext) {
    if (*p == s) {
      *p = s->m_pNext;
      s->m_pNext = nullptr;
      --m_nOnList;
      return;
    }
  }
}

CBaseAllocator::CBaseAllocator(LPCSTR name, LPUNKNOWN outer, HRESULT*, BOOL, BOOL) : CUnknown(name, outer) {}

CBaseAllocator::~CBaseAllocator() = default;

STDMETHODIMP CBaseAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IMemAllocator) return GetInterface(static_cast<IMemAllocator*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
  if (!request || !actual) return E_POINTER;
  CAutoLock l(&m_lock);
  if (m_bCommitted) return VFW_E_ALREADY_COMMITTED;
  // Samples may still be out after a Decommit. The sizes must not change under them, so every
  // allocated sample has to be back on the free list first.
  if (m_lAllocated != m_lFree.GetCount()) return VFW_E_BUFFERS_OUTSTANDING;
  LONG align = request->cbAlign ? request->cbAlign : 1;
  // A power of two shares no bit with the number below it: 16 & 15 is 0 and passes, 12 & 11 is 8
  // and is refused.
  if (align < 0 || (align & (align - 1))) return VFW_E_BADALIGN;
  m_lCount = request->cBuffers;
  m_lSize = request->cbBuffer;
  m_lAlignment = align;
  m_lPrefix = request->cbPrefix;
  m_bChanged = TRUE;
  *actual = {m_lCount, m_lSize, m_lAlignment, m_lPrefix};
  return S_OK;
}

STDMETHODIMP CBaseAllocator::GetProperties(ALLOCATOR_PROPERTIES* props) {
  if (!props) return E_POINTER;
  CAutoLock l(&m_lock);
  *props = {m_lCount, m_lSize, m_lAlignment, m_lPrefix};
  return S_OK;
}

// S_FALSE tells a derived Alloc that the existing buffers still fit, while S_OK asks it to build
// new ones.
HRESULT CBaseAllocator::Alloc() {
  if (m_lCount <= 0 || m_lSize <= 0 || m_lAlignment <= 0) return VFW_E_SIZENOTSET;
  // Nothing to do when the buffers of the current properties still exist.
  return m_bChanged ? S_OK : S_FALSE;
}

STDMETHODIMP CBaseAllocator::Commit() {
  CAutoLock l(&m_lock);
  if (m_bCommitted) return S_OK;
  // Committing again cancels a pending decommit, so samples still out simply rejoin the pool when
  // they come back.
  m_bDecommitInProgress = FALSE;
  HRESULT hr = Alloc();
  if (FAILED(hr)) return hr;
  m_bCommitted = TRUE;
  return S_OK;
}

STDMETHODIMP CBaseAllocator::Decommit() {
  CAutoLock l(&m_lock);
  if (!m_bCommitted) return S_OK;
  m_bCommitted = FALSE;
  // While samples are out their memory must stay, so Free is put off until ReleaseBuffer sees the
  // last one return.
  if (m_lFree.GetCount() < m_lAllocated) {
    m_bDecommitInProgress = TRUE;
  } else {
    m_bDecommitInProgress = FALSE;
    Free();
  }
  // Waiters see the decommit and fail.
  if (m_lWaiting > 0) {
    m_hSem.Release(m_lWaiting);
    m_lWaiting = 0;
  }
  return S_OK;
}

// Called with the lock held. The waiter is counted off here and not by the waiter itself, so two
// returned samples never signal the same waiter twice.
void CBaseAllocator::NotifySample() {
  if (m_lWaiting > 0) {
    --m_lWaiting;
    m_hSem.Release(1);
  }
}

// The lock must be held exactly once: it is re-entrant, and one Unlock would not free a nested
// hold, so no other thread could return a sample. A release that lands between the Unlock and the
// Wait is not lost, because the semaphore counts it.
void CBaseAllocator::WaitForSample() {
  m_lock.Unlock();
  m_hSem.Wait();
  m_lock.Lock();
}

STDMETHODIMP CBaseAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD flags) {
  if (!sample) return E_POINTER;
  *sample = nullptr;
  CAutoLock l(&m_lock);
  // Waking up promises nothing: another thread may have taken the sample or the pool may have been
  // decommitted, so both are tested again on each pass.
  for (;;) {
    if (!m_bCommitted) return VFW_E_NOT_COMMITTED;
    CMediaSample* s = m_lFree.RemoveHead();
    if (s) {
      s->m_cRef = 1;
      *sample = s;
      // A sample out keeps its allocator alive, even past a disconnect.
      AddRef();
      return S_OK;
    }
    if (flags & AM_GBF_NOWAIT) return VFW_E_TIMEOUT;
    SetWaiting();
    WaitForSample();
  }
}

STDMETHODIMP CBaseAllocator::ReleaseBuffer(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  {
    CAutoLock l(&m_lock);
    m_lFree.Add(static_cast<CMediaSample*>(sample));
    NotifySample();
    if (m_bDecommitInProgress && m_lFree.GetCount() == m_lAllocated) {
      Free();
      m_bDecommitInProgress = FALSE;
    }
  }
  Release();  // the reference GetBuffer took; may be the last
  return S_OK;
}

CMemAllocator::CMemAllocator(LPCSTR name, LPUNKNOWN outer, HRESULT* phr) : CBaseAllocator(name, outer, phr) {}

// Decommit has to run here, while the virtual Free still reaches this class. No sample can be out
// any more, since each of them would hold a reference on the allocator.
CMemAllocator::~CMemAllocator() {
  Decommit();
  ReallyFree();
}

CUnknown* CMemAllocator::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
  auto* a = new (std::nothrow) CMemAllocator("CMemAllocator", outer, phr);
  if (!a && phr) *phr = E_OUTOFMEMORY;
  return a;
}

STDMETHODIMP CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
  if (!request || !actual) return E_POINTER;
  ALLOCATOR_PROPERTIES r = *request;
  if (r.cbAlign == 0) r.cbAlign = 1;
  // Each buffer with its prefix starts on the alignment.
  if (r.cbAlign > 0 && !(r.cbAlign & (r.cbAlign - 1))) {
    // The padding goes to the buffer size, so that prefix and buffer together fill whole alignment
    // units. With alignment 16, prefix 4 and size 100 the sum is 104, 8 bytes are added, and the
    // buffer becomes 108 with a stride of 112. The alignment holds for the start of the prefix,
    // not for the data after it.
    LONG whole = r.cbBuffer + r.cbPrefix;
    LONG rem = whole % r.cbAlign;
    if (rem) r.cbBuffer += r.cbAlign - rem;
  }
  return CBaseAllocator::SetProperties(&r, actual);
}

HRESULT CMemAllocator::Alloc() {
  HRESULT hr = CBaseAllocator::Alloc();
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) return S_OK;
  // The old block and its samples go only now that new properties need other buffers.
  // SetProperties has made sure that none of them is in use.
  if (m_pBuffer) ReallyFree();
  LONG stride = m_lSize + m_lPrefix;
  size_t align = static_cast<size_t>(m_lAlignment);
  // The size is rounded up because aligned_alloc expects a multiple of the alignment.
  size_t total = (static_cast<size_t>(stride) * m_lCount + align - 1) / align * align;
  m_pBuffer = static_cast<BYTE*>(std::aligned_alloc(align, total));
  if (!m_pBuffer) return E_OUTOFMEMORY;
  m_lBufferSize = stride * m_lCount;
  for (LONG i = 0; i < m_lCount; ++i) {
    HRESULT shr = S_OK;
    // The sample points past its prefix: with stride 112 and prefix 4, sample 2 starts at byte 228
    // of the block.
    auto* s = new (std::nothrow) CMediaSample("Sample", this, &shr, m_pBuffer + i * stride + m_lPrefix, m_lSize);
    if (!s) return E_OUTOFMEMORY;
    m_lFree.Add(s);
  }
  m_lAllocated = m_lCount;
  // Cleared only after all samples exist, so a Commit after a failed attempt starts over and frees
  // the partial pool first.
  m_bChanged = FALSE;
  return S_OK;
}

// Buffers are kept until the properties change or the allocator goes.
void CMemAllocator::Free() {}

void CMemAllocator::ReallyFree() {
  while (CMediaSample* s = m_lFree.RemoveHead()) delete s;
  m_lAllocated = 0;
  std::free(m_pBuffer);
  m_pBuffer = nullptr;
  m_lBufferSize = 0;
}
