// Lends the window layer the painting of message boxes, popup menus and menu bars.
#pragma once

#include "win32/types.h"

namespace gdi {
void InstallModalPainting();
void PaintMenuBar(HDC hdc, HWND hwnd, RECT bar);  // bar in window coordinates
}
