// "SysListView32": items with sub-items, columns, states (selection, focus,
// check boxes as state images), item data, images, sorting, searching and the
// LVN_* notifications of changes.
#include <strings.h>

#include <algorithm>

#include "ctl_listview.h"

namespace win32::ctl {

// Holds the list view's items and columns, changes them on LVM_* messages and tells the parent
// through LVN_* notifications. ListViewProc unpacks each message and passes it to a helper, which
// checks the index, asks the parent where a change can be refused, updates LvState, then refreshes
// scroll bars and repaints as needed. State bits set by message go through SetItemState, which
// keeps focus and single selection exclusive. Parent code runs inside the notifications and may
// change the list, so indexes and references taken before one may be stale after it. Input
// messages end up in ListViewInput.
LRESULT NotifyLv(HWND h, UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed) {
  LvState* s = Lv(h);
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = changed;
  // The item's param is looked up at the time of sending, so a deletion has to be announced while
  // the item still exists. An index of -1, as for LVN_DELETEALLITEMS, sends 0.
  nm.lParam = s && Valid(s, item) ? s->items[static_cast<size_t>(item)].param : 0;
  return Notify(h, &nm.hdr, code);
}

// Succeeds without a notification if nothing changes. Otherwise the parent is asked first, other
// items then give up focus or selection, and the new state is stored and announced last.
bool SetItemState(HWND h, LvState* s, int i, UINT state, UINT mask) {
  if (!Valid(s, i)) return false;
  UINT old = s->items[static_cast<size_t>(i)].state;
  // Bits outside mask survive: an item that is focused and selected (3), given state 0 under mask
  // LVIS_SELECTED (2), becomes 1, focused only.
  UINT now = (old & ~mask) | (state & mask);
  if (now == old) return true;
  // A nonzero answer from the parent refuses the change, and nothing has been stored yet.
  if (NotifyLv(h, LVN_ITEMCHANGING, i, 0, now, old, LVIF_STATE)) return false;
  // The handler may have deleted items, so the index is checked again before it is used.
  if (!Valid(s, i)) return false;
  // One item has the focus; a single-selection list has one selected item.
  if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED))
    for (int k = 0; k < Count(s); ++k)
      if (k != i && (s->items[static_cast<size_t>(k)].state & LVIS_FOCUSED)) SetItemState(h, s, k, 0, LVIS_FOCUSED);
  // Runs just when the item turns selected. The nested calls clear one bit and set none, so they
  // cannot come back into these loops.
  if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (Style(h) & LVS_SINGLESEL))
    for (int k = 0; k < Count(s); ++k)
      if (k != i && (s->items[static_cast<size_t>(k)].state & LVIS_SELECTED)) SetItemState(h, s, k, 0, LVIS_SELECTED);
  s->items[static_cast<size_t>(i)].state = now;
  InvalidateRect(h, nullptr, FALSE);
  NotifyLv(h, LVN_ITEMCHANGED, i, 0, now, old, LVIF_STATE);
  return true;
}

// Deselects the others before selecting i, so a parent that counts selected items does not see two
// at once on the way. An item that is already selected stays so without a notification, as
// SetItemState finds no change.
void SelectOnly(HWND h, LvState* s, int i) {
  for (int k = 0; k < Count(s); ++k)
    if (k != i && (s->items[static_cast<size_t>(k)].state & LVIS_SELECTED)) SetItemState(h, s, k, 0, LVIS_SELECTED);
  if (Valid(s, i)) SetItemState(h, s, i, LVIS_SELECTED, LVIS_SELECTED);
}

void FocusItem(HWND h, LvState* s, int i) { SetItemState(h, s, i, LVIS_FOCUSED, LVIS_FOCUSED); }

std::string ItemText(HWND h, LvState* s, int i, int sub) {
  if (!Valid(s, i) || sub < 0) return {};
  LvItem& it = s->items[static_cast<size_t>(i)];
  // Only the label can be supplied by the parent on demand; sub-items come from the stored texts.
  if (sub == 0 && it.callbackText) {
    char buf[260] = {0};
    NMLVDISPINFO di{};
    di.item.mask = LVIF_TEXT;
    di.item.iItem = i;
    di.item.pszText = buf;
    di.item.cchTextMax = sizeof buf;
    di.item.lParam = it.param;
    Notify(h, &di.hdr, LVN_GETDISPINFO);
    if (!di.item.pszText) return {};
    // The handler may fill buf or point pszText at its own string. The length is limited either
    // way: to the buffer's 260 bytes, or to 4096 for a foreign pointer, so a missing terminator
    // does not make the read run on without end.
    return std::string(di.item.pszText, strnlen(di.item.pszText, di.item.pszText == buf ? sizeof buf : 4096));
  }
  // A row can have fewer texts than there are columns; a missing one reads as empty.
  return static_cast<size_t>(sub) < it.texts.size() ? it.texts[static_cast<size_t>(sub)] : std::string();
}

// A parent can refuse the new width, which then leaves the column as it was. Without a header
// window the width is set with no notification. Negative widths are stored as 0.
bool SetColumnWidth(HWND h, LvState* s, int col, int width) {
  if (col < 0 || static_cast<size_t>(col) >= s->cols.size()) return false;
  HDITEM hi{};
  hi.mask = HDI_WIDTH;
  hi.cxy = width;
  NMHEADER nh{};
  nh.iItem = col;
  nh.pitem = &hi;
  // The header tells its parent, the list, whose procedure passes it on (a subclass sees it first).
  HWND to = h;
  if (s->header && NotifyFrom(s->header, to, &nh.hdr, HDN_ITEMCHANGING)) return false;
  s->cols[static_cast<size_t>(col)].width = std::max(0, width);
  LayoutHeader(h, s);
  UpdateScrollBars(h, s);
  InvalidateRect(h, nullptr, FALSE);
  if (s->header) NotifyFrom(s->header, to, &nh.hdr, HDN_ITEMCHANGED);
  return true;
}

namespace {

// State image 1 is the unchecked box. Items that already have a state image keep it.
void ApplyCheckBoxes(LvState* s) {
  for (auto& it : s->items)
    if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
}

int InsertItem(HWND h, LvState* s, const LVITEM* li) {
  // Only whole items can be inserted; sub-item texts are set afterwards through SetItem.
  if (!li || li->iSubItem != 0) return -1;
  LvItem it;
  // There is at least one text even when no columns exist, because texts[0] is read and written
  // elsewhere without a size check.
  it.texts.resize(std::max<size_t>(1, s->cols.size()));
  if (li->mask & LVIF_TEXT) {
    if (li->pszText == LPSTR_TEXTCALLBACK) it.callbackText = true;
    else if (li->pszText) it.texts[0] = li->pszText;
  }
  if (li->mask & LVIF_IMAGE) it.image = li->iImage;
  if (li->mask & LVIF_PARAM) it.param = li->lParam;
  if (li->mask & LVIF_INDENT) it.indent = li->iIndent;
  if (li->mask & LVIF_STATE) it.state = li->state & li->stateMask;
  if ((s->exStyle & LVS_EX_CHECKBOXES) && !(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
  // Focus and selection are taken out here and applied after the insertion through SetItemState,
  // so that the parent is notified and other items lose them where they must.
  UINT wanted = it.state & (LVIS_SELECTED | LVIS_FOCUSED);
  it.state &= ~(LVIS_SELECTED | LVIS_FOCUSED);
  // An index past the end appends: 99 in a list of 3 becomes 3. With a sort style the requested
  // place is replaced below.
  int at = std::clamp(li->iItem, 0, Count(s));
  DWORD st = Style(h);
  // The binary search relies on the labels already being in this order, ignoring case. Inserting
  // "B" ascending into a, b, b, c passes the first three and lands at 3, so equal labels keep the
  // order in which they were added.
  if (st & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
    bool down = (st & LVS_SORTDESCENDING) != 0;
    const char* text = it.texts[0].c_str();
    // After the items that sort with or before the new one.
    auto end = std::partition_point(s->items.begin(), s->items.end(), [&](const auto& item) {
      int c = strcasecmp(item.texts[0].c_str(), text);
      return down ? c >= 0 : c <= 0;
    });
    at = static_cast<int>(end - s->items.begin());
  }
  s->items.insert(s->items.begin() + at, std::move(it));
  // The selection mark is an index and moves along with the row it was on.
  if (s->mark >= at) ++s->mark;
  NotifyLv(h, LVN_INSERTITEM, at, 0);
  // The row must already be in the list here, since SetItemState works by index and notifies the
  // parent about it.
  if (wanted) SetItemState(h, s, at, wanted, wanted);
  UpdateScrollBars(h, s);
  InvalidateRect(h, nullptr, FALSE);
  return at;
}

// Sub-items take only text and are changed without notifications. For the item itself, text, image
// and param form one change that the parent can refuse, while state goes through SetItemState with
// its own pair of notifications.
bool SetItem(HWND h, LvState* s, const LVITEM* li) {
  if (!li || !Valid(s, li->iItem) || li->iSubItem < 0) return false;
  LvItem& it = s->items[static_cast<size_t>(li->iItem)];
  if (li->iSubItem > 0) {
    if (static_cast<size_t>(li->iSubItem) >= std::max<size_t>(1, s->cols.size())) return false;
    if (li->mask & LVIF_TEXT) {
      // Rows inserted before the column was added may be short and grow on demand.
      if (it.texts.size() <= static_cast<size_t>(li->iSubItem)) it.texts.resize(static_cast<size_t>(li->iSubItem) + 1);
      it.texts[static_cast<size_t>(li->iSubItem)] = li->pszText && li->pszText != LPSTR_TEXTCALLBACK ? li->pszText : "";
    }
    InvalidateRect(h, nullptr, FALSE);
    return true;
  }
  UINT changed = li->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM);
  if (changed) {
    if (NotifyLv(h, LVN_ITEMCHANGING, li->iItem, 0, 0, 0, changed)) return false;
    // Fetched again because the handler may have inserted items, which can move the vector's
    // storage and leave the earlier reference dangling.
    LvItem& i2 = s->items[static_cast<size_t>(li->iItem)];
    if (li->mask & LVIF_TEXT) {
      i2.callbackText = li->pszText == LPSTR_TEXTCALLBACK;
      // Setting ordinary text also ends callback mode, and entering callback mode empties the
      // stored text.
      i2.texts[0] = li->pszText && !i2.callbackText ? li->pszText : "";
    }
    if (li->mask & LVIF_IMAGE) i2.image = li->iImage;
    if (li->mask & LVIF_PARAM) i2.param = li->lParam;
    NotifyLv(h, LVN_ITEMCHANGED, li->iItem, 0, 0, 0, changed);
  }
  if (li->mask & LVIF_INDENT) s->items[static_cast<size_t>(li->iItem)].indent = li->iIndent;
  // State comes last and its result is returned, so false can mean a refused state although text,
  // image or param have already been changed.
  if (li->mask & LVIF_STATE) return SetItemState(h, s, li->iItem, li->state, li->stateMask);
  InvalidateRect(h, nullptr, FALSE);
  return true;
}

bool GetItem(HWND h, LvState* s, LVITEM* li) {
  if (!li || !Valid(s, li->iItem) || li->iSubItem < 0) return false;
  LvItem& it = s->items[static_cast<size_t>(li->iItem)];
  // Text is copied only if the caller supplies a buffer with room. A callback label is requested
  // from the parent at this point.
  if ((li->mask & LVIF_TEXT) && li->pszText && li->cchTextMax > 0)
    CopyOut(ItemText(h, s, li->iItem, li->iSubItem), li->pszText, li->cchTextMax);
  if (li->mask & LVIF_IMAGE) li->iImage = it.image;
  if (li->mask & LVIF_PARAM) li->lParam = it.param;
  // The caller's stateMask picks which state bits are reported; the others come back as 0.
  if (li->mask & LVIF_STATE) li->state = it.state & li->stateMask;
  if (li->mask & LVIF_INDENT) li->iIndent = it.indent;
  return true;
}

bool DeleteItem(HWND h, LvState* s, int i) {
  if (!Valid(s, i)) return false;
  // Ends the label edit without committing while its item still exists.
  if (s->editItem == i) EndLabelEdit(h, s, false);
  NotifyLv(h, LVN_DELETEITEM, i, 0);
  // The parent may have removed items during the notification, so the index is checked once more
  // before the erase.
  if (!Valid(s, i)) return false;
  s->items.erase(s->items.begin() + i);
  // Deleting the marked row clears the mark; deleting one above it shifts the mark up, for example
  // from 5 to 4.
  if (s->mark == i) s->mark = -1;
  else if (s->mark > i) --s->mark;
  s->top = std::clamp(s->top, 0, std::max(0, Count(s) - 1));
  UpdateScrollBars(h, s);
  InvalidateRect(h, nullptr, FALSE);
  return true;
}

void DeleteAll(HWND h, LvState* s) {
  EndLabelEdit(h, s, false);
  // A nonzero answer to LVN_DELETEALLITEMS means the parent does not want a notification for each
  // item. Otherwise they are sent before the clearing, while each param can still be read.
  if (!NotifyLv(h, LVN_DELETEALLITEMS, -1, 0))
    for (int i = 0; i < Count(s); ++i) NotifyLv(h, LVN_DELETEITEM, i, 0);
  s->items.clear();
  s->mark = -1;
  s->top = 0;
  s->scrollY = 0;
  UpdateScrollBars(h, s);
  InvalidateRect(h, nullptr, FALSE);
}

int InsertColumn(HWND h, LvState* s, int at, const LVCOLUMN* c) {
  if (!c) return -1;
  at = std::clamp(at, 0, static_cast<int>(s->cols.size()));
  LvColumn col;
  if (c->mask & LVCF_TEXT && c->pszText) col.text = c->pszText;
  if (c->mask & LVCF_WIDTH) col.width = std::max(0, c->cx);
  if (c->mask & LVCF_FMT) col.fmt = c->fmt;
  // Without the matching mask bits, the sub-item number and the order default to the place of
  // insertion.
  col.subItem = (c->mask & LVCF_SUBITEM) ? c->iSubItem : at;
  if (c->mask & LVCF_IMAGE) col.image = c->iImage;
  col.order = (c->mask & LVCF_ORDER) ? c->iOrder : at;
  if (at == 0 && !s->cols.empty()) col.fmt &= ~LVCFMT_JUSTIFYMASK;  // the first column is left aligned
  // Must be read before the insertion. Items added while there were no columns already hold their
  // label in texts[0], so the first column needs no new slot. For later ones, inserting at 1 turns
  // {name, size} into {name, "", size}, and inserting at 0 opens slot 1 too.
  bool first = s->cols.empty();
  s->cols.insert(s->cols.begin() + at, col);
  // Sub-item texts follow their columns; the first column keeps the labels.
  if (!first)
    for (auto& it : s->items)
      if (it.texts.size() >= static_cast<size_t>(at)) it.texts.insert(it.texts.begin() + std::max(at, 1), std::string());
  LayoutHeader(h, s);
  UpdateScrollBars(h, s);
  InvalidateRect(h, nullptr, FALSE);
  return at;
}

// Removes the matching text from each row but leaves a row's last one in place, so texts[0] still
// exists after the final column is gone. Deleting column 0 earlier makes the next column's text
// the label.
bool DeleteColumn(HWND h, LvState* s, int col) {
  if (col < 0 || static_cast<size_t>(col) >= s->cols.size()) return false;
  s->cols.erase(s->cols.begin() + col);
  for (auto& it : s->items)
    if (static_cast<size_t>(col) < it.texts.size() && (col > 0 || it.texts.size() > 1)) it.texts.erase(it.texts.begin() + col);
  LayoutHeader(h, s);
  UpdateScrollBars(h, s);
  InvalidateRect(h, nullptr, FALSE);
  return true;
}

bool GetColumn(LvState* s, int col, LVCOLUMN* c) {
  if (!c || col < 0 || static_cast<size_t>(col) >= s->cols.size()) return false;
  const LvColumn& k = s->cols[static_cast<size_t>(col)];
  if (c->mask & LVCF_TEXT) CopyOut(k.text, c->pszText, c->cchTextMax > 0 ? c->cchTextMax : -1);
  if (c->mask & LVCF_WIDTH) c->cx = k.width;
  if (c->mask & LVCF_FMT) c->fmt = k.fmt;
  if (c->mask & LVCF_SUBITEM) c->iSubItem = k.subItem;
  if (c->mask & LVCF_IMAGE) c->iImage = k.image;
  if (c->mask & LVCF_ORDER) c->iOrder = k.order;
  return true;
}

bool SetColumn(HWND h, LvState* s, int col, const LVCOLUMN* c) {
  if (!c || col < 0 || static_cast<size_t>(col) >= s->cols.size()) return false;
  LvColumn& k = s->cols[static_cast<size_t>(col)];
  if (c->mask & LVCF_TEXT) k.text = c->pszText ? c->pszText : "";
  if (c->mask & LVCF_FMT) k.fmt = c->fmt;
  if (c->mask & LVCF_SUBITEM) k.subItem = c->iSubItem;
  if (c->mask & LVCF_IMAGE) k.image = c->iImage;
  if (c->mask & LVCF_ORDER) k.order = c->iOrder;
  // Width comes last because it can be refused: false then means that the width is unchanged,
  // while the other fields have already been stored.
  if (c->mask & LVCF_WIDTH) return SetColumnWidth(h, s, col, c->cx);
  InvalidateRect(h, nullptr, FALSE);
  return true;
}

// Finds the widest text plus 12 pixels, starting from the header's text if asked. In column 0 the
// check box and small icon are added: a text of 40 gives 52, then 68 with check boxes and 84 with
// a 16-pixel icon. Callback labels are fetched for each row, so this can send many notifications.
int AutoWidth(HWND h, LvState* s, int col, bool header) {
  int w = header ? TextWidth(h, s->cols[static_cast<size_t>(col)].text) + 12 : 0;
  for (int i = 0; i < Count(s); ++i) w = std::max(w, TextWidth(h, ItemText(h, s, i, col)) + 12);
  if (col == 0 && (s->exStyle & LVS_EX_CHECKBOXES)) w += kStateIcon;
  if (col == 0 && s->images[LVSIL_SMALL]) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s->images[LVSIL_SMALL], &cx, &cy);
    w += cx;
  }
  return w;
}

int NextItem(HWND h, LvState* s, int start, UINT flags) {
  UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
  bool up = (flags & LVNI_ABOVE) || (flags & LVNI_TOLEFT);
  (void)h;
  int i = start;
  for (;;) {
    // The search excludes start itself, so -1 begins at item 0 when going down. Going up from 0
    // gives -1, which ends the search.
    i = up ? (i < 0 ? -1 : i - 1) : i + 1;
    if (!Valid(s, i)) return -1;
    // All requested bits must be set. With none requested this holds for any item, so the
    // neighbour is returned.
    if ((s->items[static_cast<size_t>(i)].state & want) == want) return i;
  }
}

// Looks at each item at most once, beginning after start. With 5 items, start 3 and LVFI_WRAP the
// order is 4, 0, 1, 2, 3; without wrapping the search ends after 4. A search by param takes
// precedence over one by text.
int FindItem(HWND h, LvState* s, int start, const LVFINDINFO* fi) {
  if (!fi) return -1;
  int n = Count(s);
  for (int k = 0; k < n; ++k) {
    int i = start + 1 + k;
    if (i >= n) {
      if (!(fi->flags & LVFI_WRAP)) return -1;
      i -= n;
    }
    if (fi->flags & LVFI_PARAM) {
      if (s->items[static_cast<size_t>(i)].param == fi->lParam) return i;
    } else if (fi->flags & (LVFI_STRING | LVFI_PARTIAL)) {
      std::string t = ItemText(h, s, i, 0), p = fi->psz ? fi->psz : "";
      if ((fi->flags & LVFI_PARTIAL) ? PrefixNoCase(t, p) : CompareNoCase(t, p) == 0) return i;
    }
  }
  return -1;
}

void Sort(HWND h, LvState* s, PFNLVCOMPARE fn, LPARAM data) {
  if (!fn) return;
  // The edited item is remembered by index, which would point to a different row after sorting.
  EndLabelEdit(h, s, false);
  // The caller's function receives the two items' params, not their indexes, and a negative result
  // puts the first one ahead. Items that compare equal keep their order. State, texts and images
  // move with the item.
  std::stable_sort(s->items.begin(), s->items.end(),
                   [&](const LvItem& a, const LvItem& b) { return fn(a.param, b.param, data) < 0; });
  InvalidateRect(h, nullptr, FALSE);
}

}  // namespace

LRESULT CALLBACK ListViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Created on this message so that WM_CREATE can already store the header window in it.
  if (msg == WM_NCCREATE) MakeState<LvState>(h);
  LvState* s = Lv(h);
  if (!s) return DefWindowProc(h, msg, wp, lp);
  int idx = static_cast<int>(wp);
  switch (msg) {
    case WM_CREATE:
      s->header = CreateWindowEx(0, WC_HEADER, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, kHeaderHeight, h, nullptr,
                                 reinterpret_cast<CREATESTRUCT*>(lp)->hInstance, nullptr);
      LayoutHeader(h, s);
      // Returning -1 makes the window's creation fail when there is no header.
      return s->header ? 0 : -1;
    case WM_NCDESTROY:
      FreeState<LvState>(h);
      return DefWindowProc(h, msg, wp, lp);
    // A style change may switch the view, so the header and scroll bars are worked out again just
    // as for a new size.
    case WM_STYLECHANGED:
    case WM_SIZE:
      LayoutHeader(h, s);
      UpdateScrollBars(h, s);
      return DefWindowProc(h, msg, wp, lp);
    case LVM_GETITEMCOUNT: return Count(s);
    case LVM_SETITEMCOUNT:
      // Reserves memory ahead of many insertions; the number of items stays the same.
      s->items.reserve(static_cast<size_t>(std::max(0, idx)));
      return TRUE;
    case LVM_INSERTITEM: return InsertItem(h, s, reinterpret_cast<const LVITEM*>(lp));
    case LVM_SETITEM: return SetItem(h, s, reinterpret_cast<const LVITEM*>(lp));
    case LVM_GETITEM: return GetItem(h, s, reinterpret_cast<LVITEM*>(lp));
    case LVM_DELETEITEM: return DeleteItem(h, s, idx);
    case LVM_DELETEALLITEMS:
      DeleteAll(h, s);
      return TRUE;
    case LVM_SETITEMTEXT: {
      auto* li = reinterpret_cast<LVITEM*>(lp);
      if (!li) return FALSE;
      // Works on a copy so the caller's structure stays unchanged, and narrows the mask so that
      // fields the caller left unset are not applied.
      LVITEM copy = *li;
      copy.mask = LVIF_TEXT;
      copy.iItem = idx;
      return SetItem(h, s, &copy);
    }
    case LVM_GETITEMTEXT: {
      auto* li = reinterpret_cast<LVITEM*>(lp);
      if (!li || !Valid(s, idx) || li->cchTextMax <= 0) return 0;
      return CopyOut(ItemText(h, s, idx, li->iSubItem), li->pszText, li->cchTextMax);
    }
    case LVM_SETITEMSTATE: {
      auto* li = reinterpret_cast<LVITEM*>(lp);
      if (!li) return FALSE;
      if (idx == -1) {
        bool all = true;
        // SetItemState stands before the && so that it runs for each item even after one has
        // failed; the result is true only if all succeeded.
        for (int i = 0; i < Count(s); ++i) all = SetItemState(h, s, i, li->state, li->stateMask) && all;
        return all;
      }
      return SetItemState(h, s, idx, li->state, li->stateMask);
    }
    case LVM_GETITEMSTATE:
      return Valid(s, idx) ? static_cast<LRESULT>(s->items[static_cast<size_t>(idx)].state & static_cast<UINT>(lp)) : 0;
    case LVM_GETSELECTEDCOUNT: {
      int n = 0;
      for (auto& it : s->items) n += (it.state & LVIS_SELECTED) != 0;
      return n;
    }
    case LVM_GETNEXTITEM: return NextItem(h, s, idx, static_cast<UINT>(lp));
    case LVM_FINDITEM: return FindItem(h, s, idx, reinterpret_cast<const LVFINDINFO*>(lp));
    case LVM_GETSELECTIONMARK: return s->mark;
    case LVM_SETSELECTIONMARK: {
      int old = s->mark;
      s->mark = static_cast<int>(lp);
      return old;
    }
    case LVM_SORTITEMS:
      Sort(h, s, reinterpret_cast<PFNLVCOMPARE>(lp), static_cast<LPARAM>(wp));
      return TRUE;
    case LVM_INSERTCOLUMN: return InsertColumn(h, s, idx, reinterpret_cast<const LVCOLUMN*>(lp));
    case LVM_DELETECOLUMN: return DeleteColumn(h, s, idx);
    case LVM_GETCOLUMN: return GetColumn(s, idx, reinterpret_cast<LVCOLUMN*>(lp));
    case LVM_SETCOLUMN: return SetColumn(h, s, idx, reinterpret_cast<const LVCOLUMN*>(lp));
    case LVM_GETCOLUMNWIDTH:
      if (View(h) != LVS_REPORT && View(h) != LVS_LIST) return 0;
      return idx >= 0 && static_cast<size_t>(idx) < s->cols.size() ? s->cols[static_cast<size_t>(idx)].width : 0;
    case LVM_SETCOLUMNWIDTH: {
      if (idx < 0 || static_cast<size_t>(idx) >= s->cols.size()) return FALSE;
      // The width is a signed 16-bit value, so a low word of 0xFFFF becomes -1, which is
      // LVSCW_AUTOSIZE. Without the cast it would be read as 65535 pixels.
      int w = static_cast<short>(LOWORD(lp));
      if (w == LVSCW_AUTOSIZE || w == LVSCW_AUTOSIZE_USEHEADER) w = AutoWidth(h, s, idx, w == LVSCW_AUTOSIZE_USEHEADER);
      return SetColumnWidth(h, s, idx, w);
    }
    case LVM_GETCOLUMNORDERARRAY: {
      auto* out = reinterpret_cast<int*>(lp);
      if (!out || idx < static_cast<int>(s->cols.size())) return FALSE;
      for (size_t i = 0; i < s->cols.size(); ++i) out[i] = static_cast<int>(i);
      return TRUE;
    }
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(s->header);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = s->exStyle;
      // A mask of 0 means that the whole style is replaced; otherwise bits outside the mask are
      // kept.
      DWORD mask = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFF;
      s->exStyle = (old & ~mask) | (static_cast<DWORD>(lp) & mask);
      // State images are touched only when the check box style is switched on or off. Setting it
      // again keeps the checks, and switching it off drops them.
      if ((s->exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES)) ApplyCheckBoxes(s);
      if (!(s->exStyle & LVS_EX_CHECKBOXES) && (old & LVS_EX_CHECKBOXES))
        for (auto& it : s->items) it.state &= ~LVIS_STATEIMAGEMASK;
      InvalidateRect(h, nullptr, FALSE);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s->exStyle;
    case LVM_SETIMAGELIST: {
      if (idx < 0 || idx > 2) return 0;
      // The previous list is handed back to the caller and not destroyed here.
      HIMAGELIST old = s->images[idx];
      s->images[idx] = reinterpret_cast<HIMAGELIST>(lp);
      UpdateScrollBars(h, s);
      InvalidateRect(h, nullptr, FALSE);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST: return idx >= 0 && idx <= 2 ? reinterpret_cast<LRESULT>(s->images[idx]) : 0;
    case LVM_SETBKCOLOR: s->back = static_cast<COLORREF>(lp); return TRUE;
    case LVM_GETBKCOLOR: return s->back;
    case LVM_SETTEXTCOLOR: s->text = static_cast<COLORREF>(lp); return TRUE;
    case LVM_GETTEXTCOLOR: return s->text;
    case LVM_SETTEXTBKCOLOR: s->textBack = static_cast<COLORREF>(lp); return TRUE;
    case LVM_GETTEXTBKCOLOR: return s->textBack;
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      // On entry r->left holds the code of the wanted rectangle; it is passed by value before r is
      // filled in.
      return r && ItemRect(h, s, idx, r->left, r);
    }
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      // The input is packed into the rectangle here as well: top holds the sub-item and left the
      // code.
      return r && SubItemRect(h, s, idx, r->top, r->left, r);
    }
    case LVM_HITTEST: return HitTest(h, s, reinterpret_cast<LVHITTESTINFO*>(lp), false);
    case LVM_SUBITEMHITTEST: return HitTest(h, s, reinterpret_cast<LVHITTESTINFO*>(lp), true);
    case LVM_ENSUREVISIBLE:
      if (!Valid(s, idx)) return FALSE;
      EnsureVisible(h, s, idx);
      return TRUE;
    case LVM_SCROLL:
      ScrollBy(h, s, idx, static_cast<int>(lp));
      return TRUE;
    // top counts rows only in the report and list views; the icon views scroll by pixels through
    // scrollY.
    case LVM_GETTOPINDEX: return View(h) == LVS_REPORT || View(h) == LVS_LIST ? s->top : 0;
    case LVM_GETCOUNTPERPAGE: return View(h) == LVS_REPORT || View(h) == LVS_LIST ? PerPage(h, s) : Count(s);
    case LVM_GETORIGIN: {
      auto* p = reinterpret_cast<POINT*>(lp);
      if (!p || View(h) == LVS_REPORT || View(h) == LVS_LIST) return FALSE;
      *p = POINT{0, s->scrollY};
      return TRUE;
    }
    case LVM_GETITEMSPACING: return MAKELONG(kIconSpacingX, kIconSpacingY);
    case LVM_SETITEMPOSITION:
      if (!Valid(s, idx)) return FALSE;
      // Marks pos as set by the caller, which tells it apart from an unset position of 0, 0.
      s->items[static_cast<size_t>(idx)].placed = true;
      s->items[static_cast<size_t>(idx)].pos = POINT{XOf(lp), YOf(lp)};
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    case LVM_GETITEMPOSITION: {
      RECT r{LVIR_BOUNDS, 0, 0, 0};
      auto* p = reinterpret_cast<POINT*>(lp);
      if (!p || !ItemRect(h, s, idx, LVIR_BOUNDS, &r)) return FALSE;
      *p = POINT{r.left, r.top};
      return TRUE;
    }
    case LVM_GETSTRINGWIDTH: return lp ? TextWidth(h, reinterpret_cast<LPCSTR>(lp)) : 0;
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
    case LVM_ARRANGE:
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    case LVM_EDITLABEL: return reinterpret_cast<LRESULT>(EditLabel(h, s, idx));
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(s->edit);
    case WM_PAINT:
      return Paint(h, msg, wp, lp);
  }
  bool handled = false;
  // A separate flag reports whether the message was dealt with, because 0 is also a valid result.
  // What remains goes to the handling shared by the controls.
  LRESULT r = ListViewInput(h, s, msg, wp, lp, &handled);
  return handled ? r : DefControlProc(h, msg, wp, lp);
}

}  // namespace win32::ctl
