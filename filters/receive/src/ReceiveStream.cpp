#include "receive/ReceiveStream.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "win32/clock.h"
#include "win32/debug.h"
#include "win32/msgbox.h"

CReceiveStream::CReceiveStream() : ring_(new (std::nothrow) BYTE[kReceiveRingSize]) {
  if (ring_) std::memset(ring_.get(), 0, kReceiveRingSize);
}

CReceiveStream::~CReceiveStream() {
  StopRecord();
  CAutoLock l(&lock_);
  trick_.Stop();
}

LONGLONG CReceiveStream::Size(LONGLONG*) { return kReportedSize; }

HRESULT CReceiveStream::Read(BYTE* buffer, DWORD length, BOOL, LPDWORD read) {
  CAutoLock l(&lock_);
  DWORD got = 0;
  HRESULT hr;
  if (!file_) {
    hr = ReadRing(buffer, length, &got);
  } else if (trick_.Current() != CReceiveTrickPlay::kOff) {
    LONGLONG pos = position_;
    bool end = false;
    hr = trick_.Read(file_.get(), &pos, buffer, length, &got, &end);
    position_ = pos;
    if (end) ended_ = true;
  } else {
    hr = ReadFileNormal(buffer, length, &got);
  }
  if (read) *read = got;
  return hr;
}

HRESULT CReceiveStream::ReadRing(BYTE* buffer, DWORD length, LPDWORD read) {
  if (!ring_) return E_OUTOFMEMORY;
  if (length > kReceiveRingSize) return E_INVALIDARG;
  uint64_t ahead = 0;
  for (int waits = 0;; ++waits) {
    if (waits == kRingWaits) {
      *read = length;  // the private recording graph goes on at its pace
      return S_OK;
    }
    Sleep(10);
    ahead = written_ - read_;
    if (ahead > kReceiveRingSize) {
      // The writer went round the ring past unread bytes: they are gone.
      lost_ += ahead;
      read_ += ahead;
      readIndex_ = writeIndex_;
      OutputDebugStringA("Receive ring overrun\n");
      continue;
    }
    if (ahead >= length) break;
  }
  size_t first = std::min<size_t>(length, kReceiveRingSize - readIndex_);
  std::memcpy(buffer, ring_.get() + readIndex_, first);
  std::memcpy(buffer + first, ring_.get(), length - first);
  readIndex_ = static_cast<uint32_t>((readIndex_ + length) % kReceiveRingSize);
  read_ += length;
  *read = length;
  if (recording_) {
    std::lock_guard<std::mutex> g(recordLock_);
    if (recording_) splitter_.Split(buffer, length);
  }
  return S_OK;
}

HRESULT CReceiveStream::ReadFileNormal(BYTE* buffer, DWORD length, LPDWORD read) {
  LONGLONG left = size_ - position_;
  DWORD want = left <= 0 ? 0 : static_cast<DWORD>(std::min<LONGLONG>(left, length));
  DWORD got = want ? file_->Read(buffer, want) : 0;
  position_ += got;
  *read = got;
  if (got == length) return S_OK;
  // The file's last bytes come as a short read; past them a read fails, so
  // the puller stops instead of asking on.
  ended_ = true;
  if (got > 0) return S_FALSE;
  Sleep(200);
  return E_FAIL;
}

HRESULT CReceiveStream::LoadFile(const char* path) {
  OutputDebugStringA("Begin LoadFile\n");
  if (!path) return E_POINTER;
  CAutoLock l(&lock_);
  if (file_) return E_FAIL;
  auto file = std::make_unique<CWin32File>();
  OutputDebugStringA(path);
  if (!file->Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)) return E_FAIL;
  LONGLONG size = file->GetLength();
  char trace[64];
  std::snprintf(trace, sizeof trace, "File size %lld\n", static_cast<long long>(size));
  OutputDebugStringA(trace);
  if (size <= kMinFileSize) return E_FAIL;
  file_ = std::move(file);
  size_ = size;
  ended_ = false;
  OutputDebugStringA("Return\n");
  return S_OK;
}

void CReceiveStream::CloseFile() {
  CAutoLock l(&lock_);
  trick_.Stop();
  file_.reset();
  position_ = 0;
  size_ = 0;
  ended_ = false;
}

bool CReceiveStream::HasFile() {
  CAutoLock l(&lock_);
  return file_ != nullptr;
}

bool CReceiveStream::MoveTo(LONGLONG position) {
  CAutoLock l(&lock_);
  if (!file_ || position < 0 || file_->Seek(static_cast<ULONGLONG>(position), 0) != position) return false;
  position_ = position;
  ended_ = false;
  // A push goes on from there, with nothing left of the block it was in.
  if (trick_.Current() != CReceiveTrickPlay::kOff) trick_.Start(trick_.Current());
  return true;
}

HRESULT CReceiveStream::StartTrick(CReceiveTrickPlay::Mode mode) {
  CAutoLock l(&lock_);
  if (!file_) return E_FAIL;
  return trick_.Start(mode) ? S_OK : E_OUTOFMEMORY;
}

void CReceiveStream::StopTrick(CReceiveTrickPlay::Mode mode) {
  CAutoLock l(&lock_);
  if (trick_.Current() == mode) trick_.Stop();
}

void CReceiveStream::SetWriteIndex(LONG index) {
  uint32_t now = static_cast<uint32_t>(index) % kReceiveRingSize;
  uint32_t before = writeIndex_.exchange(now);
  written_ += (now + kReceiveRingSize - before) % kReceiveRingSize;
}

void CReceiveStream::RewindRead() {
  CAutoLock l(&lock_);
  readIndex_ = 0;
  // The bytes from the ring's start up to the write index are there to read.
  read_ = written_ - writeIndex_;
}

void CReceiveStream::ResetRing() {
  CAutoLock l(&lock_);
  writeIndex_ = 0;
  written_ = 0;
  readIndex_ = 0;
  read_ = 0;
}

HRESULT CReceiveStream::StartRecord(const char* path, LONG mode) {
  std::lock_guard<std::mutex> g(recordLock_);
  if (recording_) return E_FAIL;
  splitter_.Reset();
  if (!writer_.Open(path, mode <= 0)) return E_FAIL;
  recording_ = true;
  return S_OK;
}

HRESULT CReceiveStream::StopRecord() {
  std::lock_guard<std::mutex> g(recordLock_);
  if (!recording_) return E_FAIL;
  recording_ = false;
  splitter_.Flush();
  splitter_.Reset();
  if (writer_.Close()) return S_OK;
  MessageBoxA(nullptr, "The record file handle wasn't closed!", "Error!", MB_OK);
  return E_FAIL;
}
