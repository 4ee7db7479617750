// BMP files: decoding 1/4/8/24/32-bit uncompressed files, encoding 8/24/32 bits.
#include <cstdio>
#include <cstring>
#include <memory>

#include "gdi_internal.h"
#include "win32/atomic_file.h"

namespace gdi {
namespace {

// memcpy allows any offset, such as the info header at 14, which is not a multiple of 4. There is
// no bounds check: the caller must know that the bytes are there.
template <class T>
T Read(const std::vector<uint8_t>& f, size_t at) {
  T v;
  std::memcpy(&v, f.data() + at, sizeof v);
  return v;
}

// Appends the raw bytes of v, so a struct goes out with the layout it has in memory.
template <class T>
void Put(std::vector<uint8_t>& f, const T& v) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
  f.insert(f.end(), p, p + sizeof v);
}

// Rows in memory have no padding, while Stride gives the padded row of the file. Five pixels at 4
// bits take 3 bytes here and 4 there.
size_t RowBytes(int w, int bits) { return (static_cast<size_t>(w) * bits + 7) / 8; }
size_t Stride(int w, int bits) { return ((static_cast<size_t>(w) * bits + 31) / 32) * 4; }

}  // namespace

// Rows are top first. Neither x nor y is checked, and the fourth byte of a 32-bit pixel is
// ignored.
uint32_t BmpImage::Pixel(int x, int y) const {
  const uint8_t* row = rows.data() + static_cast<size_t>(y) * RowBytes(width, bitsPerPixel);
  auto pal = [&](unsigned i) -> uint32_t {
    // Files may carry a short palette; an index beyond it reads as black.
    if (i >= palette.size()) return 0;
    return (uint32_t(palette[i].rgbRed) << 16) | (uint32_t(palette[i].rgbGreen) << 8) | palette[i].rgbBlue;
  };
  switch (bitsPerPixel) {
    case 1: return pal((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return pal((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
    case 8: return pal(row[x]);
    case 24: return (uint32_t(row[x * 3 + 2]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3];
    case 32: return (uint32_t(row[x * 4 + 2]) << 16) | (uint32_t(row[x * 4 + 1]) << 8) | row[x * 4];
  }
  return 0;
}

bool DecodeBmp(const std::vector<uint8_t>& f, BmpImage* out) {
  // Both headers, 14 and 40 bytes, must be present before the two reads below.
  if (!out || f.size() < 14 + 40 || f[0] != 'B' || f[1] != 'M') return false;
  auto fh = Read<BITMAPFILEHEADER>(f, 0);
  auto ih = Read<BITMAPINFOHEADER>(f, 14);
  int bits = ih.biBitCount;
  if (ih.biSize < 40 || ih.biWidth <= 0 || ih.biHeight == 0 || ih.biPlanes != 1) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  if (ih.biCompression != BI_RGB && !(ih.biCompression == BI_BITFIELDS && bits == 32)) return false;
  int h = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
  // Checked in 64 bits and before the rows are allocated, so a header cannot ask for more than
  // 2^28 pixels.
  if (static_cast<int64_t>(ih.biWidth) * h > (int64_t{1} << 28)) return false;
  // Filled separately, so *out is unchanged when a later check fails.
  BmpImage img;
  img.width = ih.biWidth;
  img.height = h;
  img.bitsPerPixel = bits;
  img.topDown = ih.biHeight < 0;
  img.xPelsPerMeter = ih.biXPelsPerMeter;
  img.yPelsPerMeter = ih.biYPelsPerMeter;
  size_t palAt = 14 + ih.biSize + (ih.biCompression == BI_BITFIELDS && ih.biSize == 40 ? 12 : 0);
  if (bits <= 8) {
    size_t n = ih.biClrUsed ? ih.biClrUsed : size_t{1} << bits;
    // At most 256 entries are taken, and they must lie wholly inside the file.
    if (n > 256 || palAt + n * 4 > f.size()) return false;
    img.palette.resize(n);
    std::memcpy(img.palette.data(), f.data() + palAt, n * 4);
  }
  size_t stride = Stride(img.width, bits), rb = RowBytes(img.width, bits);
  // The offset is tested first because the subtraction would wrap if it lay past the end.
  if (fh.bfOffBits > f.size() || f.size() - fh.bfOffBits < stride * h) return false;
  img.rows.resize(rb * h);
  for (int y = 0; y < h; ++y) {
    // Rows are kept top first either way; topDown remembers the file's order for EncodeBmp.
    int fileRow = img.topDown ? y : h - 1 - y;
    std::memcpy(img.rows.data() + rb * y, f.data() + fh.bfOffBits + stride * fileRow, rb);
  }
  *out = std::move(img);
  return true;
}

// Returns an empty vector for an image it cannot write. The size of rows must match exactly,
// because the loop below copies from it without checking.
std::vector<uint8_t> EncodeBmp(const BmpImage& img) {
  int bits = img.bitsPerPixel;
  if ((bits != 8 && bits != 24 && bits != 32) || img.width <= 0 || img.height <= 0 ||
      img.rows.size() != RowBytes(img.width, bits) * img.height || (bits == 8 && img.palette.size() > 256))
    return {};
  size_t stride = Stride(img.width, bits), rb = RowBytes(img.width, bits);
  size_t pal = bits == 8 ? img.palette.size() : 0;
  // The pixels follow the palette directly: with 256 entries they start at 54 + 1024 = 1078.
  DWORD off = static_cast<DWORD>(14 + 40 + pal * 4);
  // 0x4D42 is stored low byte first and so reads 'B', 'M', as DecodeBmp expects.
  BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(off + stride * img.height), 0, 0, off};
  BITMAPINFOHEADER ih{40, img.width, img.topDown ? -img.height : img.height, 1, static_cast<WORD>(bits), BI_RGB,
                      static_cast<DWORD>(stride * img.height), img.xPelsPerMeter, img.yPelsPerMeter,
                      static_cast<DWORD>(pal), 0};
  std::vector<uint8_t> f;
  f.reserve(fh.bfSize);
  Put(f, fh);
  Put(f, ih);
  for (size_t i = 0; i < pal; ++i) Put(f, img.palette[i]);
  for (int i = 0; i < img.height; ++i) {
    int y = img.topDown ? i : img.height - 1 - i;
    const uint8_t* row = img.rows.data() + rb * y;
    f.insert(f.end(), row, row + rb);
    // Zeros fill the row up to the stride. Three pixels at 24 bits are 9 bytes and get 3 more.
    f.insert(f.end(), stride - rb, 0);
  }
  return f;
}

bool ReadBmpFile(const std::string& path, BmpImage* out) {
  // The pointer closes the file on every return.
  std::unique_ptr<FILE, int (*)(FILE*)> fp(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!fp) return false;
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp.get())) > 0) data.insert(data.end(), buf, buf + n);
  // A read error ends the loop like the end of the file does; DecodeBmp then refuses data that is
  // too short.
  return DecodeBmp(data, out);
}

bool WriteBmpFile(const std::string& path, const BmpImage& img) {
  std::vector<uint8_t> data = EncodeBmp(img);
  // A valid file has at least 54 bytes, so empty means that EncodeBmp refused the image.
  if (data.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  DWORD error = 0;
  if (win32::WriteFileAtomic(path, std::string(data.begin(), data.end()), &error)) return true;
  SetLastError(error);
  return false;
}

}  // namespace gdi
