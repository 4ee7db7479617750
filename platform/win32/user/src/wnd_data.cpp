// Window text, window longs, properties, regions and layered attributes.
#include <cstring>

#include "wnd_internal.h"

using namespace win32::detail;

namespace {

// Reads and writes what a window carries: its text, its long values and extra bytes, named
// properties, shape region and layered settings. The data lives in the Wnd and is handled under
// the mutex, but messages and region hooks are called with the lock released, since they run other
// code. Region handles are opaque here; destroying, copying and hit-testing them is left to hooks
// installed from outside, with a plain fallback when none is set.
win32::RegionHooks& Hooks() {
  static win32::RegionHooks h;
  return h;
}

bool OwnThread(Wnd* w) { return w->thread == CurrentThread(); }

}  // namespace

namespace win32 {

// Replaces the whole set, so a hook left empty in the new one is switched off.
void SetRegionHooks(RegionHooks hooks) {
  Guard g(Mutex());
  Hooks() = std::move(hooks);
}

// The handle still belongs to the window; the caller must not destroy it.
HRGN WindowRegion(HWND h) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  return w ? w->region : nullptr;
}

namespace detail {

void DestroyRegion(HRGN rgn) {
  std::function<void(HRGN)> f;
  {
    Guard g(Mutex());
    // Copied so it can be called after the lock is released, even if the hooks are replaced
    // meanwhile.
    f = Hooks().destroy;
  }
  if (f) f(rgn);
}

bool RegionContains(HRGN rgn, int x, int y) {
  std::function<bool(HRGN, int, int)> f;
  {
    Guard g(Mutex());
    f = Hooks().contains;
  }
  // Without a hook every point counts as inside, so the window behaves as if it had no special
  // shape.
  return f ? f(rgn, x, y) : true;
}

}  // namespace detail
}  // namespace win32

int GetWindowTextLength(HWND h) {
  {
    Guard g(Mutex());
    Wnd* w = Find(h);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    // Another thread gets the stored text at once and does not wait for the owner to answer a
    // message. On the owning thread the message is sent, so the window procedure can supply its
    // own text.
    if (!OwnThread(w)) return static_cast<int>(w->text.size());
  }
  return static_cast<int>(SendMessage(h, WM_GETTEXTLENGTH, 0, 0));
}

int GetWindowText(HWND h, LPSTR buf, int size) {
  if (!buf || size <= 0) return 0;
  // Cleared first, so that a failed call leaves an empty string.
  buf[0] = 0;
  {
    Guard g(Mutex());
    Wnd* w = Find(h);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (!OwnThread(w)) {
      // Leaves room for the terminator: "Notepad" with size 5 gives "Note" and returns 4.
      size_t n = std::min(w->text.size(), static_cast<size_t>(size - 1));
      std::memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return static_cast<int>(n);
    }
  }
  return static_cast<int>(SendMessage(h, WM_GETTEXT, static_cast<WPARAM>(size),
                                      reinterpret_cast<LPARAM>(buf)));
}

BOOL SetWindowText(HWND h, LPCSTR text) {
  // The text travels as a pointer, which means nothing in another process, so such windows are
  // refused.
  if (!IsWindow(h) || IsRemote(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtr(HWND h, int index) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->inst);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    case GWLP_USERDATA: return w->userData;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  // Near the end of the extra bytes a LONG may still fit where a LONG_PTR does not. With 12 bytes,
  // and sizes of 4 and 8, index 4 reads 8 bytes and index 8 reads 4, widened with its sign.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= w->extra.size()) {
    LONG v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Returns the previous value, read through GetWindowLongPtr under the same lock. The style indexes
// also send a message before and after the change; the others store directly.
LONG_PTR SetWindowLongPtr(HWND h, int index, LONG_PTR value) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = GetWindowLongPtr(h, index);
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
      g.unlock();
      // The handler receives a pointer to ss and may alter styleNew, so the value stored below is
      // read from there and not from the argument.
      SendMessage(h, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      g.lock();
      // The handler may have destroyed the window, so the old pointer cannot be reused.
      w = Find(h);
      if (!w) return 0;
      DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
      // Visibility and the topmost band follow ShowWindow and SetWindowPos, never these bits.
      DWORD fixed = index == GWL_STYLE ? WS_VISIBLE : WS_EX_TOPMOST;
      // Takes the fixed bit from the current field and the rest from the request. A visible window
      // asked for 0x00CF0000 ends up with 0x10CF0000.
      field = (ss.styleNew & ~fixed) | (field & fixed);
      g.unlock();
      SendMessage(h, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      return old;
    }
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWLP_HINSTANCE: w->inst = reinterpret_cast<HINSTANCE>(value); return old;
    case GWLP_HWNDPARENT:
      // Changes the owner of a top-level window. For a child the value is ignored; moving it takes
      // SetParent.
      if (!w->parent) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID: w->id = static_cast<UINT_PTR>(value); return old;
    case GWLP_USERDATA: w->userData = value; return old;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= w->extra.size()) {
    LONG v = static_cast<LONG>(value);
    std::memcpy(w->extra.data() + index, &v, sizeof v);
    return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// The result is cut to 32 bits, so pointers need the LongPtr forms.
LONG GetWindowLong(HWND h, int index) { return static_cast<LONG>(GetWindowLongPtr(h, index)); }
LONG SetWindowLong(HWND h, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtr(h, index, value));
}

BOOL SetProp(HWND h, LPCSTR name, HANDLE data) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w || !name) return FALSE;
  // A numeric name is stored as text, so atom 0xC000 becomes "#49152"; GetProp and RemoveProp must
  // build the key the same way. Setting a name again replaces its value without freeing the old
  // one.
  w->props[IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : name] = data;
  return TRUE;
}

HANDLE GetProp(HWND h, LPCSTR name) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w || !name) return nullptr;
  auto it = w->props.find(IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : name);
  return it == w->props.end() ? nullptr : it->second;
}

// Hands the stored value back, and freeing it is left to the caller.
HANDLE RemoveProp(HWND h, LPCSTR name) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w || !name) return nullptr;
  auto it = w->props.find(IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name)) : name);
  if (it == w->props.end()) return nullptr;
  HANDLE v = it->second;
  w->props.erase(it);
  return v;
}

// On success the window takes over the region and Finalize destroys it later; when the handle is
// bad the caller still owns it. A null region removes the shape.
int SetWindowRgn(HWND h, HRGN rgn, BOOL redraw) {
  HRGN old = nullptr;
  {
    Guard g(Mutex());
    Wnd* w = Find(h);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    old = w->region;
    w->region = rgn;
  }
  // Setting the same region again must not destroy it, as the window still uses it.
  if (old && old != rgn) DestroyRegion(old);
  if (redraw) InvalidateRect(h, nullptr, TRUE);
  return 1;
}

int GetWindowRgn(HWND h, HRGN dst) {
  HRGN src;
  std::function<bool(HRGN, HRGN)> copy;
  {
    Guard g(Mutex());
    Wnd* w = Find(h);
    if (!w) return 0;  // ERROR
    src = w->region;
    copy = Hooks().copy;
  }
  if (!src) return 0;
  if (!copy || !copy(dst, src)) return 0;
  return 2;  // SIMPLEREGION or better: the region layer knows the exact kind
}

BOOL SetLayeredWindowAttributes(HWND h, COLORREF key, BYTE alpha, DWORD flags) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  // The extended style must be there first; the two error codes tell a plain window from a bad
  // handle.
  if (!w || !(w->exStyle & WS_EX_LAYERED)) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->layered = true;
  w->layerKey = key;
  w->layerAlpha = alpha;
  w->layerFlags = flags;
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND h, COLORREF* key, BYTE* alpha, DWORD* flags) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  // Fails until SetLayeredWindowAttributes has succeeded once, even if the window has the layered
  // style. Null output pointers are skipped.
  if (!w || !w->layered) return FALSE;
  if (key) *key = w->layerKey;
  if (alpha) *alpha = w->layerAlpha;
  if (flags) *flags = w->layerFlags;
  return TRUE;
}
