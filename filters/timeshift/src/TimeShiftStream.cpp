/*
 * Serves reads from the upstream source while time-shift is off and from the file ring, through
 * reader_, while it is on; shared_.active picks the path. Settings arrive from other threads, so
 * source, handlers and path each sit behind a lock of their own, held just long enough to copy or
 * replace the value. Capacity changes share controlLock_ with the start and end of time-shift.
 */
#include "timeshift/TimeShiftStream.h"

#include <algorithm>

#include "dshow/errors.h"
#include "win32/clock.h"

CTimeShiftStream::CTimeShiftStream(uint64_t fileSize) : shared_(fileSize) { shared_.capacity = kDefaultCapacity; }

// Joins the writer thread, which uses this object, before any member goes away.
CTimeShiftStream::~CTimeShiftStream() { EndTimeShift(); }

void CTimeShiftStream::SetSource(std::shared_ptr<CUpstreamReader> source) {
  std::lock_guard<std::mutex> l(sourceLock_);
  source_ = std::move(source);
}

// Returns a shared copy, so a read under way keeps its source alive when SetSource replaces it.
std::shared_ptr<CUpstreamReader> CTimeShiftStream::Source() {
  std::lock_guard<std::mutex> l(sourceLock_);
  return source_;
}

void CTimeShiftStream::Announce(LONGLONG length, DWORD kbPerSecond) {
  length_ = length;
  rate_ = kbPerSecond;
  announcedMs_ = GetTickCount64();
}

HRESULT CTimeShiftStream::SetPointer(LONGLONG position) {
  if (position < 0 || position > length_) return S_FALSE;
  pointer_ = position;
  return S_OK;
}

LONGLONG CTimeShiftStream::Size(LONGLONG* available) {
  const LONGLONG length = length_;
  if (available) {
    // Milliseconds times bytes per millisecond, held at the length rather than overflowing.
    const uint64_t elapsed = GetTickCount64() - announcedMs_;
    const uint64_t rate = rate_;
    // A negative length counts as 0. With length 1000000 and rate 500, 100 ms give 50000 bytes;
    // past 2000 ms the length itself is the answer. A rate of 0 gives 0.
    const uint64_t cap = static_cast<uint64_t>(length > 0 ? length : 0);
    *available = static_cast<LONGLONG>(rate && elapsed > cap / rate ? cap : std::min(cap, elapsed * rate));
  }
  return length;
}

HRESULT CTimeShiftStream::Read(BYTE* buffer, DWORD length, BOOL, LPDWORD read) {
  LONG actual = 0;
  // A larger DWORD would turn negative as a LONG and be refused.
  HRESULT hr = Read(buffer, static_cast<LONG>(std::min<DWORD>(length, 0x7FFFFFFF)), &actual);
  if (read) *read = static_cast<DWORD>(actual);
  return hr;
}

void CTimeShiftStream::SetLaggingHandler(std::function<bool()> handler) {
  std::lock_guard<std::mutex> l(handlerLock_);
  onLagging_ = std::move(handler);
}

void CTimeShiftStream::SetWriteFailedHandler(std::function<void()> handler) {
  std::lock_guard<std::mutex> l(handlerLock_);
  onWriteFailed_ = std::move(handler);
}

void CTimeShiftStream::SetAborting(bool on) {
  reader_.SetAborting(on);
  // A pass-through read waits inside the upstream, where just the source's flush can end it.
  if (std::shared_ptr<CUpstreamReader> source = Source()) on ? source->BeginFlush() : source->EndFlush();
}

void CTimeShiftStream::SetBasePath(const char* path) {
  std::lock_guard<std::mutex> l(pathLock_);
  basePath_.assign(path ? path : "", 0, 259);
}

std::string CTimeShiftStream::BasePath() {
  std::lock_guard<std::mutex> l(pathLock_);
  return basePath_;
}

bool CTimeShiftStream::MoveReadTo(uint64_t position) { return Active() && reader_.MoveTo(position); }

bool CTimeShiftStream::SetCapacity(uint64_t capacity) {
  std::lock_guard<std::mutex> c(controlLock_);
  bool now = false;
  reader_.WithLock([&] {
    now = !shared_.active || shared_.Resize(capacity);
    if (now) shared_.capacity = capacity;
  });
  // A refused capacity is kept until time-shift ends; a later accepted one cancels it.
  pendingCapacity_ = now ? 0 : capacity;
  return now;
}

HRESULT CTimeShiftStream::Read(BYTE* buffer, LONG length, LONG* actual) {
  CAutoLock l(&lock_);
  *actual = 0;
  if (length <= 0) return length == 0 ? S_OK : E_INVALIDARG;
  if (Active()) return reader_.Read(buffer, length, actual);
  std::shared_ptr<CUpstreamReader> source = Source();
  if (!source) return VFW_E_NOT_CONNECTED;
  // Time-shift may start between the look above and the upstream read: the
  // writer's first bytes then belong to the ring, which this read serves from.
  bool shifted = false;
  HRESULT hr = source->ReadUnless(shared_.active, buffer, length, &shifted);
  if (shifted) return reader_.Read(buffer, length, actual);
  // On S_FALSE or an error the buffer may be partly written, yet no bytes are reported.
  if (hr == S_OK) *actual = length;
  return hr;
}
