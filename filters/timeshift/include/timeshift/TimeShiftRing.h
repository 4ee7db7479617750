// The trick-play ring: I-frame pieces extracted from blocks of the file ring,
// kept in a 1 MiB memory ring until "Stream Out" takes them.
#pragma once

#include <cstdint>

#include "filters/ZeroedArea.h"
#include "mpeg/start_code.h"

class CTimeShiftRing {
 public:
  static constexpr uint32_t kAreaSize = 0x100000;

  CTimeShiftRing();
  // Starts a push: forward rule when direction is non-zero, else the backward
  // rule. Staged bytes and stale output of an earlier push are dropped.
  void Reset(int direction);
  // Scans a block that follows the staged bytes; pieces go to the output.
  void FeedForward(const uint8_t* block, uint32_t length);
  // Scans a block that precedes the staged bytes; its frames go out last first.
  void FeedBackward(const uint8_t* block, uint32_t length);
  // Copies length bytes of output out; false (nothing taken) when fewer are held.
  bool Take(uint8_t* buffer, uint32_t length);
  uint32_t OutputCount() const { return outCount_; }
  void ClearStaging() { stagingFill_ = 0; }
  int Direction() const { return direction_; }

 private:
  void Emit(const uint8_t* data, size_t length);
  bool NextPiece(const uint8_t* data, size_t len, size_t pos, mpeg::Piece* piece, mpeg::ScanResult* result);

  filters::ZeroedArea staging_;
  filters::ZeroedArea output_;
  uint32_t stagingFill_ = 0;
  uint32_t readPos_ = 0, writePos_ = 0, outCount_ = 0;
  bool firstBlock_ = true;
  int direction_ = 1;
  mpeg::BackwardScanner backward_;
};
