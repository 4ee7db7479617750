// BMP file images of 24-bit pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "iframe_decoder.h"

namespace codecs {

// A complete BMP file (file header, 40-byte info header, bottom-up rows
// padded to 4 bytes) of a picture.
std::vector<uint8_t> BmpFileImage(const Picture& picture);

}  // namespace codecs
