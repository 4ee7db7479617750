// The desktop's framebuffer, resized to the virtual desktop when that changes.
#include "screen.h"

#include "win32/metrics.h"

namespace gdi {

std::shared_ptr<Bitmap> ScreenBitmap() {
  static std::mutex m;
  static std::shared_ptr<Bitmap> screen;
  std::lock_guard<std::mutex> l(m);
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  if (!screen || screen->width != w || screen->height != h) {
    screen = NewBitmap(w, h, 32);
    std::fill(screen->own.begin(), screen->own.end(), kDesktopColor);
  }
  return screen;
}

}  // namespace gdi
