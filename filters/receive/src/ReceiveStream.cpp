/*
 * Feeds the filter's reads from a live ring or, once a file is loaded, from that file, either
 * plainly or through the trick player. `state_` guards the source and its position, and changing
 * them wakes a waiting read, which then gives up with an error instead of mixing old and new data.
 * Ring reads also pass their bytes to the record splitter under `recordLock_`. That lock is taken
 * inside `state_`, so code holding it must not go on to take `state_`.
 */
#include "receive/ReceiveStream.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "win32/clock.h"
#include "win32/debug.h"
#include "win32/msgbox.h"

CReceiveStream::CReceiveStream() : ring_(filters::MakeZeroedArea(kReceiveRingSize)) {}

CReceiveStream::~CReceiveStream() {
  // Runs before `state_` is taken, which keeps the lock order used by ReadRing.
  StopRecord();
  std::lock_guard<std::mutex> l(state_);
  trick_.Stop();
}

LONGLONG CReceiveStream::Size(LONGLONG*) { return kReportedSize; }

void CReceiveStream::SetAborting(bool on) {
  std::lock_guard<std::mutex> l(state_);
  aborting_ = on;
  Changed();
}

// Callers hold `state_`. The counter lets a waiter notice a change even if it wakes late.
void CReceiveStream::Changed() {
  ++changes_;
  cv_.NotifyAll();
}

// Returns false when reading is aborted or the stream changed meanwhile. True means either the
// deadline passed or `until` held, so the caller has to test its condition again.
bool CReceiveStream::Wait(std::unique_lock<std::mutex>& l, uint64_t deadlineMs, const std::function<bool()>& until) {
  const uint64_t changes = changes_;
  auto changed = [&] { return aborting_ || changes_ != changes; };
  cv_.WaitUntil(l, deadlineMs, [&] { return changed() || until(); });
  return !changed();
}

HRESULT CReceiveStream::Read(BYTE* buffer, DWORD length, BOOL, LPDWORD read) {
  CAutoLock streaming(&lock_);
  std::unique_lock<std::mutex> l(state_);
  DWORD got = 0;
  HRESULT hr;
  if (!file_) {
    hr = ReadRing(l, buffer, length, &got);
  } else if (trick_.Current() != CReceiveTrickPlay::kOff) {
    LONGLONG pos = position_;
    bool end = false;
    hr = trick_.Read(file_.get(), &pos, buffer, length, &got, &end);
    position_ = pos;
    if (end) ended_ = true;
  } else {
    hr = ReadFileNormal(l, buffer, length, &got);
  }
  if (read) *read = got;
  return hr;
}

HRESULT CReceiveStream::ReadRing(std::unique_lock<std::mutex>& l, BYTE* buffer, DWORD length, LPDWORD read) {
  if (!ring_) return E_OUTOFMEMORY;
  // More than a ring's worth could never be waiting, so such a read would only starve.
  if (length > kReceiveRingSize) return E_INVALIDARG;
  const uint64_t start = win32::ClockMs();
  // The pace of the private recording graph: no read comes sooner.
  if (!Wait(l, start + kRingPaceMs, [] { return false; })) return VFW_E_WRONG_STATE;
  for (;;) {
    // Both are running totals, not indexes. Equal indexes could mean an empty or a full ring,
    // while this difference tells them apart: 0 or the ring's size.
    uint64_t ahead = written_ - read_;
    if (ahead > kReceiveRingSize) {
      // The writer went round the ring past unread bytes: they are gone.
      lost_ += ahead;
      read_ += ahead;
      readIndex_ = writeIndex_;
      OutputDebugStringA("Receive ring overrun\n");
      continue;
    }
    if (ahead >= length) break;
    if (win32::ClockMs() >= start + kRingStarveMs) {
      *read = length;  // the private recording graph goes on at its pace
      return S_OK;
    }
    if (!Wait(l, start + kRingStarveMs, [&] { return written_ - read_ >= length; })) return VFW_E_WRONG_STATE;
  }
  // A read across the ring's end takes two copies: with 10 bytes left before the end and a length
  // of 30, 10 come from the tail and 20 from the front.
  size_t first = std::min<size_t>(length, kReceiveRingSize - readIndex_);
  std::memcpy(buffer, ring_.get() + readIndex_, first);
  std::memcpy(buffer + first, ring_.get(), length - first);
  readIndex_ = static_cast<uint32_t>((readIndex_ + length) % kReceiveRingSize);
  read_ += length;
  *read = length;
  if (recording_) {
    std::lock_guard<std::mutex> g(recordLock_);
    // Tested again because StopRecord may have finished the file between the first test and
    // getting the lock.
    if (recording_) splitter_.Split(buffer, length);
  }
  return S_OK;
}

HRESULT CReceiveStream::ReadFileNormal(std::unique_lock<std::mutex>& l, BYTE* buffer, DWORD length, LPDWORD read) {
  // With size 1000, position 900 and length 300, this read delivers 100 bytes and S_FALSE; the
  // next finds nothing left, waits and returns E_FAIL.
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
  Wait(l, win32::ClockMs() + kEndWaitMs, [] { return false; });
  return E_FAIL;
}

HRESULT CReceiveStream::LoadFile(const char* path) {
  OutputDebugStringA("Begin LoadFile\n");
  if (!path) return E_POINTER;
  std::lock_guard<std::mutex> l(state_);
  // A loaded file has to be closed first; CloseFile also puts `position_` back to 0, which isn't
  // done here.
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
  // A read still waiting on the ring ends here, and the next one goes to the file.
  Changed();
  OutputDebugStringA("Return\n");
  return S_OK;
}

void CReceiveStream::CloseFile() {
  std::lock_guard<std::mutex> l(state_);
  trick_.Stop();
  file_.reset();
  position_ = 0;
  size_ = 0;
  ended_ = false;
  Changed();
}

bool CReceiveStream::HasFile() {
  std::lock_guard<std::mutex> l(state_);
  return file_ != nullptr;
}

bool CReceiveStream::MoveTo(LONGLONG position) {
  std::lock_guard<std::mutex> l(state_);
  if (!file_ || position < 0 || file_->Seek(static_cast<ULONGLONG>(position), 0) != position) return false;
  position_ = position;
  ended_ = false;
  // A push goes on from there, with nothing left of the block it was in.
  if (trick_.Current() != CReceiveTrickPlay::kOff) trick_.Start(trick_.Current());
  Changed();
  return true;
}

HRESULT CReceiveStream::StartTrick(CReceiveTrickPlay::Mode mode) {
  std::lock_guard<std::mutex> l(state_);
  return trick_.Start(mode) ? S_OK : E_OUTOFMEMORY;
}

void CReceiveStream::StopTrick(CReceiveTrickPlay::Mode mode) {
  std::lock_guard<std::mutex> l(state_);
  // A late stop for one direction must not end a push already started in the other.
  if (trick_.Current() == mode) trick_.Stop();
}

void CReceiveStream::SetWriteIndex(LONG index) {
  uint32_t now = static_cast<uint32_t>(index) % kReceiveRingSize;
  uint32_t before = writeIndex_.exchange(now);
  // Counts the forward distance round the ring. For a ring of 1000, going from 900 to 100 adds
  // 200. An unchanged index adds 0, so a full lap between two calls would go uncounted.
  written_ += (now + kReceiveRingSize - before) % kReceiveRingSize;
  cv_.NotifyAll();
}

void CReceiveStream::RewindRead() {
  std::lock_guard<std::mutex> l(state_);
  readIndex_ = 0;
  // The bytes from the ring's start up to the write index are there to read.
  read_ = written_ - writeIndex_;
  Changed();
}

void CReceiveStream::ResetRing() {
  std::lock_guard<std::mutex> l(state_);
  writeIndex_ = 0;
  written_ = 0;
  readIndex_ = 0;
  read_ = 0;
  Changed();
}

HRESULT CReceiveStream::StartRecord(const char* path, LONG mode) {
  std::lock_guard<std::mutex> g(recordLock_);
  if (recording_) return E_FAIL;
  // Has to be done before `recording_` is set, since ring reads feed the splitter from then on.
  splitter_.Reset();
  if (!writer_.Open(path, mode <= 0)) return E_FAIL;
  recording_ = true;
  return S_OK;
}

HRESULT CReceiveStream::StopRecord() {
  std::lock_guard<std::mutex> g(recordLock_);
  if (!recording_) return E_FAIL;
  recording_ = false;
  // May still write the last packet, so it comes before the writer is closed.
  splitter_.Finish();
  if (writer_.Close()) return S_OK;
  MessageBoxA(nullptr, "The record file handle wasn't closed!", "Error!", MB_OK);
  return E_FAIL;
}
