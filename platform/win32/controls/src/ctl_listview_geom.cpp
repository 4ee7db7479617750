// List view geometry: fixed-height rows under the header in report view, a
// grid of cells in icon view; item and sub-item rectangles, hit tests and scrolling.
#include "ctl_listview.h"

namespace win32::ctl {
namespace {

// Turns item indexes into client rectangles, client points back into items, and pixel distances
// into scroll positions. ItemRect is the base that HitTest, SubItemRect and EnsureVisible build
// on. Row views scroll by whole rows in s->top and by pixels in s->scrollX, while icon view
// scrolls by pixels in s->scrollY; the rectangles already have these offsets taken off. ScrollBy
// and EnsureVisible change the offsets first, then refresh the scroll bars and invalidate the
// window.
SIZE IconSize(const LvState* s, int list, int fallback) {
  int cx = 0, cy = 0;
  if (s->images[list] && ImageList_GetIconSize(s->images[list], &cx, &cy)) return SIZE{cx, cy};
  return SIZE{fallback, fallback};
}

int StateWidth(const LvState* s) {
  if (s->exStyle & LVS_EX_CHECKBOXES) return kStateIcon;
  return s->images[LVSIL_STATE] ? IconSize(s, LVSIL_STATE, kStateIcon).cx : 0;
}

// The indent counts in icon widths: a 16-pixel image with indent 2 takes 48 pixels. A negative
// indent counts as 0, and without a small image list the indent has no effect.
int SmallIconWidth(const LvState* s, const LvItem& it) {
  if (!s->images[LVSIL_SMALL]) return 0;
  return IconSize(s, LVSIL_SMALL, 16).cx * (1 + std::max(0, it.indent));
}

RECT Client(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return r;
}

bool Rows(HWND h) { return View(h) == LVS_REPORT || View(h) == LVS_LIST || View(h) == LVS_SMALLICON; }

// Never 0, because CellOf and ContentHeight divide by it.
int PerRow(HWND h) { return std::max(1, static_cast<int>(Client(h).right) / kIconSpacingX); }

// Expects a valid index. An item that was not placed flows left to right: with 4 cells per row,
// item 9 lands in column 1 of row 2.
POINT CellOf(HWND h, const LvState* s, int i) {
  const LvItem& it = s->items[static_cast<size_t>(i)];
  POINT p = it.placed ? it.pos : POINT{(i % PerRow(h)) * kIconSpacingX, (i / PerRow(h)) * kIconSpacingY};
  p.y -= s->scrollY;
  return p;
}

// Right and bottom edges are outside, so neighbours never share a point and a zero-width icon is
// never hit.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

int ContentHeight(HWND h, const LvState* s) {
  // Rounds up: 9 items at 4 per row need (9 + 3) / 4 = 3 rows.
  int rows = (Count(s) + PerRow(h) - 1) / PerRow(h);
  return rows * kIconSpacingY;
}

}  // namespace

int RowHeight(HWND, LvState* s) {
  int rh = 17;
  if (s->images[LVSIL_SMALL]) rh = std::max(rh, static_cast<int>(IconSize(s, LVSIL_SMALL, 16).cy) + 1);
  if (s->images[LVSIL_STATE]) rh = std::max(rh, static_cast<int>(IconSize(s, LVSIL_STATE, 16).cy) + 1);
  return rh;
}

int HeaderHeight(HWND h) { return View(h) == LVS_REPORT && !(Style(h) & LVS_NOCOLUMNHEADER) ? kHeaderHeight : 0; }

// Only whole rows count: 100 pixels below the header at 17 per row give 5. A window too small for
// one row still pages by 1.
int PerPage(HWND h, LvState* s) {
  return std::max(1, (static_cast<int>(Client(h).bottom) - HeaderHeight(h)) / RowHeight(h, s));
}

int TotalWidth(const LvState* s) {
  int w = 0;
  for (auto& c : s->cols) w += c.width;
  return w;
}

// Adds widths in index order without the scroll offset: widths 50, 80, 60 put column 2 at 130. A
// col past the end gives the total width.
int ColumnLeft(const LvState* s, int col) {
  int x = 0;
  for (int c = 0; c < col && static_cast<size_t>(c) < s->cols.size(); ++c) x += s->cols[static_cast<size_t>(c)].width;
  return x;
}

// On false *r is left as it was. A true result can still lie outside the client area, since
// nothing is clipped.
bool ItemRect(HWND h, LvState* s, int i, int code, RECT* r) {
  if (!Valid(s, i) || !r) return false;
  const LvItem& it = s->items[static_cast<size_t>(i)];
  if (Rows(h)) {
    int rh = RowHeight(h, s);
    int y = HeaderHeight(h) + (i - s->top) * rh;
    int x = -s->scrollX;
    // With no columns the item acts as a single column as wide as the client area.
    int col0 = s->cols.empty() ? static_cast<int>(Client(h).right) : s->cols[0].width;
    int st = StateWidth(s), ic = SmallIconWidth(s, it);
    switch (code) {
      case LVIR_BOUNDS: *r = RECT{x, y, x + std::max(col0, TotalWidth(s)), y + rh}; break;
      case LVIR_ICON: *r = RECT{x + st, y, x + st + ic, y + rh}; break;
      case LVIR_LABEL: *r = RECT{x + st + ic, y, x + col0, y + rh}; break;
      case LVIR_SELECTBOUNDS:
        *r = (s->exStyle & LVS_EX_FULLROWSELECT) ? RECT{x, y, x + std::max(col0, TotalWidth(s)), y + rh}
                                                 : RECT{x + st, y, x + col0, y + rh};
        break;
      default: return false;
    }
    return true;
  }
  POINT p = CellOf(h, s, i);
  SIZE icon = IconSize(s, LVSIL_NORMAL, 32);
  // Centred in the cell, with 2 pixels above it and 2 between icon and label. HitTest tests just
  // these two rectangles, so a click in the gap hits nothing.
  RECT iconR{p.x + (kIconSpacingX - icon.cx) / 2, p.y + 2, p.x + (kIconSpacingX + icon.cx) / 2, p.y + 2 + icon.cy};
  RECT label{p.x, p.y + 4 + icon.cy, p.x + kIconSpacingX, p.y + kIconSpacingY};
  switch (code) {
    case LVIR_BOUNDS:
    case LVIR_SELECTBOUNDS: *r = RECT{p.x, p.y, p.x + kIconSpacingX, p.y + kIconSpacingY}; break;
    case LVIR_ICON: *r = iconR; break;
    case LVIR_LABEL: *r = label; break;
    default: return false;
  }
  return true;
}

bool SubItemRect(HWND h, LvState* s, int i, int sub, int code, RECT* r) {
  if (!Valid(s, i) || sub < 0 || View(h) != LVS_REPORT) return false;
  // Column 0 carries the state image, indent and icon, so ItemRect answers for it; its bounds are
  // those of the whole row.
  if (sub == 0) return ItemRect(h, s, i, code, r);
  if (static_cast<size_t>(sub) >= s->cols.size()) return false;
  RECT row;
  ItemRect(h, s, i, LVIR_BOUNDS, &row);
  int left = ColumnLeft(s, sub) - s->scrollX, right = left + s->cols[static_cast<size_t>(sub)].width;
  int ic = (s->exStyle & LVS_EX_SUBITEMIMAGES) && s->images[LVSIL_SMALL] ? IconSize(s, LVSIL_SMALL, 16).cx : 0;
  switch (code) {
    case LVIR_BOUNDS:
    case LVIR_SELECTBOUNDS: *r = RECT{left, row.top, right, row.bottom}; break;
    case LVIR_ICON: *r = RECT{left, row.top, left + ic, row.bottom}; break;
    case LVIR_LABEL: *r = RECT{left + ic, row.top, right, row.bottom}; break;
    default: return false;
  }
  return true;
}

int HitTest(HWND h, LvState* s, LVHITTESTINFO* info, bool subItems) {
  if (!info) return -1;
  POINT p = info->pt;
  RECT c = Client(h);
  info->flags = 0;
  info->iItem = -1;
  info->iSubItem = 0;
  if (p.x < 0) info->flags |= LVHT_TOLEFT;
  if (p.x >= c.right) info->flags |= LVHT_TORIGHT;
  if (p.y < 0) info->flags |= LVHT_ABOVE;
  if (p.y >= c.bottom) info->flags |= LVHT_BELOW;
  // Outside the client area the direction flags, which can combine, are the whole answer.
  if (info->flags) return -1;
  info->flags = LVHT_NOWHERE;
  if (!Rows(h)) {
    for (int i = 0; i < Count(s); ++i) {
      RECT icon, label;
      ItemRect(h, s, i, LVIR_ICON, &icon);
      ItemRect(h, s, i, LVIR_LABEL, &label);
      if (Inside(icon, p) || Inside(label, p)) {
        info->flags = Inside(icon, p) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
        return info->iItem = i;
      }
    }
    return -1;
  }
  int head = HeaderHeight(h);
  // Needed before the division: with 17-pixel rows, a point 5 pixels above the first row gives -5
  // / 17 = 0 and would hit the top row.
  if (p.y < head) return -1;
  int row = s->top + (p.y - head) / RowHeight(h, s);
  if (!Valid(s, row)) return -1;
  int col = -1;
  int x = p.x + s->scrollX;
  for (size_t k = 0; k < s->cols.size(); ++k)
    if (x >= ColumnLeft(s, static_cast<int>(k)) && x < ColumnLeft(s, static_cast<int>(k)) + s->cols[k].width)
      col = static_cast<int>(k);
  if (s->cols.empty()) col = 0;
  if (col < 0) return -1;
  if (col > 0) {
    // Without full-row select, the other columns count as empty space unless the caller wants
    // sub-items.
    if (!subItems && !(s->exStyle & LVS_EX_FULLROWSELECT)) return -1;
    info->flags = LVHT_ONITEMLABEL;
    info->iSubItem = subItems ? col : 0;
    return info->iItem = row;
  }
  RECT st, icon;
  ItemRect(h, s, row, LVIR_ICON, &icon);
  // ItemRect has no code for the state image, so its box is measured leftwards from the icon.
  st = RECT{icon.left - StateWidth(s), icon.top, icon.left, icon.bottom};
  info->flags = Inside(st, p) ? LVHT_ONITEMSTATEICON : Inside(icon, p) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
  return info->iItem = row;
}

void EnsureVisible(HWND h, LvState* s, int i) {
  if (Rows(h)) {
    int per = PerPage(h, s);
    if (i < s->top) s->top = i;
    else if (i >= s->top + per) s->top = i - per + 1;
  } else {
    RECT r;
    ItemRect(h, s, i, LVIR_BOUNDS, &r);
    int height = Client(h).bottom;
    if (r.top < 0) s->scrollY += r.top;
    else if (r.bottom > height) s->scrollY += std::min<int>(r.top, r.bottom - height);
  }
  UpdateScrollBars(h, s);
  InvalidateRect(h, nullptr, FALSE);
}

void ScrollBy(HWND h, LvState* s, int dx, int dy) {
  if (Rows(h)) {
    int rh = RowHeight(h, s);
    int rows = dy / rh;
    // A distance under one row would round to 0 and do nothing, so it moves one row in its
    // direction.
    if (rows == 0 && dy != 0) rows = dy > 0 ? 1 : -1;
    // The last position still fills a page. The inner max keeps the upper limit from falling below
    // 0, which clamp does not allow.
    s->top = std::clamp(s->top + rows, 0, std::max(0, Count(s) - PerPage(h, s)));
    s->scrollX = std::clamp(s->scrollX + dx, 0, std::max(0, TotalWidth(s) - static_cast<int>(Client(h).right)));
    LayoutHeader(h, s);
  } else {
    s->scrollY = std::clamp(s->scrollY + dy, 0, std::max(0, ContentHeight(h, s) - static_cast<int>(Client(h).bottom)));
  }
  UpdateScrollBars(h, s);
  InvalidateRect(h, nullptr, FALSE);
}

void UpdateScrollBars(HWND h, LvState* s) {
  static thread_local bool busy = false;  // showing a bar restyles the window, which lands here again
  if (busy || (Style(h) & LVS_NOSCROLL)) return;
  busy = true;
  SCROLLINFO v{sizeof v, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  SCROLLINFO x = v;
  int width = Client(h).right;
  if (Rows(h)) {
    // The maximum is inclusive: 20 rows with a page of 5 give a last position of 19 - 5 + 1 = 15,
    // the same limit as in ScrollBy.
    v.nMax = std::max(0, Count(s) - 1);
    v.nPage = static_cast<UINT>(PerPage(h, s));
    v.nPos = s->top;
    x.nMax = std::max(0, TotalWidth(s) - 1);
    x.nPage = static_cast<UINT>(std::max(0, width));
    x.nPos = s->scrollX;
  } else {
    v.nMax = std::max(0, ContentHeight(h, s) - 1);
    v.nPage = static_cast<UINT>(std::max(0, static_cast<int>(Client(h).bottom)));
    v.nPos = s->scrollY;
  }
  SetScrollInfo(h, SB_VERT, &v, FALSE);
  SetScrollInfo(h, SB_HORZ, &x, FALSE);
  busy = false;
}

void LayoutHeader(HWND h, LvState* s) {
  if (!s->header) return;
  bool show = HeaderHeight(h) > 0;
  // Reaches the right edge even when scrolled: client 400 and scrollX 50 give at least 450,
  // starting at -50. The header's own x coordinates are therefore unscrolled, as DividerAt
  // expects.
  int width = std::max(TotalWidth(s), static_cast<int>(Client(h).right) + s->scrollX);
  MoveWindow(s->header, -s->scrollX, 0, width, kHeaderHeight, FALSE);
  ShowWindow(s->header, show ? SW_SHOWNA : SW_HIDE);
}

}  // namespace win32::ctl
