// Window classes, handles and the table of windows.
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <strings.h>
#include <unordered_map>

#include "wnd_internal.h"

namespace win32::detail {
namespace {

// Keeps this process's window classes, its windows by handle and the order of its top-level
// windows, and serves the calls that register, look up, read and change classes. The tables have
// no lock of their own: the public calls reach them under one recursive mutex, and the small
// helpers expect it to be held. Being recursive, it lets one locked call use another, as
// SetClassLongPtr does with GetClassLongPtr. A registered class is shared with the windows made
// from it, and its window count decides whether it may be unregistered.
struct Tables {
  std::unordered_map<HWND, std::unique_ptr<Wnd>> windows;
  std::vector<std::shared_ptr<WndClass>> classes;
  std::vector<HWND> topLevel;
  ATOM nextAtom = 0xC000;
};

Tables& T() {
  static Tables* t = new Tables;  // outlives threads that end after main
  return *t;
}

bool SameName(const std::string& a, LPCSTR b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

// Never destroyed, so a thread still running during exit can lock it.
std::recursive_mutex& Mutex() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

// Packs the process id above a 20-bit serial, so the creating process can be read back from the
// handle alone. Process 0x4D2 with serial 0x100 gives 0x4D200100.
HWND MakeHwnd() {
  static std::atomic<uint32_t> serial{0x100};
  uint32_t s = serial.fetch_add(1) & 0xFFFFF;
  // The low 20 bits come round to 0 when the counter wraps; that serial is skipped by drawing
  // again.
  if (s == 0) s = serial.fetch_add(1) & 0xFFFFF;
  uintptr_t v = (static_cast<uintptr_t>(getpid()) << 20) | s;
  return reinterpret_cast<HWND>(v);
}

DWORD ProcessOfHwnd(HWND h) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(h) >> 20); }

// Process 0 counts as local, so null and the small desktop handle are not taken for another
// process's windows.
bool IsRemote(HWND h) {
  DWORD pid = ProcessOfHwnd(h);
  return pid != 0 && pid != static_cast<DWORD>(getpid());
}

// The table owns the result, which is good only while the mutex is held; once the lock is let go,
// look the handle up again. Windows in the middle of destruction are still found.
Wnd* Find(HWND h) {
  auto it = T().windows.find(h);
  return it == T().windows.end() ? nullptr : it->second.get();
}

// Refuses windows already marked by SendDestroy, so that a new child or a second destroy cannot
// start on them.
Wnd* FindLive(HWND h) {
  Wnd* w = Find(h);
  return w && !w->destroying ? w : nullptr;
}

Wnd* AddWindow(std::unique_ptr<Wnd> w) {
  // Taken before the move empties w. The Wnd stays at this address when the map grows, because the
  // map holds only a pointer to it.
  Wnd* p = w.get();
  T().windows[w->hwnd] = std::move(w);
  return p;
}

// Frees the Wnd, so no pointer to it may be used afterwards.
void RemoveWindow(HWND h) { T().windows.erase(h); }

std::vector<HWND> AllWindows() {
  std::vector<HWND> out;
  for (auto& [h, w] : T().windows) out.push_back(h);
  return out;
}

std::vector<HWND>& TopLevel() { return T().topLevel; }

// Picks the list by w->parent, so fetch it before changing that field. Null means the parent is no
// longer in the table.
std::vector<HWND>* Siblings(Wnd* w) {
  if (w->parent) {
    Wnd* p = Find(w->parent);
    return p ? &p->children : nullptr;
  }
  return &T().topLevel;
}

// The instance plays no part in the search: a class is visible to every module in the process. A
// small integer in place of the name is compared with the atoms, and a real string is compared
// without regard to case.
std::shared_ptr<WndClass> FindClass(LPCSTR name, HINSTANCE) {
  if (!name) return nullptr;
  for (auto& c : T().classes) {
    if (IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))
                             : SameName(c->name, name))
      return c;
  }
  return nullptr;
}

ATOM AddClass(std::shared_ptr<WndClass> c) {
  c->atom = T().nextAtom++;
  T().classes.push_back(c);
  return c->atom;
}

bool RemoveClass(const std::shared_ptr<WndClass>& c) {
  auto& v = T().classes;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (*it == c) {
      v.erase(it);
      return true;
    }
  return false;
}

}  // namespace win32::detail

using namespace win32::detail;

namespace {

ATOM Register(const WNDCLASSEX& wc) {
  if (!wc.lpszClassName || !wc.lpfnWndProc || IS_INTRESOURCE(wc.lpszClassName) ||
      !*wc.lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Guard g(Mutex());
  // Since the lookup ignores case and instance, "Edit" and "EDIT" clash even when two modules
  // register them.
  if (FindClass(wc.lpszClassName, wc.hInstance)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WndClass>();
  c->name = wc.lpszClassName;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->clsExtra = wc.cbClsExtra > 0 ? wc.cbClsExtra : 0;
  c->wndExtra = wc.cbWndExtra > 0 ? wc.cbWndExtra : 0;
  c->inst = wc.hInstance;
  c->icon = wc.hIcon;
  c->iconSm = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  // A menu given by number is kept as text, so 101 becomes "#101"; CreateWithClass turns it back
  // into a number when it loads the menu.
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) c->menuName = wc.lpszMenuName;
  else if (wc.lpszMenuName)
    c->menuName = "#" + std::to_string(reinterpret_cast<uintptr_t>(wc.lpszMenuName));
  c->extra.assign(c->clsExtra, 0);
  return AddClass(c);
}

void Fill(const WndClass& c, WNDCLASSEX* out) {
  out->style = c.style;
  out->lpfnWndProc = c.proc;
  out->cbClsExtra = c.clsExtra;
  out->cbWndExtra = c.wndExtra;
  out->hInstance = c.inst;
  out->hIcon = c.icon;
  out->hIconSm = c.iconSm;
  out->hCursor = c.cursor;
  out->hbrBackground = c.background;
  out->lpszMenuName = nullptr;
  // Points into the class's own string, so the caller may use it only while the class exists.
  out->lpszClassName = c.name.c_str();
}

}  // namespace

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEX ex{sizeof(WNDCLASSEX), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra,
                wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName,
                wc->lpszClassName, nullptr};
  return Register(ex);
}

ATOM RegisterClassEx(const WNDCLASSEX* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(*wc);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE inst) {
  Guard g(Mutex());
  auto c = FindClass(className, inst);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // CreateWithClass raises this count and Finalize lowers it, so a class stays registered until
  // its last window is fully gone.
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  return RemoveClass(c) ? TRUE : FALSE;
}

BOOL GetClassInfoEx(HINSTANCE inst, LPCSTR className, WNDCLASSEX* out) {
  Guard g(Mutex());
  auto c = FindClass(className, inst);
  if (!c || !out) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  Fill(*c, out);
  return c->atom;
}

BOOL GetClassInfo(HINSTANCE inst, LPCSTR className, WNDCLASS* out) {
  WNDCLASSEX ex{};
  if (!out || !GetClassInfoEx(inst, className, &ex)) return FALSE;
  *out = WNDCLASS{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance,
                  ex.hIcon, ex.hCursor, ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buf, int size) {
  std::string name = win32::ClassNameOf(hwnd);
  if (name.empty() || !buf || size <= 0) {
    if (name.empty()) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // One byte is kept for the terminator: "Button" with size 4 yields "But" and returns 3.
  size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
  std::memcpy(buf, name.data(), n);
  buf[n] = 0;
  return static_cast<int>(n);
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  Guard g(Mutex());
  Wnd* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  WndClass& c = *w->cls;
  switch (index) {
    case GCL_STYLE: return c.style;
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.iconSm);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
  }
  // The whole value must fit in the extra bytes. With 16 of them and an 8-byte value, index 8 is
  // accepted and 9 is not. The copy by memcpy allows offsets that are not aligned.
  if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
    ULONG_PTR v;
    std::memcpy(&v, c.extra.data() + index, sizeof v);
    return v;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Keeps the low 32 bits only, so pointer-sized values need GetClassLongPtr.
DWORD GetClassLong(HWND hwnd, int index) { return static_cast<DWORD>(GetClassLongPtr(hwnd, index)); }

ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Guard g(Mutex());
  Wnd* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  ULONG_PTR old = GetClassLongPtr(hwnd, index);
  WndClass& c = *w->cls;
  switch (index) {
    case GCL_STYLE: c.style = static_cast<UINT>(value); break;
    case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c.icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: c.iconSm = reinterpret_cast<HICON>(value); break;
    case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); break;
    // Reaches only windows created from now on, since CreateWithClass copies the procedure into
    // the window.
    case GCLP_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); break;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= c.extra.size()) {
        std::memcpy(c.extra.data() + index, &value, sizeof value);
      } else {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
      }
  }
  return old;
}
