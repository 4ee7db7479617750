// Owner-drawn list and combo boxes: the parent measures the items once
// (WM_MEASUREITEM), draws each shown item (WM_DRAWITEM) and, for a sorted
// list without strings, orders them (WM_COMPAREITEM).
#pragma once

#include "ctl_items.h"

namespace win32::ctl {

// The control's items are drawn by its parent (LBS_/CBS_OWNERDRAWFIXED or VARIABLE; both measured once).
bool OwnerDrawn(HWND h);
// Items are item data, not strings (owner-drawn without LBS_/CBS_HASSTRINGS).
bool DataItems(HWND h);
// The item height the parent asks for (itemID -1: a combo box's selection field); def without an answer.
int MeasureItem(HWND h, UINT ctlType, int itemID, int def);
// One item drawn by the parent in rc, on surface's DC (a combo's dropped list), else on h's.
void DrawItem(HWND h, UINT ctlType, int itemID, UINT action, UINT state, const RECT& rc, ULONG_PTR data,
              HWND surface = nullptr);
// Where a data item goes in a sorted list: after the last one the parent does not put after it.
int SortedPlace(HWND h, UINT ctlType, ItemList& items, ULONG_PTR data);

}  // namespace win32::ctl
