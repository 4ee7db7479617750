/*
 * Plays a file fast in either direction by delivering only the picture pieces picked out of large
 * blocks. Forward play scans a block piece by piece and starts the next block where a cut piece
 * began; backward play indexes a whole block, reverses its groups and steps towards the file's
 * start. A piece can be larger than the caller's buffer, so the unserved rest is kept between
 * reads. Start has to succeed before Read, and the file offset and `*position` must move together.
 */
#include "receive/ReceiveTrickPlay.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "win32/clock.h"

namespace {

// The scanner may look a few bytes past a start code near the block's end.
constexpr size_t kSlack = 16;
constexpr size_t kMaxEntries = 512;

}  // namespace

// Also serves as a restart after a seek: the block's memory is reused, while everything known
// about its contents is forgotten.
bool CReceiveTrickPlay::Start(Mode mode) {
  if (!block_) {
    block_.reset(new (std::nothrow) uint8_t[kBlock + kSlack]);
    if (!block_) return false;
    // Zeros past the end can't complete a start code, so the scanner finds nothing there that
    // isn't in the file.
    std::memset(block_.get() + kBlock, 0, kSlack);
  }
  blockLength_ = scanPos_ = pieceAt_ = pieceLeft_ = serve_ = 0;
  pending_ = false;
  index_.clear();
  scanner_ = mpeg::BackwardScanner();
  firstBlock_ = true;
  lastBlock_ = false;
  cut_ = -1;
  mode_ = mode;
  return true;
}

void CReceiveTrickPlay::Stop() {
  mode_ = kOff;
  block_.reset();
  index_.clear();
  pending_ = false;
}

HRESULT CReceiveTrickPlay::Read(CWin32File* file, LONGLONG* position, BYTE* buffer, DWORD length, DWORD* actual,
                                bool* ended) {
  *actual = 0;
  if (!block_) return E_UNEXPECTED;
  return mode_ == kForward ? ReadForward(file, position, buffer, length, actual, ended)
                           : ReadBackward(file, position, buffer, length, actual, ended);
}

HRESULT CReceiveTrickPlay::End(CWin32File* file, DWORD got, DWORD out, DWORD* actual, bool* ended) {
  file->Seek(got, 1, 0);  // the file's offset stays at the position
  *ended = true;
  *actual = out;
  Sleep(200);
  return out > 0 ? S_FALSE : E_FAIL;
}

// Returns the offset in this block where the next one should begin, so that a packet cut by the
// block's end is read again whole. The block is longer than kScanTail, as ReadForward ends on
// shorter ones, so the subtraction can't wrap.
size_t CReceiveTrickPlay::ResumePoint(mpeg::ScanResult result, const mpeg::Piece& piece) {
  size_t tail = blockLength_ - mpeg::kScanTail;
  size_t at = tail;
  if (result == mpeg::ScanResult::kPartial) {
    at = piece.iframeStart ? piece.start : mpeg::FindVideoPacketOf(block_.get(), blockLength_, 0, piece.start);
  } else if (scanner_.Inside()) {
    // A continuation packet whose payload starts in the next block.
    size_t cut = mpeg::FindVideoPacketCutByEnd(block_.get(), blockLength_, scanPos_);
    if (cut != static_cast<size_t>(-1)) at = cut;
  }
  // A piece longer than the block can never be delivered: leave it behind.
  if (at == 0 || at > tail) {
    // Resuming at 0 would load the same block again without end, so the piece is given up.
    scanner_.SetInside(false);
    at = tail;
  }
  return at;
}

HRESULT CReceiveTrickPlay::ReadForward(CWin32File* file, LONGLONG* position, BYTE* buffer, DWORD length,
                                       DWORD* actual, bool* ended) {
  size_t want = length, out = 0;
  auto take = [&](size_t at, size_t n) {
    std::memcpy(buffer + out, block_.get() + at, n);
    out += n;
    want -= n;
  };
  if (pending_) {
    size_t n = std::min(pieceLeft_, want);
    take(pieceAt_, n);
    pieceAt_ += n;
    pieceLeft_ -= n;
    if (pieceLeft_ == 0) {
      pending_ = false;
      // The scanner goes on only after the whole piece is out.
      scanPos_ = pieceAt_;
    }
    if (want == 0) {
      *actual = static_cast<DWORD>(out);
      return S_OK;
    }
  }
  for (;;) {
    if (blockLength_ == 0) {
      if (lastBlock_) return End(file, 0, static_cast<DWORD>(out), actual, ended);
      DWORD got = file->Read(block_.get(), kBlock);
      if (got <= mpeg::kScanTail) return End(file, got, static_cast<DWORD>(out), actual, ended);
      // The file's last bytes make a short block: its I-frames play too, then the end.
      lastBlock_ = got < kBlock;
      std::memset(block_.get() + got, 0, kSlack);
      *position += got;
      blockLength_ = got;
      scanPos_ = 0;
    }
    mpeg::Piece piece;
    mpeg::ScanResult r = scanner_.Next(block_.get(), blockLength_, scanPos_, &piece);
    if (r == mpeg::ScanResult::kPiece) {
      // A piece is split only when the buffer fills: of 5000 bytes with 2000 wanted, 2000 go out
      // now and 3000 stay pending for the next call.
      size_t n = std::min(piece.length, want);
      take(piece.start, n);
      scanPos_ = piece.start + n;
      if (n < piece.length) {
        pending_ = true;
        pieceAt_ = piece.start + n;
        pieceLeft_ = piece.length - n;
      }
      if (want == 0) {
        *actual = static_cast<DWORD>(out);
        return S_OK;
      }
      continue;
    }
    if (lastBlock_) {
      // There is no further block to resume in; an empty block with `lastBlock_` set leads to End
      // above.
      blockLength_ = 0;
      continue;
    }
    // For a block of 1000 bytes and a resume point of 700, file and position go back 300.
    size_t back = blockLength_ - ResumePoint(r, piece);
    file->Seek(back, 1, 0);
    *position -= static_cast<LONGLONG>(back);
    blockLength_ = 0;
  }
}

HRESULT CReceiveTrickPlay::ReadBackward(CWin32File* file, LONGLONG* position, BYTE* buffer, DWORD length,
                                        DWORD* actual, bool* ended) {
  size_t want = length, out = 0;
  for (;;) {
    if (!pending_) {
      // A push that starts within the last block indexes the file's last whole block.
      LONGLONG size = file->GetLength();
      // With blocks of 1000 in a file of 5000, a push from 4500 starts at 4000.
      if (*position + static_cast<LONGLONG>(kBlock) > size && size >= static_cast<LONGLONG>(kBlock)) {
        *position = size - static_cast<LONGLONG>(kBlock);
        file->Seek(static_cast<ULONGLONG>(*position), 0);
      }
      DWORD got = file->Read(block_.get(), kBlock);
      if (got < kBlock) return End(file, got, static_cast<DWORD>(out), actual, ended);
      // The offset returns to the block's start, where `*position` still points while the pieces
      // are served.
      file->Seek(kBlock, 1, 0);
      blockStart_ = *position;
      index_ = mpeg::IndexBackwardBlock(block_.get(), kBlock, &scanner_, kMaxEntries);
      serve_ = 0;
      cut_ = -1;
      if (!index_.empty()) {
        // Taken before entries are dropped and reversed, while the front entry is still the one
        // indexed first.
        cut_ = static_cast<ptrdiff_t>(index_.front().start) - 1;
      } else {
        for (ptrdiff_t c = mpeg::FindStartCode(block_.get(), kBlock, 0); c >= 0;
             c = mpeg::FindStartCode(block_.get(), kBlock, c + 3))
          if (mpeg::IsPictureStart(block_[c + 3])) {
            cut_ = c;
            break;
          }
      }
      if (firstBlock_) {
        mpeg::DropFromLastIFrameStart(&index_);
        firstBlock_ = false;
      }
      mpeg::ReverseGroups(&index_);
      pending_ = true;
    }
    while (serve_ < index_.size()) {
      // Entries shrink in place, so when the buffer fills in the middle of one, the next call
      // carries on at the same entry.
      mpeg::Piece& e = index_[serve_];
      size_t n = std::min(e.length, want);
      std::memcpy(buffer + out, block_.get() + e.start, n);
      out += n;
      want -= n;
      e.start += n;
      e.length -= n;
      if (e.length == 0) ++serve_;
      if (want == 0) {
        *actual = static_cast<DWORD>(out);
        return S_OK;
      }
    }
    // One block back; with a cut point the block ends just after its start code.
    pending_ = false;
    LONGLONG next = blockStart_;
    // With blocks of 1000, a start at 8000 and a cut at 300, the next block is 7306 to 8305 and
    // overlaps this one by 306 bytes. Keeping the cut below the block's length ensures that each
    // step really goes back.
    if (cut_ >= 0 && static_cast<size_t>(cut_) + 6 < kBlock) next = blockStart_ + cut_ + 6;
    if (next < kBackwardFloor) return End(file, 0, static_cast<DWORD>(out), actual, ended);
    next -= kBlock;
    file->Seek(static_cast<ULONGLONG>(next), 0);
    *position = next;
  }
}
