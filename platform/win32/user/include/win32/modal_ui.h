// Message boxes and menus as windows of this layer: what each shows where (for
// the drawing layer, hit tests and tests), and what a drawing layer lends them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32/types.h"

#define WC_MESSAGEBOX "SarnMessageBox"
#define WC_POPUPMENU "#32768"

namespace win32 {

// Painting a message box or an open popup menu (true = painted; BeginPaint is the
// painter's), and the size of a text in the menu and message font (& prefixes
// hidden; wrapped to wrapWidth pixels when it is > 0).
struct ModalDrawHooks {
  std::function<bool(HWND)> paintMessageBox;
  std::function<bool(HWND)> paintMenu;
  std::function<SIZE(const std::string& text, int wrapWidth)> measure;
};
void SetModalDrawHooks(ModalDrawHooks hooks);
SIZE MeasureUiText(const std::string& text, int wrapWidth = 0);

// A message box window: client coordinates.
struct MessageBoxButtonView {
  int id = 0;
  std::string text;
  RECT rect{};
  bool isDefault = false, focused = false, pushed = false;
};
struct MessageBoxView {
  std::string text;
  UINT icon = 0;  // MB_ICON*
  RECT iconRect{}, textRect{};
  std::vector<MessageBoxButtonView> buttons;
};
bool GetMessageBoxView(HWND box, MessageBoxView* view);

// An item of an open popup menu (client coordinates) or of a menu bar (window
// coordinates). accel is the text after a tab.
struct MenuItemView {
  std::string text, accel;
  UINT id = 0;
  UINT flags = 0;  // MF_* with MF_POPUP for a sub-menu
  RECT rect{};
  bool hot = false;
};
bool GetPopupMenuView(HWND popup, std::vector<MenuItemView>* items);
// The menu bar's items of a top-level window, hot while its popup is open.
std::vector<MenuItemView> MenuBarView(HWND hwnd);

// Ends this thread's open message boxes and menus as Esc would, and its modal
// dialogs as their close box would (a program that is told to quit while one is up).
void CancelModalWindows();

}  // namespace win32
