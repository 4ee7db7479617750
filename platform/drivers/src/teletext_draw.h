// Draws a decoded teletext page into a window's client area with GDI.
#pragma once

#include "drivers/teletext.h"
#include "win32/types.h"

namespace drivers {

// 40 x 25 cells over the client area: spacing attributes set the foreground
// (alpha and mosaic colours), 0x1C / 0x1D black and new background; the
// attribute cells show as blanks. Null page: the area turns black.
void DrawTeletextPage(HWND window, const TeletextPage* page);

}  // namespace drivers
