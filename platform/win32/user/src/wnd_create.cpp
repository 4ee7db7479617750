// Creating and destroying windows, and the tree between them.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "win32/menu.h"
#include "win32/metrics.h"
#include "wnd_internal.h"

using namespace win32::detail;

namespace {
// Creates and destroys windows, maintains the parent, owner and z-order links between them, and
// answers searches and walks over that tree. Creation enters the window in the tables under the
// mutex, then lets the lock go and sends the creation messages; destruction runs the other way,
// telling the window first and removing its record last. Window procedures and enumeration
// callbacks may create or destroy windows themselves, so code here works on copied handle lists
// and looks a handle up again after such calls. Top-level windows are also published outside the
// table, while children are not.
thread_local void (*t_createHook)(HWND) = nullptr;
}  // namespace

namespace win32 {
// Applies to the calling thread only. The hook runs once the window is in the table but before its
// first message; null turns it off.
void SetCreateWindowHook(void (*hook)(HWND)) { t_createHook = hook; }
}  // namespace win32

namespace win32::detail {

HWND CreateWithClass(DWORD exStyle, std::shared_ptr<WndClass> cls, const std::string& className,
                     LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menuOrId, HINSTANCE inst, LPVOID param);

}  // namespace win32::detail

namespace {

// Counts default-placed top-level windows; read and raised under the mutex.
int g_cascade = 0;

// The front of a list is the top of the z-order. Children go to the end, whatever their topmost
// flag. A topmost window goes to the front, and another goes just below the leading topmost ones:
// with A and B topmost, adding D to A, B, C gives A, B, D, C.
void InsertZ(std::vector<HWND>& list, HWND h, bool topmost, bool isChild) {
  if (isChild) {
    list.push_back(h);
    return;
  }
  auto pos = list.begin();
  if (!topmost) {
    while (pos != list.end()) {
      Wnd* o = Find(*pos);
      if (!o || !(o->exStyle & WS_EX_TOPMOST)) break;
      ++pos;
    }
  }
  list.insert(pos, h);
}

void Erase(std::vector<HWND>& v, HWND h) { v.erase(std::remove(v.begin(), v.end(), h), v.end()); }

void DestroyMenuTree(HMENU m) {
  if (m && IsMenu(m)) DestroyMenu(m);
}

// Tells a parent before its children. The destroying mark is set before the message goes out, so a
// handler that calls DestroyWindow again on the same window is turned away by FindLive. The child
// list is copied because handlers may change it while the lock is free.
void SendDestroy(HWND h) {
  std::vector<HWND> kids;
  {
    Guard g(Mutex());
    Wnd* w = Find(h);
    if (!w) return;
    w->destroying = true;
    kids = w->children;
  }
  CallProc(h, WM_DESTROY, 0, 0);
  for (HWND k : kids) SendDestroy(k);
}

// Removes the last traces of a window after its final message. Whatever needs the Wnd is done
// before RemoveWindow frees it, and the region and menu handles are carried out in locals to be
// destroyed once the lock is released.
void Finalize(HWND h) {
  HRGN region = nullptr;
  HMENU menu = nullptr;
  {
    Guard g(Mutex());
    Wnd* w = Find(h);
    if (!w) return;
    if (auto* sib = Siblings(w)) Erase(*sib, h);
    if (auto q = QueueOf(w->thread)) {
      // Timers and posted messages go with the window, so the queue cannot later deliver to a
      // handle that no longer exists.
      KillTimersOf(q.get(), h);
      auto& p = q->posted;
      p.erase(std::remove_if(p.begin(), p.end(), [&](const Queued& e) { return e.msg.hwnd == h; }),
              p.end());
    }
    for (auto& hh : TopLevel()) {
      Wnd* o = Find(hh);
      if (o && o->lastActivePopup == h) o->lastActivePopup = nullptr;
    }
    region = w->region;
    // A child has a numeric id in place of a menu, so there is nothing to destroy for it.
    if (!(w->style & WS_CHILD)) menu = w->menu;
    w->cls->windows--;
    RemoveWindow(h);
  }
  UnpublishWindow(h);
  ForgetInputWindow(h);
  if (region) DestroyRegion(region);
  DestroyMenuTree(menu);
}

// Works from the leaves up, the reverse of SendDestroy. A child must be finalized while its parent
// is still in the table, because Siblings finds the list to remove it from through the parent. The
// window's own record lasts until its WM_NCDESTROY handler has returned.
void SendNcDestroy(HWND h) {
  std::vector<HWND> kids;
  {
    Guard g(Mutex());
    Wnd* w = Find(h);
    if (!w) return;
    kids = w->children;
  }
  for (HWND k : kids) SendNcDestroy(k);
  CallProc(h, WM_NCDESTROY, 0, 0);
  Finalize(h);
}

}  // namespace

namespace win32::detail {

// Does the work for a class already found; cls must not be null. Placement and table entry happen
// under the lock, then the messages follow in order: WM_GETMINMAXINFO where it applies,
// WM_NCCREATE, WM_CREATE, the parent's notice, size and move, and lastly showing. Any of these
// handlers may destroy the window, which is why its existence is tested again along the way.
HWND CreateWithClass(DWORD exStyle, std::shared_ptr<WndClass> cls, const std::string& className,
                     LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menuOrId, HINSTANCE inst, LPVOID param) {
  bool child = (style & WS_CHILD) != 0;
  bool messageOnly = parent == HWND_MESSAGE;
  // HWND_MESSAGE is a marker and not a window that could be looked up. With WS_CHILD it therefore
  // ends in the error for a child without a parent.
  if (messageOnly) parent = nullptr;
  HWND owner = nullptr;
  auto w = std::make_unique<Wnd>();
  {
    Guard g(Mutex());
    if (parent) {
      Wnd* p = FindLive(parent);
      if (!p) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      // Only top-level windows act as owners: a dialog given a button as its parent is owned by
      // the window at the root above that button.
      if (!child) {
        while (p->parent) p = Find(p->parent);
        owner = p->hwnd;
      }
    } else if (child) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    if (!child) {
      // A default x replaces y as well. The first window lands at 80,60 and the third at 132,112;
      // after eight steps of 26 the ninth is back at 80,60.
      if (x == CW_USEDEFAULT) {
        x = 80 + 26 * (g_cascade % 8);
        y = 60 + 26 * (g_cascade % 8);
        ++g_cascade;
      }
      if (width == CW_USEDEFAULT) {
        width = 1024;
        height = 768;
      }
    } else {
      if (x == CW_USEDEFAULT) x = y = 0;
      if (width == CW_USEDEFAULT) width = height = 0;
    }
    w->hwnd = MakeHwnd();
    w->cls = cls;
    w->className = className;
    w->proc = cls->proc;
    // These three bits stay out of the stored style; the ShowWindow calls at the end bring them
    // into effect from the style argument.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so both must be present: a plain
    // border is not a caption.
    if ((style & WS_CAPTION) == WS_CAPTION && !child) w->style |= WS_CLIPSIBLINGS;
    w->exStyle = exStyle;
    if (!child && ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME)))
      w->exStyle |= WS_EX_WINDOWEDGE;
    w->parent = child ? parent : nullptr;
    w->owner = owner;
    w->rect = RECT{x, y, x + width, y + height};
    w->normal = w->rect;
    w->inst = inst;
    // The creating thread owns the window for life: DestroyWindow refuses other threads.
    w->thread = CurrentThread();
    w->extra.assign(cls->wndExtra, 0);
    w->messageOnly = messageOnly;
    // One argument with two meanings: a control id for a child, a menu handle for the rest.
    if (child)
      w->id = reinterpret_cast<UINT_PTR>(menuOrId);
    else
      w->menu = menuOrId;
    if (windowName && !IS_INTRESOURCE(windowName)) w->text = windowName;
    cls->windows++;
    Wnd* p = AddWindow(std::move(w));
    auto* sib = Siblings(p);
    InsertZ(*sib, p->hwnd, (exStyle & WS_EX_TOPMOST) != 0, child);
    w.reset();
    MyQueue();
    HWND h = p->hwnd;
    // From here on other code runs, so the lock must be free and only the handle h is used; p may
    // dangle as soon as a handler destroys the window.
    g.unlock();
    if (t_createHook) t_createHook(h);
    // The class menu is a fallback for a window given none. A stored "#101" is loaded as resource
    // 101, anything else by name.
    if (!child && !menuOrId && !cls->menuName.empty()) {
      const std::string& mn = cls->menuName;
      HMENU m = mn[0] == '#' ? LoadMenu(inst, MAKEINTRESOURCE(std::atoi(mn.c_str() + 1)))
                             : LoadMenu(inst, mn.c_str());
      Guard g2(Mutex());
      if (Wnd* q = Find(h)) q->menu = m;
    }
    // Carries the position and size after defaults were filled in, but the caller's full style,
    // including the show bits removed above.
    CREATESTRUCT cs{param, inst, menuOrId, parent, height, width, y, x,
                    static_cast<LONG>(style), windowName, className.c_str(), exStyle};
    if (!child || (style & WS_THICKFRAME)) {
      MINMAXINFO mmi{};
      mmi.ptMaxSize = POINT{GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
      mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
      mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
      CallProc(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }
    // Refusal at this stage skips WM_DESTROY and goes straight to WM_NCDESTROY and removal.
    if (!CallProc(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
      SendNcDestroy(h);
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    {
      Guard g2(Mutex());
      Wnd* q = Find(h);
      if (!q) return nullptr;
      q->created = true;
    }
    // Only -1 refuses here, and the window then takes the full DestroyWindow path, WM_DESTROY
    // included.
    if (CallProc(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
      DestroyWindow(h);
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if (!IsWindow(h)) return nullptr;
    if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
      SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, reinterpret_cast<UINT_PTR>(menuOrId)),
                  reinterpret_cast<LPARAM>(h));
    SendSizeMove(h, 0);
    // Message-only windows are never published, so searches from elsewhere do not meet them.
    if (!child && !messageOnly) PublishWindow(h);
    if (style & WS_MINIMIZE)
      ShowWindow(h, (style & WS_VISIBLE) ? SW_SHOWMINIMIZED : SW_MINIMIZE);
    else if (style & WS_MAXIMIZE)
      ShowWindow(h, SW_SHOWMAXIMIZED);
    else if (style & WS_VISIBLE)
      ShowWindow(h, child ? SW_SHOWNA : SW_SHOW);
    // Showing sends messages too, so the window may be gone by now.
    return IsWindow(h) ? h : nullptr;
  }
}

}  // namespace win32::detail

// The lock covers only the lookup; the shared pointer keeps the class alive afterwards even if it
// is unregistered meanwhile. Passing cls->name gives the window its registered spelling, also when
// the caller named the class by atom.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, HINSTANCE inst, LPVOID param) {
  std::shared_ptr<WndClass> cls;
  {
    Guard g(Mutex());
    cls = FindClass(className, inst);
  }
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  return CreateWithClass(exStyle, cls, cls->name, windowName, style, x, y, width, height, parent,
                         menuOrId, inst, param);
}

// Runs on the window's own thread only. Owned windows go first, then the window is hidden, the
// parent is told, and WM_DESTROY and WM_NCDESTROY pass through the subtree. Everything needed
// later is copied up front, because the Wnd may not be touched once the lock is free.
BOOL DestroyWindow(HWND h) {
  std::vector<HWND> owned;
  bool child, wasActive = false, visible;
  HWND parent, owner;
  UINT_PTR id;
  DWORD exStyle;
  {
    Guard g(Mutex());
    Wnd* w = FindLive(h);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->thread != CurrentThread()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    for (HWND t : TopLevel()) {
      Wnd* o = Find(t);
      // Windows already being destroyed are left out, as their own destruction is under way
      // further up the call stack.
      if (o && o->owner == h && !o->destroying) owned.push_back(t);
    }
    child = (w->style & WS_CHILD) != 0;
    visible = (w->style & WS_VISIBLE) != 0;
    parent = w->parent;
    owner = w->owner;
    id = w->id;
    exStyle = w->exStyle;
    if (auto q = MyQueue()) wasActive = q->active == h;
  }
  for (HWND o : owned) DestroyWindow(o);
  if (visible)
    SetWindowPos(h, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
    SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, id), reinterpret_cast<LPARAM>(h));
  SendDestroy(h);
  {
    Guard g(Mutex());
    ForgetWindow(h);
  }
  SendNcDestroy(h);
  if (wasActive) {
    HWND next = nullptr;
    {
      Guard g(Mutex());
      Wnd* o = FindLive(owner);
      // A visible, enabled owner is the first choice for activation. Failing that, the topmost
      // visible window of this thread takes over, message-only ones excluded.
      if (o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) next = owner;
      for (size_t i = 0; !next && i < TopLevel().size(); ++i) {
        Wnd* t = Find(TopLevel()[i]);
        if (t && !t->destroying && t->thread == CurrentThread() && (t->style & WS_VISIBLE) &&
            !t->messageOnly)
          next = t->hwnd;
      }
    }
    if (next) SetActiveWindow(next);
  }
  return TRUE;
}

// A window being destroyed still counts until Finalize removes it. The desktop has no table entry
// and is accepted by its handle.
BOOL IsWindow(HWND h) {
  if (!h) return FALSE;
  if (IsRemote(h)) return RemoteWindowExists(h) ? TRUE : FALSE;
  Guard g(Mutex());
  return Find(h) != nullptr || h == GetDesktopWindow();
}

// The process part of this value is 0, so it cannot equal a handle from MakeHwnd.
HWND GetDesktopWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10)); }

// Falls back to the owner for a top-level window; GetAncestor with GA_PARENT gives the desktop
// there.
HWND GetParent(HWND h) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return w->parent ? w->parent : w->owner;
}

HWND SetParent(HWND h, HWND newParent) {
  Guard g(Mutex());
  Wnd* w = FindLive(h);
  if (!w || (newParent && !FindLive(newParent))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Walks up from the new parent; meeting h would mean hanging a window beneath itself, and later
  // walks up the tree would never end.
  for (HWND p = newParent; p; p = Find(p) ? Find(p)->parent : nullptr)
    if (p == h) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  HWND old = w->parent ? w->parent : GetDesktopWindow();
  // The screen position is taken while the old parent still applies, so the window keeps its place
  // on screen. At 300,200 under a parent whose client area starts at 100,50 it is stored as
  // 200,150.
  RECT screen = ScreenRect(w);
  if (auto* sib = Siblings(w)) Erase(*sib, h);
  bool wasTop = !w->parent;
  w->parent = newParent;
  if (newParent) {
    w->style |= WS_CHILD;
    w->style &= ~WS_POPUP;
    w->owner = nullptr;
    POINT o = ClientOrigin(Find(newParent));
    w->rect = RECT{screen.left - o.x, screen.top - o.y, screen.right - o.x, screen.bottom - o.y};
  } else {
    w->style &= ~WS_CHILD;
    w->rect = screen;
  }
  InsertZ(*Siblings(w), h, (w->exStyle & WS_EX_TOPMOST) != 0, newParent != nullptr);
  g.unlock();
  // Only crossing between top-level and child changes publication; a move from one parent to
  // another does neither.
  if (wasTop && newParent) UnpublishWindow(h);
  if (!wasTop && !newParent) PublishWindow(h);
  return old;
}

HWND GetAncestor(HWND h, UINT flags) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent ? w->parent : GetDesktopWindow();
    case GA_ROOT:
      while (w->parent) w = Find(w->parent);
      return w->hwnd;
    case GA_ROOTOWNER:
      // Climbs to the root, steps to its owner and repeats, until a root has no owner left.
      for (;;) {
        while (w->parent) w = Find(w->parent);
        Wnd* o = w->owner ? Find(w->owner) : nullptr;
        if (!o) return w->hwnd;
        w = o;
      }
  }
  return nullptr;
}

// Next means further down the z-order and previous means further up. At either end of the list the
// result is null, with no error set.
HWND GetWindow(HWND h, UINT cmd) {
  Guard g(Mutex());
  if (h == GetDesktopWindow() && cmd == GW_CHILD) return TopLevel().empty() ? nullptr : TopLevel()[0];
  Wnd* w = Find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto* sib = Siblings(w);
  auto it = sib ? std::find(sib->begin(), sib->end(), h) : std::vector<HWND>::iterator{};
  switch (cmd) {
    case GW_HWNDFIRST: return sib && !sib->empty() ? sib->front() : nullptr;
    case GW_HWNDLAST: return sib && !sib->empty() ? sib->back() : nullptr;
    case GW_HWNDNEXT: return sib && it != sib->end() && it + 1 != sib->end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return sib && it != sib->end() && it != sib->begin() ? *(it - 1) : nullptr;
    case GW_OWNER: return w->owner;
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front();
    case GW_ENABLEDPOPUP:
      for (HWND t : TopLevel()) {
        Wnd* o = Find(t);
        if (o && o->owner == h && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return t;
      }
      return nullptr;
  }
  return nullptr;
}

HWND GetTopWindow(HWND h) {
  if (!h) h = GetDesktopWindow();
  return GetWindow(h, GW_CHILD);
}

// Follows parents only: an owned window is not a child, nor is a window a child of itself.
BOOL IsChild(HWND parent, HWND h) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  while (w && w->parent) {
    if (w->parent == parent) return TRUE;
    w = Find(w->parent);
  }
  return FALSE;
}

HWND GetLastActivePopup(HWND owner) {
  Guard g(Mutex());
  Wnd* w = Find(owner);
  if (!w) return nullptr;
  Wnd* p = FindLive(w->lastActivePopup);
  // The owner itself is the answer when the remembered popup is gone, being destroyed or hidden.
  return p && (p->style & WS_VISIBLE) ? p->hwnd : owner;
}

namespace {

// Lists a window before its own descendants. The caller must hold the mutex.
void Collect(HWND parent, std::vector<HWND>* out) {
  Wnd* w = Find(parent);
  if (!w) return;
  for (HWND k : w->children) {
    out->push_back(k);
    Collect(k, out);
  }
}

}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lParam) {
  std::vector<HWND> list;
  {
    Guard g(Mutex());
    if (!parent || parent == GetDesktopWindow()) {
      for (HWND t : TopLevel()) {
        list.push_back(t);
        Collect(t, &list);
      }
    } else {
      Collect(parent, &list);
    }
  }
  // The callback runs without the lock on a copied list, and handles that died meanwhile are
  // skipped. Stopping early still returns TRUE here, unlike in EnumWindows.
  for (HWND h : list)
    if (IsWindow(h) && !fn(h, lParam)) break;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC fn, LPARAM lParam) {
  std::vector<HWND> list;
  {
    Guard g(Mutex());
    for (HWND t : TopLevel())
      if (!Find(t)->messageOnly) list.push_back(t);
  }
  for (HWND h : list)
    if (IsWindow(h) && !fn(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC fn, LPARAM lParam) {
  std::vector<HWND> list;
  {
    Guard g(Mutex());
    for (HWND t : TopLevel())
      if (Find(t)->thread == threadId && !Find(t)->messageOnly) list.push_back(t);
  }
  for (HWND h : list)
    if (IsWindow(h) && !fn(h, lParam)) return FALSE;
  return TRUE;
}

// For another process's window only the process id is filled in and the thread comes back as 0, so
// a 0 result does not by itself mean a bad handle.
DWORD GetWindowThreadProcessId(HWND h, LPDWORD processId) {
  if (IsRemote(h)) {
    if (!RemoteWindowExists(h)) return 0;
    if (processId) *processId = ProcessOfHwnd(h);
    return 0;
  }
  Guard g(Mutex());
  Wnd* w = Find(h);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (processId) *processId = ProcessOfHwnd(h);
  return w->thread;
}

namespace {

// A null class or title matches anything. Class names ignore case, while the title must be equal
// to the letter.
bool Matches(Wnd* w, LPCSTR cls, LPCSTR title) {
  if (cls) {
    if (IS_INTRESOURCE(cls)) {
      if (w->cls->atom != static_cast<ATOM>(reinterpret_cast<uintptr_t>(cls))) return false;
    } else if (strcasecmp(w->className.c_str(), cls) != 0) {
      return false;
    }
  }
  return !title || w->text == title;
}

}  // namespace

// Searches this process first, then other processes if the search is for top-level windows. A
// starting handle from another process means the local part was already covered, so it is skipped.
HWND FindWindowEx(HWND parent, HWND after, LPCSTR cls, LPCSTR title) {
  bool top = !parent || parent == GetDesktopWindow();
  bool afterRemote = after && IsRemote(after);
  if (!afterRemote) {
    Guard g(Mutex());
    std::vector<HWND> list;
    if (top) {
      list = TopLevel();
    } else if (parent == HWND_MESSAGE) {
      for (HWND t : TopLevel())
        if (Find(t)->messageOnly) list.push_back(t);
    } else if (Wnd* p = Find(parent)) {
      list = p->children;
    } else {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    auto it = list.begin();
    if (after) {
      it = std::find(list.begin(), list.end(), after);
      if (it != list.end()) ++it;
    }
    for (; it != list.end(); ++it) {
      Wnd* w = FindLive(*it);
      if (w && (top ? !w->messageOnly : true) && Matches(w, cls, title)) return *it;
    }
  }
  // Atoms are numbered separately in each process, so a class given by atom is not looked for
  // outside.
  if (!top || (cls && IS_INTRESOURCE(cls))) return nullptr;
  return FindRemoteWindow(cls, title, afterRemote ? after : nullptr);
}

HWND FindWindow(LPCSTR cls, LPCSTR title) { return FindWindowEx(nullptr, nullptr, cls, title); }

namespace win32 {

std::string ClassNameOf(HWND h) {
  Guard g(Mutex());
  Wnd* w = Find(h);
  return w ? w->className : std::string();
}

std::string WindowText(HWND h) {
  int n = GetWindowTextLength(h);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  int got = GetWindowText(h, s.data(), n + 1);
  // The text may change between the two calls, so the string is cut to what was actually copied.
  s.resize(static_cast<size_t>(got));
  return s;
}

}  // namespace win32
