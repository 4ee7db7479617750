// Menus: menu bars and pop-ups as handles, items by position or command, and
// TrackPopupMenu and menu bars that open popup windows (or take the choice of a
// test's script, the "menu" modal kind).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32/scripted.h"
#include "win32/types.h"

#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MFT_RADIOCHECK 0x00000200L
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_ENABLED MF_ENABLED

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L
#define TPM_RECURSE 0x0001L

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
typedef TPMPARAMS* LPTPMPARAMS;

HMENU CreateMenu();       // an empty menu bar
HMENU CreatePopupMenu();  // an empty pop-up
BOOL DestroyMenu(HMENU menu);  // with its sub-menus
BOOL IsMenu(HMENU menu);
// newItem is a command id, or the sub-menu (HMENU) with MF_POPUP.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a sub-menu
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps a sub-menu
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);  // previous MF_CHECKED, or -1
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);  // previous MF_GRAYED|MF_DISABLED, or -1
int GetMenuItemCount(HMENU menu);  // -1 for a bad handle
UINT GetMenuItemID(HMENU menu, int pos);  // -1 for a sub-menu or no item
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // MF_* state, -1 when there is no item
int GetMenuString(HMENU menu, UINT item, LPSTR buf, int size, UINT flags);  // bounded copy
HMENU GetSubMenu(HMENU menu, int pos);
BOOL SetMenu(HWND hwnd, HMENU menu);  // the bar of a top-level window; its client area shrinks
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// Screen rectangle of an item of hwnd's menu bar, or of an open popup showing menu.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect);
// Shows a pop-up: with a queued "menu" script, WM_INITMENUPOPUP to the owner for
// it and its sub-menus, then the scripted choice; otherwise a popup window the
// user picks from (win32/modal_ui.h), each popup announced as it opens. With
// TPM_RETURNCMD answers the chosen command (0 = none); otherwise posts WM_COMMAND
// for a choice and answers TRUE. A choice that is not an enabled command counts as none.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
// From the lookup set with win32::SetMenuTemplateLookup, else from the module's
// resource script (win32/resource.h); null with ERROR_RESOURCE_NAME_NOT_FOUND.
HMENU LoadMenu(HINSTANCE inst, LPCSTR name);
inline BOOL AppendMenuA(HMENU m, UINT f, UINT_PTR i, LPCSTR t) { return AppendMenu(m, f, i, t); }
inline HMENU LoadMenuA(HINSTANCE i, LPCSTR n) { return LoadMenu(i, n); }

namespace win32 {

// A menu as the resource layer parses it: items with MF_* flags, pop-ups with children.
struct MenuTemplateItem {
  std::string text;
  UINT id = 0;
  UINT flags = 0;  // MF_SEPARATOR, MF_GRAYED, MF_CHECKED, MF_POPUP ...
  std::vector<MenuTemplateItem> children;
};
struct MenuTemplate {
  std::vector<MenuTemplateItem> items;
};

HMENU CreateMenuFromTemplate(const MenuTemplate& t, bool popup = false);
// Where LoadMenu finds templates by name or MAKEINTRESOURCE id instead of the
// resource scripts (null: the scripts again).
void SetMenuTemplateLookup(std::function<const MenuTemplate*(HINSTANCE, LPCSTR)> lookup);

// The items as a shown menu lists them (sub-menu items follow their pop-up, depth + 1).
std::vector<ModalItem> MenuItems(HMENU menu);

}  // namespace win32
