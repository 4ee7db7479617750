// Making the picture a video window shows: the source part of a decoded frame
// placed in the destination by the aspect mode, converted and scaled with
// libswscale, with the mixer bitmap over it.
#pragma once

#include <memory>
#include <vector>

#include "dshow/vmr.h"
#include "gdi/video.h"
#include "win32/types.h"

struct SwsContext;

namespace dshow::video {

// How the source part fills the destination: all of it (aspect ignored), the
// largest rectangle of the source's aspect inside it (bars around), or all of
// it at the source's aspect (the source cut on two sides).
enum class Fit { Stretch, LetterBox, Crop };

// A decoded picture as it came: packed rows of one of the renderer's types, or
// YV12's three planes (Y, then V, then U, each row without padding).
struct Frame {
  std::vector<uint8_t> bits;
  int width = 0, height = 0;
  int format = -1;        // an AVPixelFormat: BGRA (RGB32), BGR24, YUYV422, UYVY422, YUV420P (YV12)
  bool bottomUp = false;  // RGB rows of a positive-height bitmap
  int aspectX = 1, aspectY = 1;  // the picture's shape (its width to its height), from the format
};

// Which part of the frame lands where in the window's picture.
struct Placed {
  RECT from{};  // frame pixels
  RECT to{};    // picture pixels; empty: nothing is drawn
};

// source: the frame's part (clipped to the frame); dest: the window picture's
// part; the aspect of the source part is aspectX:aspectY scaled by its share
// of the frame.
Placed Place(const Frame& frame, RECT source, RECT dest, Fit fit);

// The mixer bitmap as the renderer keeps it: its pixels copied when it was set.
struct Overlay {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top-down
  RECT source{};                 // the part of it that is shown
  VMR9NormalizedRect dest{0, 0, 1, 1};  // over the drawn picture, 0..1 each way
  float alpha = 1.0f;
  bool colourKey = false;  // pixels of `key` are not drawn
  COLORREF key = 0;
  uint64_t serial = 0;  // another value for every change of the above
};

// Copies the bitmap selected into dc (the part `source`, all of it when empty);
// false when dc holds no readable bitmap.
bool CopyOverlay(HDC dc, const RECT& source, Overlay* out);

// Keeps the scaler (and the overlay scaled to the picture) between pictures.
class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  // A window picture of width x height: black, the placed frame, the overlay
  // (the pixels' top byte is not part of the colour). `out` may be a picture
  // used before: its buffer is reused. The frame is converted and scaled in one pass.
  // False (picture left black) for a frame too short for its size or an unknown format.
  bool Render(const Frame& frame, const Placed& placed, int width, int height, const Overlay* overlay,
              gdi::VideoPicture* out);

 private:
  void Mix(const Overlay& overlay, const RECT& to, gdi::VideoPicture* out);
  SwsContext* sws_ = nullptr;
  // The overlay at its drawn size, made again when the overlay or the size changes.
  uint64_t scaledSerial_ = 0;
  std::vector<uint32_t> scaledOverlay_;
  std::vector<uint8_t> scaledShown_;
  RECT scaledTo_{};
};

// The frame at its own size as bottom-up 32-bit BGRA rows (a DIB's bits); false when it cannot be drawn.
bool ToDib(const Frame& frame, std::vector<uint8_t>* out);

// Bytes a frame of the format needs (rows as the renderers' types lay them out); 0 for an unknown format.
size_t FrameBytes(int format, int width, int height);

}  // namespace dshow::video
