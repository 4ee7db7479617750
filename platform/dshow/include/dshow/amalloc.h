// Samples and allocators: a sample returns to its allocator's free list when
// its last reference goes; the allocator's internals are there for subclasses.
#pragma once

#include "com/cunknown.h"
#include "dshow/mtype.h"
#include "dshow/wxutil.h"

class CBaseAllocator;

#define AM_SAMPLE_SPLICEPOINT 0x01
#define AM_SAMPLE_PREROLL 0x02
#define AM_SAMPLE_DATADISCONTINUITY 0x04
#define AM_SAMPLE_TYPECHANGED 0x08
#define AM_SAMPLE_TIMEVALID 0x10
#define AM_SAMPLE_STOPVALID 0x100
#define AM_SAMPLE_MEDIATIMEVALID 0x200

class CMediaSample : public IMediaSample {
 public:
  CMediaSample(LPCSTR name, CBaseAllocator* allocator, HRESULT* phr, BYTE* buffer = nullptr, LONG length = 0);
  virtual ~CMediaSample();
  CMediaSample(const CMediaSample&) = delete;
  CMediaSample& operator=(const CMediaSample&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  // At 0 the sample goes back to its allocator (it is not deleted).
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetPointer(BYTE** buffer) override;
  STDMETHODIMP_(LONG) GetSize() override;
  // VFW_E_SAMPLE_TIME_NOT_SET without a start; VFW_S_NO_STOP_TIME without a stop.
  STDMETHODIMP GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
  STDMETHODIMP SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
  STDMETHODIMP IsSyncPoint() override;
  STDMETHODIMP SetSyncPoint(BOOL sync) override;
  STDMETHODIMP IsPreroll() override;
  STDMETHODIMP SetPreroll(BOOL preroll) override;
  STDMETHODIMP_(LONG) GetActualDataLength() override;
  // VFW_E_BUFFER_OVERFLOW beyond the buffer.
  STDMETHODIMP SetActualDataLength(LONG length) override;
  STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** mt) override;  // S_FALSE when the type did not change
  STDMETHODIMP SetMediaType(AM_MEDIA_TYPE* mt) override;
  STDMETHODIMP IsDiscontinuity() override;
  STDMETHODIMP SetDiscontinuity(BOOL discontinuity) override;
  STDMETHODIMP GetMediaTime(LONGLONG* start, LONGLONG* end) override;
  STDMETHODIMP SetMediaTime(LONGLONG* start, LONGLONG* end) override;
  // Points the sample at a buffer (allocators use it).
  HRESULT SetPointer(BYTE* buffer, LONG length);

 protected:
  friend class CBaseAllocator;
  friend class CMemAllocator;
  DWORD m_dwFlags = 0;
  DWORD m_dwTypeSpecificFlags = 0;
  BYTE* m_pBuffer;
  LONG m_lActual = 0;
  LONG m_cbBuffer;
  CBaseAllocator* m_pAllocator;
  CMediaSample* m_pNext = nullptr;
  REFERENCE_TIME m_Start = 0;
  REFERENCE_TIME m_End = 0;
  LONGLONG m_MediaStart = 0;
  LONG m_MediaEnd = 0;
  AM_MEDIA_TYPE* m_pMediaType = nullptr;
  std::atomic<LONG> m_cRef{0};

 public:
  CMediaSample* Next() const { return m_pNext; }  // free-list link
};

// An allocator: properties, commit/decommit, the free list and waiting for a
// free sample. Subclasses provide Alloc and Free.
class CBaseAllocator : public CUnknown, public IMemAllocator {
 public:
  CBaseAllocator(LPCSTR name, LPUNKNOWN outer, HRESULT* phr, BOOL event = TRUE, BOOL enableReleaseCallback = FALSE);
  ~CBaseAllocator() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  // VFW_E_ALREADY_COMMITTED while committed, VFW_E_BUFFERS_OUTSTANDING while
  // samples are out, VFW_E_BADALIGN for an alignment that is not a power of two.
  STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
  STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* props) override;
  // Allocates the buffers (VFW_E_SIZENOTSET before SetProperties).
  STDMETHODIMP Commit() override;
  // Wakes waiters; the buffers are freed once every sample is back.
  STDMETHODIMP Decommit() override;
  // A free sample, waiting for one unless AM_GBF_NOWAIT (VFW_E_TIMEOUT);
  // VFW_E_NOT_COMMITTED when not committed.
  STDMETHODIMP GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, DWORD flags) override;
  STDMETHODIMP ReleaseBuffer(IMediaSample* sample) override;

  // The free list.
  class CSampleList {
   public:
    CMediaSample* Head() const { return m_List; }
    CMediaSample* Next(CMediaSample* s) const { return s->m_pNext; }
    int GetCount() const { return m_nOnList; }
    void Add(CMediaSample* s);
    CMediaSample* RemoveHead();
    void Remove(CMediaSample* s);

   private:
    CMediaSample* m_List = nullptr;
    int m_nOnList = 0;
  };

 protected:
  virtual HRESULT Alloc();   // checks the properties; subclasses allocate
  virtual void Free() = 0;   // frees the buffers (every sample is on the free list)
  // Wakes one waiter of GetBuffer when one waits (call with m_lock held).
  void NotifySample();
  void SetWaiting() { ++m_lWaiting; }
  // Leaves m_lock held by the caller, waits for NotifySample, takes m_lock again.
  void WaitForSample();

  CSampleList m_lFree;
  CAMSemaphore m_hSem;
  LONG m_lWaiting = 0;
  LONG m_lCount = 0;
  LONG m_lAllocated = 0;
  LONG m_lSize = 0;
  LONG m_lAlignment = 0;
  LONG m_lPrefix = 0;
  BOOL m_bChanged = FALSE;
  BOOL m_bCommitted = FALSE;
  BOOL m_bDecommitInProgress = FALSE;
  CCritSec m_lock;
};

// The standard allocator: one block of memory cut into aligned buffers.
class CMemAllocator : public CBaseAllocator {
 public:
  CMemAllocator(LPCSTR name, LPUNKNOWN outer, HRESULT* phr);
  ~CMemAllocator() override;
  static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);
  STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;

 protected:
  HRESULT Alloc() override;
  void Free() override;
  void ReallyFree();

  BYTE* m_pBuffer = nullptr;
  LONG m_lBufferSize = 0;
};
