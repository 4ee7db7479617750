// Each window's own surface: what its DCs draw into and composition reads.
#pragma once

#include "gdi_internal.h"

namespace gdi {
// The window's surface, made or resized to its window rectangle; null for a bad window.
std::shared_ptr<Bitmap> SurfaceOf(HWND hwnd);
// Forgets surfaces of windows that are gone.
void PruneSurfaces();
}  // namespace gdi
