// The read side of the time-shift stream: the play position R in the writer's
// byte count, the push mode and trick-play ring, and the wait for data. The
// writer's count W and the ring's files are shared; this object only reads
// them, at R. Every member is used under its own lock, which a read waiting for
// data releases, so that moves, flushes and the end of time-shift answer at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "dshow/wxutil.h"
#include "timeshift/TimeShiftRing.h"
#include "timeshift/TimeShiftShared.h"
#include "win32/clock_condition.h"

enum PushMode { kPushBackward = 0, kPushForward = 1, kPushNone = 2 };

class CTimeShiftReader {
 public:
  static constexpr uint32_t kTrickBlock = 0x40000;  // file-ring block of trick play
  static constexpr DWORD kStarveLimitMs = 6000;      // a read waits this long for data

  explicit CTimeShiftReader(TimeShiftShared* shared);
  CTimeShiftReader(const CTimeShiftReader&) = delete;
  CTimeShiftReader& operator=(const CTimeShiftReader&) = delete;

  // A read while time-shifting: waits (lock released) up to kStarveLimitMs of
  // clock until twice length bytes lie ahead (VFW_E_TIMEOUT, nothing read);
  // VFW_E_WRONG_STATE when flushed, moved or ended meanwhile.
  HRESULT Read(BYTE* buffer, LONG length, LONG* actual);
  // Wakes a waiting read to look again: new data, a flush, the end.
  void Notify() { cv_.NotifyAll(); }
  void SetAborting(bool on);

  // Back to the start of a fresh ring: R = 0, no push.
  void Restart();
  uint64_t Position() const { return position_; }
  // R = window start + position (at most W); a waiting read ends. False
  // (nothing moved) when the ring is not open.
  bool MoveTo(uint64_t position);
  // When W - R exceeds C - slack, moves R to the window start; a push goes on
  // from there with nothing of the skipped bytes staged. True when it moved.
  bool SkipLagging(uint64_t slack);
  // Runs fn with the read side held (the ring's capacity and files change).
  void WithLock(const std::function<void()>& fn);

  // Starts a push: the next read resets the trick-play ring with the rule.
  void StartPush(PushMode mode, int rule);
  void SetPushMode(PushMode mode) { pushMode_ = mode; }  // changes the mode without a reset
  PushMode GetPushMode() const { return pushMode_; }

 private:
  HRESULT WaitAhead(std::unique_lock<std::mutex>& l, uint64_t bytes);
  HRESULT ReadTrickForward(BYTE* buffer, LONG length, LONG* actual, bool* ended);
  HRESULT ReadTrickBackward(BYTE* buffer, LONG length, LONG* actual, bool* ended);
  uint64_t Ahead() const { return shared_->written - position_; }

  TimeShiftShared* shared_;
  std::mutex lock_;
  win32::ClockCondition cv_;
  uint64_t moves_ = 0;  // counts MoveTo and SkipLagging: a waiting read ends on a change
  std::atomic<bool> aborting_{false};
  std::atomic<uint64_t> position_{0};  // R
  CTimeShiftRing trick_;
  std::atomic<PushMode> pushMode_{kPushNone};
  std::atomic<int> pendingReset_{-1};  // rule of a push to start, -1 for none
  std::vector<BYTE> transfer_;
};
