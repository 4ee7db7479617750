// Decoded BMP files kept for files that have stopped changing, so skins that
// cut many controls out of one base picture read and decode it once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi/image.h"

namespace gdi {

// A file's pixels as 0x00RRGGBB, rows top-down.
struct DecodedPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  const uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
};

// The pixels of a decoded image, rows top-down.
void PixelsFromBmp(const BmpImage& img, DecodedPicture* out);

// The file's picture; null when it cannot be read or decoded (*missing tells a
// missing file from a bad one). A picture is kept only while its file has not
// changed (same inode, size and times) and only once those times lie a while in
// the past, so a file rewritten within the clock's granularity is read again.
std::shared_ptr<const DecodedPicture> LoadPictureFile(const std::string& hostPath, bool* missing);

}  // namespace gdi
