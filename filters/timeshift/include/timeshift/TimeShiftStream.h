// What "Stream Out" serves: the live stream straight from upstream, or, while
// time-shifting, the file ring behind the live edge with trick play; and the
// writer thread that fills the ring.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dshow/wxutil.h"
#include "timeshift/TimeShiftFileSet.h"
#include "timeshift/TimeShiftRing.h"
#include "timeshift/UpstreamReader.h"

enum PushMode { kPushBackward = 0, kPushForward = 1, kPushNone = 2 };

class CTimeShiftStream {
 public:
  static constexpr uint64_t kMargin = 0x100000;            // never played back: the writer's next MiB
  static constexpr uint64_t kDefaultCapacity = 0x6000000;  // 96 MiB
  static constexpr uint64_t kWriterSlack = 0x80000;        // the writer moves a reader this close
  static constexpr uint32_t kWriterBlock = 0x6000;         // 24 KiB per upstream read and ring write
  static constexpr uint32_t kTrickBlock = 0x40000;         // file-ring block of trick play
  static constexpr LONGLONG kLength = 0xD600000000LL;      // the length "Stream Out" announces
  static constexpr int kStarveLimitMs = 6000;

  // fileSize is the ring's file size (tests use small files).
  explicit CTimeShiftStream(uint64_t fileSize = CTimeShiftFileSet::kFileSize);
  ~CTimeShiftStream();  // ends time-shift (joins the writer, deletes the files)
  CTimeShiftStream(const CTimeShiftStream&) = delete;
  CTimeShiftStream& operator=(const CTimeShiftStream&) = delete;

  // The pass-through source; the writer keeps the one it started with.
  void SetSource(std::shared_ptr<CUpstreamReader> source);
  std::shared_ptr<CUpstreamReader> Source();

  // Fills buffer with the next length bytes: *actual is the true count.
  // Pass-through answers the upstream's result; time-shift waits up to about
  // 6 s of clock for data (VFW_E_TIMEOUT, nothing read) and answers
  // VFW_E_WRONG_STATE when flushed or when time-shift ends during the wait.
  HRESULT Read(BYTE* buffer, LONG length, LONG* actual);
  // While set, waiting reads return at once (flush and stop); the upstream
  // is flushed with it, since a pass-through read may wait there.
  void SetAborting(bool on);
  void Lock() { lock_.Lock(); }      // the read side's lock, held around each request
  void Unlock() { lock_.Unlock(); }

  // Opens a fresh ring on the base path at W = R = 0 and starts the writer;
  // false (nothing left running, no files) when either fails.
  bool StartTimeShift();
  // Stops and joins the writer, deletes the ring's files; false when not active.
  bool EndTimeShift();
  bool Active() const { return active_; }

  uint64_t Written() const { return written_; }      // W: bytes stored since time-shift started
  uint64_t ReadTotal() const { return readTotal_; }  // R: the next byte served, in W's count
  uint64_t Capacity() const { return capacity_; }    // the ring's capacity in effect
  uint64_t WindowStart() const;  // total position of the oldest byte that can be played back
  // Puts the read side at window start + position; false outside time-shift.
  bool MoveReadTo(uint64_t position);
  // A new capacity: true when in effect at once, false when it waits for the
  // next start (the running ring cannot take it without losing data).
  bool SetCapacity(uint64_t capacity);

  void SetBasePath(const char* path);  // prefix of the ring's files from the next start (259 characters at most)
  std::string BasePath();

  // Starts a push: the next read resets the trick-play ring with the rule.
  void StartPush(PushMode mode, int rule);
  void SetPushMode(PushMode mode) { pushMode_ = mode; }  // changes the mode without a reset
  PushMode GetPushMode() const { return pushMode_; }

  CTimeShiftFileSet& FileSet() { return fileSet_; }  // the file ring (tests look at its files)

 private:
  HRESULT WaitAhead(uint64_t bytes);
  HRESULT ReadTrickForward(BYTE* buffer, LONG length, LONG* actual, bool* ended);
  HRESULT ReadTrickBackward(BYTE* buffer, LONG length, LONG* actual, bool* ended);
  void WriterLoop(std::shared_ptr<CUpstreamReader> source, HANDLE stop);
  bool Stopping(HANDLE stop, DWORD waitMs);

  CCritSec lock_;  // the read side: Read, seeks, the trick-play ring
  std::mutex sourceLock_;
  std::shared_ptr<CUpstreamReader> source_;
  std::atomic<bool> aborting_{false};
  std::atomic<bool> active_{false};
  std::atomic<uint64_t> written_{0};    // W: bytes stored since time-shift started
  std::atomic<uint64_t> readTotal_{0};  // R: the next byte served, in W's count
  std::atomic<uint64_t> capacity_{kDefaultCapacity};
  uint64_t pendingCapacity_ = 0;
  std::mutex pathLock_;
  std::string basePath_ = "c:\\timeshift";
  CTimeShiftFileSet fileSet_;
  CTimeShiftRing trick_;
  std::atomic<PushMode> pushMode_{kPushNone};
  std::atomic<int> pendingReset_{-1};  // rule of a push to start, -1 for none
  std::vector<BYTE> transfer_;
  std::thread writer_;
  std::shared_ptr<CUpstreamReader> writerSource_;  // what the writer reads, flushed to end it
  HANDLE stopEvent_ = nullptr;
};
