// CReceiveStream: what the receive filter's "Output" reads. Without a file it
// serves the 2 MiB memory ring that another component fills; with a loaded
// file, the file, normally or through trick play. Request positions are not
// used: every read delivers the next bytes of the source.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "dshow/asyncio.h"
#include "dshow/wxutil.h"
#include "filters/ZeroedArea.h"
#include "receive/ProgramStreamWriter.h"
#include "receive/ReceiveInterfaces.h"
#include "receive/ReceiveTrickPlay.h"
#include "receive/Win32File.h"
#include "win32/clock_condition.h"

class CReceiveStream final : public CAsyncStream {
 public:
  static constexpr LONGLONG kReportedSize = 0xD600000000LL;
  static constexpr LONGLONG kMinFileSize = 0x10000;  // files must be larger
  static constexpr DWORD kRingPaceMs = 10;     // every read of the memory ring waits this long first
  static constexpr DWORD kRingStarveMs = 3000;  // a starving read of the ring gives up after this long
  static constexpr DWORD kEndWaitMs = 200;      // a read past the file's end answers after this long

  CReceiveStream();
  ~CReceiveStream() override;

  HRESULT SetPointer(LONGLONG) override { return S_OK; }
  // Memory ring: waits 10 ms, then up to 3 s in all for length bytes; a
  // starving read reports length without writing buffer (S_OK). File: the
  // next bytes; the last ones as a short read (S_FALSE) with the end flag,
  // then E_FAIL after 200 ms for a read with nothing left. Trick play:
  // I-frames, likewise. Waits hold no lock the controls take: a flush, a
  // change of the source or of its position ends a waiting read at once
  // (VFW_E_WRONG_STATE, nothing read; E_FAIL past the end).
  HRESULT Read(BYTE* buffer, DWORD length, BOOL cancel, LPDWORD read) override;
  void SetAborting(bool on) override;
  LONGLONG Size(LONGLONG* available = nullptr) override;  // kReportedSize; available untouched
  DWORD Alignment() override { return 1; }
  void Lock() override { lock_.Lock(); }  // the streaming lock: one request at a time
  void Unlock() override { lock_.Unlock(); }

  // File source.
  HRESULT LoadFile(const char* path);  // E_FAIL when loaded, unopenable or kMinFileSize bytes or less
  void CloseFile();                    // back to the memory ring
  bool HasFile();
  LONGLONG FilePosition() const { return position_; }
  LONGLONG FileSize() const { return size_; }
  bool Ended() const { return ended_; }
  void MarkEnded() { ended_ = true; }
  // Moves the file to position and clears the end flag (a running push starts
  // over from there); false without a file.
  bool MoveTo(LONGLONG position);

  // Trick play (E_OUTOFMEMORY only); started without a file it pushes the next
  // file loaded. Stop frees its buffer under the stream lock.
  HRESULT StartTrick(CReceiveTrickPlay::Mode mode);
  void StopTrick(CReceiveTrickPlay::Mode mode);
  CReceiveTrickPlay::Mode TrickMode() const { return trick_.Current(); }

  // Memory ring.
  BYTE* Ring() { return ring_.get(); }
  void SetWriteIndex(LONG index);  // from the filling thread, without the stream lock
  void RewindRead();               // read index 0 (the filter's Stop)
  void ResetRing();                // both indexes 0
  // Bytes the writer overwrote before they were read; a read that finds the
  // writer more than the ring ahead skips to its newest bytes.
  uint64_t LostBytes() const { return lost_; }

  // Program-stream recording of the bytes served from the ring.
  HRESULT StartRecord(const char* path, LONG mode);  // E_FAIL while recording or when the file cannot be created
  // The packet still being collected is written when whole, dropped when cut
  // short. E_FAIL when none runs, or (after the message box "The record file
  // handle wasn't closed!") when the file could not be written whole.
  HRESULT StopRecord();

 private:
  HRESULT ReadRing(std::unique_lock<std::mutex>& l, BYTE* buffer, DWORD length, LPDWORD read);
  HRESULT ReadFileNormal(std::unique_lock<std::mutex>& l, BYTE* buffer, DWORD length, LPDWORD read);
  // state_ held: waits (released) until until() holds, the clock reaches
  // deadlineMs, or the source changes; false on a change or abort.
  bool Wait(std::unique_lock<std::mutex>& l, uint64_t deadlineMs, const std::function<bool()>& until);
  void Changed();  // state_ held: a waiting read ends

  CCritSec lock_;
  std::mutex state_;  // the file, its position, trick play and the ring's read side
  win32::ClockCondition cv_;
  uint64_t changes_ = 0;
  std::atomic<bool> aborting_{false};
  filters::ZeroedArea ring_;
  std::atomic<uint32_t> writeIndex_{0};
  std::atomic<uint64_t> written_{0};  // bytes the writer announced since the last reset
  uint32_t readIndex_ = 0;
  uint64_t read_ = 0;
  std::atomic<uint64_t> lost_{0};

  std::unique_ptr<CWin32File> file_;
  std::atomic<LONGLONG> position_{0};
  std::atomic<LONGLONG> size_{0};
  std::atomic<bool> ended_{true};
  CReceiveTrickPlay trick_;

  std::mutex recordLock_;  // the splitter runs under it, apart from the waits of the stream lock
  std::atomic<bool> recording_{false};
  CProgramStreamWriter writer_;
  CRecordSplitter splitter_{&writer_};
};
