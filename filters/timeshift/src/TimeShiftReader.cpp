#include "timeshift/TimeShiftReader.h"

#include <algorithm>

#include "dshow/errors.h"

CTimeShiftReader::CTimeShiftReader(TimeShiftShared* shared) : shared_(shared), transfer_(kTrickBlock) {}

void CTimeShiftReader::SetAborting(bool on) {
  aborting_ = on;
  Notify();
}

void CTimeShiftReader::Restart() {
  std::lock_guard<std::mutex> l(lock_);
  position_ = 0;
  pushMode_ = kPushNone;
  pendingReset_ = -1;
  ++moves_;
}

bool CTimeShiftReader::MoveTo(uint64_t position) {
  {
    std::lock_guard<std::mutex> l(lock_);
    uint64_t target = std::min<uint64_t>(shared_->WindowStart() + position, shared_->written);
    if (!shared_->files.Seek(target % shared_->capacity)) return false;
    position_ = target;
    ++moves_;
  }
  Notify();
  return true;
}

bool CTimeShiftReader::SkipLagging(uint64_t slack) {
  {
    std::lock_guard<std::mutex> l(lock_);
    if (Ahead() <= shared_->capacity - slack) return false;
    uint64_t target = shared_->WindowStart();
    if (!shared_->files.Seek(target % shared_->capacity)) return false;
    position_ = target;
    trick_.ClearStaging();
    ++moves_;
  }
  Notify();
  return true;
}

void CTimeShiftReader::WithLock(const std::function<void()>& fn) {
  std::lock_guard<std::mutex> l(lock_);
  fn();
}

void CTimeShiftReader::StartPush(PushMode mode, int rule) {
  pendingReset_ = rule ? 1 : 0;
  pushMode_ = mode;
}

HRESULT CTimeShiftReader::WaitAhead(std::unique_lock<std::mutex>& l, uint64_t bytes) {
  const uint64_t moves = moves_;
  auto interrupted = [&] { return aborting_ || !shared_->active || moves_ != moves; };
  bool ready = cv_.WaitFor(l, kStarveLimitMs, [&] { return interrupted() || Ahead() >= bytes; });
  if (interrupted()) return VFW_E_WRONG_STATE;
  return ready ? S_OK : VFW_E_TIMEOUT;
}

HRESULT CTimeShiftReader::Read(BYTE* buffer, LONG length, LONG* actual) {
  std::unique_lock<std::mutex> l(lock_);
  *actual = 0;
  const auto len = static_cast<uint64_t>(length);
  while (true) {
    HRESULT hr = WaitAhead(l, 2 * len);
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
  bool ok = shared_->files.Read(buffer, static_cast<uint32_t>(length), &got);
  position_ += got;
  *actual = static_cast<LONG>(got);
  return ok ? S_OK : E_FAIL;
}

HRESULT CTimeShiftReader::ReadTrickForward(BYTE* buffer, LONG length, LONG* actual, bool* ended) {
  while (trick_.OutputCount() < static_cast<uint32_t>(length)) {
    if (Ahead() < kTrickBlock) {
      *ended = true;  // caught up with the live edge
      return S_OK;
    }
    uint32_t got = 0;
    bool ok = shared_->files.Read(transfer_.data(), kTrickBlock, &got);
    position_ += got;
    if (!ok) return E_FAIL;
    trick_.FeedForward(transfer_.data(), kTrickBlock);
  }
  trick_.Take(buffer, static_cast<uint32_t>(length));
  *actual = length;
  if (Ahead() < kTrickBlock) {
    pushMode_ = kPushNone;
    trick_.ClearStaging();
  }
  return S_OK;
}

HRESULT CTimeShiftReader::ReadTrickBackward(BYTE* buffer, LONG length, LONG* actual, bool* ended) {
  auto atOldest = [this] {
    return Ahead() > shared_->capacity - TimeShiftShared::kMargin || position_ <= kTrickBlock;
  };
  CTimeShiftFileSet& files = shared_->files;
  while (trick_.OutputCount() < static_cast<uint32_t>(length)) {
    // A refused step back also ends the push: R must keep naming the ring's read offset.
    if (atOldest() || !files.SeekBack(2 * kTrickBlock)) {
      *ended = true;
      // Normal play goes on after the block last shown.
      uint64_t resume = std::min<uint64_t>(position_ + kTrickBlock, shared_->written);
      if (files.Seek(resume % shared_->capacity)) position_ = resume;
      return S_OK;
    }
    position_ -= 2 * kTrickBlock;
    uint32_t got = 0;
    bool ok = files.Read(transfer_.data(), kTrickBlock, &got);
    position_ += got;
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
