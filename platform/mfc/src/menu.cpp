/*
 * Wraps menu handles and links them to windows. A CMenu destroys its menu in its destructor unless
 * Detach has taken the handle away. Menus that belong to something else, such as submenus and
 * window menus, are handed out by FromHandle as temporary objects from a per-thread map, which
 * lets go of the handles before deleting the objects. The remaining methods pass their arguments
 * on to the Win32 calls of the same name.
 */
#include "mfc/menu.h"

#include <memory>
#include <unordered_map>

#include "mfc/app.h"
#include "mfc/wnd.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {
// Temporary objects never own their menu: they let go of it before they are deleted.
struct TempMap {
  std::unordered_map<HMENU, std::unique_ptr<CMenu>> map;
  void Clear() {
    for (auto& [h, m] : map) m->m_hMenu = nullptr;
    map.clear();
  }
  ~TempMap() { Clear(); }
};
thread_local TempMap t_temp;
}  // namespace

CMenu::CMenu() = default;

CMenu::~CMenu() {
  if (m_hMenu) ::DestroyMenu(m_hMenu);
}

// The same handle gives the same object until DeleteTempMap runs or the thread ends; after that
// the pointer is dead. Callers must not delete it.
CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (!hMenu) return nullptr;
  auto it = t_temp.map.find(hMenu);
  if (it == t_temp.map.end()) {
    auto m = std::make_unique<CMenu>();
    m->m_hMenu = hMenu;
    it = t_temp.map.emplace(hMenu, std::move(m)).first;
  }
  return it->second.get();
}

void CMenu::DeleteTempMap() { t_temp.Clear(); }

BOOL CMenu::Attach(HMENU hMenu) {
  if (!hMenu || m_hMenu) return FALSE;
  m_hMenu = hMenu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(nIDResource)); }
BOOL CMenu::LoadMenu(LPCSTR lpszResourceName) {
  // Tested before loading, because Attach would refuse the new menu and nothing would then destroy
  // it.
  if (m_hMenu) return FALSE;
  return Attach(::LoadMenu(AfxGetResourceHandle(), lpszResourceName));
}
BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // Detach clears m_hMenu first, so the destructor cannot destroy the menu a second time.
  return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
// Unlike DeleteMenu, this leaves a submenu of the item alive, so someone must still own and
// destroy it.
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
  // Failure is -1 in Win32, which the cast turns into 0xFFFFFFFF.
  return static_cast<UINT>(::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck));
}
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
  return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}
BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
  return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}
UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
int CMenu::GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const {
  return ::GetMenuString(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  char buf[512];
  int n = ::GetMenuString(m_hMenu, nIDItem, buf, sizeof buf, nFlags);
  // Without text, buf may hold nothing usable, so rString is emptied instead. Text beyond 511
  // characters is cut to leave room for the terminator.
  rString = n > 0 ? CString(buf) : CString();
  return n;
}
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
// The CMenu keeps its handle and would destroy the menu in its destructor, so keep it alive as
// long as the window uses the menu, or call Detach. Null removes the menu from the window.
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
