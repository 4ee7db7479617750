// CTunerGraph's snapshot: the current picture of the video decoder written as
// a BMP file, then scaled in place to the size the settings ask for.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "TunerGraphInternal.h"
#include "bda/ks.h"
#include "codecs/codec_ids.h"
#include "com/objbase.h"
#include "com/proppage.h"
#include "devices/TunerGraph.h"
#include "dshow/strmif.h"
#include "gdi/draw.h"
#include "gdi/image.h"
#include "gdi/objects.h"
#include "win32/memory.h"
#include "win32/stdio_file.h"

using namespace devices::detail;

namespace {

constexpr size_t kFileHeaderSize = sizeof(BITMAPFILEHEADER);
constexpr size_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);

// Colour-table entries a DIB of that depth carries: only the palette depths have one.
DWORD PaletteEntries(const BITMAPINFOHEADER& h) {
  if (h.biBitCount > 8) return 0;
  return h.biClrUsed ? h.biClrUsed : DWORD{1} << h.biBitCount;
}

DWORD RowBytes(LONG width, int bits) { return static_cast<DWORD>(((width * bits + 31) & ~31) / 8); }

// Bytes of a packed DIB (header, colour table, rows) as its header tells
// them; 0 when the header is not one a BMP file can carry or the block is shorter.
size_t PackedDibSize(const BYTE* dib, size_t available) {
  if (available < kInfoHeaderSize) return 0;
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib, sizeof h);
  if (h.biSize < kInfoHeaderSize || h.biSize > available || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biWidth > 0x10000 || h.biHeight > 0x10000 || h.biHeight < -0x10000 || h.biCompression != BI_RGB)
    return 0;
  const int bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const size_t size = h.biSize + 4 * size_t{PaletteEntries(h)} + size_t{RowBytes(h.biWidth, bits)} * height;
  return size <= available ? size : 0;
}

// A BMP file of a packed DIB: the rows begin after the header and its colour table.
bool WriteDibFile(const char* name, const BYTE* dib, size_t available) {
  const size_t size = PackedDibSize(dib, available);
  if (!size) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib, sizeof h);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfSize = static_cast<DWORD>(kFileHeaderSize + size);
  file.bfOffBits = static_cast<DWORD>(kFileHeaderSize + h.biSize + 4 * PaletteEntries(h));
  FILE* f = win32::OpenStdio(name, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(&file, kFileHeaderSize, 1, f) == 1 && std::fwrite(dib, size, 1, f) == 1;
  return std::fclose(f) == 0 && ok;
}

// A BMP file handed over in global memory: written as far as its own size
// field says, when that stays within the block and its DIB is whole.
bool WriteBmpBlock(const char* name, HGLOBAL block) {
  const SIZE_T available = block ? GlobalSize(block) : 0;
  const auto* bytes = static_cast<const BYTE*>(block ? GlobalLock(block) : nullptr);
  bool ok = false;
  if (bytes && available >= kFileHeaderSize + kInfoHeaderSize && bytes[0] == 'B' && bytes[1] == 'M') {
    BITMAPFILEHEADER file;
    std::memcpy(&file, bytes, sizeof file);
    const size_t dib = PackedDibSize(bytes + kFileHeaderSize, available - kFileHeaderSize);
    if (dib && file.bfSize >= kFileHeaderSize + dib && file.bfSize <= available) {
      if (FILE* f = win32::OpenStdio(name, "wb")) {
        ok = std::fwrite(bytes, file.bfSize, 1, f) == 1;
        ok = std::fclose(f) == 0 && ok;
      }
    }
  }
  if (bytes) GlobalUnlock(block);
  return ok;
}

template <class T>
T* QueryOf(IBaseFilter* filter, REFIID iid) {
  T* out = nullptr;
  if (filter) filter->QueryInterface(iid, reinterpret_cast<void**>(&out));
  return out;
}

}  // namespace

int CTunerGraph::SaveSnapshot(const char* name) {
  if (!videoDecoder_ || !name || !*name) return 0;
  bool written = false;
  switch (decoderKind_) {
    case 1: {
      // This decoder has no grab: its status pages are shown instead.
      ISpecifyPropertyPages* pages = QueryOf<ISpecifyPropertyPages>(videoDecoder_, IID_ISpecifyPropertyPages);
      if (!pages) return 0;
      CAUUID ids{};
      pages->GetPages(&ids);
      IUnknown* object = videoDecoder_;
      OleCreatePropertyFrame(notifyWindow_, 0, 0, L"Filter", 1, &object, ids.cElems, ids.pElems, 0, 0, nullptr);
      CoTaskMemFree(ids.pElems);
      pages->Release();
      return 1;
    }
    case 2: {
      IDecoderFrameGrab* grab =
          QueryOf<IDecoderFrameGrab>(IsH264Decoder() ? h264Decoder_ : videoDecoder_, IID_IDecoderFrameGrab);
      if (!grab) return 0;
      LONG size = 0;
      if (SUCCEEDED(grab->GetCurrentImage(&size, nullptr)) && size > 0) {
        std::vector<BYTE> dib(static_cast<size_t>(size));
        if (SUCCEEDED(grab->GetCurrentImage(&size, dib.data())))
          written = WriteDibFile(name, dib.data(), std::min(dib.size(), static_cast<size_t>(size)));
      }
      grab->Release();
      break;
    }
    case 4: {
      IKsPropertySet* props = QueryOf<IKsPropertySet>(videoDecoder_, IID_IKsPropertySet);
      if (!props) return 0;
      HGLOBAL block = nullptr;
      if (SUCCEEDED(props->Set(PROPSETID_DecoderKind4Snapshot, 4, nullptr, 0, &block, sizeof block)) && block) {
        written = WriteBmpBlock(name, block);
        GlobalFree(block);
      }
      props->Release();
      break;
    }
    case 5: {
      IDecoderVideoDisplay* display = QueryOf<IDecoderVideoDisplay>(videoDecoder_, IID_IDecoderVideoDisplay);
      if (!display) return 0;
      HGLOBAL block = nullptr;
      if (SUCCEEDED(display->GetCurrentImage(&block)) && block) {
        if (const auto* dib = static_cast<const BYTE*>(GlobalLock(block))) {
          written = WriteDibFile(name, dib, GlobalSize(block));
          GlobalUnlock(block);
        }
        GlobalFree(block);
      }
      display->Release();
      break;
    }
    default:
      return 0;
  }
  if (!written) return 0;

  // The picture as written, then scaled to the size the setting asks for.
  HBITMAP picture = static_cast<HBITMAP>(LoadImage(nullptr, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!picture) return 0;
  BITMAP own{};
  GetObject(picture, sizeof own, &own);
  int width = videoWidth_, height = videoHeight_;
  if (snapshotSizeMode_ == 1) {
    width = own.bmWidth;
    height = own.bmHeight;
  } else if (snapshotSizeMode_ == 2) {
    width = videoWidth_ < 1 ? 800 : videoWidth_;
    int aspect = 0;
    GetAspectRatio(&aspect);
    if (decoderKind_ == 2 && IsH264Decoder()) aspect = 3;
    if (aspect == 3) {
      if (decoderKind_ == 2 && videoHeight_ > 0) {
        width = videoHeight_ * 16 / 9;
      } else {
        width = 1024;
        height = 576;
      }
    } else if (aspect == 4) {
      height = static_cast<int>(width * 0.45248868778280543);
    } else {
      height = width * 3 / 4;
    }
  }
  if (width < 1 || height < 1) {
    DeleteObject(picture);
    return 1;  // the picture stays at its own size
  }
  HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HDC from = CreateCompatibleDC(display);
  HDC to = CreateCompatibleDC(display);
  HBITMAP target = CreateCompatibleBitmap(display, width, height);
  HGDIOBJ oldFrom = SelectObject(from, picture);
  HGDIOBJ oldTo = SelectObject(to, target);
  SetStretchBltMode(to, COLORONCOLOR);
  StretchBlt(to, 0, 0, width, height, from, 0, 0, own.bmWidth, own.bmHeight, SRCCOPY);
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  std::unique_ptr<BYTE[]> info(reinterpret_cast<BYTE*>(CreateBitmapInfo(target)));
  if (info) WriteBitmapFile(name, reinterpret_cast<BITMAPINFO*>(info.get()), target, display);
  DeleteObject(target);
  DeleteObject(picture);
  DeleteDC(to);
  DeleteDC(from);
  DeleteDC(display);
  return 1;
}

BITMAPINFO* CTunerGraph::CreateBitmapInfo(HBITMAP bitmap) {
  BITMAP bm{};
  if (!GetObject(bitmap, sizeof bm, &bm)) return nullptr;
  const int depth = bm.bmPlanes * bm.bmBitsPixel;
  int bits = 32;
  for (int b : {1, 4, 8, 16, 24, 32}) {
    if (depth <= b) {
      bits = b;
      break;
    }
  }
  // Only the palette depths carry a colour table; 16, 24 and 32 bits give their colours in the rows.
  const DWORD entries = bits <= 8 ? DWORD{1} << bits : 0;
  const size_t bytes = std::max(kInfoHeaderSize + 4 * size_t{entries}, sizeof(BITMAPINFO));
  auto* info = reinterpret_cast<BITMAPINFO*>(new BYTE[bytes]());
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = kInfoHeaderSize;
  h.biWidth = bm.bmWidth;
  h.biHeight = bm.bmHeight;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  h.biCompression = BI_RGB;
  h.biClrUsed = entries;
  h.biSizeImage = RowBytes(bm.bmWidth, bits) * static_cast<DWORD>(bm.bmHeight);
  return info;
}

void CTunerGraph::WriteBitmapFile(const char* name, BITMAPINFO* info, HBITMAP bitmap, HDC dc) {
  if (!name || !info || !bitmap) return;
  BITMAPINFOHEADER& h = info->bmiHeader;
  std::vector<BYTE> rows(h.biSizeImage);
  if (!GetDIBits(dc, bitmap, 0, static_cast<UINT>(h.biHeight), rows.data(), info, DIB_RGB_COLORS)) {
    // A depth the bitmap cannot give its rows in is written as 32 bits.
    h.biBitCount = 32;
    h.biClrUsed = 0;
    h.biSizeImage = RowBytes(h.biWidth, 32) * static_cast<DWORD>(h.biHeight);
    rows.assign(h.biSizeImage, 0);
    if (!GetDIBits(dc, bitmap, 0, static_cast<UINT>(h.biHeight), rows.data(), info, DIB_RGB_COLORS)) return;
  }
  const size_t table = 4 * size_t{PaletteEntries(h)};
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = static_cast<DWORD>(kFileHeaderSize + kInfoHeaderSize + table);
  file.bfSize = static_cast<DWORD>(file.bfOffBits + rows.size());
  FILE* f = win32::OpenStdio(name, "wb");
  if (!f) return;
  std::fwrite(&file, kFileHeaderSize, 1, f);
  std::fwrite(&h, kInfoHeaderSize, 1, f);
  if (table) std::fwrite(info->bmiColors, table, 1, f);
  std::fwrite(rows.data(), rows.size(), 1, f);
  std::fclose(f);
}
