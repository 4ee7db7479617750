// The picture a video window shows: where the source part lands by the aspect
// mode and rectangles, the pixels of each renderer type, the mixer bitmap by
// alpha and by colour key, and frames that do not match their type.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "gdi/gdi.h"
#include "video_render.h"
#include "win32/rect.h"

namespace {

using dshow::video::Fit;
using dshow::video::Frame;
using dshow::video::Overlay;
using dshow::video::Place;
using dshow::video::Placed;
using dshow::video::Renderer;

// Gives all four edges as one text, so a single EXPECT_EQ compares a whole rectangle and a failure
// prints both in full.
std::string Str(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Sets the aspect to the pixel size, which makes the pixels square, and adds no picture data. That
// is enough for Place; a test that calls Render must fill bits to match the format first.
Frame Sized(int w, int h) {
  Frame f;
  f.width = w;
  f.height = h;
  f.format = AV_PIX_FMT_BGRA;
  f.aspectX = w;
  f.aspectY = h;
  return f;
}

// An empty source in the table stands for the whole 400 x 300 frame. In the first letter box case
// a height of 200 asks for a width of 266.67, rounded to 267; the 133 columns left over put the
// left edge at 66 and the right at 333. Crop leaves the destination alone and trims the source
// instead: a 400 x 200 room needs only 200 of the 300 lines, so 50 go at the top and 50 at the
// bottom.
TEST(VideoPlaceTest, AspectModesAndRectanglesPlaceTheSourcePart) {
  struct Case {
    const char* what;
    RECT source, dest;
    Fit fit;
    RECT from, to;
  } cases[] = {
      {"stretch fills the destination", {}, {0, 0, 200, 100}, Fit::Stretch, {0, 0, 400, 300}, {0, 0, 200, 100}},
      {"letter box in a wide room: bars left and right", {}, {0, 0, 400, 200}, Fit::LetterBox, {0, 0, 400, 300},
       {66, 0, 333, 200}},
      {"letter box in a tall room: bars above and below", {}, {0, 0, 200, 300}, Fit::LetterBox, {0, 0, 400, 300},
       {0, 75, 200, 225}},
      {"letter box of the same shape fills it", {}, {10, 20, 210, 170}, Fit::LetterBox, {0, 0, 400, 300},
       {10, 20, 210, 170}},
      {"crop in a wide room cuts top and bottom", {}, {0, 0, 400, 200}, Fit::Crop, {0, 50, 400, 250},
       {0, 0, 400, 200}},
      {"crop in a tall room cuts the sides", {}, {0, 0, 150, 300}, Fit::Crop, {125, 0, 275, 300}, {0, 0, 150, 300}},
      {"a source part: the top lines hidden", {0, 8, 400, 300}, {0, 0, 400, 292}, Fit::Stretch, {0, 8, 400, 300},
       {0, 0, 400, 292}},
      {"a source part reaching out of the frame is cut to it", {300, 200, 500, 400}, {0, 0, 100, 100}, Fit::Stretch,
       {300, 200, 400, 300}, {0, 0, 100, 100}},
      {"letter box keeps the source part's shape", {0, 0, 200, 300}, {0, 0, 400, 300}, Fit::LetterBox,
       {0, 0, 200, 300}, {100, 0, 300, 300}},
      {"an empty destination draws nothing", {}, {0, 0, 0, 0}, Fit::LetterBox, {}, {}},
      {"a source part outside the frame draws nothing", {500, 0, 600, 100}, {0, 0, 100, 100}, Fit::Stretch, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cutting a source part to the frame does not shrink the destination: 300..500 by 200..400
    // becomes 300..400 by 200..300 and still fills the whole 100 x 100 room.
    Placed p = Place(Sized(400, 300), c.source, c.dest, c.fit);
    EXPECT_EQ(Str(p.from), Str(c.from));
    EXPECT_EQ(Str(p.to), Str(c.to));
  }
}

TEST(VideoPlaceTest, TheFormatsAspectIsThePicturesShape) {
  Frame wide = Sized(720, 576);  // square pixels would give 5:4
  wide.aspectX = 16;
  wide.aspectY = 9;
  // 640 wide at 16:9 is 360 high, which leaves 120 lines, 60 above and 60 below. Going by the
  // pixel counts would give 512 x 480 with bars at the sides instead.
  Placed p = Place(wide, {}, {0, 0, 640, 480}, Fit::LetterBox);
  EXPECT_EQ(Str(p.to), "0,60,640,420");
}

// An 8 x 8 picture whose quarters are red, green, blue and white (top-left, top-right, bottom-left, bottom-right).
constexpr uint32_t kQuarters[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// Writes the four quarters in the memory layout of the given format. The planar branch stores the
// top row first whatever bottomUp says, so callers pass false with it.
Frame Quarters(int format, bool bottomUp) {
  Frame f = Sized(8, 8);
  f.format = format;
  f.bottomUp = bottomUp;
  // The row half counts two and the column half one: (5, 2) gives index 1, green, and (2, 6) gives
  // index 2, blue.
  auto colourAt = [](int x, int y) { return kQuarters[(y >= 4) * 2 + (x >= 4)]; };
  // BT.601 studio range, as the decoders give it.
  auto yuv = [](uint32_t c, int* Y, int* U, int* V) {
    // Signed ints are needed because the chroma sums go below zero. Red, 0xFF0000, becomes Y 82, U
    // 91 and V 240.
    const int r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
    *Y = (66 * r + 129 * g + 25 * b + 128) / 256 + 16;
    *U = (-38 * r - 74 * g + 112 * b + 128) / 256 + 128;
    *V = (112 * r - 94 * g - 18 * b + 128) / 256 + 128;
  };
  if (format == AV_PIX_FMT_YUV420P) {  // YV12: the Y plane, then V, then U, a chroma sample per 2 x 2 block
    // Chroma is collected aside while the luma is written, since both planes must follow all 64
    // luma bytes. With 16 bytes each the frame comes to 96.
    std::vector<uint8_t> u, v;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        int Y, U, V;
        yuv(colourAt(x, y), &Y, &U, &V);
        f.bits.push_back(uint8_t(Y));
        // The top-left pixel speaks for its 2 x 2 block. The quarters meet at the even coordinate
        // 4, so no block mixes two colours.
        if (x % 2 == 0 && y % 2 == 0) {
          u.push_back(uint8_t(U));
          v.push_back(uint8_t(V));
        }
      }
    f.bits.insert(f.bits.end(), v.begin(), v.end());
    f.bits.insert(f.bits.end(), u.begin(), u.end());
    return f;
  }
  for (int row = 0; row < 8; ++row) {
    // In a bottom-up frame the first row in memory is the lowest line, y = 7.
    const int y = bottomUp ? 7 - row : row;
    for (int x = 0; x < 8; ++x) {
      const uint32_t c = colourAt(x, y);
      const uint8_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
      if (format == AV_PIX_FMT_BGRA) {
        // The fourth byte is zero, which is why the tests mask the rendered pixels with 0xFFFFFF
        // before comparing.
        f.bits.insert(f.bits.end(), {b, g, r, 0});
      } else if (format == AV_PIX_FMT_BGR24) {
        // A row takes 8 x 3 = 24 bytes, already a multiple of four, so no padding is added for the
        // DIB row alignment.
        f.bits.insert(f.bits.end(), {b, g, r});
      } else if (x % 2 == 0) {  // YUY2 pairs of the pair's colour
        int Y, U, V;
        yuv(c, &Y, &U, &V);
        f.bits.insert(f.bits.end(), {uint8_t(Y), uint8_t(U), uint8_t(Y), uint8_t(V)});
      }
    }
  }
  return f;
}

// Returns the largest difference in a single channel, not the sum: 0x808080 against 0x7F8082 gives
// 2. A tolerance therefore bounds each of red, green and blue separately.
int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int sh : {16, 8, 0}) d = std::max(d, std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)));
  return d;
}

TEST(VideoRenderTest, EveryRendererTypeShowsThePictureUprightInItsPlace) {
  struct Case {
    const char* what;
    int format;
    bool bottomUp;
    int tolerance;  // YUV rounds the colours
  } cases[] = {
      {"RGB32 bottom-up", AV_PIX_FMT_BGRA, true, 0},
      {"RGB32 top-down", AV_PIX_FMT_BGRA, false, 0},
      {"RGB24 bottom-up", AV_PIX_FMT_BGR24, true, 0},
      {"YUY2", AV_PIX_FMT_YUYV422, false, 12},
      {"YV12", AV_PIX_FMT_YUV420P, false, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame f = Quarters(c.format, c.bottomUp);
    Renderer r;
    gdi::VideoPicture out;
    // A 32 x 16 window letter-boxes the square picture into 16 x 16 in its middle.
    ASSERT_TRUE(r.Render(f, Place(f, {}, {0, 0, 32, 16}, Fit::LetterBox), 32, 16, nullptr, &out));
    // The size is asserted before any pixel is read because the lambda below indexes with a fixed
    // row length of 32.
    ASSERT_EQ(out.width, 32);
    ASSERT_EQ(out.height, 16);
    auto at = [&](int x, int y) { return out.pixels[size_t(y) * 32 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(2, 8), 0u) << "the bar is black";
    EXPECT_EQ(at(29, 8), 0u);
    // The picture covers columns 8 to 23 at twice its size, so (10, 2) falls on source pixel (1,
    // 1), in the red quarter. All four samples keep well away from the seams at column 16 and row
    // 8, where scaling could blend neighbouring colours.
    EXPECT_LE(Distance(at(10, 2), kQuarters[0]), c.tolerance);
    EXPECT_LE(Distance(at(21, 2), kQuarters[1]), c.tolerance);
    EXPECT_LE(Distance(at(10, 13), kQuarters[2]), c.tolerance);
    EXPECT_LE(Distance(at(21, 13), kQuarters[3]), c.tolerance);
  }
}

TEST(VideoRenderTest, AFrameShorterThanItsTypeOrOfAnUnknownTypeIsNotDrawn) {
  Frame shortFrame = Quarters(AV_PIX_FMT_BGRA, true);
  // One byte less than the 256 that 8 x 8 pixels of four bytes need.
  shortFrame.bits.resize(shortFrame.bits.size() - 1);
  Frame unknown = Quarters(AV_PIX_FMT_BGRA, true);
  // The 256 bytes are more than the 64 an 8 x 8 grey picture takes, so only the format can be the
  // reason for the refusal.
  unknown.format = AV_PIX_FMT_GRAY8;
  for (const Frame* f : {&shortFrame, &unknown}) {
    Renderer r;
    gdi::VideoPicture out;
    EXPECT_FALSE(r.Render(*f, Place(*f, {}, {0, 0, 16, 16}, Fit::Stretch), 16, 16, nullptr, &out));
  }
}

TEST(VideoRenderTest, ADestinationPartlyOutsideTheWindowShowsTheMatchingPart) {
  Frame f = Quarters(AV_PIX_FMT_BGRA, true);
  Renderer r;
  gdi::VideoPicture out;
  // 16 x 16 placed at (-8, -8): only the bottom-right quarter is inside the 8 x 8 window.
  ASSERT_TRUE(r.Render(f, Placed{{0, 0, 8, 8}, {-8, -8, 8, 8}}, 8, 8, nullptr, &out));
  // The scale is two and window pixel (0, 0) lies 8 into the destination, so it shows source pixel
  // (4, 4), the first of the white quarter. Squeezing the whole picture into the visible part
  // would bring in the other colours.
  for (uint32_t p : out.pixels) EXPECT_EQ(p & 0xFFFFFF, kQuarters[3]);
}

// A bitmap in a memory DC: its left half the key colour, its right half yellow.
struct BitmapDc {
  BitmapDc(int w, int h, COLORREF key) {
    dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    // Made from the screen's DC because a new memory DC holds a 1 x 1 monochrome bitmap, and a
    // bitmap compatible with that would have no colours.
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    // FillRect leaves out the right and bottom edges, so the halves meet at w / 2 without overlap.
    RECT left{0, 0, w / 2, h}, right{w / 2, 0, w, h};
    HBRUSH k = CreateSolidBrush(key), y = CreateSolidBrush(RGB(255, 255, 0));
    FillRect(dc, &left, k);
    FillRect(dc, &right, y);
    DeleteObject(k);
    DeleteObject(y);
  }
  ~BitmapDc() {
    // The first bitmap goes back in before the deletes, because GDI does not delete a bitmap that
    // is still selected into a DC.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

TEST(VideoRenderTest, TheMixerBitmapGoesOverThePictureByAlphaOrColourKey) {
  const COLORREF key = RGB(16, 0, 16);
  BitmapDc bitmap(8, 8, key);
  Frame grey = Sized(8, 8);
  grey.bits.assign(8 * 8 * 4, 0x80);
  // These are written as 0xRRGGBB like the rendered pixels, while a COLORREF keeps red in the low
  // byte. The key reads the same both ways since its red and blue are equal.
  const uint32_t video = 0x808080, yellow = 0xFFFF00, keyPixel = 0x100010;
  struct Case {
    const char* what;
    float alpha;
    bool colourKey;
    uint32_t left, right;
  } cases[] = {
      {"opaque, no key: the bitmap as it is", 1.0f, false, keyPixel, yellow},
      {"half alpha: mixed with the picture", 0.5f, false, 0x484048, 0xBFBF40},
      {"colour key: the key lets the picture through", 1.0f, true, video, yellow},
      {"colour key and half alpha", 0.5f, true, video, 0xBFBF40},
  };
  // At half alpha the key's red gives (16 + 128) / 2 = 72, or 0x48, and its green 128 / 2 = 64, or
  // 0x40. Yellow's 255 gives 191.5, expected as 0xBF; the tolerance of 1 below absorbs the
  // rounding.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Overlay o;
    ASSERT_TRUE(dshow::video::CopyOverlay(bitmap.dc, RECT{}, &o));
    o.alpha = c.alpha;
    o.colourKey = c.colourKey;
    o.key = key;
    // The address differs from case to case, so no two overlays in the loop carry the same serial.
    o.serial = reinterpret_cast<uintptr_t>(&c);
    // Over the right half of a 16 x 8 picture of the grey frame.
    o.dest = VMR9NormalizedRect{0.5f, 0.0f, 1.0f, 1.0f};
    Renderer r;
    gdi::VideoPicture out;
    ASSERT_TRUE(r.Render(grey, Place(grey, {}, {0, 0, 16, 8}, Fit::Stretch), 16, 8, &o, &out));
    auto at = [&](int x, int y) { return out.pixels[size_t(y) * 16 + x] & 0xFFFFFF; };
    // The bitmap lands one to one on columns 8 to 15: key colour in 8 to 11, yellow in 12 to 15.
    // Column 2 must keep the plain grey in every case.
    EXPECT_LE(Distance(at(2, 4), video), 1) << "outside the bitmap's place";
    EXPECT_LE(Distance(at(9, 4), c.left), 1);
    EXPECT_LE(Distance(at(14, 4), c.right), 1);
  }
}

TEST(VideoRenderTest, TheMixerBitmapsSourcePartIsStretchedOverItsPlace) {
  BitmapDc bitmap(8, 8, RGB(255, 0, 0));
  Overlay o;
  ASSERT_TRUE(dshow::video::CopyOverlay(bitmap.dc, RECT{4, 0, 8, 8}, &o)) << "the yellow half only";
  // The source part stays in the bitmap's own coordinates.
  EXPECT_EQ(Str(o.source), "4,0,8,8");
  Frame black = Sized(8, 8);
  black.bits.assign(8 * 8 * 4, 0);
  Renderer r;
  gdi::VideoPicture out;
  ASSERT_TRUE(r.Render(black, Place(black, {}, {0, 0, 8, 8}, Fit::Stretch), 8, 8, &o, &out));
  // Only the yellow half may appear, widened from 4 columns to 8; any red would mean the source
  // part was ignored. The test sets neither place, alpha nor key, so it also relies on a new
  // Overlay being opaque, unkeyed and spread over the whole picture.
  for (uint32_t p : out.pixels) EXPECT_EQ(p & 0xFFFFFF, 0xFFFF00u);
  Overlay none;
  EXPECT_FALSE(dshow::video::CopyOverlay(nullptr, RECT{}, &none)) << "no DC, nothing copied";
}

}  // namespace
