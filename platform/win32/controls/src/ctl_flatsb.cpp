// Flat scroll bars: the calls are recorded and the window's own bars do the work.
#include <map>
#include <mutex>

#include "ctl_internal.h"

namespace {

// Records which windows have flat scroll bars and the properties set on them, in one map guarded
// by one mutex. The scrolling calls pass straight to the ordinary scroll bar functions and work
// without InitializeFlatSB, while setting a property requires it.
struct Flat {
  std::map<UINT, INT_PTR> props;
};

// Allocated and never deleted, like the map below, so both stay usable while static objects are
// destroyed at exit.
std::mutex& Mutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<HWND, Flat>& Windows() {
  static auto* m = new std::map<HWND, Flat>;
  return *m;
}

}  // namespace

BOOL InitializeFlatSB(HWND h) {
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(Mutex());
  // Creates an empty entry when there is none. A repeated call keeps the properties already set.
  Windows()[h];
  return TRUE;
}

HRESULT UninitializeFlatSB(HWND h) {
  std::lock_guard<std::mutex> g(Mutex());
  return Windows().erase(h) ? S_OK : S_FALSE;
}

BOOL FlatSB_SetScrollProp(HWND h, UINT index, INT_PTR value, BOOL) {
  std::lock_guard<std::mutex> g(Mutex());
  auto it = Windows().find(h);
  if (it == Windows().end()) return FALSE;
  it->second.props[index] = value;
  return TRUE;
}

BOOL FlatSB_GetScrollProp(HWND h, UINT index, LPINT value) {
  INT_PTR v = 0;
  // Takes no lock of its own: FlatSBProp locks the same non-recursive mutex, and holding it here
  // would deadlock.
  if (!value || !win32::FlatSBProp(h, index, &v)) return FALSE;
  *value = static_cast<int>(v);
  return TRUE;
}

int FlatSB_SetScrollInfo(HWND h, int bar, LPCSCROLLINFO si, BOOL redraw) { return SetScrollInfo(h, bar, si, redraw); }
BOOL FlatSB_GetScrollInfo(HWND h, int bar, LPSCROLLINFO si) { return GetScrollInfo(h, bar, si); }
int FlatSB_SetScrollPos(HWND h, int bar, int pos, BOOL redraw) { return SetScrollPos(h, bar, pos, redraw); }
int FlatSB_GetScrollPos(HWND h, int bar) { return GetScrollPos(h, bar); }
BOOL FlatSB_SetScrollRange(HWND h, int bar, int minPos, int maxPos, BOOL redraw) {
  return SetScrollRange(h, bar, minPos, maxPos, redraw);
}
BOOL FlatSB_ShowScrollBar(HWND h, int bar, BOOL show) { return ShowScrollBar(h, bar, show); }
BOOL FlatSB_EnableScrollBar(HWND h, int bar, UINT arrows) { return EnableScrollBar(h, static_cast<UINT>(bar), arrows); }

namespace win32 {

bool IsFlatSB(HWND h) {
  std::lock_guard<std::mutex> g(Mutex());
  // An entry can outlive its window, as only UninitializeFlatSB removes it, so the window is
  // checked as well.
  return Windows().count(h) > 0 && IsWindow(h);
}

// Returns false both for a window without an entry and for a property never set. A null value
// pointer just tests for presence.
bool FlatSBProp(HWND h, UINT index, INT_PTR* value) {
  std::lock_guard<std::mutex> g(Mutex());
  auto it = Windows().find(h);
  if (it == Windows().end()) return false;
  auto p = it->second.props.find(index);
  if (p == it->second.props.end()) return false;
  if (value) *value = p->second;
  return true;
}

}  // namespace win32
