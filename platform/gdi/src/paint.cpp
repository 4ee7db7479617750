// Window, client and paint DCs over each window's surface; BeginPaint/EndPaint.
#include <map>

#include "control_paint.h"
#include "damage.h"
#include "screen.h"
#include "surface.h"
#include "win32/message.h"
#include "win32/window.h"

namespace gdi {
namespace {

// Keeps one 32-bit bitmap per window, covering its whole window rectangle, and opens DCs that draw
// into it. Client DCs use the same bitmap with their origin and bounds moved to the client area.
// BeginPaint narrows such a DC to the update rectangle and has the background erased; ReleaseDC
// and EndPaint report the finished bounds and drop the DC. The surface map is shared between
// threads and must be used under the mutex below.
std::mutex& SurfaceMutex() {
  static std::mutex m;
  return m;
}
std::map<HWND, std::shared_ptr<Bitmap>>& Surfaces() {
  static auto* s = new std::map<HWND, std::shared_ptr<Bitmap>>;
  return *s;
}

// The client area's offset inside the window rectangle and its size.
RECT ClientInWindow(HWND h) {
  RECT w{}, c{};
  GetWindowRect(h, &w);
  GetClientRect(h, &c);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  // The client rectangle starts at 0, so right and bottom are its size. A window at (100, 100)
  // whose 200 by 150 client area starts at screen (104, 123) gives {4, 23, 204, 173}.
  return RECT{o.x - w.left, o.y - w.top, o.x - w.left + c.right, o.y - w.top + c.bottom};
}

// The DC shares ownership of the surface, so the bitmap stays valid while the DC is open even if a
// resize replaces it in the map.
HDC WindowDc(HWND h, bool client) {
  auto surface = SurfaceOf(h);
  if (!surface) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto dc = std::make_shared<Dc>();
  dc->kind = DcKind::Window;
  dc->hwnd = h;
  dc->target = surface;
  if (client) {
    RECT c = ClientInWindow(h);
    dc->origin = POINT{c.left, c.top};
    dc->bounds = c;
  } else {
    dc->bounds = RECT{0, 0, surface->width, surface->height};
  }
  HDC hdc = NewDc(dc);
  WindowDcOpened(hdc, h);
  return hdc;
}

// What a new surface shows before its window paints: the class background.
uint32_t BackgroundOf(HWND h) {
  ULONG_PTR v = GetClassLongPtr(h, GCLP_HBRBACKGROUND);
  // A class may give a system colour index plus one instead of a brush: 6 means index 5,
  // COLOR_WINDOW. Larger values are treated as brush handles below, and those that are not solid
  // fall back to the button face.
  if (v > 0 && v <= COLOR_HOTLIGHT + 1) return ToPixel(SysColor(static_cast<int>(v) - 1));
  if (auto b = BrushOf(reinterpret_cast<HGDIOBJ>(v)); b && b->style == BS_SOLID) return ToPixel(b->color);
  return ToPixel(SysColor(COLOR_BTNFACE));
}

}  // namespace

// Finds or creates the window's surface and brings it to the current window size. Null for
// anything that is not a window.
std::shared_ptr<Bitmap> SurfaceOf(HWND h) {
  RECT r;
  if (!h || !IsWindow(h) || !GetWindowRect(h, &r)) return nullptr;
  // At least 1 by 1, so an empty window still has a bitmap to draw on.
  int w = std::max<LONG>(1, r.right - r.left), ht = std::max<LONG>(1, r.bottom - r.top);
  // Worked out before the lock, so the class and brush lookups do not run under the surface mutex.
  uint32_t background = BackgroundOf(h);
  std::lock_guard<std::mutex> l(SurfaceMutex());
  static size_t pruneAt = 64;  // surfaces of destroyed windows go once the map has doubled
  // Prunes only when a new window is about to be added. If 100 surfaces survive, the next sweep
  // waits for 200, which keeps the cost per window low.
  if (Surfaces().size() >= pruneAt && !Surfaces().count(h)) {
    for (auto it = Surfaces().begin(); it != Surfaces().end();) it = IsWindow(it->first) ? std::next(it) : Surfaces().erase(it);
    pruneAt = std::max<size_t>(64, Surfaces().size() * 2);
  }
  auto& s = Surfaces()[h];
  // After a size change the overlapping top-left part is carried over and the rest shows the
  // background, so content stays visible until the window repaints.
  if (!s || s->width != w || s->height != ht) {
    auto n = NewBitmap(w, ht, 32);
    std::fill(n->own.begin(), n->own.end(), background);
    if (s)
      for (int y = 0; y < std::min(ht, s->height); ++y)
        std::copy(s->Row(y), s->Row(y) + std::min(w, s->width), n->Row(y));
    s = n;
  }
  return s;
}

void PruneSurfaces() {
  std::lock_guard<std::mutex> l(SurfaceMutex());
  for (auto it = Surfaces().begin(); it != Surfaces().end();) {
    if (IsWindow(it->first)) ++it;
    else it = Surfaces().erase(it);
  }
}

}  // namespace gdi

using namespace gdi;

// A null window gives a DC on the whole screen bitmap, others a client-area DC.
HDC GetDC(HWND h) {
  InstallControlPainting();
  if (!h) {
    auto dc = std::make_shared<Dc>();
    dc->kind = DcKind::Display;
    dc->target = ScreenBitmap();
    dc->bounds = RECT{0, 0, dc->target->width, dc->target->height};
    return NewDc(dc);
  }
  return WindowDc(h, true);
}

HDC GetWindowDC(HWND h) { return h ? WindowDc(h, false) : GetDC(nullptr); }

HDC GetDCEx(HWND h, HRGN clip, DWORD) {
  HDC dc = GetDC(h);
  if (dc && clip) SelectClipRgn(dc, clip);
  return dc;
}

// Only window and display DCs can be released here; others return 0. The report comes before
// RemoveObject, while the handle still resolves.
int ReleaseDC(HWND, HDC hdc) {
  auto dc = DcOf(hdc);
  if (!dc || (dc->kind != DcKind::Window && dc->kind != DcKind::Display)) return 0;
  if (dc->kind == DcKind::Window) WindowDcReleased(hdc, dc->hwnd, dc->bounds);
  RemoveObject(hdc);
  return 1;
}

// Takes the update rectangle first, then validates the window, then erases. Validating last would
// also discard anything the erase handler invalidates.
HDC BeginPaint(HWND h, LPPAINTSTRUCT ps) {
  if (!ps) return nullptr;
  InstallControlPainting();
  *ps = PAINTSTRUCT{};
  RECT update{};
  bool pending = GetUpdateRect(h, &update, FALSE) != FALSE;
  HDC hdc = WindowDc(h, true);
  if (!hdc) return nullptr;
  auto dc = DcOf(hdc);
  RECT paint = update;
  // The update is in client coordinates and bounds in surface coordinates. With the client at (4,
  // 23), an update of {0, 0, 50, 20} becomes {4, 23, 54, 43}.
  OffsetRect(&paint, dc->origin.x, dc->origin.y);
  IntersectRect(&dc->bounds, &dc->bounds, &paint);
  ValidateRect(h, nullptr);
  if (pending) {
    // The class brush first, so a handler that paints its own background still wins.
    if (HBRUSH br = reinterpret_cast<HBRUSH>(GetClassLongPtr(h, GCLP_HBRBACKGROUND))) FillRect(hdc, &update, br);
    // A zero answer means the handler did not erase, and fErase passes that on to the painter.
    ps->fErase = SendMessage(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
  }
  ps->hdc = hdc;
  ps->rcPaint = update;
  return hdc;
}

// Closes the DC as ReleaseDC does, reporting the narrowed bounds so that only the repainted part
// counts.
BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
  auto dc = ps ? DcOf(ps->hdc) : nullptr;
  if (!dc) return FALSE;
  if (dc->kind == DcKind::Window) WindowDcReleased(ps->hdc, dc->hwnd, dc->bounds);
  RemoveObject(ps->hdc);
  return TRUE;
}

BOOL RedrawWindow(HWND h, const RECT* update, HRGN rgn, UINT flags) {
  RECT box;
  const RECT* r = update;
  // A region is reduced to its bounding box and takes the place of update; if the box cannot be
  // read, update is used.
  if (rgn && GetRgnBox(rgn, &box) != ERROR) r = &box;
  if (flags & RDW_INVALIDATE) InvalidateRect(h, r, (flags & RDW_ERASE) ? TRUE : FALSE);
  if (flags & RDW_VALIDATE) ValidateRect(h, r);
  // Children are marked whole, because the rectangle is in this window's coordinates.
  // RDW_UPDATENOW is held back so that it does not paint a child before its siblings are marked.
  if (flags & RDW_ALLCHILDREN)
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      RedrawWindow(c, nullptr, nullptr, flags & ~RDW_UPDATENOW);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    UpdateWindow(h);
    if (flags & RDW_ALLCHILDREN)
      for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) UpdateWindow(c);
  }
  return IsWindow(h) || !h;
}

// Invalidates the region's bounding box, which may cover more than the region; a null or
// unreadable region means the whole client area.
BOOL InvalidateRgn(HWND h, HRGN rgn, BOOL erase) {
  RECT box;
  if (rgn && GetRgnBox(rgn, &box) != ERROR) return InvalidateRect(h, &box, erase);
  return InvalidateRect(h, nullptr, erase);
}

BOOL ValidateRgn(HWND h, HRGN) { return ValidateRect(h, nullptr); }

// The region becomes the single update rectangle, so the answer is never COMPLEXREGION.
int GetUpdateRgn(HWND h, HRGN rgn, BOOL erase) {
  RECT r;
  BOOL any = GetUpdateRect(h, &r, erase);
  if (!RegionOf(rgn)) return ERROR;
  SetRectRgn(rgn, r.left, r.top, r.right, r.bottom);
  return any ? SIMPLEREGION : NULLREGION;
}
