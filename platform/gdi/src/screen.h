// The desktop's framebuffer: what display DCs draw into and composition writes.
#pragma once

#include "gdi_internal.h"

namespace gdi {
std::shared_ptr<Bitmap> ScreenBitmap();  // sized to the virtual desktop
}
