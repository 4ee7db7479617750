// The allocator of "Stream In": its buffers lie in one block and go out in
// address order, so consecutive requests receive consecutive memory.
#pragma once

#include <vector>

#include "dshow/amalloc.h"

class CSequentialAllocator final : public CMemAllocator {
 public:
  CSequentialAllocator(LPUNKNOWN outer, HRESULT* phr);

  // The buffer after the last one handed out (the first again after the
  // last buffer), waiting for it to come back even while others are free;
  // VFW_E_TIMEOUT instead of waiting with AM_GBF_NOWAIT, VFW_E_NOT_COMMITTED
  // when not committed.
  STDMETHODIMP GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, DWORD flags) override;

 protected:
  // The base allocation; every commit starts again at the lowest buffer.
  HRESULT Alloc() override;

 private:
  bool IsFree(CMediaSample* sample) const;

  std::vector<CMediaSample*> table_;  // the samples by buffer position
  BYTE* lowest_ = nullptr;            // the first buffer's address
  size_t next_ = 0;                   // position of the next buffer to hand out
};
