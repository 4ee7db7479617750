#include "timeshift/SequentialAllocator.h"

#include <algorithm>

CSequentialAllocator::CSequentialAllocator(LPUNKNOWN outer, HRESULT* phr)
    : CMemAllocator("CSequential Allocator", outer, phr) {}

HRESULT CSequentialAllocator::Alloc() {
  const bool fresh = m_bChanged || !m_pBuffer;
  HRESULT hr = CMemAllocator::Alloc();
  if (FAILED(hr)) return hr;
  if (fresh) {
    // The buffers are new: every sample is on the free list.
    std::vector<std::pair<BYTE*, CMediaSample*>> byAddress;
    for (CMediaSample* s = m_lFree.Head(); s; s = m_lFree.Next(s)) {
      BYTE* p = nullptr;
      s->GetPointer(&p);
      byAddress.emplace_back(p, s);
    }
    std::sort(byAddress.begin(), byAddress.end());
    lowest_ = byAddress.empty() ? nullptr : byAddress.front().first;
    const LONG stride = m_lSize + m_lPrefix;
    table_.assign(byAddress.size(), nullptr);
    for (const auto& [p, s] : byAddress) table_[static_cast<size_t>((p - lowest_) / stride)] = s;
  }
  next_ = 0;
  return S_OK;
}

bool CSequentialAllocator::IsFree(CMediaSample* sample) const {
  for (CMediaSample* s = m_lFree.Head(); s; s = m_lFree.Next(s))
    if (s == sample) return true;
  return false;
}

STDMETHODIMP CSequentialAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD flags) {
  if (!sample) return E_POINTER;
  *sample = nullptr;
  CAutoLock l(&m_lock);
  for (;;) {
    if (!m_bCommitted) return VFW_E_NOT_COMMITTED;
    CMediaSample* s = table_.empty() ? nullptr : table_[next_];
    if (s && IsFree(s)) {
      m_lFree.Remove(s);
      next_ = (next_ + 1) % table_.size();
      s->AddRef();  // from 0 on the free list to the caller's one reference
      AddRef();     // a sample out keeps its allocator alive
      *sample = s;
      return S_OK;
    }
    if (flags & AM_GBF_NOWAIT) return VFW_E_TIMEOUT;
    // Each sample that comes back wakes one waiter, which looks again.
    SetWaiting();
    WaitForSample();
  }
}
