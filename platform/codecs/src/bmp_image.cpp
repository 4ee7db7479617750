/*
 * Lays out a picture as a BMP file in one memory block: both headers first, then the pixel rows,
 * written last row first.
 */
#include "bmp_image.h"

#include <algorithm>

namespace codecs {
namespace {

void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  Put16(v, at, x & 0xFFFF);
  Put16(v, at + 2, x >> 16);
}

}  // namespace

std::vector<uint8_t> BmpFileImage(const Picture& picture) {
  constexpr size_t kHeaders = 14 + 40;
  // Rounds a row up to a multiple of 4 bytes: width 5 gives 15 bytes, 15 + 3 = 18, masked to 16.
  const size_t row = (static_cast<size_t>(picture.width) * 3 + 3) & ~size_t{3};
  const size_t pixels = row * picture.height;
  // The zero fill also supplies the row padding and the header fields not set below, such as
  // compression 0 for BI_RGB.
  std::vector<uint8_t> bmp(kHeaders + pixels, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  Put32(bmp, 2, static_cast<uint32_t>(bmp.size()));
  Put32(bmp, 10, kHeaders);
  Put32(bmp, 14, 40);
  Put32(bmp, 18, static_cast<uint32_t>(picture.width));
  Put32(bmp, 22, static_cast<uint32_t>(picture.height));  // positive: bottom-up rows
  Put16(bmp, 26, 1);                                      // planes
  Put16(bmp, 28, 24);                                     // bits per pixel
  Put32(bmp, 34, static_cast<uint32_t>(pixels));          // BI_RGB, image size
  Put32(bmp, 38, 2835);                                   // 72 dpi
  Put32(bmp, 42, 2835);
  const size_t src = static_cast<size_t>(picture.width) * 3;
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* from = picture.bgr.data() + static_cast<size_t>(y) * src;
    // Source rows are packed without padding; row 0 lands in the last file row.
    std::copy(from, from + src, bmp.begin() + kHeaders + row * (picture.height - 1 - y));
  }
  return bmp;
}

}  // namespace codecs
