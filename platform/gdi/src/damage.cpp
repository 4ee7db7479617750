// What changed in top-level windows' pictures, for a consumer that uploads only that:
// the areas window DCs may have drawn in, and the whole window when its tree's
// geometry, styles, regions, layering or caption state changed.
#include <atomic>
#include <map>
#include <mutex>

#include "damage.h"
#include "win32/modal_ui.h"
#include "win32/metrics.h"
#include "win32/rect.h"
#include "win32/window.h"

namespace gdi {
namespace {

struct Top {
  RECT area{};  // window coordinates; empty: nothing drawn
  uint64_t look = 0;
  bool seen = false;
};

struct State {
  std::mutex m;
  std::atomic<bool> tracking{false};  // only once someone asks: headless programs keep nothing
  std::map<HWND, Top> tops;
  std::map<HDC, HWND> open;  // window DCs not yet released
};

State& S() {
  static auto* s = new State;
  return *s;
}

thread_local int composing = 0;

HWND TopOf(HWND h) {
  while (h && (GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = GetParent(h);
  return h;
}

// `area` of window h (its window coordinates) in its top-level window's.
RECT InTop(HWND h, HWND top, RECT area) {
  RECT w{}, t{};
  GetWindowRect(h, &w);
  GetWindowRect(top, &t);
  OffsetRect(&area, w.left - t.left, w.top - t.top);
  return area;
}

void Mix(uint64_t& hash, uint64_t v) {
  for (int i = 0; i < 8; ++i) {
    hash ^= (v >> (i * 8)) & 0xFF;
    hash *= 1099511628211ull;
  }
}

// Everything besides drawing that changes how a tree is composed.
void LookOf(HWND h, HWND top, uint64_t& hash) {
  LONG style = GetWindowLong(h, GWL_STYLE);
  Mix(hash, reinterpret_cast<uintptr_t>(h));
  Mix(hash, static_cast<uint32_t>(style));
  if (!(style & WS_VISIBLE)) return;
  RECT r = InTop(h, top, RECT{});
  RECT w{}, c{};
  GetWindowRect(h, &w);
  GetClientRect(h, &c);
  for (LONG v : {r.left, r.top, w.right - w.left, w.bottom - w.top, c.right, c.bottom}) Mix(hash, static_cast<uint32_t>(v));
  Mix(hash, static_cast<uint32_t>(GetWindowLong(h, GWL_EXSTYLE)));
  Mix(hash, reinterpret_cast<uintptr_t>(win32::WindowRegion(h)));
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  if (GetLayeredWindowAttributes(h, &key, &alpha, &flags)) Mix(hash, (uint64_t(key) << 16) | (uint64_t(alpha) << 8) | flags);
  if (h == top) {
    Mix(hash, GetForegroundWindow() == h);
    for (char ch : win32::WindowText(h)) Mix(hash, static_cast<unsigned char>(ch));
    for (const auto& it : win32::MenuBarView(h)) {
      for (char ch : it.text) Mix(hash, static_cast<unsigned char>(ch));
      Mix(hash, it.hot);
    }
  }
  for (HWND ch = GetWindow(h, GW_CHILD); ch; ch = GetWindow(ch, GW_HWNDNEXT)) LookOf(ch, top, hash);
}

void Add(RECT& to, const RECT& r) {
  if (IsRectEmpty(&r)) return;
  if (IsRectEmpty(&to)) to = r;
  else UnionRect(&to, &to, &r);
}

}  // namespace

void WindowDcOpened(HDC dc, HWND h) {
  if (!S().tracking || composing) return;
  std::lock_guard<std::mutex> l(S().m);
  S().open[dc] = h;
}

void WindowDcReleased(HDC dc, HWND h, const RECT& bounds) {
  State& s = S();
  if (!s.tracking) return;
  {
    std::lock_guard<std::mutex> l(s.m);
    s.open.erase(dc);
  }
  if (composing) return;  // what composition draws is in the picture it composes
  MarkDamage(h, bounds);
}

void MarkDamage(HWND h, const RECT& bounds) {
  State& s = S();
  if (!s.tracking) return;
  HWND top = TopOf(h);
  if (!top) return;
  RECT area = InTop(h, top, bounds);
  std::lock_guard<std::mutex> l(s.m);
  Add(s.tops[top].area, area);
}

ComposingScope::ComposingScope() { ++composing; }
ComposingScope::~ComposingScope() { --composing; }

}  // namespace gdi

RECT gdi::TakeWindowDamage(HWND top) {
  State& s = S();
  s.tracking = true;
  RECT w{};
  if (!IsWindow(top) || !GetWindowRect(top, &w)) {
    std::lock_guard<std::mutex> l(s.m);
    s.tops.erase(top);
    for (auto it = s.tops.begin(); it != s.tops.end();) it = IsWindow(it->first) ? std::next(it) : s.tops.erase(it);
    return RECT{};
  }
  RECT whole{0, 0, w.right - w.left, w.bottom - w.top};
  uint64_t look = 14695981039346656037ull;
  LookOf(top, top, look);
  std::map<HDC, HWND> open;
  Top t;
  {
    std::lock_guard<std::mutex> l(s.m);
    Top& at = s.tops[top];
    t = at;
    at.area = RECT{};
    at.look = look;
    at.seen = true;
    open = s.open;
  }
  RECT area = t.area;
  if (!t.seen || t.look != look) area = whole;
  // A DC still out may be drawing now: its window counts as changed until it is released.
  for (const auto& [dc, h] : open) {
    if (!IsWindow(h)) continue;
    if (TopOf(h) == top) {
      RECT r{};
      GetWindowRect(h, &r);
      Add(area, InTop(h, top, RECT{0, 0, r.right - r.left, r.bottom - r.top}));
    }
  }
  IntersectRect(&area, &area, &whole);
  return area;
}
