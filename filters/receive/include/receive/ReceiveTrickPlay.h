// Fast forward and fast backward of a recorded file: reads that deliver only
// the I-frames (the backward extraction rule in both directions) of 512 KiB
// blocks, forward in file order or block by block backward.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "mpeg/start_code.h"
#include "receive/Win32File.h"

class CReceiveTrickPlay {
 public:
  static constexpr size_t kBlock = 0x80000;
  static constexpr LONGLONG kBackwardFloor = 0x100000;  // fast backward ends below this position

  enum Mode { kOff, kForward, kBackward };

  // Allocates the block buffer and starts from a clean state; false when memory runs out.
  bool Start(Mode mode);
  void Stop();  // frees the buffer; the caller holds the stream lock
  Mode Current() const { return mode_; }

  // Fills buffer with I-frame bytes from the file at *position (kept equal to
  // the file's offset). S_OK with length bytes; at the end of the file
  // (forward) or below kBackwardFloor (backward) sets *ended, waits 200 ms and
  // answers S_FALSE with the bytes found so far, E_FAIL when there are none.
  HRESULT Read(CWin32File* file, LONGLONG* position, BYTE* buffer, DWORD length, DWORD* actual, bool* ended);

 private:
  HRESULT ReadForward(CWin32File* file, LONGLONG* position, BYTE* buffer, DWORD length, DWORD* actual, bool* ended);
  HRESULT ReadBackward(CWin32File* file, LONGLONG* position, BYTE* buffer, DWORD length, DWORD* actual, bool* ended);
  HRESULT End(CWin32File* file, DWORD got, DWORD out, DWORD* actual, bool* ended);
  // Where the forward scan resumes in the next block when this one ends inside a piece.
  size_t ResumePoint(mpeg::ScanResult result, const mpeg::Piece& piece);

  std::atomic<Mode> mode_{kOff};
  std::unique_ptr<uint8_t[]> block_;
  size_t blockLength_ = 0;  // 0: no block loaded
  size_t scanPos_ = 0;
  bool pending_ = false;    // forward: a piece has bytes left; backward: the index has
  size_t pieceAt_ = 0, pieceLeft_ = 0;
  mpeg::BackwardScanner scanner_;
  std::vector<mpeg::Piece> index_;
  size_t serve_ = 0;
  bool firstBlock_ = true;
  bool lastBlock_ = false;  // forward: the block holds the file's last bytes
  LONGLONG blockStart_ = 0;
  ptrdiff_t cut_ = -1;
};
