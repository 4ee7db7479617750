// Device contexts: memory, display, printer and information DCs; their state,
// saving and restoring, mapping modes and device capabilities.
#include <atomic>
#include <cstring>
#include <strings.h>

#include "gdi_internal.h"
#include "screen.h"
#include "win32/metrics.h"

namespace gdi {
namespace {
// Colour depth GetDeviceCaps reports for DCs other than printers and memory DCs with a bitmap.
// Atomic, so SetDisplayDepth may change it while other threads query.
std::atomic<int> g_depth{32};
}

void SetDisplayDepth(int bpp) { g_depth = bpp; }

// Points into the live Dc, so StartPage, EndPage and EndDoc keep changing what the caller sees.
// Null for an unknown handle or a DC of another kind.
const PrintJob* PrinterJob(HDC hdc) {
  auto dc = DcOf(hdc);
  if (!dc || dc->kind != DcKind::Printer) return nullptr;
  return &dc->job;  // the DC outlives the caller's look while it is not deleted
}

// Logical to target: subtract the window origin, scale by viewport over window extent, then add
// the viewport origin and the DC's place in its target. With winOrg 10, winExt 100, vpExt 200 and
// vpOrg 5, x = 30 gives 20, then 40, then 45 plus origin.x. Products are 64-bit so that large
// coordinates do not overflow before the division.
POINT ToTarget(const Dc& dc, int x, int y) {
  const DcState& s = dc.s;
  int64_t dx = x - s.winOrg.x, dy = y - s.winOrg.y;
  if (s.mapMode != MM_TEXT) {
    dx = s.winExt.cx ? dx * s.vpExt.cx / s.winExt.cx : 0;
    dy = s.winExt.cy ? dy * s.vpExt.cy / s.winExt.cy : 0;
  }
  return POINT{static_cast<LONG>(dx + s.vpOrg.x + dc.origin.x), static_cast<LONG>(dy + s.vpOrg.y + dc.origin.y)};
}

// Scales a length, so no origin takes part. The result turns negative when the two extents differ
// in sign; callers that need a size take its absolute value.
int ScaleX(const Dc& dc, int d) {
  if (dc.s.mapMode == MM_TEXT || !dc.s.winExt.cx) return d;
  return static_cast<int>(int64_t{d} * dc.s.vpExt.cx / dc.s.winExt.cx);
}

int ScaleY(const Dc& dc, int d) {
  if (dc.s.mapMode == MM_TEXT || !dc.s.winExt.cy) return d;
  return static_cast<int>(int64_t{d} * dc.s.vpExt.cy / dc.s.winExt.cy);
}

// Narrows in steps: bounds cut to the bitmap, then the visible rectangles, then the application's
// clip. An empty result means nothing may be drawn.
std::vector<RECT> DrawRects(const Dc& dc) {
  if (!dc.target) return {};
  RECT b;
  RECT whole{0, 0, dc.target->width, dc.target->height};
  if (!IntersectRect(&b, &dc.bounds, &whole)) return {};
  // An empty vis stands for no further limit, not for nothing visible.
  std::vector<RECT> r = dc.vis.empty() ? std::vector<RECT>{b} : ClipTo(dc.vis, b);
  // hasClip tells a clip that is empty, and so hides everything, from no clip at all. The clip is
  // kept in device coordinates, so a copy is moved by the origin to meet the target's.
  if (dc.s.hasClip) {
    std::vector<RECT> c = dc.s.clip;
    Offset(c, dc.origin.x, dc.origin.y);
    r = Combine(r, c, RGN_AND);
  }
  return r;
}

}  // namespace gdi

using namespace gdi;

// The DC passed in is not consulted. A new memory DC starts on a 1x1 monochrome bitmap, so it
// reports a depth of 1 until another bitmap is selected.
HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_shared<Dc>();
  dc->kind = DcKind::Memory;
  HBITMAP one = CreateBitmap(1, 1, 1, 1, nullptr);
  dc->ownBitmap = one;
  SelectBitmapInto(*dc, one);
  return NewDc(dc);
}

// A driver named DISPLAY in any case draws straight on the screen bitmap; any other name, or null,
// gives a printer DC with a page bitmap of its own.
HDC CreateDC(LPCSTR driver, LPCSTR, LPCSTR, const void*) {
  auto dc = std::make_shared<Dc>();
  if (driver && strcasecmp(driver, "DISPLAY") == 0) {
    dc->kind = DcKind::Display;
    dc->target = ScreenBitmap();
    dc->bounds = RECT{0, 0, dc->target->width, dc->target->height};
  } else {
    dc->kind = DcKind::Printer;
    auto page = NewBitmap(kPrinterWidth, kPrinterHeight, 32);
    // NewBitmap gives black pixels, and paper has to start white.
    std::fill(page->own.begin(), page->own.end(), 0xFFFFFF);
    dc->ownBitmap = static_cast<HBITMAP>(AddObject(page));
    dc->target = page;
    dc->bounds = RECT{0, 0, kPrinterWidth, kPrinterHeight};
  }
  return NewDc(dc);
}

// An information context is an ordinary DC here: its kind is Display or Printer, and drawing on it
// reaches the same target.
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode) {
  return CreateDC(driver, device, output, devmode);
}

BOOL DeleteDC(HDC hdc) {
  auto dc = DcOf(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  RemoveObject(hdc);
  return TRUE;
}

// Returns the new depth of the stack, counting from 1, which RestoreDC takes as a level.
int SaveDC(HDC hdc) {
  auto dc = DcOf(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->s);
  // The saved copy holds these objects as well as the live state, so each count rises by one;
  // RestoreDC takes it back when it drops a state.
  for (HGDIOBJ h : {dc->s.pen, dc->s.brush, dc->s.font, dc->s.bitmap})
    if (auto o = Lookup(h)) ++o->selected;
  return static_cast<int>(dc->saved.size());
}

// Goes back to a saved level and discards those above it. Nothing changes when the level is out of
// range.
BOOL RestoreDC(HDC hdc, int level) {
  auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  // Negative levels count back from the newest: with three saved, -1 becomes 3 and -3 becomes 1.
  if (level < 0) level = n + 1 + level;
  if (level < 1 || level > n) return FALSE;
  // Undoes one state's holds. The bitmap goes through LeaveDc instead of a plain decrement,
  // because the last DC to let go of a packed section must write the drawn pixels back to its
  // caller's bits.
  auto release = [](const DcState& s) {
    for (HGDIOBJ h : {s.pen, s.brush, s.font})
      if (auto o = Lookup(h)) --o->selected;
    if (auto b = BitmapOf(s.bitmap)) LeaveDc(*b);
  };
  // With three saved and level 1, this releases the live state and the loop releases states 3 and
  // 2. State 1 is moved into place without a release, since its holds pass to the live state.
  release(dc->s);
  while (static_cast<int>(dc->saved.size()) > level) {
    release(dc->saved.back());
    dc->saved.pop_back();
  }
  dc->s = dc->saved.back();
  dc->saved.pop_back();
  // The target is not part of DcState, so a memory DC must be pointed again at the bitmap that
  // came back, with bounds to match.
  if (dc->kind == DcKind::Memory) {
    dc->target = BitmapOf(dc->s.bitmap);
    if (dc->target) dc->bounds = RECT{0, 0, dc->target->width, dc->target->height};
  }
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  auto dc = DcOf(hdc);
  if (!dc) return 0;
  bool printer = dc->kind == DcKind::Printer;
  // A memory DC answers with its bitmap's depth, but the sizes below are still the screen's.
  int depth = printer ? 32 : (dc->kind == DcKind::Memory && dc->target ? dc->target->bpp : g_depth.load());
  int w = printer ? kPrinterWidth : GetSystemMetrics(SM_CXSCREEN);
  int h = printer ? kPrinterHeight : GetSystemMetrics(SM_CYSCREEN);
  int dpi = printer ? kPrinterDpi : 96;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    // Millimetres from pixels at 25.4 to the inch, in integers: 1920 pixels at 96 dpi give 1920 *
    // 254 / 960 = 508.
    case HORZSIZE: return w * 254 / (dpi * 10);
    case VERTSIZE: return h * 254 / (dpi * 10);
    case HORZRES:
    case PHYSICALWIDTH: return w;
    case VERTRES:
    case PHYSICALHEIGHT: return h;
    case BITSPIXEL: return depth;
    case PLANES: return 1;
    // 256 at 8 bits, 2 at 1 bit, and -1 above 8 bits, where the count is not given.
    case NUMCOLORS: return depth <= 8 ? 1 << depth : -1;
    case ASPECTX:
    case ASPECTY: return 36;
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case SIZEPALETTE: return depth <= 8 ? 1 << depth : 0;
    case NUMRESERVED: return depth <= 8 ? 20 : 0;
    case COLORRES: return 24;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
             (depth <= 8 ? RC_PALETTE : 0);
  }
  return 0;
}

HWND WindowFromDC(HDC hdc) {
  auto dc = DcOf(hdc);
  return dc ? dc->hwnd : nullptr;
}

// For state that takes any value: v is stored unchecked and fail is returned for a bad handle.
// Setters that must refuse values are written out below.
#define DC_SETTER(Name, Type, field, fail)   \
  Type Name(HDC hdc, Type v) {               \
    auto dc = DcOf(hdc);                     \
    if (!dc) return fail;                    \
    Type old = dc->s.field;                  \
    dc->s.field = v;                         \
    return old;                              \
  }
#define DC_GETTER(Name, Type, field, fail) \
  Type Name(HDC hdc) {                     \
    auto dc = DcOf(hdc);                   \
    return dc ? dc->s.field : fail;        \
  }

DC_SETTER(SetBkColor, COLORREF, bk, CLR_INVALID)
DC_GETTER(GetBkColor, COLORREF, bk, CLR_INVALID)
DC_SETTER(SetTextColor, COLORREF, text, CLR_INVALID)
DC_GETTER(GetTextColor, COLORREF, text, CLR_INVALID)
DC_SETTER(SetDCBrushColor, COLORREF, dcBrush, CLR_INVALID)
DC_SETTER(SetDCPenColor, COLORREF, dcPen, CLR_INVALID)
DC_GETTER(GetBkMode, int, bkMode, 0)
DC_GETTER(GetROP2, int, rop2, 0)
DC_GETTER(GetStretchBltMode, int, stretch, 0)
DC_GETTER(GetMapMode, int, mapMode, 0)
DC_SETTER(SetTextAlign, UINT, align, GDI_ERROR)
DC_GETTER(GetTextAlign, UINT, align, GDI_ERROR)
DC_SETTER(SetTextCharacterExtra, int, charExtra, static_cast<int>(0x80000000))

int SetBkMode(HDC hdc, int mode) {
  auto dc = DcOf(hdc);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->s.bkMode;
  dc->s.bkMode = mode;
  return old;
}

// Valid modes start above 0, so a return of 0 can be told from a previous mode.
int SetROP2(HDC hdc, int mode) {
  auto dc = DcOf(hdc);
  if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
  int old = dc->s.rop2;
  dc->s.rop2 = mode;
  return old;
}

int SetStretchBltMode(HDC hdc, int mode) {
  auto dc = DcOf(hdc);
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int old = dc->s.stretch;
  dc->s.stretch = mode;
  return old;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->s.brushOrg;
  dc->s.brushOrg = POINT{x, y};
  return TRUE;
}

int SetMapMode(HDC hdc, int mode) {
  auto dc = DcOf(hdc);
  if (!dc || (mode != MM_TEXT && mode != MM_ANISOTROPIC && mode != MM_ISOTROPIC)) return 0;
  int old = dc->s.mapMode;
  dc->s.mapMode = mode;
  // ToTarget ignores the extents in MM_TEXT, but they are reset so that a later switch to a
  // scaling mode starts at one to one. The origins stay.
  if (mode == MM_TEXT) dc->s.winExt = dc->s.vpExt = SIZE{1, 1};
  return old;
}

namespace {
// Shared body of the origin and extent getters: field picks the member out of the state. A null
// old is accepted and still succeeds.
template <class T, class F>
BOOL Access(HDC hdc, T* old, F&& field) {
  auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  T& f = field(dc->s);
  if (old) *old = f;
  return TRUE;
}
}  // namespace

// The old extent is written before the checks, so the caller gets it even when the new one is
// ignored or refused.
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old) {
  auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->s.winExt;
  if (dc->s.mapMode == MM_TEXT) return TRUE;  // fixed in MM_TEXT
  // The window extent is the divisor in ToTarget, so zero is refused and the old extent stays.
  if (x == 0 || y == 0) return FALSE;
  dc->s.winExt = SIZE{x, y};
  return TRUE;
}

BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old) {
  auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->s.vpExt;
  if (dc->s.mapMode == MM_TEXT) return TRUE;
  // DPtoLP divides by the viewport extent, so zero is refused here too.
  if (x == 0 || y == 0) return FALSE;
  dc->s.vpExt = SIZE{x, y};
  return TRUE;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->s.winOrg;
  dc->s.winOrg = POINT{x, y};
  return TRUE;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->s.vpOrg;
  dc->s.vpOrg = POINT{x, y};
  return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  auto dc = DcOf(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->s.vpOrg;
  dc->s.vpOrg.x += dx;
  dc->s.vpOrg.y += dy;
  return TRUE;
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT pt) { return Access(hdc, pt, [](DcState& s) -> POINT& { return s.winOrg; }); }
BOOL GetViewportOrgEx(HDC hdc, LPPOINT pt) { return Access(hdc, pt, [](DcState& s) -> POINT& { return s.vpOrg; }); }
BOOL GetWindowExtEx(HDC hdc, LPSIZE sz) { return Access(hdc, sz, [](DcState& s) -> SIZE& { return s.winExt; }); }
BOOL GetViewportExtEx(HDC hdc, LPSIZE sz) { return Access(hdc, sz, [](DcState& s) -> SIZE& { return s.vpExt; }); }

BOOL LPtoDP(HDC hdc, LPPOINT pts, int count) {
  auto dc = DcOf(hdc);
  if (!dc || (!pts && count)) return FALSE;
  for (int i = 0; i < count; ++i) {
    POINT p = ToTarget(*dc, pts[i].x, pts[i].y);
    // ToTarget includes the DC's offset inside its target; device coordinates do not, so it is
    // taken off again.
    pts[i] = POINT{p.x - dc->origin.x, p.y - dc->origin.y};
  }
  return TRUE;
}

// Inverse of LPtoDP, with the steps in reverse order. Divisions truncate, so a round trip can lose
// detail: with winExt 3 and vpExt 1, logical 2 becomes device 0 and comes back as 0.
BOOL DPtoLP(HDC hdc, LPPOINT pts, int count) {
  auto dc = DcOf(hdc);
  if (!dc || (!pts && count)) return FALSE;
  const DcState& s = dc->s;
  for (int i = 0; i < count; ++i) {
    int64_t x = pts[i].x - s.vpOrg.x, y = pts[i].y - s.vpOrg.y;
    if (s.mapMode != MM_TEXT) {
      x = s.vpExt.cx ? x * s.winExt.cx / s.vpExt.cx : 0;
      y = s.vpExt.cy ? y * s.winExt.cy / s.vpExt.cy : 0;
    }
    pts[i] = POINT{static_cast<LONG>(x + s.winOrg.x), static_cast<LONG>(y + s.winOrg.y)};
  }
  return TRUE;
}

// Opens the job that StartPage requires. A second call before EndDoc or AbortDoc fails.
int StartDoc(HDC hdc, const DOCINFO* info) {
  auto dc = DcOf(hdc);
  if (!dc || dc->kind != DcKind::Printer || dc->printing) return SP_ERROR;
  dc->printing = true;
  dc->job.name = info && info->lpszDocName ? info->lpszDocName : "";
  return 1;
}

int StartPage(HDC hdc) {
  auto dc = DcOf(hdc);
  if (!dc || !dc->printing || dc->inPage) return SP_ERROR;
  dc->inPage = true;
  ++dc->job.starts;
  // Pages share one bitmap, so the previous page must be wiped before drawing.
  std::fill(dc->target->own.begin(), dc->target->own.end(), 0xFFFFFF);
  return 1;
}

int EndPage(HDC hdc) {
  auto dc = DcOf(hdc);
  if (!dc || !dc->inPage) return SP_ERROR;
  dc->inPage = false;
  ++dc->job.ends;
  // The next StartPage clears the shared bitmap, so the finished page is kept as a copy. The
  // copied base still points at the original's pixels and must be moved to the copy's own, and no
  // DC holds the copy.
  auto copy = std::make_shared<Bitmap>(*dc->target);
  copy->selected = 0;
  copy->base = copy->own.data();
  dc->job.pages.push_back(static_cast<HBITMAP>(AddObject(copy)));
  return 1;
}

int EndDoc(HDC hdc) {
  auto dc = DcOf(hdc);
  if (!dc || !dc->printing) return SP_ERROR;
  // A page left open is finished first, so its drawing still reaches the job.
  if (dc->inPage) EndPage(hdc);
  dc->printing = false;
  dc->job.ended = true;
  return 1;
}

// A page in progress is dropped without a copy; pages already ended stay in the job.
int AbortDoc(HDC hdc) {
  auto dc = DcOf(hdc);
  if (!dc || !dc->printing) return SP_ERROR;
  dc->printing = dc->inPage = false;
  dc->job.aborted = true;
  return 1;
}
