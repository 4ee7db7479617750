// Composing window surfaces into the desktop: frames and captions, children
// clipped to their parents' clients, window regions, layered colour keys and alpha,
// and the video renderers' pictures under each window's children.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "control_paint.h"
#include "damage.h"
#include "modal_paint.h"
#include "screen.h"
#include "surface.h"
#include "video_layer.h"
#include "win32/controls.h"
#include "win32/menu.h"
#include "win32/modal_ui.h"
#include "win32/message.h"
#include "win32/metrics.h"
#include "win32/thread.h"
#include "win32/window.h"

namespace gdi {
namespace {

// GetWindow walks from the topmost child down. The list is reversed so that later windows are
// drawn over earlier ones.
std::vector<HWND> ChildrenBottomFirst(HWND h) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  std::reverse(out.begin(), out.end());
  return out;
}

// Looks at this window's own style only; PaintTree and ComposeTree stop at a hidden parent, which
// covers its children.
bool Visible(HWND h) {
  LONG style = GetWindowLong(h, GWL_STYLE);
  return (style & WS_VISIBLE) && !(style & WS_MINIMIZE);
}

// Paints what the window's own thread can paint now.
void PaintTree(HWND h) {
  if (!Visible(h)) return;
  // Windows of other threads are left to those threads. Their children are still visited, since
  // one may belong to this thread.
  if (GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) UpdateWindow(h);
  for (HWND c : ChildrenBottomFirst(h)) PaintTree(c);
}

// The window's own scroll bars that show, each with where its thumb lies.
std::vector<std::pair<bool, SCROLLBARINFO>> WindowBars(HWND h) {
  std::vector<std::pair<bool, SCROLLBARINFO>> out;
  LONG style = GetWindowLong(h, GWL_STYLE);
  for (LONG id : {OBJID_VSCROLL, OBJID_HSCROLL}) {
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    // The style must ask for the bar and GetScrollBarInfo must succeed, or the bar is left out.
    if ((style & (id == OBJID_VSCROLL ? WS_VSCROLL : WS_HSCROLL)) && GetScrollBarInfo(h, id, &info))
      out.emplace_back(id == OBJID_VSCROLL, info);
  }
  return out;
}

// The frame, border, caption, menu bar and scroll bars outside the client area.
void DrawNonClient(HWND h) {
  LONG style = GetWindowLong(h, GWL_STYLE), ex = GetWindowLong(h, GWL_EXSTYLE);
  HDC hdc = GetWindowDC(h);
  auto dc = DcOf(hdc);
  if (!dc) return;
  RECT all = dc->bounds, client;
  RECT w{}, c{};
  GetWindowRect(h, &w);
  GetClientRect(h, &c);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  // Put relative to the window's corner, as the window DC is. A window at (100, 100) with its
  // client at (104, 123) gives left 4 and top 23.
  client = RECT{o.x - w.left, o.y - w.top, o.x - w.left + c.right, o.y - w.top + c.bottom};
  std::vector<RECT> nc = Combine({all}, Normalize({client}), RGN_DIFF);
  if (!nc.empty()) {
    // Limits drawing to the ring around the client, so the fills of the whole window below cannot
    // touch what the program painted inside.
    dc->vis = nc;
    // FillRect takes a system colour index plus one in place of a brush handle.
    FillRect(hdc, &all, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    bool edge = (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) || (ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    if (edge) {
      bool sunken = (ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) && !(style & WS_CAPTION);
      HBRUSH b = reinterpret_cast<HBRUSH>((sunken ? COLOR_BTNSHADOW : COLOR_WINDOWFRAME) + 1);
      FrameRect(hdc, &all, b);
    }
    for (const auto& [vertical, info] : WindowBars(h)) {
      RECT bar = info.rcScrollBar;
      OffsetRect(&bar, -w.left, -w.top);
      DrawScrollBarFace(hdc, bar, vertical, info.dxyLineButton, info.xyThumbTop, info.xyThumbBottom,
                        IsWindowEnabled(h) ? 0u : unsigned{kFaceDisabled});
    }
    // For a child window the menu slot holds a control identifier, not a menu.
    HMENU menu = (style & WS_CHILD) ? nullptr : GetMenu(h);
    int menuH = menu ? GetSystemMetrics(SM_CYMENU) : 0;
    if (menu) PaintMenuBar(hdc, h, RECT{client.left, client.top - menuH, client.right, client.top});
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so both must be present.
    if ((style & WS_CAPTION) == WS_CAPTION) {
      // The caption sits directly above the menu bar. With the client at top 42, a menu of 19 and
      // cap 18, it runs from 23 up to 5; the max below keeps it out of the top frame.
      int f = client.left, cap = GetSystemMetrics(SM_CYCAPTION) - 1, bottom = client.top - menuH;
      RECT bar{f, std::max<LONG>(f, bottom - cap), client.right, bottom};
      bool active = GetForegroundWindow() == h;
      FillRect(hdc, &bar, reinterpret_cast<HBRUSH>((active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION) + 1));
      std::string title = win32::WindowText(h);
      HFONT font = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Caption");
      HGDIOBJ old = SelectObject(hdc, font);
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, GetSysColor(COLOR_CAPTIONTEXT));
      RECT text = bar;
      text.left += 4;
      DrawText(hdc, title.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      // The font must leave the DC before it is deleted.
      SelectObject(hdc, old);
      DeleteObject(font);
    }
  }
  ReleaseDC(h, hdc);
}

// What the frame and caption were last drawn for; drawn again only when it changes, so
// what a program paints over them with a window DC stays, as on a real desktop.
struct NonClientLook {
  // A new surface has lost the old drawing, so a changed serial forces a redraw even if all else
  // is equal.
  uint64_t surface;
  RECT client;
  LONG style, ex;
  bool active;
  std::string title;
  std::string bar;  // the menu bar's items and which is open
  std::vector<int> thumbs;  // where the scroll bars' thumbs lie
  bool enabled;
  bool operator==(const NonClientLook& o) const {
    return surface == o.surface && EqualRect(&client, &o.client) && style == o.style && ex == o.ex &&
           active == o.active && title == o.title && bar == o.bar && thumbs == o.thumbs && enabled == o.enabled;
  }
};

std::mutex& LookMutex() {
  static std::mutex m;
  return m;
}
std::map<HWND, NonClientLook>& Looks() {
  // Never destroyed, so it stays usable while the process is exiting. Reach it with LookMutex
  // held.
  static auto* m = new std::map<HWND, NonClientLook>;
  return *m;
}

// Draws the non-client area when its look changed, then lets the window paint over it
// (WM_NCPAINT: sent on the window's own thread, posted from any other).
void RefreshNonClient(HWND h, const Bitmap& surface) {
  RECT w{}, c{};
  GetWindowRect(h, &w);
  GetClientRect(h, &c);
  POINT o{0, 0};
  ClientToScreen(h, &o);
  NonClientLook look{surface.serial, RECT{o.x - w.left, o.y - w.top, o.x - w.left + c.right, o.y - w.top + c.bottom},
                     GetWindowLong(h, GWL_STYLE), GetWindowLong(h, GWL_EXSTYLE), GetForegroundWindow() == h,
                     win32::WindowText(h), {}, {}, IsWindowEnabled(h) != FALSE};
  // The star marks the hot item and the newline keeps neighbouring texts apart, so a change in
  // either alters the string.
  for (const auto& it : win32::MenuBarView(h)) look.bar += it.text + (it.hot ? "*" : "") + '\n';
  for (const auto& [vertical, info] : WindowBars(h))
    look.thumbs.insert(look.thumbs.end(), {vertical, info.dxyLineButton, info.xyThumbTop, info.xyThumbBottom});
  {
    std::lock_guard<std::mutex> l(LookMutex());
    auto it = Looks().find(h);
    if (it != Looks().end() && it->second == look) return;
    // Stored before drawing, so a nested call with the same look returns at once. The lock ends
    // with this block, because the drawing and the message below may run window code that composes
    // again.
    Looks()[h] = look;
  }
  DrawNonClient(h);
  bool hasNonClient = look.client.left > 0 || look.client.top > 0 || look.client.right < surface.width ||
                      look.client.bottom < surface.height;
  // A client that covers the whole surface leaves nothing for WM_NCPAINT to paint.
  if (!hasNonClient) return;
  // A wParam of 1 stands for the whole window. Posting to another thread avoids waiting for it.
  if (GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) SendMessage(h, WM_NCPAINT, 1, 0);
  else PostMessage(h, WM_NCPAINT, 1, 0);
}

void PruneLooks() {
  std::lock_guard<std::mutex> l(LookMutex());
  // Drops windows that are gone, which also keeps a reused handle from matching an old look. erase
  // returns the next entry, so the walk stays valid.
  for (auto it = Looks().begin(); it != Looks().end();) it = IsWindow(it->first) ? std::next(it) : Looks().erase(it);
}

// Where composition showed something (ComposeWindow with `shown`): one byte a pixel.
thread_local std::vector<uint8_t>* shownMask = nullptr;

// The defaults mean a plain opaque copy.
struct Layer {
  bool key = false, alpha = false;
  uint32_t keyPixel = 0;
  BYTE level = 255;
};

// Copies a window's surface at screen point `at` (frame coordinates), within clip.
void Blend(Frame& out, const Bitmap& s, POINT at, const std::vector<RECT>& clip, const Layer& layer) {
  // Each clip rectangle must lie inside both the surface and the frame, as nothing is checked
  // here. ComposeTree makes sure of it by intersecting the areas first.
  for (const RECT& c : clip) {
    for (int y = c.top; y < c.bottom; ++y) {
      const uint32_t* src = s.Row(y - at.y) + (c.left - at.x);
      uint32_t* dst = out.pixels.data() + size_t(y) * out.width + c.left;
      int n = c.right - c.left;
      // The mask is used only if it has one byte for each pixel of this frame; otherwise nothing
      // is marked.
      bool mask = shownMask && shownMask->size() == out.pixels.size();
      uint8_t* shown = mask ? shownMask->data() + size_t(y) * out.width + c.left : nullptr;
      if (!layer.key && !layer.alpha) {
        for (int i = 0; i < n; ++i) dst[i] = src[i] & 0xFFFFFF;
        if (shown) std::fill(shown, shown + n, 1);
        continue;
      }
      for (int i = 0; i < n; ++i) {
        uint32_t v = src[i] & 0xFFFFFF;
        // A keyed pixel lets what lies below show through and is not marked as shown.
        if (layer.key && v == layer.keyPixel) continue;
        if (shown) shown[i] = 1;
        if (layer.alpha) {
          uint32_t d = dst[i], a = layer.level;
          // Weighs one channel by the level. With v 200, d 100 and level 51 it gives (10200 +
          // 20400) / 255 = 120.
          auto mix = [&](int sh) { return ((((v >> sh) & 0xFF) * a + ((d >> sh) & 0xFF) * (255 - a)) / 255) << sh; };
          v = mix(16) | mix(8) | mix(0);
        }
        dst[i] = v;
      }
    }
  }
}

// Composes a window and its children; origin is the screen point of frame (0,0).
void ComposeTree(HWND h, Frame& out, POINT origin, const std::vector<RECT>& clip, bool top) {
  if (!Visible(h) || clip.empty()) return;
  auto surface = SurfaceOf(h);
  if (!surface) return;
  // Comes before Blend, so that the frame drawn now is already in the copy.
  RefreshNonClient(h, *surface);
  RECT w;
  GetWindowRect(h, &w);
  POINT at{w.left - origin.x, w.top - origin.y};
  // Uses the surface's size rather than the window's, since the two can differ and Blend must not
  // read past the surface.
  std::vector<RECT> area = Normalize({RECT{at.x, at.y, at.x + surface->width, at.y + surface->height}});
  if (HRGN rgn = win32::WindowRegion(h)) {
    if (auto r = RegionOf(rgn)) {
      std::vector<RECT> shaped = r->rects;
      // The region is relative to the window's corner, so it is moved to the window's place in the
      // frame.
      Offset(shaped, at.x, at.y);
      area = Combine(area, shaped, RGN_AND);
    }
  }
  area = Combine(area, clip, RGN_AND);
  Layer layer;
  COLORREF key;
  BYTE alpha;
  DWORD flags;
  // Layering counts for top-level windows only. It applies to this surface; the children are drawn
  // afterwards as plain copies.
  if (top && (GetWindowLong(h, GWL_EXSTYLE) & WS_EX_LAYERED) && GetLayeredWindowAttributes(h, &key, &alpha, &flags)) {
    layer.key = flags & LWA_COLORKEY;
    layer.keyPixel = ToPixel(key);
    // A level of 255 would change nothing, so it takes the faster plain copy.
    layer.alpha = (flags & LWA_ALPHA) && alpha != 255;
    layer.level = alpha;
  }
  Blend(out, *surface, at, area, layer);
  RECT c{};
  GetClientRect(h, &c);
  POINT co{0, 0};
  ClientToScreen(h, &co);
  // Children get the client part of what is visible here, so region and ancestor clips carry down
  // the tree.
  std::vector<RECT> inner =
      Combine(area, Normalize({RECT{co.x - origin.x, co.y - origin.y, co.x - origin.x + c.right, co.y - origin.y + c.bottom}}),
              RGN_AND);
  // After the window's own pixels and before its children, so that a child can cover the picture.
  ComposeVideoLayers(h, out, POINT{co.x - origin.x, co.y - origin.y}, inner);
  for (HWND child : ChildrenBottomFirst(h)) ComposeTree(child, out, origin, inner, false);
}

void Reset(Frame& out, int w, int h, uint32_t color) {
  out.width = w;
  out.height = h;
  out.pixels.assign(size_t(w) * h, color);
}

}  // namespace

void ComposeDesktop(Frame* out) {
  if (!out) return;
  ComposingScope composing;
  InstallControlPainting();
  PruneSurfaces();
  PruneLooks();
  std::vector<HWND> tops;
  EnumWindows([](HWND h, LPARAM p) { reinterpret_cast<std::vector<HWND>*>(p)->push_back(h); return TRUE; },
              reinterpret_cast<LPARAM>(&tops));
  // EnumWindows starts with the topmost window, but composing must start with the lowest.
  std::reverse(tops.begin(), tops.end());
  // All windows are painted before any is composed, so the frame is built from up-to-date
  // surfaces.
  for (HWND h : tops) PaintTree(h);
  int w = GetSystemMetrics(SM_CXSCREEN), ht = GetSystemMetrics(SM_CYSCREEN);
  Reset(*out, w, ht, kDesktopColor);
  std::vector<RECT> all{RECT{0, 0, w, ht}};
  for (HWND h : tops) ComposeTree(h, *out, POINT{0, 0}, all, true);
  FinishVideoLayers(*out);
  auto screen = ScreenBitmap();
  // The finished picture goes to the screen bitmap as well, but only when the sizes agree, as the
  // rows are copied whole.
  if (screen->width == w && screen->height == ht)
    for (int y = 0; y < ht; ++y) std::memcpy(screen->Row(y), out->pixels.data() + size_t(y) * w, size_t(w) * 4);
}

void ComposeWindow(HWND h, Frame* out) {
  if (!out) return;
  ComposingScope composing;
  InstallControlPainting();
  RECT w;
  if (!GetWindowRect(h, &w)) {
    // A window without a rectangle gives an empty frame, not the caller's old one.
    Reset(*out, 0, 0, 0);
    return;
  }
  PaintTree(h);
  int width = std::max<LONG>(0, w.right - w.left), height = std::max<LONG>(0, w.bottom - w.top);
  Reset(*out, width, height, kDesktopColor);
  if (!width || !height) return;
  // The window's corner is the origin, so it lands at (0, 0). A child is not treated as top-level,
  // so its layered attributes are ignored.
  ComposeTree(h, *out, POINT{w.left, w.top}, {RECT{0, 0, width, height}}, (GetWindowLong(h, GWL_STYLE) & WS_CHILD) == 0);
  FinishVideoLayers(*out);
}

void ComposeWindow(HWND h, Frame* out, std::vector<uint8_t>* shown) {
  if (!shown) return ComposeWindow(h, out);
  RECT w{};
  GetWindowRect(h, &w);
  // Sized as the frame will be, because Blend marks nothing if the two differ.
  shown->assign(size_t(std::max<LONG>(0, w.right - w.left)) * std::max<LONG>(0, w.bottom - w.top), 0);
  shownMask = shown;
  ComposeWindow(h, out);
  // Cleared so that a later composition on this thread does not write into the caller's vector.
  shownMask = nullptr;
  // Painting can resize the window after the mask was sized. The mask is then made to fit the
  // frame, with nothing marked.
  if (shown->size() != size_t(out->width) * out->height) shown->assign(size_t(out->width) * out->height, 0);
}

}  // namespace gdi
