// Accelerator tables and their translation into commands.
#include "win32/accel.h"

#include <map>
#include <mutex>
#include <vector>

#include "win32/input.h"
#include "win32/menu.h"
#include "win32/message.h"
#include "win32/resource.h"
#include "win32/window.h"

namespace {

struct Tables {
  std::mutex m;
  std::map<HACCEL, std::vector<ACCEL>> all;
  uintptr_t next = 0x68000;
};

// Never freed, so tables can still be used during static destruction.
Tables& T() {
  static auto* t = new Tables;
  return *t;
}

// The pop-up of menu that holds command, or null.
HMENU PopupOf(HMENU menu, UINT command) {
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      // Searches depth first, so a command found in a nested pop-up wins over the same one in sub.
      // Commands directly on the top-level menu are not found.
      if (HMENU deeper = PopupOf(sub, command)) return deeper;
      int k = GetMenuItemCount(sub);
      for (int j = 0; j < k; ++j)
        if (GetMenuItemID(sub, j) == command) return sub;
    }
  }
  return nullptr;
}

}  // namespace

HACCEL CreateAcceleratorTable(LPACCEL entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> l(T().m);
  // Handles count up from the start value and are not reused after a table is destroyed.
  HACCEL h = reinterpret_cast<HACCEL>(T().next++);
  T().all[h].assign(entries, entries + count);
  return h;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  std::lock_guard<std::mutex> l(T().m);
  return T().all.erase(table) ? TRUE : FALSE;
}

int CopyAcceleratorTable(HACCEL table, LPACCEL out, int count) {
  std::lock_guard<std::mutex> l(T().m);
  auto it = T().all.find(table);
  if (it == T().all.end()) return 0;
  int n = static_cast<int>(it->second.size());
  // A null out asks for the size, so callers can allocate first and call again.
  if (!out) return n;
  int k = count < n ? count : n;
  for (int i = 0; i < k; ++i) out[i] = it->second[i];
  return k;
}

// Returns 1 once an entry matches, even if its command is disabled, so the caller can skip further
// handling of the key. The first matching entry wins.
int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg) {
  if (!msg || !hwnd) return 0;
  UINT m = msg->message;
  bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  bool chr = m == WM_CHAR || m == WM_SYSCHAR;
  if (!key && !chr) return 0;
  std::vector<ACCEL> entries;
  {
    std::lock_guard<std::mutex> l(T().m);
    auto it = T().all.find(table);
    if (it == T().all.end()) {
      SetLastError(ERROR_INVALID_ACCEL_HANDLE);
      return 0;
    }
    // Copied because the SendMessage calls below run window procedures, which may create or
    // destroy tables; holding this lock then would deadlock.
    entries = it->second;
  }
  bool ctrl = GetKeyState(VK_CONTROL) & 0x8000, shift = GetKeyState(VK_SHIFT) & 0x8000;
  // Alt comes from bit 29 of the message itself, Ctrl and Shift from the key state.
  bool alt = (msg->lParam & (1L << 29)) != 0;
  for (const ACCEL& a : entries) {
    if (a.fVirt & FVIRTKEY) {
      if (!key || a.key != msg->wParam) continue;
      // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
      if (((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FSHIFT) != 0) != shift ||
          ((a.fVirt & FALT) != 0) != alt)
        continue;
    } else {
      if (!chr || a.key != msg->wParam || ((a.fVirt & FALT) != 0) != alt) continue;
    }
    HMENU menu = GetMenu(hwnd);
    if (menu && GetMenuState(menu, a.cmd, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
      SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
      if (HMENU popup = PopupOf(menu, a.cmd))
        SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
      // The state is read again because the two init messages let the program enable or grey the
      // item first.
      if (GetMenuState(menu, a.cmd, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) return 1;
    }
    // The 1 in the high word marks the command as coming from an accelerator; a menu choice has 0.
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

HACCEL LoadAccelerators(HINSTANCE inst, LPCSTR name) {
  auto table = win32::FindAcceleratorTable(inst, name);
  if (!table || table->empty()) return nullptr;
  std::vector<ACCEL> entries;
  for (const auto& e : *table) entries.push_back(ACCEL{e.fVirt, e.key, e.cmd});
  // Each call makes a new table, which the caller releases with DestroyAcceleratorTable.
  return CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
}
