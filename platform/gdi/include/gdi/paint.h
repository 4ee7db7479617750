// Painting windows: window, client and paint DCs over each window's own surface,
// and the desktop they are composed into.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/objects.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // TRUE when WM_ERASEBKGND left the background to the painter
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOERASE 0x0020
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400

// Sends WM_ERASEBKGND (with the paint DC) for a pending update, then validates the window.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);  // null for a bad window
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);        // the client area; null hwnd: the whole desktop
HDC GetWindowDC(HWND hwnd);  // the whole window; composition draws frames and captions over it
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);  // as GetDC clipped to clip; flags unused
int ReleaseDC(HWND hwnd, HDC dc);  // 1 when released
BOOL RedrawWindow(HWND hwnd, const RECT* update, HRGN rgn, UINT flags);  // RDW_INVALIDATE/VALIDATE/ALLCHILDREN/UPDATENOW
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);  // the region's bounding box
BOOL ValidateRgn(HWND hwnd, HRGN rgn);  // validates the whole window, as ValidateRect does
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);  // the update rectangle as a region

namespace gdi {

// The desktop framebuffer: 0x00RRGGBB pixels, rows top-down.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Paints every visible window that needs it (UpdateWindow, top-level windows and their
// children), then composes them bottom to top: frames and captions, children clipped to
// their parents' clients, window regions and layered colour keys.
void ComposeDesktop(Frame* out);
// One window and its children as they are composed, at its own top-left corner.
void ComposeWindow(HWND hwnd, Frame* out);
// As above; `shown` gets a byte a pixel, 1 where the window or a child shows (0 outside
// its region and where its colour key lets through).
void ComposeWindow(HWND hwnd, Frame* out, std::vector<uint8_t>* shown);
// What changed in a top-level window's picture since the last call, in its window
// coordinates: the areas its and its children's DCs drew in (released, or still out),
// the whole window when the tree moved, resized or changed styles, region, layering,
// caption or menu bar, and on the first call. Empty when nothing changed. Marks are
// kept only once this was called; one consumer takes them.
RECT TakeWindowDamage(HWND top);
// The desktop's background colour.
constexpr uint32_t kDesktopColor = 0x3A6EA5;


}  // namespace gdi
