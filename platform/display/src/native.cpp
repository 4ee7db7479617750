// Native windows: each visible top-level window of the layer is an SDL2 window of
// its own at its place on the host's screen. The layer draws frames itself, so
// the host windows are borderless; regions and colour keys shape them; a window that
// covers a monitor is full screen; moves and sizes go both ways. A window is composed
// only when it changed, and only the changed area is uploaded.
#include <SDL.h>
#include <SDL_syswm.h>
#ifdef SARN_HAVE_XSHAPE
#include <X11/extensions/shape.h>
#endif

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "display/display.h"
#include "gdi/gdi.h"
#include "display_thread.h"
#include "keys.h"
#include "video.h"
#include "win32/input.h"
#include "win32/metrics.h"
#include "win32/rect.h"
#include "win32/window.h"

// What the X and SDL libraries keep for the life of the process is theirs (for the
// leak checker of sanitized builds).
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\nleak:libX11\nleak:libxcb\nleak:libdbus\nleak:libfontconfig\n"; }

namespace display {
namespace {

struct Native {
  SDL_Window* win = nullptr;
  SDL_Renderer* ren = nullptr;
  SDL_Texture* tex = nullptr;
  RECT rect{};  // where the host window is, as the layer last knew it
  HRGN region = nullptr;
  bool keyed = false;  // shaped by its colour key: the region shape is set again when that ends
  bool fullscreen = false;
  SDL_Rect monitor{};  // the monitor it covers, while full screen
};

struct State {
  DisplayThread t;
  std::map<HWND, Native> windows;
  std::mutex m;                       // guards stats
  std::map<HWND, NativeStats> stats;  // under m
  HWND foreground = nullptr;  // the layer's, as last shown
  UINT lastKeyDown = 0;
};

State& S() {
  static State s;
  return s;
}

std::vector<HWND> VisibleTops() {
  std::vector<HWND> all, out;
  EnumWindows([](HWND h, LPARAM p) { reinterpret_cast<std::vector<HWND>*>(p)->push_back(h); return TRUE; },
              reinterpret_cast<LPARAM>(&all));
  for (HWND h : all) {
    LONG style = GetWindowLong(h, GWL_STYLE);
    RECT r;
    if ((style & WS_VISIBLE) && !(style & WS_MINIMIZE) && GetWindowRect(h, &r) && r.right > r.left && r.bottom > r.top)
      out.push_back(h);
  }
  return out;
}

HWND WindowOf(uint32_t id) {
  for (auto& [h, n] : S().windows)
    if (SDL_GetWindowID(n.win) == id) return h;
  return nullptr;
}

void Drop(Native& n) {
  if (n.tex) SDL_DestroyTexture(n.tex);
  if (n.ren) SDL_DestroyRenderer(n.ren);
  if (n.win) SDL_DestroyWindow(n.win);
  n = Native{};
}

#ifdef SARN_HAVE_XSHAPE
bool XOf(SDL_Window* win, ::Display** x, ::Window* w) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *x = info.info.x11.display;
  *w = info.info.x11.window;
  return true;
}

void SetShape(SDL_Window* win, const std::vector<XRectangle>& rects) {
  ::Display* x;
  ::Window w;
  if (!XOf(win, &x, &w)) return;
  XShapeCombineRectangles(x, w, ShapeBounding, 0, 0, const_cast<XRectangle*>(rects.data()), static_cast<int>(rects.size()),
                          ShapeSet, YXBanded);
  XFlush(x);
}
#endif

// The window region as the host window's shape (the X shape extension).
void Shape(HWND h, Native& n) {
  HRGN rgn = win32::WindowRegion(h);
  if (rgn == n.region && !n.keyed) return;
  n.region = rgn;
  n.keyed = false;
#ifdef SARN_HAVE_XSHAPE
  ::Display* x;
  ::Window w;
  if (!XOf(n.win, &x, &w)) return;
  if (!rgn) {
    XShapeCombineMask(x, w, ShapeBounding, 0, 0, None, ShapeSet);
    XFlush(x);
    return;
  }
  DWORD bytes = GetRegionData(rgn, 0, nullptr);
  std::vector<char> buf(bytes);
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  if (!bytes || !GetRegionData(rgn, bytes, data)) return;
  const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
  std::vector<XRectangle> xr;
  for (DWORD i = 0; i < data->rdh.nCount; ++i)
    xr.push_back(XRectangle{static_cast<short>(rects[i].left), static_cast<short>(rects[i].top),
                            static_cast<unsigned short>(rects[i].right - rects[i].left),
                            static_cast<unsigned short>(rects[i].bottom - rects[i].top)});
  XShapeCombineRectangles(x, w, ShapeBounding, 0, 0, xr.data(), static_cast<int>(xr.size()), ShapeSet, Unsorted);
  XFlush(x);
#endif
}

bool ColourKeyed(HWND h) {
  COLORREF key;
  BYTE alpha;
  DWORD flags = 0;
  return (GetWindowLong(h, GWL_EXSTYLE) & WS_EX_LAYERED) && GetLayeredWindowAttributes(h, &key, &alpha, &flags) &&
         (flags & LWA_COLORKEY);
}

// A colour-keyed window's shape: where its composed picture shows (its region too), as
// bands of rows with the same runs.
void ShapeByKey(Native& n, const std::vector<uint8_t>& shown, int w, int ht) {
  n.keyed = true;
#ifdef SARN_HAVE_XSHAPE
  std::vector<XRectangle> out;
  std::vector<std::pair<int, int>> runs, band;
  int bandTop = 0;
  auto flush = [&](int bottom) {
    for (auto [l, r] : band)
      out.push_back(XRectangle{static_cast<short>(l), static_cast<short>(bandTop), static_cast<unsigned short>(r - l),
                               static_cast<unsigned short>(bottom - bandTop)});
  };
  for (int y = 0; y <= ht; ++y) {
    runs.clear();
    if (y < ht) {
      const uint8_t* row = shown.data() + size_t(y) * w;
      for (int x = 0; x < w;) {
        if (!row[x]) { ++x; continue; }
        int l = x;
        while (x < w && row[x]) ++x;
        runs.emplace_back(l, x);
      }
    }
    if (y == ht || runs != band) {
      flush(y);
      band = runs;
      bandTop = y;
    }
  }
  SetShape(n.win, out);
#else
  (void)shown, (void)w, (void)ht;
#endif
}

// The monitor a window's rectangle covers, if any.
bool Covers(const RECT& r, SDL_Rect* monitor) {
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect b;
    if (SDL_GetDisplayBounds(i, &b) == 0 && b.w > 0 && b.h > 0 && r.left <= b.x && r.top <= b.y && r.right >= b.x + b.w &&
        r.bottom >= b.y + b.h) {
      *monitor = b;
      return true;
    }
  }
  return false;
}

// Shows the texture: all of it, or full screen the part of the window on the monitor.
void Present(Native& n) {
  SDL_RenderClear(n.ren);
  SDL_Rect part{n.monitor.x - n.rect.left, n.monitor.y - n.rect.top, n.monitor.w, n.monitor.h};
  SDL_RenderCopy(n.ren, n.tex, n.fullscreen ? &part : nullptr, nullptr);
  SDL_RenderPresent(n.ren);
}

// Full screen while the layer's window covers a monitor; back at its place when it no longer does.
void Fullscreen(Native& n, const RECT& r) {
  SDL_Rect monitor{};
  bool cover = Covers(r, &monitor);
  if (cover == n.fullscreen && (!cover || SDL_RectEquals(&monitor, &n.monitor))) return;
  n.fullscreen = cover;
  n.monitor = monitor;
  if (cover) {
    SDL_SetWindowPosition(n.win, monitor.x, monitor.y);
    SDL_SetWindowFullscreen(n.win, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(n.win, 0);
    SDL_SetWindowSize(n.win, r.right - r.left, r.bottom - r.top);
    SDL_SetWindowPosition(n.win, r.left, r.top);
  }
}

Native Open(HWND h, const RECT& r) {
  Native n;
  int w = r.right - r.left, ht = r.bottom - r.top;
  LONG ex = GetWindowLong(h, GWL_EXSTYLE);
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN;
  if (ex & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if ((ex & WS_EX_TOOLWINDOW) || GetWindow(h, GW_OWNER)) flags |= SDL_WINDOW_SKIP_TASKBAR;
  if (win32::ClassNameOf(h) == "#32768") flags |= SDL_WINDOW_POPUP_MENU;
  std::string title = win32::WindowText(h);
  n.win = SDL_CreateWindow(title.c_str(), r.left, r.top, w, ht, flags);
  if (!n.win) return n;
  n.ren = SDL_CreateRenderer(n.win, -1, SDL_RENDERER_SOFTWARE);
  n.rect = r;
  return n;
}

// Brings the host windows in line with the layer's: new, gone, moved, resized, repainted.
void Sync() {
  State& s = S();
  std::vector<HWND> tops = VisibleTops();
  for (auto it = s.windows.begin(); it != s.windows.end();) {
    if (std::find(tops.begin(), tops.end(), it->first) == tops.end()) {
      Drop(it->second);
      {
        std::lock_guard<std::mutex> l(s.m);
        s.stats.erase(it->first);
      }
      it = s.windows.erase(it);
    } else {
      ++it;
    }
  }
  for (HWND h : tops) {
    RECT r;
    // Gone (or emptied) since it was listed: the next pass drops its host window.
    if (!GetWindowRect(h, &r) || r.right <= r.left || r.bottom <= r.top) continue;
    auto it = s.windows.find(h);
    if (it == s.windows.end()) {
      Native n = Open(h, r);
      if (!n.win) continue;
      it = s.windows.emplace(h, n).first;
    }
    Native& n = it->second;
    int w = r.right - r.left, ht = r.bottom - r.top;
    SDL_SetWindowAlwaysOnTop(n.win, (GetWindowLong(h, GWL_EXSTYLE) & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
    bool wasFull = n.fullscreen;
    Fullscreen(n, r);
    if (wasFull != n.fullscreen && n.tex) {  // a new host size: the whole picture again
      SDL_DestroyTexture(n.tex);
      n.tex = nullptr;
    }
    if (!EqualRect(&r, &n.rect) || wasFull != n.fullscreen) {
      bool place = !n.fullscreen && !wasFull;  // leaving full screen placed it already
      if (place && (r.left != n.rect.left || r.top != n.rect.top)) SDL_SetWindowPosition(n.win, r.left, r.top);
      if (w != n.rect.right - n.rect.left || ht != n.rect.bottom - n.rect.top) {
        if (place) SDL_SetWindowSize(n.win, w, ht);
        if (n.tex) SDL_DestroyTexture(n.tex);
        n.tex = nullptr;
      }
      n.rect = r;
    }
    if (!ColourKeyed(h)) Shape(h, n);  // a colour key shapes the window once it is composed
    // Nothing changed: nothing composed, nothing uploaded.
    RECT damage = gdi::TakeWindowDamage(h);
    if (!n.tex) damage = RECT{0, 0, w, ht};
    if (IsRectEmpty(&damage)) continue;
    gdi::Frame frame;
    std::vector<uint8_t> shown;
    bool keyed = ColourKeyed(h);
    gdi::ComposeWindow(h, &frame, keyed ? &shown : nullptr);
    if (keyed && frame.width == w && frame.height == ht) ShapeByKey(n, shown, w, ht);
    {
      std::lock_guard<std::mutex> l(s.m);
      ++s.stats[h].composed;
    }
    if (!n.tex) n.tex = SDL_CreateTexture(n.ren, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, ht);
    if (!n.tex || frame.width != w || frame.height != ht) continue;
    SDL_Rect area{damage.left, damage.top, damage.right - damage.left, damage.bottom - damage.top};
    SDL_UpdateTexture(n.tex, &area, frame.pixels.data() + size_t(damage.top) * w + damage.left, w * 4);
    Present(n);
    std::lock_guard<std::mutex> l(s.m);
    ++s.stats[h].uploaded;
    s.stats[h].lastUpload = damage;
  }
  // Activation in the layer raises the host window.
  HWND fg = GetForegroundWindow();
  if (fg != s.foreground) {
    s.foreground = fg;
    auto it = s.windows.find(fg);
    if (it != s.windows.end()) SDL_RaiseWindow(it->second.win);
  }
}

POINT ScreenPoint(uint32_t windowId, int x, int y) {
  HWND h = WindowOf(windowId);
  if (!h) return POINT{x, y};
  const Native& n = S().windows[h];
  if (n.fullscreen) return POINT{n.monitor.x + x, n.monitor.y + y};
  return POINT{n.rect.left + x, n.rect.top + y};
}

void Feed(const SDL_Event& e) {
  State& s = S();
  if (InjectKeyOrWheel(e, &s.lastKeyDown)) return;
  switch (e.type) {
    case SDL_MOUSEMOTION: {
      POINT p = ScreenPoint(e.motion.windowID, e.motion.x, e.motion.y);
      win32::InjectMouseMove(p.x, p.y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      POINT p = ScreenPoint(e.button.windowID, e.button.x, e.button.y);
      win32::MouseButton b = ButtonOf(e.button.button);
      win32::InjectMouseMove(p.x, p.y);
      win32::InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, p.x, p.y);
      break;
    }
    case SDL_WINDOWEVENT: {
      HWND h = WindowOf(e.window.windowID);
      if (!h) break;
      Native& n = s.windows[h];
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MOVED:
          if (n.fullscreen) break;  // the monitor's place, not the layer's
          // A move by the window manager: the layer's window follows (WM_MOVE, WM_WINDOWPOSCHANGED).
          if (e.window.data1 != n.rect.left || e.window.data2 != n.rect.top) {
            OffsetRect(&n.rect, e.window.data1 - n.rect.left, e.window.data2 - n.rect.top);
            SetWindowPos(h, nullptr, e.window.data1, e.window.data2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
          }
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (n.fullscreen) break;
          if (e.window.data1 != n.rect.right - n.rect.left || e.window.data2 != n.rect.bottom - n.rect.top) {
            n.rect.right = n.rect.left + e.window.data1;
            n.rect.bottom = n.rect.top + e.window.data2;
            if (n.tex) SDL_DestroyTexture(n.tex);
            n.tex = nullptr;
            SetWindowPos(h, nullptr, 0, 0, e.window.data1, e.window.data2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
          }
          break;
        case SDL_WINDOWEVENT_EXPOSED:  // the host lost what was shown: the texture holds it all
          if (n.tex) Present(n);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // Without a window manager the host focuses every window it shows; a window
          // that never activates (a popup menu) leaves the foreground where it was.
          if (GetForegroundWindow() != h && IsWindowEnabled(h) && !(GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_NOACTIVATE))
            SetForegroundWindow(h);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
          break;
      }
      break;
    }
    case SDL_QUIT:
      s.t.quit = true;
      break;
  }
}

void Run(int fps) {
  State& s = S();
  auto report = [&](bool ok) { s.t.Started(ok); };
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (!StartVideo()) {
    report(false);
    return;
  }
  // The screen the programs see is the host's.
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) win32::SetDesktopSize(bounds.w, bounds.h);
  SDL_StartTextInput();
  s.t.running = true;
  report(true);
  uint32_t period = static_cast<uint32_t>(1000 / (fps > 0 ? fps : 30));
  while (!s.t.stop) {
    uint32_t start = SDL_GetTicks();
    SDL_Event e;
    while (SDL_PollEvent(&e)) Feed(e);
    Sync();
    uint32_t spent = SDL_GetTicks() - start;
    if (spent < period) SDL_WaitEventTimeout(nullptr, static_cast<int>(period - spent));
  }
  for (auto& [h, n] : s.windows) Drop(n);
  s.windows.clear();
  {
    std::lock_guard<std::mutex> l(s.m);
    s.stats.clear();
  }
  s.t.running = false;
}

}  // namespace

bool StartNativeWindows(int fps) { return S().t.Start([fps] { Run(fps); }); }

void StopNativeWindows() { S().t.Stop(); }

bool NativeWindowsRunning() { return S().t.running; }
bool NativeQuitRequested() { return S().t.quit; }

NativeStats NativeWindowStats(HWND hwnd) {
  std::lock_guard<std::mutex> l(S().m);
  auto it = S().stats.find(hwnd);
  return it == S().stats.end() ? NativeStats{} : it->second;
}

}  // namespace display
