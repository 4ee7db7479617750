/*
 * Builds a BMP file image from a GDI bitmap, and manages the named shared memory and the search
 * for the main window. EncodeBitmapFile does the conversion for both callers: it fetches the
 * bitmap at 32 bits, then writes headers, colour table and rows at the wanted depth.
 * CopySubtitleImage gives it the fixed subtitle size and a header from MakeSubtitleBitmapInfo,
 * while ExportBitmapFile uses the bitmap's own size and saves the result to disk. CSubtitleMemory
 * owns its mapping and view from Open until Close.
 */
#include "viewer/SubtitleImage.h"

#include <cstring>
#include <string>

#include "gdi/gdi.h"
#include "win32/atomic_file.h"
#include "win32/file.h"
#include "win32/handle.h"
#include "win32/named.h"
#include "win32/window.h"

namespace norvue {

namespace {

// Writes the low byte first and moves the caller's pointer on, so a chain of calls lays out a
// header in file order.
void Put16(BYTE*& p, uint32_t v) {
  p[0] = static_cast<BYTE>(v), p[1] = static_cast<BYTE>(v >> 8);
  p += 2;
}
void Put32(BYTE*& p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p, v >> 16);
}

// Rows end on a four-byte boundary: 10 pixels at 24 bits are 240 bits, or 30 bytes, and give 32.
uint32_t RowBytes(int width, int bits) { return ((uint32_t(width) * bits + 31) / 32) * 4; }

// The colours a subtitle page is drawn in, first in the table of a palette image.
const COLORREF kPageColours[] = {kSubtitleTransparent, RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 0),
                                 RGB(255, 255, 0),     RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255),
                                 RGB(0, 0, 0)};

// Picks the entry with the smallest squared distance. Ties go to the earlier entry, and an empty
// table gives 0.
int Nearest(const std::vector<RGBQUAD>& table, uint32_t rgb) {
  int best = 0;
  long bestDistance = -1;
  for (size_t i = 0; i < table.size(); ++i) {
    long dr = long((rgb >> 16) & 0xFF) - table[i].rgbRed, dg = long((rgb >> 8) & 0xFF) - table[i].rgbGreen,
         db = long(rgb & 0xFF) - table[i].rgbBlue;
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) best = static_cast<int>(i), bestDistance = d;
    if (d == 0) break;
  }
  return best;
}

}  // namespace

uint32_t SubtitleBitmapInfo::FileSize() const {
  // The file header takes 14 bytes, the info header 40 and a colour four.
  return 14 + 40 + 4 * static_cast<uint32_t>(colours.size()) + header.biSizeImage;
}

// Rounds up to a depth that can be written: 5 becomes 8, 15 becomes 16 and 25 or more becomes 32.
int SubtitleBits(int displayBits) {
  for (int d : {1, 4, 8, 16, 24}) if (displayBits <= d) return d;
  return 32;
}

SubtitleBitmapInfo MakeSubtitleBitmapInfo(HBITMAP bmp) {
  // Starts zeroed, so if GetObject fails the depth comes out as 1 rather than as a stray value.
  BITMAP bm{};
  GetObject(bmp, sizeof bm, &bm);
  const int d = SubtitleBits(bm.bmPlanes * bm.bmBitsPixel);
  SubtitleBitmapInfo info;
  info.header.biSize = 40;
  info.header.biWidth = kSubtitleWidth;
  info.header.biHeight = kSubtitleHeight;
  info.header.biPlanes = bm.bmPlanes ? bm.bmPlanes : 1;
  info.header.biBitCount = static_cast<WORD>(bm.bmBitsPixel ? bm.bmBitsPixel : 32);
  info.header.biCompression = 0;
  info.header.biSizeImage = RowBytes(kSubtitleWidth, d) * kSubtitleHeight;
  info.colours = PageColourTable(d);
  info.header.biClrUsed = static_cast<DWORD>(info.colours.size());
  // The rows are written at the depth the size was reckoned with.
  info.header.biBitCount = static_cast<WORD>(d);
  info.header.biPlanes = 1;
  return info;
}

// Returns the number of bytes written, or 0 on failure. The target memory is not touched until all
// checks and the pixel fetch have succeeded.
uint32_t EncodeBitmapFile(HBITMAP bmp, HDC dc, int width, int height, int d, const std::vector<RGBQUAD>& colours,
                          BYTE* memory, size_t size) {
  const uint32_t rowBytes = RowBytes(width, d);
  const uint32_t offBits = 14 + 40 + 4 * static_cast<uint32_t>(colours.size());
  // Added up in 64 bits, so a total too large for the header's 32-bit size field is noticed
  // instead of wrapping.
  const uint64_t fileSize64 = offBits + uint64_t(rowBytes) * height;
  if (fileSize64 > 0xFFFFFFFFu) return 0;
  const uint32_t fileSize = static_cast<uint32_t>(fileSize64);
  if (!memory || fileSize > size) return 0;
  BITMAP bm{};
  if (!GetObject(bmp, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return 0;
  // The bitmap at 32 bits, top-down, then the 400 x 300 corner of it.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = bm.bmWidth;
  // A negative height asks GDI for the top row first, so a pixel is found at y * width + x.
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  std::vector<uint32_t> pixels(size_t(bm.bmWidth) * bm.bmHeight);
  if (GetDIBits(dc, bmp, 0, bm.bmHeight, pixels.data(), &bi, DIB_RGB_COLORS) == 0) return 0;
  // Points beyond the bitmap count as the transparent colour, so a bitmap smaller than the wanted
  // size is filled out at the right and bottom.
  auto at = [&](int x, int y) -> uint32_t {
    if (x >= bm.bmWidth || y >= bm.bmHeight)
      return (GetRValue(kSubtitleTransparent) << 16) | (GetGValue(kSubtitleTransparent) << 8) |
             GetBValue(kSubtitleTransparent);
    return pixels[size_t(y) * bm.bmWidth + x] & 0xFFFFFF;
  };

  BYTE* p = memory;
  *p++ = 'B', *p++ = 'M';
  Put32(p, fileSize), Put16(p, 0), Put16(p, 0), Put32(p, offBits);
  Put32(p, 40), Put32(p, width), Put32(p, height), Put16(p, 1), Put16(p, d), Put32(p, 0);
  Put32(p, rowBytes * height), Put32(p, 0), Put32(p, 0), Put32(p, static_cast<uint32_t>(colours.size())),
      Put32(p, 0);
  for (const RGBQUAD& q : colours) *p++ = q.rgbBlue, *p++ = q.rgbGreen, *p++ = q.rgbRed, *p++ = 0;
  // The header has a positive height, which means the bottom row comes first in the file.
  for (int y = height - 1; y >= 0; --y) {
    BYTE* row = p;
    // Clears the padding, and the palette depths need zeros because they put their pixels in with
    // OR.
    std::memset(row, 0, rowBytes);
    for (int x = 0; x < width; ++x) {
      const uint32_t rgb = at(x, y);
      const BYTE r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
      switch (d) {
        case 32: row[4 * x] = b, row[4 * x + 1] = g, row[4 * x + 2] = r, row[4 * x + 3] = 0; break;
        case 24: row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r; break;
        case 16: {
          // Five bits per colour with red on top: 255, 128, 0 becomes 31, 16, 0 and packs to
          // 0x7E00.
          const uint16_t v = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
          row[2 * x] = static_cast<BYTE>(v), row[2 * x + 1] = static_cast<BYTE>(v >> 8);
          break;
        }
        default: {
          const int index = Nearest(colours, rgb);
          // The first pixel goes into the highest bits: at 4 bits, x 0 is shifted by 4 and x 1 by
          // 0.
          const int perByte = 8 / d, shift = (perByte - 1 - x % perByte) * d;
          row[x / perByte] |= static_cast<BYTE>(index << shift);
          break;
        }
      }
    }
    p += rowBytes;
  }
  return fileSize;
}

uint32_t CopySubtitleImage(const SubtitleBitmapInfo& info, HBITMAP bmp, HDC dc, BYTE* memory, size_t size) {
  return EncodeBitmapFile(bmp, dc, kSubtitleWidth, kSubtitleHeight, info.header.biBitCount, info.colours, memory, size);
}

// Empty from 24 bits up. Below that the table has its full length, 65536 entries at 16 bits, with
// black after the page colours; at 1 bit it holds just the transparent colour and white.
std::vector<RGBQUAD> PageColourTable(int bits) {
  std::vector<RGBQUAD> table;
  if (bits >= 24) return table;
  table.assign(size_t(1) << bits, RGBQUAD{0, 0, 0, 0});
  for (size_t i = 0; i < table.size() && i < std::size(kPageColours); ++i)
    table[i] = RGBQUAD{GetBValue(kPageColours[i]), GetGValue(kPageColours[i]), GetRValue(kPageColours[i]), 0};
  return table;
}

bool ExportBitmapFile(HBITMAP bmp, HDC dc, const char* path) {
  BITMAP bm{};
  if (!GetObject(bmp, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
  const int d = SubtitleBits(bm.bmPlanes * bm.bmBitsPixel);
  // A picture file has a colour table only up to 8 bits per pixel.
  const std::vector<RGBQUAD> colours = d <= 8 ? PageColourTable(d) : std::vector<RGBQUAD>();
  std::vector<BYTE> file(14 + 40 + 4 * colours.size() + size_t(RowBytes(bm.bmWidth, d)) * bm.bmHeight);
  const uint32_t size = EncodeBitmapFile(bmp, dc, bm.bmWidth, bm.bmHeight, d, colours, file.data(), file.size());
  if (!size) return false;
  // In one step: a failed write leaves an older picture of that name whole.
  return path && win32::WriteWinFileAtomic(path, std::string(reinterpret_cast<const char*>(file.data()), size));
}

bool CSubtitleMemory::Open() {
  // Drops an earlier mapping first, so Open can be called again without leaking handles.
  Close();
  m_hMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSubtitleMemoryBytes,
                                  kSubtitleMemoryName);
  if (!m_hMapping) return false;
  m_pView = static_cast<BYTE*>(MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!m_pView) {
    Close();
    return false;
  }
  // If the name already exists, Windows returns that mapping with its own size, so the size is
  // taken from the view and not from the constant.
  m_nSize = win32::ViewSize(m_pView);
  return true;
}

// Works on a half-finished Open as well, and the cleared members make a second call do nothing.
void CSubtitleMemory::Close() {
  if (m_pView) UnmapViewOfFile(m_pView);
  if (m_hMapping) CloseHandle(m_hMapping);
  m_pView = nullptr;
  m_hMapping = nullptr;
  m_nSize = 0;
}

HWND FindMainWindow() {
  // The second class is tried when no window of the first exists; with neither the result is null.
  HWND main = FindWindowA("SarnoviteClass", nullptr);
  return main ? main : FindWindowA("MovrelClass", nullptr);
}

}  // namespace norvue
