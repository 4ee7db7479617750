// The parent's part in owner-drawn list and combo boxes.
#include "ctl_ownerdraw.h"

namespace win32::ctl {

// Puts the measuring, drawing and ordering of items to the parent as synchronous messages and uses
// what it answers. MeasureItem and SortedPlace fall back to a default when there is no parent, and
// DrawItem then draws nothing. DataItems tells whether the items carry only the data value that
// DrawItem and SortedPlace pass on.
bool OwnerDrawn(HWND h) {
  return (Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;  // the same bits as CBS_OWNERDRAW*
}

bool DataItems(HWND h) {
  DWORD hasStrings = CompareNoCase(ClassNameOf(h), WC_COMBOBOX) == 0 ? CBS_HASSTRINGS : LBS_HASSTRINGS;
  return OwnerDrawn(h) && !(Style(h) & hasStrings);
}

int MeasureItem(HWND h, UINT ctlType, int itemID, int def) {
  HWND parent = NotifyTarget(h);
  if (!parent) return def;
  RECT r;
  GetClientRect(h, &r);
  MEASUREITEMSTRUCT mis{ctlType, static_cast<UINT>(Id(h)), static_cast<UINT>(itemID), static_cast<UINT>(r.right),
                        static_cast<UINT>(def), 0};
  SendMessage(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  // A height of 0 or above 255 is rejected in favour of def, which is also what an unanswered
  // message leaves in place.
  return mis.itemHeight > 0 && mis.itemHeight <= 255 ? static_cast<int>(mis.itemHeight) : def;
}

void DrawItem(HWND h, UINT ctlType, int itemID, UINT action, UINT state, const RECT& rc, ULONG_PTR data, HWND surface) {
  HWND parent = NotifyTarget(h);
  if (!parent) return;
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ctlType;
  dis.CtlID = static_cast<UINT>(Id(h));
  dis.itemID = static_cast<UINT>(itemID);
  dis.itemAction = action;
  dis.itemState = state | (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
  dis.hwndItem = h;
  if (!surface) surface = h;
  dis.hDC = OwnerDrawDC(surface);
  dis.rcItem = rc;
  dis.itemData = data;
  SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  // The DC can go back at once, because SendMessage returns only after the parent has drawn.
  ReleaseOwnerDrawDC(surface, dis.hDC);
}

int SortedPlace(HWND h, UINT ctlType, ItemList& items, ULONG_PTR data) {
  HWND parent = NotifyTarget(h);
  if (!parent) return items.Count();
  // The first item the new one sorts before, found by halving.
  int lo = 0, hi = items.Count();
  // Equal items move lo up, so the new one lands behind them: adding 20 to 10, 20, 20, 30 tests
  // index 2, then 3, and returns 3. The list must already be in the parent's order.
  while (lo < hi) {
    int i = lo + (hi - lo) / 2;
    COMPAREITEMSTRUCT cis{ctlType, static_cast<UINT>(Id(h)), h, static_cast<UINT>(-1), data,
                          static_cast<UINT>(i), items.At(i).data, 0};
    if (static_cast<int>(SendMessage(parent, WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis))) < 0)
      hi = i;
    else
      lo = i + 1;
  }
  return lo;
}

}  // namespace win32::ctl
