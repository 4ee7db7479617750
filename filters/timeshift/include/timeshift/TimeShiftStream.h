// What "Stream Out" serves: the live stream straight from upstream, or, while
// time-shifting, the file ring behind the live edge with trick play (the
// reader); and the writer thread that fills the ring.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "dshow/asyncio.h"
#include "dshow/wxutil.h"
#include "timeshift/TimeShiftFileSet.h"
#include "timeshift/TimeShiftReader.h"
#include "timeshift/UpstreamReader.h"

class CTimeShiftStream final : public CAsyncStream {
 public:
  static constexpr uint64_t kMargin = TimeShiftShared::kMargin;
  static constexpr uint64_t kDefaultCapacity = 0x6000000;  // 96 MiB
  static constexpr uint64_t kWriterSlack = 0x80000;        // a reader this close to being overwritten is moved
  static constexpr uint32_t kWriterBlock = 0x6000;         // 24 KiB per upstream read and ring write
  static constexpr uint32_t kTrickBlock = CTimeShiftReader::kTrickBlock;
  static constexpr LONGLONG kLength = 0xD600000000LL;      // the length "Stream Out" announces
  static constexpr DWORD kAnnouncedRate = 0xFFFFFFFF;      // KB per second: all of the length within 214 ms
  static constexpr DWORD kUpstreamRetryMs = 10;            // the writer's wait when upstream has no data
  static constexpr DWORD kWriteRetryMs = 10;               // first wait after a failed write
  static constexpr DWORD kWriteRetryMaxMs = 1000;          // the wait doubles up to this while writes fail

  // fileSize is the ring's file size (tests use small files).
  explicit CTimeShiftStream(uint64_t fileSize = CTimeShiftFileSet::kFileSize);
  ~CTimeShiftStream() override;  // ends time-shift (joins the writer, deletes the files)
  CTimeShiftStream(const CTimeShiftStream&) = delete;
  CTimeShiftStream& operator=(const CTimeShiftStream&) = delete;

  // The pass-through source; the writer keeps the one it started with.
  void SetSource(std::shared_ptr<CUpstreamReader> source);
  std::shared_ptr<CUpstreamReader> Source();
  // What a connection announces: the length, and the rate in KB per second
  // (bytes per millisecond) at which bytes become available from now on.
  void Announce(LONGLONG length, DWORD kbPerSecond);

  // The reader's stream calls. The pointer is kept but not used: reads
  // deliver the next bytes of their own source.
  HRESULT SetPointer(LONGLONG position) override;  // S_FALSE when negative or beyond the length
  // The length; available grows at the rate since the announcement, up to the length.
  LONGLONG Size(LONGLONG* available = nullptr) override;
  DWORD Alignment() override { return 1; }
  // Read below, with *read the bytes delivered.
  HRESULT Read(BYTE* buffer, DWORD length, BOOL cancel, LPDWORD read) override;

  // On the writer thread, when the reader lags so far that unread bytes would
  // be overwritten next: true when it moved the reader itself (the owner's
  // seek). Without one, or when it declines, the reader is moved in place.
  void SetLaggingHandler(std::function<bool()> handler);
  // On the writer thread, once when writes to the ring start failing; writing
  // goes on, with growing waits, until the disk takes bytes again.
  void SetWriteFailedHandler(std::function<void()> handler);

  // Fills buffer with the next length bytes: *actual is the true count.
  // Pass-through answers the upstream's result; time-shift waits up to about
  // 6 s of clock for data (VFW_E_TIMEOUT, nothing read) and answers
  // VFW_E_WRONG_STATE when flushed, moved or ended during the wait.
  HRESULT Read(BYTE* buffer, LONG length, LONG* actual);
  // While set, waiting reads return at once (flush and stop); the upstream
  // is flushed with it, since a pass-through read may wait there.
  void SetAborting(bool on) override;
  void Lock() override { lock_.Lock(); }  // the streaming lock: one request at a time
  void Unlock() override { lock_.Unlock(); }

  // Opens a fresh ring on the base path at W = R = 0 and starts the writer;
  // false (nothing left running, no files) when either fails.
  bool StartTimeShift();
  // Stops and joins the writer, deletes the ring's files; false when not active.
  bool EndTimeShift();
  bool Active() const { return shared_.active; }

  uint64_t Written() const { return shared_.written; }       // W
  uint64_t ReadTotal() const { return reader_.Position(); }  // R: the next byte served, in W's count
  uint64_t Capacity() const { return shared_.capacity; }     // the ring's capacity in effect
  uint64_t WindowStart() const { return shared_.WindowStart(); }
  bool WriteFailing() const { return writeFailing_; }
  // Puts the read side at window start + position; false outside time-shift.
  bool MoveReadTo(uint64_t position);
  // A new capacity: true when in effect at once, false when it waits for the
  // next start (the running ring cannot take it without losing data).
  bool SetCapacity(uint64_t capacity);

  void SetBasePath(const char* path);  // prefix of the ring's files from the next start (259 characters at most)
  std::string BasePath();

  void StartPush(PushMode mode, int rule) { reader_.StartPush(mode, rule); }
  void SetPushMode(PushMode mode) { reader_.SetPushMode(mode); }
  PushMode GetPushMode() const { return reader_.GetPushMode(); }

  CTimeShiftFileSet& FileSet() { return shared_.files; }  // the file ring (tests look at its files)

 private:
  void WriterLoop(std::shared_ptr<CUpstreamReader> source, HANDLE stop);
  bool StoreBlock(const BYTE* block, HANDLE stop);
  void KeepReaderAhead(HANDLE stop);
  static bool Stopping(HANDLE stop, DWORD waitMs);

  CCritSec lock_;
  std::mutex sourceLock_;
  std::shared_ptr<CUpstreamReader> source_;
  std::atomic<LONGLONG> pointer_{0};
  std::atomic<LONGLONG> length_{0};
  std::atomic<uint64_t> announcedMs_{0};
  std::atomic<DWORD> rate_{0};
  TimeShiftShared shared_;
  CTimeShiftReader reader_{&shared_};
  std::mutex controlLock_;  // capacity changes, start and end
  uint64_t pendingCapacity_ = 0;
  std::mutex pathLock_;
  std::string basePath_ = "c:\\timeshift";
  std::mutex handlerLock_;
  std::function<bool()> onLagging_;
  std::function<void()> onWriteFailed_;
  std::atomic<bool> writeFailing_{false};
  std::thread writer_;
  std::shared_ptr<CUpstreamReader> writerSource_;  // what the writer reads, flushed to end it
  HANDLE stopEvent_ = nullptr;
};
