// Composition's side of the video layers.
#pragma once

#include <vector>

#include "gdi/paint.h"
#include "gdi/video.h"

namespace gdi {

// Draws the layers of window h: `client` is the frame point of its client area's
// corner, `clip` where it may draw (frame coordinates). Keyed layers get their
// key colour and are remembered for FinishVideoLayers.
void ComposeVideoLayers(HWND h, Frame& out, POINT client, const std::vector<RECT>& clip);
// Once everything is composed: the keyed layers' pictures where their key colour shows.
void FinishVideoLayers(Frame& out);

}  // namespace gdi
