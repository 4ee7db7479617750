// Marks for what window DCs draw (see TakeWindowDamage in gdi/paint.h).
#pragma once

#include "gdi_internal.h"

namespace gdi {
void WindowDcOpened(HDC dc, HWND hwnd);
void WindowDcReleased(HDC dc, HWND hwnd, const RECT& bounds);  // bounds: in hwnd's window coordinates
// Something besides a DC changed what area (hwnd's window coordinates) shows.
void MarkDamage(HWND hwnd, const RECT& area);
// While one is alive on a thread, its DCs mark nothing: composition includes what it draws.
struct ComposingScope {
  ComposingScope();
  ~ComposingScope();
};
}  // namespace gdi
