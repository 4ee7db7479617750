// The list view's state and the seams between its files: data (ctl_listview.cpp),
// geometry and scrolling (ctl_listview_geom.cpp), the mouse, keys, label
// editing and the header (ctl_listview_input.cpp).
#pragma once

#include <string>
#include <vector>

#include "ctl_internal.h"

namespace win32::ctl {

struct LvItem {
  std::vector<std::string> texts;  // by column; texts[0] is the item's label
  bool callbackText = false;
  int image = 0;
  LPARAM param = 0;
  UINT state = 0;
  int indent = 0;
  bool placed = false;  // icon view: pos set by LVM_SETITEMPOSITION
  POINT pos{};
};

struct LvColumn {
  std::string text;
  int width = 0;
  int fmt = LVCFMT_LEFT;
  int subItem = 0;
  int image = 0;
  int order = 0;
};

struct LvState {
  std::vector<LvItem> items;
  std::vector<LvColumn> cols;
  DWORD exStyle = 0;
  HIMAGELIST images[3]{};
  int top = 0;      // report view: first row shown
  int scrollX = 0;  // report view: pixels scrolled right
  int scrollY = 0;  // icon view: pixels scrolled down
  int mark = -1;
  COLORREF back = 0x00FFFFFF, text = 0, textBack = 0x00FFFFFF;
  HWND header = nullptr;
  HWND edit = nullptr;  // the label being edited
  int editItem = -1;
  bool clickPending = false;  // NM_CLICK / NM_RCLICK at the button's release
  bool rightPending = false;
};

constexpr int kHeaderHeight = 20;
constexpr int kStateIcon = 16;
constexpr int kIconSpacingX = 75, kIconSpacingY = 70;

inline LvState* Lv(HWND h) { return StateOf<LvState>(h); }
inline DWORD View(HWND h) { return Style(h) & LVS_TYPEMASK; }
inline bool Valid(const LvState* s, int i) { return i >= 0 && i < static_cast<int>(s->items.size()); }
inline int Count(const LvState* s) { return static_cast<int>(s->items.size()); }

// ctl_listview.cpp
// Changes an item's state bits under mask with LVN_ITEMCHANGING/CHANGED; false when refused.
bool SetItemState(HWND h, LvState* s, int i, UINT state, UINT mask);
void SelectOnly(HWND h, LvState* s, int i);  // -1 clears
void FocusItem(HWND h, LvState* s, int i);
std::string ItemText(HWND h, LvState* s, int i, int sub);  // asks LVN_GETDISPINFO for callback texts
bool SetColumnWidth(HWND h, LvState* s, int col, int width);  // through HDN_ITEMCHANGING
LRESULT NotifyLv(HWND h, UINT code, int item, int sub, UINT newState = 0, UINT oldState = 0, UINT changed = 0);

// ctl_listview_geom.cpp
int RowHeight(HWND h, LvState* s);
int HeaderHeight(HWND h);
int PerPage(HWND h, LvState* s);
int TotalWidth(const LvState* s);
int ColumnLeft(const LvState* s, int col);  // before scrolling
bool ItemRect(HWND h, LvState* s, int i, int code, RECT* r);
bool SubItemRect(HWND h, LvState* s, int i, int sub, int code, RECT* r);
int HitTest(HWND h, LvState* s, LVHITTESTINFO* info, bool subItems);
void EnsureVisible(HWND h, LvState* s, int i);
void ScrollBy(HWND h, LvState* s, int dx, int dy);
void UpdateScrollBars(HWND h, LvState* s);
void LayoutHeader(HWND h, LvState* s);

// ctl_listview_input.cpp
LRESULT ListViewInput(HWND h, LvState* s, UINT msg, WPARAM wp, LPARAM lp, bool* handled);
HWND EditLabel(HWND h, LvState* s, int i);
void EndLabelEdit(HWND h, LvState* s, bool commit);

}  // namespace win32::ctl
