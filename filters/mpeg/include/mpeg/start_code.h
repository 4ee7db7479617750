// MPEG start codes (00 00 01 S) and the I-frame extraction rules of trick play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mpeg {

// A scan looks at a start code only while more than this many bytes remain from it.
constexpr size_t kScanTail = 6;

constexpr bool IsPictureStart(uint8_t s) { return s == 0x00; }
constexpr bool IsVideoPacket(uint8_t s) { return s >= 0xE0 && s <= 0xEF; }
// Codes that end an I-picture piece: a picture, the pack and system codes, other streams.
constexpr bool IsEndingCode(uint8_t s) {
  return s == 0x00 || (s >= 0xB9 && s <= 0xBB) || (s >= 0xBD && s <= 0xBF) || s >= 0xC0;
}

// Offset of the next start code at or after pos, or -1 when none lies before
// the last kScanTail bytes.
ptrdiff_t FindStartCode(const uint8_t* data, size_t len, size_t pos);
// The start code at `at` opens an I-picture (picture start, coding type 1).
bool IsIPictureAt(const uint8_t* data, size_t len, size_t at);

// Where a block's scan resumes in the next block (both trick-play rules).
// Start of the video packet, at or after `from`, whose payload begins at
// `payload`; npos when there is none.
size_t FindVideoPacketOf(const uint8_t* data, size_t len, size_t from, size_t payload);
// Start of a video packet, at or after `from`, whose header or payload runs
// past the end of the data; npos when there is none.
size_t FindVideoPacketCutByEnd(const uint8_t* data, size_t len, size_t from);

// One piece of an I-frame inside a block.
struct Piece {
  size_t start = 0;
  size_t length = 0;
  bool iframeStart = false;  // begins with the I-picture header (backward rule only)
};

enum class ScanResult {
  kPiece,    // a complete piece; the scan goes on at piece.start + piece.length
  kPartial,  // a piece starts at piece.start but the data ends first
  kNone,     // nothing more in the data
};

// Forward rule: the next I-picture start up to the next ending code.
// kPartial keeps piece.start (the bytes from there must be kept for the next
// block); kNone means only the last kScanTail bytes need keeping.
ScanResult NextForwardPiece(const uint8_t* data, size_t len, size_t pos, Piece* piece);

// Backward rule: I-picture pieces and the video-packet payloads that continue
// them. The inside-I-frame flag lives across calls and blocks.
class BackwardScanner {
 public:
  // kPiece with a piece (length > 0), kPartial when a piece was found but the
  // data ends before it does (the caller stops), kNone when nothing is left.
  ScanResult Next(const uint8_t* data, size_t len, size_t pos, Piece* piece);
  bool Inside() const { return inside_; }
  void SetInside(bool inside) { inside_ = inside; }

 private:
  bool inside_ = false;
};

// Indexes a block with the backward rule in stream order; stops at the first
// scan that finds nothing or only a partial piece, or at maxEntries.
std::vector<Piece> IndexBackwardBlock(const uint8_t* data, size_t len, BackwardScanner* scanner,
                                      size_t maxEntries = 512);
// Drops the entries from the last I-frame start onward (all when there is none):
// the first block of a backward push may end inside an unfinished frame.
void DropFromLastIFrameStart(std::vector<Piece>* index);
// Groups of (I-frame start, its continuations) in reverse order, each group in
// its own order; entries before the first I-frame start are dropped.
void ReverseGroups(std::vector<Piece>* index);

}  // namespace mpeg
