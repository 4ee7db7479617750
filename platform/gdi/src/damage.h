// Marks for what window DCs draw (see TakeWindowDamage in gdi/paint.h).
#pragma once

#include "gdi_internal.h"

namespace gdi {
void WindowDcOpened(HDC dc, HWND hwnd);
void WindowDcReleased(HDC dc, HWND hwnd, const RECT& bounds);  // bounds: in hwnd's window coordinates
// While one is alive on a thread, its DCs mark nothing: composition includes what it draws.
struct ComposingScope {
  ComposingScope();
  ~ComposingScope();
};
}  // namespace gdi
