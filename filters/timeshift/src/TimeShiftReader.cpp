/*
 * Serves the output side with bytes from the ring, either as stored or as picture pieces for fast
 * forward and backward. Read() waits until enough data lies ahead, then reads at position_ or
 * feeds whole blocks to trick_ and takes its output. lock_ guards position_ and moves_; each jump
 * raises moves_, which breaks off a wait begun before it. Push mode and the pending reset are set
 * without the lock and picked up by the next pass of Read().
 */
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
    if (!shared_->files.IsOpen()) return false;
    // Offsets count from the oldest byte, and one past the end lands on the live edge: with the
    // window at 1000 and 5000 written, 9000 gives 5000.
    position_ = std::min<uint64_t>(shared_->WindowStart() + position, shared_->written);
    ++moves_;
  }
  Notify();
  return true;
}

// Returns true only if the reader had to be moved. With a capacity of 100 and a slack of 10, 90
// bytes ahead is still fine, while 91 sends it to the oldest byte.
bool CTimeShiftReader::SkipLagging(uint64_t slack) {
  {
    std::lock_guard<std::mutex> l(lock_);
    if (Ahead() <= shared_->capacity - slack) return false;
    position_ = shared_->WindowStart();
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

// An interruption wins over data that is ready, so a caller never reads on after a jump, an abort
// or the end of time-shift. A plain lack of data ends in VFW_E_TIMEOUT.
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
    // Asks for twice the length, so a normal read leaves at least its own size between itself and
    // the live edge.
    HRESULT hr = WaitAhead(l, 2 * len);
    if (hr != S_OK) return hr;
    // Taken once: -1 means no reset is due, 0 or 1 is the rule for the scanner.
    int reset = pendingReset_.exchange(-1);
    if (reset >= 0) trick_.Reset(reset);
    PushMode mode = pushMode_;
    if (mode == kPushNone) break;
    bool ended = false;
    hr = mode == kPushForward ? ReadTrickForward(buffer, length, actual, &ended)
                              : ReadTrickBackward(buffer, length, actual, &ended);
    if (!ended) return hr;
    // The push ran out of blocks before filling the buffer; the loop goes round and answers this
    // same call with normal data.
    pushMode_ = kPushNone;
    trick_.ClearStaging();
  }
  uint32_t got = 0;
  bool ok = shared_->ReadAt(position_, buffer, static_cast<uint32_t>(length), &got);
  // Counts what arrived even when the read fails part way.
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
    bool ok = shared_->ReadAt(position_, transfer_.data(), kTrickBlock, &got);
    position_ += got;
    if (!ok) return E_FAIL;
    trick_.FeedForward(transfer_.data(), kTrickBlock);
  }
  trick_.Take(buffer, static_cast<uint32_t>(length));
  *actual = length;
  // Ends the push now if the next block is not there yet, so the next call plays normally.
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
  // The block before the one last read must still be held and lie outside
  // the margin the writer fills next.
  auto canStepBack = [this] {
    // The first test also keeps the unsigned subtraction below from wrapping round.
    return position_ >= 2 * kTrickBlock &&
           shared_->written - (position_ - 2 * kTrickBlock) < shared_->capacity - TimeShiftShared::kMargin;
  };
  while (trick_.OutputCount() < static_cast<uint32_t>(length)) {
    if (atOldest() || !canStepBack()) {
      *ended = true;
      // Normal play goes on after the block last shown.
      position_ = std::min<uint64_t>(position_ + kTrickBlock, shared_->written);
      return S_OK;
    }
    // position_ is the end of the last block read, so two back and one read is a net step of one:
    // from block 10 to 8, then 9 after reading.
    position_ -= 2 * kTrickBlock;
    uint32_t got = 0;
    bool ok = shared_->ReadAt(position_, transfer_.data(), kTrickBlock, &got);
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
