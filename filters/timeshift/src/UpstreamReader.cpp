/*
 * Reads an IAsyncReader from front to back. The position moves on after S_OK alone, so a short or
 * failed read is repeated at the same byte, and lock_ is held through the read to give concurrent
 * callers consecutive ranges.
 */
#include "timeshift/UpstreamReader.h"

CUpstreamReader::CUpstreamReader(IAsyncReader* reader) : reader_(reader) { reader_->AddRef(); }

CUpstreamReader::~CUpstreamReader() { reader_->Release(); }

HRESULT CUpstreamReader::Length(LONGLONG* total) {
  LONGLONG available = 0;
  return reader_->Length(total, &available);
}

HRESULT CUpstreamReader::Rewind() {
  std::lock_guard<std::mutex> l(lock_);
  position_ = 0;
  return S_OK;
}

HRESULT CUpstreamReader::Read(BYTE* buffer, LONG length) {
  std::lock_guard<std::mutex> l(lock_);
  HRESULT hr = reader_->SyncRead(position_, length, buffer);
  if (hr == S_OK) position_ += length;
  return hr;
}

// Tests the flag under the lock Read also takes, so the writer cannot slip in between test and
// read.
HRESULT CUpstreamReader::ReadUnless(const std::atomic<bool>& diverted, BYTE* buffer, LONG length, bool* wasDiverted) {
  std::lock_guard<std::mutex> l(lock_);
  *wasDiverted = diverted;
  if (*wasDiverted) return S_OK;
  HRESULT hr = reader_->SyncRead(position_, length, buffer);
  if (hr == S_OK) position_ += length;
  return hr;
}

LONGLONG CUpstreamReader::Position() {
  std::lock_guard<std::mutex> l(lock_);
  return position_;
}
