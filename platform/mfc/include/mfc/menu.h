// CMenu: a menu handle as an object; FromHandle wraps a foreign handle in a
// temporary object of the calling thread (dropped at idle, as for windows).
#pragma once

#include "mfc/cstring.h"
#include "mfc/object.h"
#include "win32/menu.h"

class CWnd;

class CMenu : public CObject {
  DECLARE_DYNCREATE(CMenu)
 public:
  CMenu();
  ~CMenu() override;  // destroys the menu still attached

  HMENU m_hMenu = nullptr;
  operator HMENU() const { return m_hMenu; }
  HMENU GetSafeHmenu() const { return m_hMenu; }  // callers test the pointer first

  static CMenu* FromHandle(HMENU hMenu);  // a temporary object for the handle; null for null
  static void DeleteTempMap();            // drops this thread's temporary objects
  BOOL Attach(HMENU hMenu);               // FALSE when hMenu is null or one is attached
  HMENU Detach();

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  BOOL LoadMenu(UINT nIDResource);        // FALSE when the resources have no such menu
  BOOL LoadMenu(LPCSTR lpszResourceName);
  BOOL DestroyMenu();

  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
  BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
  BOOL DeleteMenu(UINT nPosition, UINT nFlags);
  BOOL RemoveMenu(UINT nPosition, UINT nFlags);
  UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);     // the previous state, or -1
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);  // the previous state, or -1
  BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
  UINT GetMenuItemCount() const;                 // -1 for a bad menu
  UINT GetMenuItemID(int nPos) const;            // -1 for a pop-up or no item
  UINT GetMenuState(UINT nID, UINT nFlags) const;
  int GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const;
  int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
  CMenu* GetSubMenu(int nPos) const;             // a temporary object, or null
  // The scripted choice (win32::test::ChooseMenu); see ::TrackPopupMenu.
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
};
