/*
 * Turns a decoded frame into the 32-bit picture a window shows. Place works out which part of the
 * frame lands in which rectangle; Render takes that pair, clips it, blackens what stays uncovered,
 * converts and scales, and Mix then lays the overlay on top. CopyOverlay fetches the overlay's
 * pixels beforehand from a device context, and ToDib runs a short-lived Renderer to get a frame as
 * bitmap bytes. A Renderer carries its scaler and scaled overlay from one call to the next without
 * a lock, so one object serves one thread at a time.
 */
#include "video_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libswscale/swscale.h>
}

#include "gdi/objects.h"
#include "win32/rect.h"

namespace dshow::video {

namespace {

// Bytes per pixel of packed layouts; YV12's luma plane counts one.
int BytesPerPixel(int format) {
  // 0 marks a format the renderer does not know; FrameBytes passes it on and Render then refuses
  // the frame.
  switch (format) {
    case AV_PIX_FMT_YUV420P: return 1;
    case AV_PIX_FMT_BGRA: return 4;
    case AV_PIX_FMT_BGR24: return 3;
    case AV_PIX_FMT_YUYV422:
    case AV_PIX_FMT_UYVY422: return 2;
    default: return 0;
  }
}

// Rows of RGB bitmaps are padded to four bytes; packed YUV rows are not.
int RowBytes(int format, int width) {
  // A BGR24 row of 5 pixels has 15 bytes and takes 16; one of 6 pixels has 18 and takes 20.
  const int bytes = BytesPerPixel(format) * width;
  return format == AV_PIX_FMT_BGR24 ? (bytes + 3) & ~3 : bytes;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// A w or h larger than the rectangle would stick out evenly on both sides; Place asks only for
// sizes that fit, apart from its minimum of one pixel.
RECT Centred(const RECT& in, LONG w, LONG h) {
  const LONG x = in.left + (Width(in) - w) / 2, y = in.top + (Height(in) - h) / 2;
  return RECT{x, y, x + w, y + h};
}

}  // namespace

size_t FrameBytes(int format, int width, int height) {
  if (BytesPerPixel(format) == 0 || width <= 0 || height <= 0) return 0;
  const size_t luma = static_cast<size_t>(RowBytes(format, width)) * static_cast<size_t>(height);
  if (format != AV_PIX_FMT_YUV420P) return luma;
  // Chroma sizes round up, so odd frames keep their last column and row: 5x3 needs 15 luma bytes
  // and two planes of 3x2, 27 in all.
  return luma + 2 * static_cast<size_t>((width + 1) / 2) * static_cast<size_t>((height + 1) / 2);
}

// Compares the shape of the source part with that of the destination and shrinks one of the two
// rectangles. For a 720x576 frame of aspect 16:9 in 800x600, shown is 1.78 and room 1.33:
// LetterBox gives a destination of 800x450 starting at y 75, Crop a source 540 wide starting at x
// 90.
Placed Place(const Frame& frame, RECT source, RECT dest, Fit fit) {
  Placed p;
  const RECT whole{0, 0, frame.width, frame.height};
  if (IsRectEmpty(&source)) source = whole;
  IntersectRect(&source, &source, &whole);
  // The default Placed has empty rectangles, which Render takes as nothing to draw. This return
  // also keeps zero sizes out of the divisions below.
  if (IsRectEmpty(&source) || IsRectEmpty(&dest)) return p;
  p.from = source;
  p.to = dest;
  if (fit == Fit::Stretch) return p;
  // The shape of the source part as it is meant to be seen.
  const double shown = (double(Width(source)) / frame.width * std::max(frame.aspectX, 1)) /
                       (double(Height(source)) / frame.height * std::max(frame.aspectY, 1));
  const double room = double(Width(dest)) / Height(dest);
  // LetterBox leaves the source alone and shrinks the destination; at least one pixel remains,
  // however extreme the shape.
  if (fit == Fit::LetterBox) {
    if (room > shown)
      p.to = Centred(dest, std::max<LONG>(1, std::lround(Height(dest) * shown)), Height(dest));
    else
      p.to = Centred(dest, Width(dest), std::max<LONG>(1, std::lround(Width(dest) / shown)));
    return p;
  }
  if (room > shown)  // too tall for the room: keep the width, cut top and bottom
    p.from = Centred(source, Width(source), std::max<LONG>(1, std::lround(Height(source) * shown / room)));
  else
    p.from = Centred(source, std::max<LONG>(1, std::lround(Width(source) * room / shown)), Height(source));
  return p;
}

bool CopyOverlay(HDC dc, const RECT& source, Overlay* out) {
  auto* bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
  BITMAP info{};
  if (!bitmap || !GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return false;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = info.bmWidth;
  // A negative height asks GDI for top-down rows, the order Overlay keeps. At 32 bits a row needs
  // no padding, so the vector's size is exactly that of the bitmap.
  bmi.bmiHeader.biHeight = -info.bmHeight;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(size_t(info.bmWidth) * info.bmHeight);
  if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &bmi, DIB_RGB_COLORS) <= 0) return false;
  const RECT whole{0, 0, info.bmWidth, info.bmHeight};
  RECT part = source;
  if (IsRectEmpty(&part)) part = whole;
  IntersectRect(&part, &part, &whole);
  if (IsRectEmpty(&part)) return false;
  // The overlay is written only from here on, so a failed call leaves it as it was. Its dest,
  // alpha, key and serial are left to the caller.
  out->width = info.bmWidth;
  out->height = info.bmHeight;
  out->pixels = std::move(pixels);
  out->source = part;
  return true;
}

// Draws the frame at its own size without an overlay, so nothing is scaled, only converted where
// the format calls for it.
bool ToDib(const Frame& frame, std::vector<uint8_t>* out) {
  Renderer renderer;
  gdi::VideoPicture picture;
  const RECT whole{0, 0, frame.width, frame.height};
  if (!renderer.Render(frame, Placed{whole, whole}, frame.width, frame.height, nullptr, &picture)) return false;
  const size_t row = size_t(frame.width) * 4;
  out->resize(row * frame.height);
  // Render's rows run top-down and the result's bottom-up, so with a height of 3, row 0 goes to
  // row 2.
  for (int y = 0; y < frame.height; ++y)
    std::memcpy(out->data() + row * (frame.height - 1 - y), picture.pixels.data() + size_t(y) * frame.width, row);
  return true;
}

Renderer::Renderer() = default;

// sws_freeContext accepts null, the state of a Renderer that never had to scale.
Renderer::~Renderer() { sws_freeContext(sws_); }

bool Renderer::Render(const Frame& frame, const Placed& placed, int width, int height, const Overlay* overlay,
                      gdi::VideoPicture* out) {
  out->width = std::max(width, 0);
  out->height = std::max(height, 0);
  const size_t pixels = size_t(out->width) * out->height;
  const size_t need = FrameBytes(frame.format, frame.width, frame.height);
  // Checked before any pointer is formed, since the plane and row offsets below rely on the buffer
  // holding the whole frame.
  if (need == 0 || frame.bits.size() < need) {
    out->pixels.assign(pixels, 0);
    return false;
  }
  // A reused buffer still holds the previous picture, so whatever this frame does not cover has to
  // be cleared below.
  out->pixels.resize(pixels);
  RECT to = placed.to, from = placed.from;
  const RECT picture{0, 0, out->width, out->height};
  // Only the part of the destination inside the picture is drawn, from the matching part of the source.
  RECT shown;
  if (!IntersectRect(&shown, &to, &picture) || IsRectEmpty(&from)) {
    std::fill(out->pixels.begin(), out->pixels.end(), 0);
    return true;
  }
  if (!EqualRect(&shown, &picture)) std::fill(out->pixels.begin(), out->pixels.end(), 0);  // the bars
  // Maps the clipped edges back into the source. With source 0..320 shown at -160..480 in a
  // picture 320 wide, sx is 0.5 and the visible 0..320 comes from 80..240. The left and top are
  // cut down and the right and bottom rounded up, so partly visible source pixels stay in.
  if (!EqualRect(&shown, &to)) {
    const double sx = double(Width(from)) / Width(to), sy = double(Height(from)) / Height(to);
    from = RECT{from.left + LONG((shown.left - to.left) * sx), from.top + LONG((shown.top - to.top) * sy),
                from.left + LONG(std::ceil((shown.right - to.left) * sx)),
                from.top + LONG(std::ceil((shown.bottom - to.top) * sy))};
    // Under strong magnification both edges can fall on the same source pixel; the scaler needs at
    // least one, and none beyond the frame.
    from.right = std::min<LONG>(std::max(from.right, from.left + 1), frame.width);
    from.bottom = std::min<LONG>(std::max(from.bottom, from.top + 1), frame.height);
    to = shown;
  }
  const bool planar = frame.format == AV_PIX_FMT_YUV420P;
  // Two neighbouring pixels share one chroma pair, so an odd left edge would begin in the middle
  // of it; 81 becomes 80.
  if (planar || frame.format == AV_PIX_FMT_YUYV422 || frame.format == AV_PIX_FMT_UYVY422) from.left &= ~1L;  // whole chroma pairs
  if (planar) from.top &= ~1L;
  const int row = RowBytes(frame.format, frame.width), bpp = BytesPerPixel(frame.format);
  // For bottom-up rows the start is the last row in memory and the stride is negative, so the code
  // below can count rows from the top in both cases.
  const uint8_t* top = frame.bits.data() + (frame.bottomUp ? size_t(row) * (frame.height - 1) : 0);
  const int stride = frame.bottomUp ? -row : row;
  const uint8_t* src[4] = {top + ptrdiff_t(stride) * from.top + ptrdiff_t(bpp) * from.left, nullptr, nullptr, nullptr};
  int srcStride[4] = {stride, 0, 0, 0};
  if (planar) {  // YV12: V before U; sws wants Y, U, V
    const int cw = (frame.width + 1) / 2, ch = (frame.height + 1) / 2;
    const uint8_t* v = frame.bits.data() + size_t(row) * frame.height;
    const uint8_t* u = v + size_t(cw) * ch;
    // Chroma has half the resolution each way: with cw 320, a source corner at (80, 10) is at 320
    // * 5 + 40 = 1640 in both planes. The halving is exact because left and top were made even
    // above.
    const ptrdiff_t at = ptrdiff_t(cw) * (from.top / 2) + from.left / 2;
    src[1] = u + at;
    src[2] = v + at;
    srcStride[1] = srcStride[2] = cw;
  }
  uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(out->pixels.data() + size_t(to.top) * out->width + to.left), nullptr,
                     nullptr, nullptr};
  int dstStride[4] = {out->width * 4, 0, 0, 0};
  if (frame.format == AV_PIX_FMT_BGRA && Width(from) == Width(to) && Height(from) == Height(to)) {
    // Already the picture's layout and size: rows are copied as they are.
    for (LONG y = 0; y < Height(to); ++y)
      std::memcpy(dst[0] + ptrdiff_t(dstStride[0]) * y, src[0] + ptrdiff_t(stride) * y, size_t(Width(to)) * 4);
  } else {
    // Returns the same context while sizes and format stay the same, else frees it and makes
    // another, so the result must replace sws_ even when it is null.
    sws_ = sws_getCachedContext(sws_, Width(from), Height(from), static_cast<AVPixelFormat>(frame.format), Width(to),
                                Height(to), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) return false;
    sws_scale(sws_, src, srcStride, 0, Height(from), dst, dstStride);
  }
  // Mix gets the unclipped destination, because the overlay's 0..1 coordinates refer to the whole
  // drawn picture and not to its visible part.
  if (overlay && !overlay->pixels.empty()) Mix(*overlay, placed.to, out);
  return true;
}

void Renderer::Mix(const Overlay& overlay, const RECT& to, gdi::VideoPicture* out) {
  // The overlay's place over the drawn picture, clipped to the window's picture.
  const double w = Width(to), h = Height(to);
  // With the picture at y 75..525, a dest.top of 0.5 gives 75 + 225 = 300.
  RECT at{to.left + LONG(std::lround(overlay.dest.left * w)), to.top + LONG(std::lround(overlay.dest.top * h)),
          to.left + LONG(std::lround(overlay.dest.right * w)), to.top + LONG(std::lround(overlay.dest.bottom * h))};
  const RECT picture{0, 0, out->width, out->height};
  RECT drawn;
  if (IsRectEmpty(&at) || !IntersectRect(&drawn, &at, &picture)) return;
  // Scaled once per overlay and size (nearest pixel, so the key stays exact), then only blended.
  if (scaledSerial_ != overlay.serial || !EqualRect(&scaledTo_, &at) || scaledOverlay_.empty()) {
    // The full rectangle is scaled, also what lies outside the picture, so the cache is indexed
    // relative to at and not to drawn.
    const LONG aw = Width(at), ah = Height(at);
    const RECT& s = overlay.source;
    // A COLORREF has red in the low byte and the pixels have it in the high one, so red and blue
    // change places: 0x00112233 becomes 0x00332211.
    const uint32_t key = ((overlay.key & 0xFF) << 16) | (overlay.key & 0xFF00) | ((overlay.key >> 16) & 0xFF);
    scaledOverlay_.assign(size_t(aw) * ah, 0);
    scaledShown_.assign(size_t(aw) * ah, 0);
    for (LONG y = 0; y < ah; ++y) {
      // Integer division picks the source row: 100 rows shown in 50 take row 20 for y 10.
      const LONG sy = std::min<LONG>(s.top + y * Height(s) / ah, overlay.height - 1);
      const uint32_t* line = overlay.pixels.data() + size_t(sy) * overlay.width;
      for (LONG x = 0; x < aw; ++x) {
        const uint32_t v = line[std::min<LONG>(s.left + x * Width(s) / aw, overlay.width - 1)] & 0xFFFFFF;
        scaledOverlay_[size_t(y) * aw + x] = v;
        scaledShown_[size_t(y) * aw + x] = !(overlay.colourKey && v == key);
      }
    }
    scaledSerial_ = overlay.serial;
    scaledTo_ = at;
  }
  // Alpha becomes 0..256 rather than 0..255, so that full opacity is exactly 256 and the blend can
  // divide by a shift.
  const unsigned a = static_cast<unsigned>(std::lround(std::clamp(overlay.alpha, 0.0f, 1.0f) * 256));
  const LONG aw = Width(at);
  for (LONG y = drawn.top; y < drawn.bottom; ++y) {
    uint32_t* dst = out->pixels.data() + size_t(y) * out->width;
    // May wrap below zero as an unsigned value; adding x, which is never left of at.left, brings
    // it back to the right index.
    const size_t base = size_t(y - at.top) * aw - at.left;
    for (LONG x = drawn.left; x < drawn.right; ++x) {
      if (!scaledShown_[base + x]) continue;
      const uint32_t s = scaledOverlay_[base + x];
      if (a >= 256) {
        dst[x] = s;
        continue;
      }
      const uint32_t d = dst[x];
      // Blends one channel in place: with a 128, 200 over 100 gives (25600 + 12800) >> 8 = 150.
      // The weights add up to 256, so a channel cannot spill into the next.
      auto mix = [&](int sh) { return ((((s >> sh) & 0xFF) * a + ((d >> sh) & 0xFF) * (256 - a)) >> 8) << sh; };
      dst[x] = mix(16) | mix(8) | mix(0);
    }
  }
}

}  // namespace dshow::video
