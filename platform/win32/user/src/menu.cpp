// Menus as handles; TrackPopupMenu asks the scripted-modal queue for its choice.
#include "win32/menu.h"

#include <cstring>
#include <map>
#include <mutex>

#include "win32/message.h"
#include "win32/resource.h"
#include "win32/window.h"
#include "modal_internal.h"
#include "wnd_internal.h"

namespace {

// Keeps menus in a process-wide handle table, where each menu is a list of items that refer to
// sub-menus by handle. Calls that edit or query an item by position or command find it through
// Locate. The tracking functions tell the owner that a menu opens, take a choice from a queued
// script or from RunMenuLoop, and hand it back or post it as WM_COMMAND. The table's lock is not
// held while those messages are sent, since a handler may change the menus.
struct Item {
  UINT flags = 0;
  UINT_PTR id = 0;
  std::string text;
  HMENU sub = nullptr;
};

struct Menu {
  bool popup = false;
  std::vector<Item> items;
};

struct Menus {
  // Recursive because GetSystemMenu calls AppendMenu while holding it.
  std::recursive_mutex m;
  std::map<HMENU, Menu> all;
  // An entry can outlive its menu when that is destroyed by handle, so GetSystemMenu checks it
  // with Get before use.
  std::map<HWND, HMENU> system;
  uintptr_t next = 0x60000;
  std::function<const win32::MenuTemplate*(HINSTANCE, LPCSTR)> lookup;
};

Menus& M() {
  static auto* m = new Menus;
  return *m;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// The caller must hold the lock. The pointer survives adding or erasing other menus, as map nodes
// do not move, but not the erasing of this one.
Menu* Get(HMENU h) {
  auto it = M().all.find(h);
  return it == M().all.end() ? nullptr : &it->second;
}

HMENU New(bool popup) {
  HMENU h = reinterpret_cast<HMENU>(M().next++);
  M().all[h].popup = popup;
  return h;
}

// The item an (item, MF_BYPOSITION/MF_BYCOMMAND) pair names, searching sub-menus by command.
bool Locate(HMENU h, UINT item, UINT flags, Menu** menu, size_t* index) {
  // An item may still refer to a sub-menu that was destroyed; the search simply finds nothing
  // there.
  Menu* m = Get(h);
  if (!m) return false;
  // Positions count separators and stay within this menu; only a search by command goes down into
  // sub-menus.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return false;
    *menu = m;
    *index = item;
    return true;
  }
  // This menu's own items come before any sub-menu, so an id used in both resolves here. Items
  // with a sub-menu have id 0 and are passed over, or a search for command 0 would hit them.
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (!m->items[i].sub && m->items[i].id == item && !(m->items[i].flags & MF_SEPARATOR)) {
      *menu = m;
      *index = i;
      return true;
    }
  }
  for (auto& it : m->items)
    if (it.sub && Locate(it.sub, item, flags, menu, index)) return true;
  return false;
}

Item MakeItem(UINT flags, UINT_PTR newItem, LPCSTR text) {
  Item it;
  // These bits tell the call what to do and are not state of the item, so they must not show up
  // later in GetMenuState.
  it.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
  if (flags & MF_POPUP) {
    it.sub = reinterpret_cast<HMENU>(newItem);
    if (Menu* s = Get(it.sub)) s->popup = true;
  } else {
    it.id = newItem;
  }
  // For bitmap and owner-drawn items the pointer carries a handle or application data, not a
  // string, and must not be read as text.
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) it.text = text;
  return it;
}

void Destroy(HMENU h) {
  Menu* m = Get(h);
  if (!m) return;
  // The sub-menu handles are copied out because erasing the menu frees its items. Erasing before
  // the recursion also means a menu reached a second time is already gone, which ends the walk.
  std::vector<HMENU> subs;
  for (auto& it : m->items)
    if (it.sub) subs.push_back(it.sub);
  M().all.erase(h);
  for (HMENU s : subs) Destroy(s);
}

void List(HMENU h, int depth, std::vector<win32::ModalItem>* out) {
  Menu* m = Get(h);
  if (!m) return;
  for (auto& it : m->items) {
    // An item is followed at once by the contents of its sub-menu, one level deeper: File at depth
    // 0, then its Open at depth 1, then Edit at depth 0.
    out->push_back(win32::ModalItem{it.text, static_cast<UINT>(it.id), static_cast<UINT>(it.flags | (it.sub ? MF_POPUP : 0)), depth});
    if (it.sub) List(it.sub, depth + 1, out);
  }
}

std::vector<HMENU> Popups(HMENU h) {
  std::vector<HMENU> out;
  Menu* m = Get(h);
  if (!m) return out;
  for (auto& it : m->items)
    if (it.sub) {
      out.push_back(it.sub);
      for (HMENU s : Popups(it.sub)) out.push_back(s);
    }
  return out;
}

HMENU Build(const std::vector<win32::MenuTemplateItem>& items, bool popup) {
  HMENU h;
  {
    Lock l(M().m);
    h = New(popup);
  }
  for (auto& t : items) {
    // Children alone make an item a sub-menu, even without MF_POPUP. The separator bit is cleared
    // because MakeItem would drop the text otherwise.
    if (t.flags & MF_POPUP || !t.children.empty()) {
      HMENU sub = Build(t.children, true);
      AppendMenu(h, (t.flags | MF_POPUP) & ~MF_SEPARATOR, reinterpret_cast<UINT_PTR>(sub), t.text.c_str());
    } else {
      AppendMenu(h, t.flags, t.id, t.text.c_str());
    }
  }
  return h;
}

}  // namespace

HMENU CreateMenu() {
  Lock l(M().m);
  return New(false);
}

HMENU CreatePopupMenu() {
  Lock l(M().m);
  return New(true);
}

BOOL IsMenu(HMENU h) {
  Lock l(M().m);
  return Get(h) ? TRUE : FALSE;
}

BOOL DestroyMenu(HMENU h) {
  Lock l(M().m);
  if (!Get(h)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  Destroy(h);
  return TRUE;
}

BOOL AppendMenu(HMENU h, UINT flags, UINT_PTR newItem, LPCSTR text) {
  Lock l(M().m);
  Menu* m = Get(h);
  // With MF_POPUP the new item value is a menu handle, which must be in the table already. The
  // sub-menu is referred to, not copied, so later changes to it show here.
  if (!m || ((flags & MF_POPUP) && !Get(reinterpret_cast<HMENU>(newItem)))) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  m->items.push_back(MakeItem(flags, newItem, text));
  return TRUE;
}

BOOL InsertMenu(HMENU h, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text) {
  Lock l(M().m);
  Menu* m = Get(h);
  if (!m || ((flags & MF_POPUP) && !Get(reinterpret_cast<HMENU>(newItem)))) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  Menu* at = m;
  size_t index = m->items.size();
  // An unknown position means the end, an unknown command is an error. In a menu of 3 items,
  // position 7 with MF_BYPOSITION inserts at index 3. A command found in a sub-menu moves the
  // insertion into that sub-menu, which is why Locate sets both the menu and the index.
  if (position != static_cast<UINT>(-1) && !Locate(h, position, flags, &at, &index)) {
    if (!(flags & MF_BYPOSITION)) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return FALSE;
    }
    at = m;
    index = m->items.size();
  }
  at->items.insert(at->items.begin() + static_cast<long>(index), MakeItem(flags, newItem, text));
  return TRUE;
}

BOOL ModifyMenu(HMENU h, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text) {
  Lock l(M().m);
  Menu* m;
  size_t i;
  if (!Locate(h, position, flags, &m, &i)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // Read before the item is overwritten. The old sub-menu is destroyed unless the new item refers
  // to the same one.
  HMENU oldSub = m->items[i].sub;
  m->items[i] = MakeItem(flags, newItem, text);
  if (oldSub && oldSub != m->items[i].sub) Destroy(oldSub);
  return TRUE;
}

namespace {

// Shared by DeleteMenu, which destroys the item's sub-menu too, and RemoveMenu, which leaves it in
// the table so the caller can attach it elsewhere or must destroy it.
BOOL Remove(HMENU h, UINT position, UINT flags, bool destroySub) {
  Lock l(M().m);
  Menu* m;
  size_t i;
  if (!Locate(h, position, flags, &m, &i)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  HMENU sub = m->items[i].sub;
  m->items.erase(m->items.begin() + static_cast<long>(i));
  if (sub && destroySub) Destroy(sub);
  return TRUE;
}

}  // namespace

BOOL DeleteMenu(HMENU h, UINT position, UINT flags) { return Remove(h, position, flags, true); }
BOOL RemoveMenu(HMENU h, UINT position, UINT flags) { return Remove(h, position, flags, false); }

DWORD CheckMenuItem(HMENU h, UINT item, UINT flags) {
  Lock l(M().m);
  Menu* m;
  size_t i;
  if (!Locate(h, item, flags, &m, &i)) return static_cast<DWORD>(-1);
  // The flags argument carries both how to find the item and its new state, so only the check bit
  // is taken from it. The earlier check state is returned, or -1 when there is no such item.
  DWORD old = m->items[i].flags & MF_CHECKED;
  m->items[i].flags = (m->items[i].flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

BOOL CheckMenuRadioItem(HMENU h, UINT first, UINT last, UINT check, UINT flags) {
  Lock l(M().m);
  bool found = false;
  for (UINT x = first; x <= last; ++x) {
    Menu* m;
    size_t i;
    // Gaps in the range are skipped. With first 10, last 12 and check 11, items 10 and 12 lose
    // their mark and 11 gains a radio mark. The others are cleared even if the one to check is
    // missing and the result is FALSE.
    if (!Locate(h, x, flags, &m, &i)) continue;
    m->items[i].flags &= ~MF_CHECKED;
    if (x == check) {
      m->items[i].flags |= MF_CHECKED | MFT_RADIOCHECK;
      found = true;
    }
  }
  return found ? TRUE : FALSE;
}

BOOL EnableMenuItem(HMENU h, UINT item, UINT flags) {
  Lock l(M().m);
  Menu* m;
  size_t i;
  if (!Locate(h, item, flags, &m, &i)) return -1;
  UINT old = m->items[i].flags & (MF_GRAYED | MF_DISABLED);
  // Flags with neither bit set enable the item. The return value is the earlier pair of bits, 0
  // for an item that was enabled and -1 for one not found.
  m->items[i].flags = (m->items[i].flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

int GetMenuItemCount(HMENU h) {
  Lock l(M().m);
  Menu* m = Get(h);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU h, int pos) {
  Lock l(M().m);
  Menu* m = Get(h);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size() || m->items[pos].sub)
    return static_cast<UINT>(-1);
  return static_cast<UINT>(m->items[pos].id);
}

UINT GetMenuState(HMENU h, UINT item, UINT flags) {
  Lock l(M().m);
  Menu* m;
  size_t i;
  if (!Locate(h, item, flags, &m, &i)) return static_cast<UINT>(-1);
  const Item& it = m->items[i];
  if (it.sub) {
    Menu* s = Get(it.sub);
    // The number of items goes above the low byte: a sub-menu of 3 items with no other state gives
    // 0x310. ItemsOf has to cut that number off again.
    return (static_cast<UINT>(s ? s->items.size() : 0) << 8) | (it.flags & 0xFF) | MF_POPUP;
  }
  return it.flags;
}

int GetMenuString(HMENU h, UINT item, LPSTR buf, int size, UINT flags) {
  Lock l(M().m);
  Menu* m;
  size_t i;
  if (!Locate(h, item, flags, &m, &i)) return 0;
  const std::string& t = m->items[i].text;
  // Without a buffer the call reports the full length, not counting the terminator.
  if (!buf || size <= 0) return static_cast<int>(t.size());
  // Leaves room for the terminator: "&File" into 4 bytes gives "&Fi" and returns 3.
  size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
  std::memcpy(buf, t.data(), n);
  buf[n] = 0;
  return static_cast<int>(n);
}

HMENU GetSubMenu(HMENU h, int pos) {
  Lock l(M().m);
  Menu* m = Get(h);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return nullptr;
  return m->items[pos].sub;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  using namespace win32::detail;
  // Checked before the window lock is taken, so the menu lock and the window lock are not held
  // together here.
  if (menu && !IsMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  {
    Guard g(Mutex());
    Wnd* w = FindLive(hwnd);
    if (!w || (w->style & WS_CHILD)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    w->menu = menu;
  }
  // Runs after the window lock is released. The bar takes room from the client area, so the frame
  // has to be worked out anew. The earlier menu is not destroyed and stays with the caller.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  using namespace win32::detail;
  Guard g(Mutex());
  Wnd* w = Find(hwnd);
  return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd) { return IsWindow(hwnd); }

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) return nullptr;
  Lock l(M().m);
  auto it = M().system.find(hwnd);
  // The first call builds the window's menu and later calls return the same one with the caller's
  // changes. With revert it is destroyed and a fresh one stored, but null is returned.
  if (it != M().system.end() && Get(it->second)) {
    if (!revert) return it->second;
    Destroy(it->second);
  }
  HMENU m = New(true);
  struct {
    UINT id;
    const char* text;
  } const items[] = {{SC_RESTORE, "&Restore"}, {SC_MOVE, "&Move"}, {SC_SIZE, "&Size"},
                     {SC_MINIMIZE, "Mi&nimize"}, {SC_MAXIMIZE, "Ma&ximize"}, {0, nullptr},
                     {SC_CLOSE, "&Close\tAlt+F4"}};
  for (auto& i : items) AppendMenu(m, i.text ? MF_STRING : MF_SEPARATOR, i.id, i.text);
  M().system[hwnd] = m;
  return revert ? nullptr : m;
}

namespace {

// The choice of a queued "menu" script over a menu about to show; false when none waits.
bool ScriptedChoice(HMENU menu, UINT flags, int x, int y, HWND owner, UINT* choice) {
  win32::ModalScript script;
  if (!win32::TakeModalScript(win32::kModalMenu, &script)) return false;
  win32::ModalShown shown;
  shown.kind = win32::kModalMenu;
  shown.owner = owner;
  shown.flags = flags;
  shown.text = std::to_string(x) + "," + std::to_string(y);
  // Listed before the script runs, so the answer is checked against the items the script was
  // shown.
  shown.items = win32::MenuItems(menu);
  shown.scripted = true;
  INT_PTR c = script(shown);
  bool valid = false;
  // The script's answer stands only if an item with that id could really be picked. An id that is
  // greyed, disabled, a separator or absent is recorded as 0, the same as closing the menu without
  // a choice.
  for (auto& it : shown.items)
    if (c && it.id == static_cast<UINT>(c) && !(it.flags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED)))
      valid = true;
  shown.answer = valid ? c : 0;
  win32::RecordModal(shown);
  *choice = static_cast<UINT>(shown.answer);
  return true;
}

}  // namespace

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
  if (!IsMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  bool notify = !(flags & TPM_NONOTIFY) && IsWindow(owner);
  if (notify) SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
  UINT choice = 0;
  if (win32::PendingModalScripts(win32::kModalMenu)) {
    if (notify) {
      // The menu itself is announced first, so sub-menus its handler adds are in the list
      // collected next. All are announced up front because a script sees the whole tree at once.
      SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
      std::vector<HMENU> subs;
      {
        Lock l(M().m);
        subs = Popups(menu);
      }
      for (HMENU s : subs) SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(s), MAKELPARAM(0, FALSE));
    }
    ScriptedChoice(menu, flags, x, y, owner, &choice);
  } else {
    choice = win32::detail::RunMenuLoop(owner, menu, x, y, flags, -1, false);
  }
  if (notify) SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(choice);
  // The owner is tested again because a handler may have destroyed it meanwhile. With
  // TPM_RETURNCMD the id is returned instead and nothing is posted.
  if (choice && IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(choice, 0), 0);
  return TRUE;
}

namespace win32::detail {

void TrackMenuBar(HWND hwnd, int item, bool keyboard) {
  HMENU bar = GetMenu(hwnd);
  if (!bar || item < 0 || item >= GetMenuItemCount(bar)) return;
  SendMessage(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  UINT choice = 0;
  HMENU sub = GetSubMenu(bar, item);
  // A script is used only for an item that opens a sub-menu; a plain command on the bar goes to
  // the loop and leaves the script queued.
  if (sub && PendingModalScripts(kModalMenu)) {
    SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(item, FALSE));
    RECT r{};
    GetMenuItemRect(hwnd, bar, static_cast<UINT>(item), &r);
    ScriptedChoice(sub, 0, r.left, r.bottom, hwnd, &choice);
  } else {
    choice = RunMenuLoop(hwnd, bar, 0, 0, 0, item, keyboard);
  }
  SendMessage(hwnd, WM_EXITMENULOOP, FALSE, 0);
  if (choice && IsWindow(hwnd)) PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(choice, 0), 0);
}

}  // namespace win32::detail

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

HMENU LoadMenu(HINSTANCE inst, LPCSTR name) {
  std::function<const win32::MenuTemplate*(HINSTANCE, LPCSTR)> lookup;
  {
    Lock l(M().m);
    // Copied so the call below runs without the lock and is not disturbed if the lookup is
    // replaced meanwhile.
    lookup = M().lookup;
  }
  // Menu resources are used only while no lookup is set. A lookup that returns null is a final
  // failure, with no second try in the resources.
  if (!lookup) {
    auto res = win32::FindMenuResource(inst, name);
    if (!res) return nullptr;
    // A std::function, since the lambda must call itself for nested items.
    std::function<win32::MenuTemplateItem(const win32::MenuItem&)> convert = [&](const win32::MenuItem& m) {
      win32::MenuTemplateItem t{m.text, m.id, m.flags, {}};
      for (const auto& k : m.items) t.children.push_back(convert(k));
      return t;
    };
    win32::MenuTemplate t;
    for (const auto& m : res->items) t.items.push_back(convert(m));
    return win32::CreateMenuFromTemplate(t, false);
  }
  const win32::MenuTemplate* t = lookup(inst, name);
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return win32::CreateMenuFromTemplate(*t, false);
}

namespace win32 {

HMENU CreateMenuFromTemplate(const MenuTemplate& t, bool popup) { return Build(t.items, popup); }

void SetMenuTemplateLookup(std::function<const MenuTemplate*(HINSTANCE, LPCSTR)> lookup) {
  Lock l(M().m);
  M().lookup = std::move(lookup);
}

std::vector<ModalItem> MenuItems(HMENU menu) {
  Lock l(M().m);
  std::vector<ModalItem> out;
  List(menu, 0, &out);
  return out;
}

}  // namespace win32
