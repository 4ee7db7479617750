/*
 * Finds start codes in a byte block and cuts out the pieces that belong to I-pictures. The scans
 * are built on FindStartCode, whose reserved tail lets callers read the code byte and the picture
 * type without running past the data. The forward rule keeps no state, while BackwardScanner
 * carries its inside flag from one call and block to the next. IndexBackwardBlock collects the
 * backward pieces in stream order, and the two list functions then trim that index or reverse its
 * groups.
 */
#include "mpeg/start_code.h"

#include <algorithm>
#include <cstring>

namespace mpeg {

ptrdiff_t FindStartCode(const uint8_t* data, size_t len, size_t pos) {
  // The length test comes first because len - kScanTail is unsigned and would wrap for a short
  // block.
  if (len <= kScanTail || pos >= len - kScanTail) return -1;
  // The 01 of a code at i sits at i + 2: memchr finds those candidates, the
  // two bytes before each say whether it is a code.
  const uint8_t* p = data + pos + 2;
  // With len 100 the end is offset 96, so the last 01 considered is at 95 and its code starts at
  // 93, with 7 bytes remaining.
  const uint8_t* const end = data + len - kScanTail + 2;
  while (p < end) {
    const auto* one = static_cast<const uint8_t*>(std::memchr(p, 1, static_cast<size_t>(end - p)));
    if (!one) return -1;
    if (one[-1] == 0 && one[-2] == 0) return one - 2 - data;
    p = one + 1;
  }
  return -1;
}

bool IsIPictureAt(const uint8_t* data, size_t len, size_t at) {
  // The ten-bit temporal reference fills byte 4 and the top two bits of byte 5. The next three
  // bits, mask 0x38, are the coding type, and 0x08 is type 1.
  return at + 5 < len && IsPictureStart(data[at + 3]) && (data[at + 5] & 0x38) == 0x08;
}

namespace {

// Nine fixed bytes plus the largest value of the one-byte header length, which bounds how far a
// payload can lie from its packet start.
constexpr size_t kMaxPacketHeader = 9 + 255;

}  // namespace

size_t FindVideoPacketOf(const uint8_t* data, size_t len, size_t from, size_t payload) {
  size_t found = static_cast<size_t>(-1);
  size_t lo = std::max(from, payload > kMaxPacketHeader ? payload - kMaxPacketHeader : size_t{0});
  // A packet matches when its own header length leads exactly to payload: a start at 100 with 5 in
  // byte 108 gives 114. The scan goes on after a match, so the last one wins.
  for (ptrdiff_t c = FindStartCode(data, len, lo); c >= 0 && static_cast<size_t>(c) + 9 <= payload;
       c = FindStartCode(data, len, c + 3))
    if (IsVideoPacket(data[c + 3]) && static_cast<size_t>(c) + 9 + data[c + 8] == payload) found = static_cast<size_t>(c);
  return found;
}

size_t FindVideoPacketCutByEnd(const uint8_t* data, size_t len, size_t from) {
  // A packet starting further back than the largest header has its payload inside the data, so the
  // scan can begin near the end.
  size_t lo = std::max(from, len > kMaxPacketHeader + kScanTail ? len - kMaxPacketHeader - kScanTail : size_t{0});
  for (ptrdiff_t c = FindStartCode(data, len, lo); c >= 0; c = FindStartCode(data, len, c + 3)) {
    auto at = static_cast<size_t>(c);
    if (IsVideoPacket(data[at + 3]) && (at + 9 > len || at + 9 + data[at + 8] >= len)) return at;
  }
  return static_cast<size_t>(-1);
}

namespace {

// The next start code after `from` whose stream id satisfies `ends`; -1 when none.
template <class Pred>
ptrdiff_t FindEnd(const uint8_t* data, size_t len, size_t from, Pred ends) {
  for (ptrdiff_t at = FindStartCode(data, len, from); at >= 0; at = FindStartCode(data, len, at + 3))
    if (ends(data[at + 3])) return at;
  return -1;
}

}  // namespace

ScanResult NextForwardPiece(const uint8_t* data, size_t len, size_t pos, Piece* piece) {
  for (ptrdiff_t at = FindStartCode(data, len, pos); at >= 0; at = FindStartCode(data, len, at + 3)) {
    if (!IsIPictureAt(data, len, at)) continue;
    piece->start = at;
    piece->iframeStart = false;
    // Starts past the picture's own code, which would otherwise count as the end of the piece.
    ptrdiff_t end = FindEnd(data, len, at + 4, IsEndingCode);
    if (end < 0) {
      piece->length = len - at;
      return ScanResult::kPartial;
    }
    piece->length = end - at;
    return ScanResult::kPiece;
  }
  return ScanResult::kNone;
}

ScanResult BackwardScanner::Next(const uint8_t* data, size_t len, size_t pos, Piece* piece) {
  for (ptrdiff_t at = FindStartCode(data, len, pos); at >= 0; at = FindStartCode(data, len, at + 3)) {
    uint8_t s = data[at + 3];
    if (IsPictureStart(s)) {
      if (!IsIPictureAt(data, len, at)) {
        // Another picture type ends the I-frame, so the video packets after it are skipped until
        // the next I-picture.
        inside_ = false;
        continue;
      }
      inside_ = true;
      piece->start = at;
      piece->iframeStart = true;
      ptrdiff_t end = FindEnd(data, len, at + 4, IsEndingCode);
      piece->length = end < 0 ? 0 : end - at;
      return end < 0 ? ScanResult::kPartial : ScanResult::kPiece;
    }
    if (IsVideoPacket(s) && inside_) {
      // The inside flag stays set on this return and the next, so the frame can continue in the
      // following block.
      if (static_cast<size_t>(at) + 9 > len) return ScanResult::kNone;  // header cut by the end
      size_t payload = at + 9 + data[at + 8];
      if (payload >= len) return ScanResult::kNone;
      piece->start = payload;
      piece->iframeStart = false;
      ptrdiff_t end = FindEnd(data, len, payload, IsEndingCode);
      if (end < 0) {
        piece->length = 0;
        return ScanResult::kPartial;
      }
      // The payload ran up to a new picture, so the frame is over. If that picture is an
      // I-picture, the next call finds it and sets the flag again.
      if (IsPictureStart(data[end + 3])) inside_ = false;
      piece->length = end - payload;
      // A payload that ends where it starts carries nothing; scan on past it.
      if (piece->length == 0) continue;
      return ScanResult::kPiece;
    }
  }
  return ScanResult::kNone;
}

std::vector<Piece> IndexBackwardBlock(const uint8_t* data, size_t len, BackwardScanner* scanner,
                                      size_t maxEntries) {
  std::vector<Piece> index;
  size_t pos = 0;
  Piece p;
  while (index.size() < maxEntries && scanner->Next(data, len, pos, &p) == ScanResult::kPiece) {
    index.push_back(p);
    // Resumes on the ending code itself, because it may be the video packet that continues the
    // frame.
    pos = p.start + p.length;
  }
  return index;
}

void DropFromLastIFrameStart(std::vector<Piece>* index) {
  auto last = std::find_if(index->rbegin(), index->rend(), [](const Piece& p) { return p.iframeStart; });
  // base() points one past the element found, so std::prev steps back onto the I-frame start and
  // it is erased too.
  index->erase(last == index->rend() ? index->begin() : std::prev(last.base()), index->end());
}

void ReverseGroups(std::vector<Piece>* index) {
  std::vector<Piece> out;
  out.reserve(index->size());
  size_t end = index->size();
  for (size_t i = index->size(); i-- > 0;) {
    if (!(*index)[i].iframeStart) continue;
    // Copies one group whole, from its I-frame start up to the group copied before it: S1 a S2 b c
    // becomes S2 b c S1 a.
    out.insert(out.end(), index->begin() + i, index->begin() + end);
    end = i;
  }
  index->swap(out);
}

}  // namespace mpeg
