// Zeroed byte areas of the filters' memory rings, taken with calloc: the
// system hands out their pages zeroed when first touched, so a filter whose
// ring is never filled pays no page at its creation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace filters {

struct FreeArea {
  void operator()(uint8_t* p) const { std::free(p); }
};
using ZeroedArea = std::unique_ptr<uint8_t[], FreeArea>;

// Null when there is no memory for it.
inline ZeroedArea MakeZeroedArea(size_t size) { return ZeroedArea(static_cast<uint8_t*>(std::calloc(size, 1))); }

}  // namespace filters
