// Cutting a run of bytes where units of a fixed size end: the ring's end, a
// file's end.
#pragma once

#include <algorithm>
#include <cstdint>

namespace timeshift {

// Runs io(unit number, offset in the unit, offset into the caller's bytes,
// count, *moved) on each piece of length bytes from position on, a piece
// ending where a unit ends; stops at the first piece that fails. *done gets
// the bytes moved.
template <class Io>
bool EachPiece(uint64_t position, uint32_t length, uint64_t unit, uint32_t* done, Io io) {
  *done = 0;
  bool ok = true;
  while (ok && *done < length) {
    const uint64_t at = position + *done, in = at % unit;
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(length - *done, unit - in));
    uint32_t moved = 0;
    ok = io(at / unit, in, *done, n, &moved);
    *done += moved;
  }
  return ok;
}

}  // namespace timeshift
