#include "timeshift/TimeShiftStream.h"

#include "dshow/errors.h"
#include "win32/clock.h"

CTimeShiftStream::CTimeShiftStream(uint64_t fileSize)
    : fileSet_(fileSize, kMargin), transfer_(kTrickBlock) {}

CTimeShiftStream::~CTimeShiftStream() { EndTimeShift(); }

void CTimeShiftStream::SetSource(std::shared_ptr<CUpstreamReader> source) {
  std::lock_guard<std::mutex> l(sourceLock_);
  source_ = std::move(source);
}

std::shared_ptr<CUpstreamReader> CTimeShiftStream::Source() {
  std::lock_guard<std::mutex> l(sourceLock_);
  return source_;
}

void CTimeShiftStream::SetAborting(bool on) {
  aborting_ = on;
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

uint64_t CTimeShiftStream::WindowStart() const {
  uint64_t w = written_, window = capacity_ - kMargin;
  return w > window ? w - window : 0;
}

bool CTimeShiftStream::MoveReadTo(uint64_t position) {
  CAutoLock l(&lock_);
  if (!active_) return false;
  uint64_t target = std::min<uint64_t>(WindowStart() + position, written_);
  if (!fileSet_.Seek(target % capacity_)) return false;
  readTotal_ = target;
  return true;
}

bool CTimeShiftStream::SetCapacity(uint64_t capacity) {
  CAutoLock l(&lock_);
  if (!active_ || fileSet_.SetCapacity(capacity)) {
    capacity_ = capacity;
    pendingCapacity_ = 0;
    return true;
  }
  pendingCapacity_ = capacity;
  return false;
}

void CTimeShiftStream::StartPush(PushMode mode, int rule) {
  pendingReset_ = rule ? 1 : 0;
  pushMode_ = mode;
}

HRESULT CTimeShiftStream::WaitAhead(uint64_t bytes) {
  for (int waits = 0; written_ - readTotal_ < bytes; ++waits) {
    if (aborting_ || !active_) return VFW_E_WRONG_STATE;
    if (waits >= kStarveLimitMs) return VFW_E_TIMEOUT;
    Sleep(1);
  }
  return S_OK;
}

HRESULT CTimeShiftStream::Read(BYTE* buffer, LONG length, LONG* actual) {
  CAutoLock l(&lock_);
  *actual = 0;
  if (length <= 0) return length == 0 ? S_OK : E_INVALIDARG;
  if (!active_) {
    std::shared_ptr<CUpstreamReader> source = Source();
    if (!source) return VFW_E_NOT_CONNECTED;
    HRESULT hr = source->Read(buffer, length);
    if (hr == S_OK) *actual = length;
    return hr;
  }
  const auto len = static_cast<uint64_t>(length);
  while (true) {
    HRESULT hr = WaitAhead(2 * len);
    if (hr != S_OK) return hr;
    int reset = pendingReset_.exchange(-1);
    if (reset >= 0) trick_.Reset(reset);
    PushMode mode = pushMode_;
    if (mode == kPushNone) break;
    bool ended = false;
    hr = mode == kPushForward ? ReadTrickForward(buffer, length, actual, &ended)
                              : ReadTrickBackward(buffer, length, actual, &ended);
    if (!ended) return hr;
    pushMode_ = kPushNone;
    trick_.ClearStaging();
  }
  uint32_t got = 0;
  bool ok = fileSet_.Read(buffer, static_cast<uint32_t>(length), &got);
  readTotal_ += got;
  *actual = static_cast<LONG>(got);
  return ok ? S_OK : E_FAIL;
}

HRESULT CTimeShiftStream::ReadTrickForward(BYTE* buffer, LONG length, LONG* actual, bool* ended) {
  while (trick_.OutputCount() < static_cast<uint32_t>(length)) {
    if (written_ - readTotal_ < kTrickBlock) {
      *ended = true;  // caught up with the live edge
      return S_OK;
    }
    uint32_t got = 0;
    bool ok = fileSet_.Read(transfer_.data(), kTrickBlock, &got);
    readTotal_ += got;
    if (!ok) return E_FAIL;
    trick_.FeedForward(transfer_.data(), kTrickBlock);
  }
  trick_.Take(buffer, static_cast<uint32_t>(length));
  *actual = length;
  if (written_ - readTotal_ < kTrickBlock) {
    pushMode_ = kPushNone;
    trick_.ClearStaging();
  }
  return S_OK;
}

HRESULT CTimeShiftStream::ReadTrickBackward(BYTE* buffer, LONG length, LONG* actual, bool* ended) {
  auto atOldest = [this] {
    return written_ - readTotal_ > capacity_ - kMargin || readTotal_ <= kTrickBlock;
  };
  while (trick_.OutputCount() < static_cast<uint32_t>(length)) {
    // A refused step back also ends the push: R must keep naming the ring's read offset.
    if (atOldest() || !fileSet_.SeekBack(2 * kTrickBlock)) {
      *ended = true;
      // Normal play goes on after the block last shown.
      uint64_t resume = std::min<uint64_t>(readTotal_ + kTrickBlock, written_);
      if (fileSet_.Seek(resume % capacity_)) readTotal_ = resume;
      return S_OK;
    }
    readTotal_ -= 2 * kTrickBlock;
    uint32_t got = 0;
    bool ok = fileSet_.Read(transfer_.data(), kTrickBlock, &got);
    readTotal_ += got;
    if (!ok) return E_FAIL;
    trick_.FeedBackward(transfer_.data(), kTrickBlock);
  }
  trick_.Take(buffer, static_cast<uint32_t>(length));
  *actual = length;
  if (atOldest()) {
    pushMode_ = kPushNone;
    trick_.ClearStaging();
  }
  return S_OK;
}
