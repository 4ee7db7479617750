// Synchronous reads of the upstream reader pin at a running position.
#pragma once

#include <atomic>
#include <mutex>

#include "dshow/strmif.h"

class CUpstreamReader {
 public:
  explicit CUpstreamReader(IAsyncReader* reader);  // takes a reference of its own
  ~CUpstreamReader();
  CUpstreamReader(const CUpstreamReader&) = delete;
  CUpstreamReader& operator=(const CUpstreamReader&) = delete;

  HRESULT Length(LONGLONG* total);  // the upstream total
  HRESULT Rewind();                 // back to position 0; S_OK
  // SyncRead of length bytes at the position, which moves on only on S_OK;
  // answers SyncRead's result.
  HRESULT Read(BYTE* buffer, LONG length);
  // As Read, unless `diverted` holds once this caller has the reader: then
  // nothing is read and *wasDiverted is set. A writer that sets `diverted`
  // before its first Read so never takes bytes ahead of a read that found it clear.
  HRESULT ReadUnless(const std::atomic<bool>& diverted, BYTE* buffer, LONG length, bool* wasDiverted);
  LONGLONG Position();
  // Flushes the upstream reader so that a read waiting there for data returns.
  void BeginFlush() { reader_->BeginFlush(); }
  void EndFlush() { reader_->EndFlush(); }

 private:
  std::mutex lock_;
  IAsyncReader* reader_;
  LONGLONG position_ = 0;
};
