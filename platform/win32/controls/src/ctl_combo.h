// What the combo box and its dropped list share: the combo's state, and the
// list's popup window with its rows, its scroll bar and where a point falls.
#pragma once

#include "ctl_items.h"

namespace win32::ctl {

constexpr int kComboFieldHeight = 21;  // the selection field; the list drops below it
constexpr int kComboItemHeight = 13;

struct ComboState {
  ItemList items;
  int cur = -1;
  int hot = -1;  // the item highlighted in the dropped list (the mouse or the keys)
  bool dropped = false;
  HWND edit = nullptr;
  HWND list = nullptr;  // the dropped list's popup, made when it first drops
  HWND bar = nullptr;   // its scroll bar, shown when more items than fit
  int dropHeight = 100;
  int droppedWidth = 0;
  int minVisible = 0;  // CB_SETMINVISIBLE; 0: as many as the dropped height holds
  int itemHeight = kComboItemHeight;
  int top = 0;
  bool extendedUI = false;
  bool syncing = false;  // the combo itself sets the edit's text
};

// Rows the dropped list shows: what the dropped height (or CB_SETMINVISIBLE) holds, at most the items.
int ComboListRows(const ComboState* s);
// Shows the dropped list below the combo (above it where the screen ends), or hides it.
void ShowComboList(HWND combo, ComboState* s, bool show);
// Scrolls the dropped list so that `top` is its first row, kept within the items.
void ScrollComboList(ComboState* s, int top);
// Scrolls so that item i is shown.
void ShowComboItem(ComboState* s, int i);
// Where a point in the combo's client coordinates falls while the list is dropped.
struct ComboHit {
  enum Where { kOutside, kField, kRow, kBar } where = kOutside;
  int item = -1;  // kRow: the item, -1 below the last one
};
ComboHit ComboHitTest(HWND combo, const ComboState* s, POINT client);

}  // namespace win32::ctl
