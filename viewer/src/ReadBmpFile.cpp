/*
 * Reads an uncompressed BMP file into a top-down array of 0xFFRRGGBB pixels and supplies the
 * viewer's texts. ReadBmpFile goes through the file strictly forwards with a Reader, whose byte
 * count later shows how far the pixel data is and how much padding a row has. A failure returns
 * false with a message in error; the message texts come from ViewerString, which prefers the
 * resources to the built-in English.
 */
#include <cstring>
#include <new>
#include <strings.h>

#include "viewer/TeletextFont.h"
#include "viewer/TeletextPage.h"
#include "viewer/ViewerIds.h"
#include "win32/file.h"
#include "win32/handle.h"
#include "win32/resource.h"

namespace norvue {

namespace {

// Glyph pictures are small; anything past these is no glyph picture.
constexpr int kMaxSide = 4096;

const char* DefaultString(UINT id) {
  switch (id) {
    case IDS_BMP_OK: return "OK";
    case IDS_BMP_CANT_OPEN: return "Can't open file for reading :\n";
    case IDS_BMP_READ_ERROR: return "Read Error!";
    case IDS_BMP_NOT_BMP: return "Not a valid BMP File";
    case IDS_BMP_COMPRESSED: return "This is a compressed file.";
    case IDS_BMP_OUT_OF_MEMORY: return "Out of memory";
    case IDS_BMP_CORRUPT_PALETTE: return "Corrupt palette";
    case IDS_BMP_ALLOC_FAILED: return "Memory alloc Failed";
    case IDS_DETECTING: return "Status : Detecting ...";
    case IDS_VIEWER_TITLE: return "Teletext Viewer";
    case IDS_LABEL_PAGE: return "Page";
    case IDS_LABEL_SUBPAGE: return "Sub Page";
    case IDS_TTX_FILTER: return "DVB Teletext File(*.ttx)|*.ttx|";
    case IDS_BMP_FILTER: return "BMP File(*.bmp)|*.bmp|";
    default: return "";
  }
}

// Reads the file sequentially with a count of the bytes taken so far.
class Reader {
 public:
  explicit Reader(HANDLE h) : h_(h) {}
  // A short read is a failure, and the count grows on full reads alone, so after a success it is
  // the exact file position.
  bool Read(void* out, DWORD n) {
    DWORD got = 0;
    if (!ReadFile(h_, out, n, &got, nullptr) || got != n) return false;
    count_ += n;
    return true;
  }
  // Reads the bytes away instead of seeking, which keeps the count right and notices a file that
  // ends early. Skipping 600 takes steps of 256, 256 and 88.
  bool Skip(DWORD n) {
    BYTE scratch[256];
    while (n) {
      DWORD step = n < sizeof scratch ? n : sizeof scratch;
      if (!Read(scratch, step)) return false;
      n -= step;
    }
    return true;
  }
  template <class T>
  bool Field(T* v) {
    BYTE b[sizeof(T)];
    if (!Read(b, sizeof b)) return false;
    uint64_t x = 0;
    // Builds the value from its lowest byte up, so the host's byte order does not matter: 10 02 00
    // 00 in hex gives 0x210, or 528.
    for (size_t i = 0; i < sizeof b; ++i) x |= uint64_t(b[i]) << (8 * i);
    *v = static_cast<T>(x);
    return true;
  }
  DWORD Count() const { return count_; }

 private:
  HANDLE h_;
  DWORD count_ = 0;
};

// Closes the file on every return after the open; it is made after the handle test, so it does not
// get an invalid handle.
struct FileCloser {
  HANDLE h;
  ~FileCloser() { CloseHandle(h); }
};

}  // namespace

std::string ViewerString(UINT id) {
  std::string text;
  if (win32::FindResourceString(nullptr, id, &text)) return text;
  return DefaultString(id);
}

bool ReadBmpFile(const char* path, GlyphPicture* out, std::string* error) {
  const std::string ok = ViewerString(IDS_BMP_OK);
  *error = ok;
  *out = GlyphPicture();
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *error = ViewerString(IDS_BMP_CANT_OPEN) + path;
    return false;
  }
  FileCloser closer{h};
  Reader r(h);
  char magic[2];
  if (!r.Read(magic, 2)) {
    *error = ViewerString(IDS_BMP_READ_ERROR);
    return false;
  }
  if (magic[0] != 'B' || magic[1] != 'M') {
    *error = ViewerString(IDS_BMP_NOT_BMP);
    return false;
  }
  uint32_t fileSize, offBits, headerSize, compression, imageSize, colorsUsed, important;
  uint16_t reserved1, reserved2, planes, bitCount;
  // Signed, because a negative height marks a picture stored from the top down; the size test
  // below refuses it.
  int32_t width, height, xppm, yppm;
  if (!r.Field(&fileSize) || !r.Field(&reserved1) || !r.Field(&reserved2) || !r.Field(&offBits) ||
      !r.Field(&headerSize) || !r.Field(&width) || !r.Field(&height) || !r.Field(&planes) || !r.Field(&bitCount) ||
      !r.Field(&compression) || !r.Field(&imageSize) || !r.Field(&xppm) || !r.Field(&yppm) ||
      !r.Field(&colorsUsed) || !r.Field(&important)) {
    *error = ViewerString(IDS_BMP_READ_ERROR);
    return false;
  }
  if (compression != 0) {
    *error = ViewerString(IDS_BMP_COMPRESSED);
    return false;
  }
  // Sizes and depths this reader cannot lay out are no glyph picture.
  if (headerSize < 40 || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)) {
    *error = ViewerString(IDS_BMP_NOT_BMP);
    return false;
  }
  // The fields read so far make up 40 bytes. A longer header has its extra bytes skipped, 84 of
  // them for a 124-byte one.
  if (headerSize > 40 && !r.Skip(headerSize - 40)) {
    *error = ViewerString(IDS_BMP_READ_ERROR);
    return false;
  }
  std::vector<uint32_t> palette;
  if (bitCount <= 8) {
    const uint32_t most = 1u << bitCount;
    // Zero stands for a full table, 16 colours at 4 bits. A larger table than the depth can index
    // is refused.
    uint32_t colours = colorsUsed == 0 ? most : colorsUsed;
    if (colours > most) {
      *error = ViewerString(IDS_BMP_CORRUPT_PALETTE);
      return false;
    }
    try {
      palette.assign(most, 0xFFFFFFFFu);  // indexes past a short table read as white (background)
    } catch (const std::bad_alloc&) {
      *error = ViewerString(IDS_BMP_OUT_OF_MEMORY);
      return false;
    }
    for (uint32_t i = 0; i < colours; ++i) {
      BYTE q[4];
      if (!r.Read(q, 4)) {
        *error = ViewerString(IDS_BMP_READ_ERROR);
        return false;
      }
      // The file stores blue, green, red and a spare byte, so FF 00 00 00 becomes 0xFF0000FF,
      // opaque blue.
      palette[i] = 0xFF000000u | (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
    }
  }
  // Also keeps the unsigned subtraction below from wrapping round to a huge skip.
  if (r.Count() > offBits) {
    *error = ViewerString(IDS_BMP_CORRUPT_PALETTE);
    return false;
  }
  if (!r.Skip(offBits - r.Count())) {
    *error = ViewerString(IDS_BMP_READ_ERROR);
    return false;
  }
  try {
    out->pixels.assign(size_t(width) * size_t(height), 0xFFFFFFFFu);
  } catch (const std::bad_alloc&) {
    *error = ViewerString(IDS_BMP_ALLOC_FAILED);
    return false;
  }
  const DWORD start = r.Count();
  // Rounded up to whole bytes, without padding: 10 pixels at 4 bits take 5 bytes.
  const size_t rowBytes = (size_t(width) * bitCount + 7) / 8;
  std::vector<BYTE> row(rowBytes);
  // The file holds the bottom row first, so filling starts at the last row of the array.
  for (int y = height - 1; y >= 0; --y) {
    if (!r.Read(row.data(), static_cast<DWORD>(rowBytes))) {
      out->pixels.clear();
      *error = ViewerString(IDS_BMP_READ_ERROR);
      return false;
    }
    uint32_t* dst = out->pixels.data() + size_t(y) * width;
    if (bitCount == 24) {
      for (int x = 0; x < width; ++x) {
        const BYTE* p = row.data() + 3 * x;
        dst[x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      }
    } else {
      // The masked index stays below 1 << bitCount, the length given to the palette, so a damaged
      // pixel cannot read past it.
      const int perByte = 8 / bitCount, mask = (1 << bitCount) - 1;
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel sits in the highest bits: at 4 bits pixel 0 is shifted by 4 and pixel
        // 1 by 0.
        const int shift = (perByte - 1 - x % perByte) * bitCount;
        dst[x] = palette[(row[x / perByte] >> shift) & mask];
      }
    }
    // Rows are padded to a multiple of four counted from the start of the pixels, so a row of 5
    // bytes is followed by 3.
    const DWORD pad = (4 - (r.Count() - start) % 4) % 4;
    // Missing padding after the last row read is accepted, as no pixels follow it.
    if (pad && !r.Skip(pad) && y > 0) {
      out->pixels.clear();
      *error = ViewerString(IDS_BMP_READ_ERROR);
      return false;
    }
  }
  out->width = width;
  out->height = height;
  return strcasecmp(error->c_str(), ok.c_str()) == 0;
}

}  // namespace norvue
