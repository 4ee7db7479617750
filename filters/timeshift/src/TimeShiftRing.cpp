#include "timeshift/TimeShiftRing.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "win32/clock.h"

CTimeShiftRing::CTimeShiftRing()
    : staging_(filters::MakeZeroedArea(kAreaSize)), output_(filters::MakeZeroedArea(kAreaSize)) {
  if (!staging_ || !output_) throw std::bad_alloc();
}

void CTimeShiftRing::Reset(int direction) {
  firstBlock_ = true;
  direction_ = direction;
  // A new push starts elsewhere: a frame staged by the last one would be spliced onto foreign bytes.
  stagingFill_ = 0;
  backward_ = mpeg::BackwardScanner();
  readPos_ = writePos_ = outCount_ = 0;
}

void CTimeShiftRing::Emit(const uint8_t* data, size_t length) {
  if (outCount_ + length > kAreaSize) return;  // never overwrite what was not taken
  size_t first = std::min<size_t>(length, kAreaSize - writePos_);
  std::memcpy(output_.get() + writePos_, data, first);
  std::memcpy(output_.get(), data + first, length - first);
  writePos_ = static_cast<uint32_t>((writePos_ + length) % kAreaSize);
  outCount_ += static_cast<uint32_t>(length);
}

bool CTimeShiftRing::NextPiece(const uint8_t* data, size_t len, size_t pos, mpeg::Piece* piece,
                               mpeg::ScanResult* result) {
  *result = direction_ ? mpeg::NextForwardPiece(data, len, pos, piece) : backward_.Next(data, len, pos, piece);
  return *result == mpeg::ScanResult::kPiece;
}

void CTimeShiftRing::FeedForward(const uint8_t* block, uint32_t length) {
  if (stagingFill_ + length > kAreaSize) stagingFill_ = 0;
  length = std::min(length, kAreaSize);
  std::memcpy(staging_.get() + stagingFill_, block, length);
  size_t fill = stagingFill_ + length, pos = 0, keep = fill > mpeg::kScanTail ? fill - mpeg::kScanTail : 0;
  mpeg::Piece piece;
  mpeg::ScanResult result;
  while (true) {
    bool found = NextPiece(staging_.get(), fill, pos, &piece, &result);
    if (!found) {
      // What the next block completes stays: with the backward rule a continuation
      // keeps its packet header, so the next scan finds the packet again.
      if (result == mpeg::ScanResult::kPartial) {
        keep = piece.start;
        if (!direction_ && !piece.iframeStart)
          keep = std::min(keep, mpeg::FindVideoPacketOf(staging_.get(), fill, pos, piece.start));
      } else {
        keep = std::max(pos, fill > mpeg::kScanTail ? fill - mpeg::kScanTail : size_t{0});
        if (!direction_ && backward_.Inside())
          keep = std::min(keep, mpeg::FindVideoPacketCutByEnd(staging_.get(), fill, pos));
      }
      break;
    }
    Sleep(1);  // paces fast forward
    Emit(staging_.get() + piece.start, piece.length);
    pos = piece.start + piece.length;
  }
  stagingFill_ = static_cast<uint32_t>(fill - keep);
  std::memmove(staging_.get(), staging_.get() + keep, stagingFill_);
}

void CTimeShiftRing::FeedBackward(const uint8_t* block, uint32_t length) {
  // Backward blocks arrive last first, so nothing staged before belongs in front of this one.
  length = std::min(length, kAreaSize);
  std::memcpy(staging_.get(), block, length);
  std::vector<mpeg::Piece> index;
  mpeg::Piece piece;
  mpeg::ScanResult result = mpeg::ScanResult::kNone;
  for (size_t pos = 0; index.size() < 512 && NextPiece(staging_.get(), length, pos, &piece, &result);) {
    index.push_back(piece);
    pos = piece.start + piece.length;
  }
  if (direction_ == 0) {
    // A block may end inside a frame whose continuation lies beyond it, which
    // the next block (an earlier one) never brings: the first block always,
    // any block whose scan stopped in a continuation or inside a frame. An
    // I-picture that the block cuts short was never indexed: the frame before it is whole.
    const bool cutPicture = result == mpeg::ScanResult::kPartial && piece.iframeStart;
    bool cut = !cutPicture && (result != mpeg::ScanResult::kNone || backward_.Inside());
    if (firstBlock_ || cut) mpeg::DropFromLastIFrameStart(&index);
    mpeg::ReverseGroups(&index);
  } else {
    std::reverse(index.begin(), index.end());  // forward-rule pieces are whole frames
  }
  firstBlock_ = false;
  Sleep(1);  // paces fast backward
  for (const mpeg::Piece& p : index) Emit(staging_.get() + p.start, p.length);
  stagingFill_ = 0;
}

bool CTimeShiftRing::Take(uint8_t* buffer, uint32_t length) {
  if (length > outCount_) return false;
  size_t first = std::min<size_t>(length, kAreaSize - readPos_);
  std::memcpy(buffer, output_.get() + readPos_, first);
  std::memcpy(buffer + first, output_.get(), length - first);
  readPos_ = static_cast<uint32_t>((readPos_ + length) % kAreaSize);
  outCount_ -= length;
  return true;
}
