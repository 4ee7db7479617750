// Video layers: the finished pictures of video renderers, shown in a window's
// client area under its child windows. A renderer thread hands a picture over;
// composition only copies it, so no lock is held while pictures are made.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "win32/types.h"

namespace gdi {

// A picture ready to be shown: 0x00RRGGBB pixels, rows top-down.
struct VideoPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// Where a layer shows. With `keyed`, the layer's area is painted in the key
// colour and the picture shows only where that colour is still to be seen once
// everything above it is composed (the overlay's destination colour key).
struct VideoPlacement {
  HWND owner = nullptr;  // null: shown nowhere
  RECT rect{};           // in the owner's client coordinates
  bool visible = false;
  bool keyed = false;
  COLORREF key = 0;
};

using VideoLayerId = uint64_t;

VideoLayerId AddVideoLayer();            // a new layer, shown nowhere
void RemoveVideoLayer(VideoLayerId id);  // its owner shows its own painting again
void PlaceVideoLayer(VideoLayerId id, const VideoPlacement& where);
// Hands a finished picture over; null shows nothing (the owner's own painting).
void PresentVideo(VideoLayerId id, std::shared_ptr<const VideoPicture> picture);
// How many pictures a layer was handed since it was added (0 for an unknown layer).
uint64_t PresentedVideoCount(VideoLayerId id);

}  // namespace gdi
