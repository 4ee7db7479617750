#include "app/DibSection.h"

#include <algorithm>
#include <cstring>

#include "win32/memory.h"

namespace {
constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kMaxHeaderSize = 1068;  // the information header and 256 colours, with masks
}  // namespace

HBITMAP CreateDibSectionFromDib(const BYTE* packed, void** outBits, HANDLE fileMapping, DWORD offset, DWORD size) {
  if (outBits) *outBits = nullptr;
  if (!packed) return nullptr;
  BITMAPINFOHEADER header{};
  std::memcpy(&header, packed, sizeof header);
  DWORD colours = header.biClrUsed;
  if (colours == 0 && header.biBitCount <= 8) colours = 1u << header.biBitCount;
  DWORD headerSize = 40 + 4 * std::min<DWORD>(colours, 256);
  if (header.biCompression == BI_BITFIELDS) headerSize += 12;
  // Only the header and its table are read: a picture without a palette is shorter than
  // the largest header, and the bits follow the table at once.
  HGLOBAL copy = GlobalAlloc(GMEM_FIXED, kMaxHeaderSize);
  if (!copy) return nullptr;
  auto* info = static_cast<BYTE*>(GlobalLock(copy));
  std::memset(info, 0, kMaxHeaderSize);
  std::memcpy(info, packed, std::min(headerSize, kMaxHeaderSize));
  void* bits = nullptr;
  HBITMAP section =
      CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info), DIB_RGB_COLORS, &bits, fileMapping, offset);
  if (section && bits && size > headerSize + kFileHeaderSize) {
    const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const DWORD stride = ((static_cast<DWORD>(header.biWidth) * header.biBitCount + 31) / 32) * 4;
    const DWORD room = stride * static_cast<DWORD>(height);
    std::memcpy(bits, packed + headerSize, std::min(size - (headerSize + kFileHeaderSize), room));
  }
  GlobalUnlock(copy);
  GlobalFree(copy);
  if (outBits) *outBits = bits;
  return section;
}
