// The standard controls drawn through the control layer's draw hooks: each
// control's state read through its own messages.
#include "control_paint.h"

#include "control_font.h"
#include "modal_paint.h"

#include <mutex>

#include "gdi/gdi.h"
#include "gdi/imagelist.h"
#include "win32/rect.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "win32/commctrl.h"
#include "win32/controls.h"
#include "win32/message.h"
#include "win32/metrics.h"

namespace gdi {
namespace {

// Paints the standard controls from what they answer to their own messages, then hands text, state
// bits and font to the shared face functions. PaintControl picks a painter by window class and
// runs it between BeginPaint and EndPaint; a painter returns false for a style it does not draw.
// InstallControlPainting registers PaintControl together with the measuring hooks, and a constant
// at the end of the file calls it during static initialisation.
std::string Text(HWND h) { return win32::WindowText(h); }

// Gives only the disabled and focused bits, which hold for any window; painters add checked,
// pushed, default or selected themselves.
unsigned StateOf(HWND h) {
  unsigned s = 0;
  if (!IsWindowEnabled(h)) s |= kFaceDisabled;
  if (GetFocus() == h) s |= kFaceFocused;
  return s;
}

// Window class names are case-insensitive, so "BUTTON" and "Button" must reach the same painter.
bool Is(const std::string& cls, const char* name) { return strcasecmp(cls.c_str(), name) == 0; }

// The font a control was given with WM_SETFONT; null: the 8 points of the dialogs' base units.
HFONT FontOf(HWND h) { return reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0)); }

// The button type is a number in the low style bits, not a set of flags, so it is masked and
// switched on. Types without a case, such as owner-drawn buttons, return false.
bool PaintButton(HWND h, HDC dc, const RECT& c) {
  LONG style = GetWindowLong(h, GWL_STYLE);
  unsigned s = StateOf(h);
  LRESULT check = SendMessage(h, BM_GETCHECK, 0, 0);
  if (check == BST_CHECKED) s |= kFaceChecked;
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      // BM_GETSTATE answers with a set of bits, so pushed is tested with a mask, whereas the check
      // state above is compared as a whole value.
      if (SendMessage(h, BM_GETSTATE, 0, 0) & BST_PUSHED) s |= kFacePushed;
      if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) s |= kFaceDefault;
      DrawButtonFace(dc, c, Text(h).c_str(), s, FontOf(h));
      return true;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      DrawCheckFace(dc, c, Text(h).c_str(), false, s, FontOf(h));
      return true;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      DrawCheckFace(dc, c, Text(h).c_str(), true, s, FontOf(h));
      return true;
    case BS_GROUPBOX:
      DrawGroupFace(dc, c, Text(h).c_str(), s, FontOf(h));
      return true;
  }
  return false;
}

bool PaintStatic(HWND h, HDC dc, const RECT& c) {
  LONG style = GetWindowLong(h, GWL_STYLE);
  RECT r = c;
  switch (style & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: {
      ControlFont f(dc, FontOf(h));
      SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      // The static type is also a number under a mask, so each alignment is found by comparing the
      // whole masked value, never by testing one bit.
      UINT fmt = (style & SS_TYPEMASK) == SS_CENTER ? DT_CENTER : (style & SS_TYPEMASK) == SS_RIGHT ? DT_RIGHT : DT_LEFT;
      if ((style & SS_TYPEMASK) == SS_SIMPLE || (style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP) fmt |= DT_SINGLELINE;
      else fmt |= DT_WORDBREAK;
      if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
      // DrawText centres vertically only when DT_SINGLELINE is set too, so the two go in together
      // even for a type that would otherwise wrap.
      if (style & SS_CENTERIMAGE) fmt |= DT_VCENTER | DT_SINGLELINE;
      if (style & SS_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS;
      std::string t = Text(h);
      DrawText(dc, t.c_str(), -1, &r, fmt);
      return true;
    }
    case SS_BLACKRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return true;
    case SS_GRAYRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); return true;
    case SS_WHITERECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); return true;
    case SS_BLACKFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return true;
    case SS_GRAYFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); return true;
    case SS_WHITEFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); return true;
    // Only the top side of the etched edge is asked for, which gives a line two pixels thick:
    // shadow above, highlight below. The vertical type does the same with the left side.
    case SS_ETCHEDHORZ: DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP); return true;
    case SS_ETCHEDVERT: DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT); return true;
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); return true;
    case SS_BITMAP: {
      HBITMAP b = reinterpret_cast<HBITMAP>(SendMessage(h, STM_GETIMAGE, IMAGE_BITMAP, 0));
      BITMAP bm{};
      // A control with no bitmap yet still counts as painted; there is just nothing to copy.
      if (!b || !GetObject(b, sizeof bm, &bm)) return true;
      int x = 0, y = 0;
      // A bitmap 40 wide in a client area 100 wide starts at 30. One larger than the client area
      // gets a negative start, so its middle stays in view and the sides are clipped.
      if (style & SS_CENTERIMAGE) x = (c.right - bm.bmWidth) / 2, y = (c.bottom - bm.bmHeight) / 2;
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, b);
      BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      // The bitmap is only borrowed from the control: it leaves the memory DC before that is
      // deleted, and is not deleted itself.
      SelectObject(mem, old);
      DeleteDC(mem);
      return true;
    }
    case SS_ICON: {
      HICON i = reinterpret_cast<HICON>(SendMessage(h, STM_GETIMAGE, IMAGE_ICON, 0));
      // Zero width and height without DI_DEFAULTSIZE mean the icon's own size.
      if (i) DrawIconEx(dc, 0, 0, i, 0, 0, 0, nullptr, DI_NORMAL);
      return true;
    }
  }
  return false;
}

bool PaintList(HWND h, HDC dc, const RECT& c) {
  LONG style = GetWindowLong(h, GWL_STYLE);
  // Owner-drawn rows are the parent's to draw, so the painter declines before touching the
  // background.
  if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) return false;
  RECT r = c;
  FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
  int count = static_cast<int>(SendMessage(h, LB_GETCOUNT, 0, 0));
  int top = static_cast<int>(SendMessage(h, LB_GETTOPINDEX, 0, 0));
  int height = static_cast<int>(SendMessage(h, LB_GETITEMHEIGHT, 0, 0));
  // A height of zero would draw the rows on top of each other and a negative one would walk them
  // upwards, so a usable row height is put in its place.
  if (height <= 0) height = 13;
  bool focused = GetFocus() == h;
  // With nothing selected this is LB_ERR (-1), which never equals a row index, so no row gets the
  // focus rectangle.
  int caret = static_cast<int>(SendMessage(h, LB_GETCURSEL, 0, 0));
  // The top index sits at y 0 and the loop ends at the first row that starts below the client
  // area. With rows of 13 and a client height of 60, rows start at 0, 13, 26, 39 and 52, the last
  // one cut off.
  for (int i = top < 0 ? 0 : top, y = 0; i < count && y < c.bottom; ++i, y += height) {
    // LB_GETTEXTLEN leaves out the terminator, hence the extra byte; an error of -1 is raised to
    // 0, so the buffer always has at least one byte.
    std::string t(static_cast<size_t>(std::max<LRESULT>(0, SendMessage(h, LB_GETTEXTLEN, i, 0))) + 1, '\0');
    SendMessage(h, LB_GETTEXT, i, reinterpret_cast<LPARAM>(t.data()));
    // Cuts the string at its first null, which drops the terminator's byte and any unused tail.
    t.resize(strlen(t.c_str()));
    // LB_GETSEL reports an error as -1, which is non-zero, so only a value above 0 counts as
    // selected.
    unsigned s = SendMessage(h, LB_GETSEL, i, 0) > 0 ? unsigned{kFaceSelected} : 0u;
    if (focused && i == caret) s |= kFaceFocused;
    DrawListRow(dc, RECT{0, y, c.right, y + height}, t.c_str(), s | (IsWindowEnabled(h) ? 0u : unsigned{kFaceDisabled}),
                FontOf(h));
  }
  return true;
}

bool PaintScrollBar(HWND h, HDC dc, const RECT& c) {
  SCROLLBARINFO info{};
  // The structure's size has to be filled in before the message is sent; if the bar gives no
  // answer, nothing is drawn and the caller gets false.
  info.cbSize = sizeof info;
  if (!SendMessage(h, SBM_GETSCROLLBARINFO, 0, reinterpret_cast<LPARAM>(&info))) return false;
  bool vertical = GetWindowLong(h, GWL_STYLE) & SBS_VERT;
  DrawScrollBarFace(dc, c, vertical, info.dxyLineButton, info.xyThumbTop, info.xyThumbBottom, StateOf(h));
  return true;
}

// A report-view list: its colours, its font, the small icons of column 0 and the
// texts of the columns, rows from the top index down; other views are left unpainted.
bool PaintListView(HWND h, HDC dc, const RECT& c) {
  LONG style = GetWindowLong(h, GWL_STYLE);
  if ((style & LVS_TYPEMASK) != LVS_REPORT) return false;
  // CLR_NONE and CLR_DEFAULT are markers, not colours that can be drawn with, so either one is
  // replaced by the given system colour.
  auto colour = [h](UINT message, int fallback) {
    auto v = static_cast<COLORREF>(SendMessage(h, message, 0, 0));
    return v == CLR_NONE || v == CLR_DEFAULT ? GetSysColor(fallback) : v;
  };
  COLORREF back = colour(LVM_GETBKCOLOR, COLOR_WINDOW);
  COLORREF text = colour(LVM_GETTEXTCOLOR, COLOR_WINDOWTEXT);
  COLORREF textBack = colour(LVM_GETTEXTBKCOLOR, COLOR_WINDOW);
  HBRUSH brush = CreateSolidBrush(back);
  RECT all = c;
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  // Stays selected until the function returns, so all cell texts share one font; the background
  // was filled before and does not depend on it.
  ControlFont font(dc, FontOf(h));
  auto header = reinterpret_cast<HWND>(SendMessage(h, LVM_GETHEADER, 0, 0));
  // Without a header the rows are drawn as a single column.
  int columns = header ? static_cast<int>(SendMessage(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
  auto icons = reinterpret_cast<HIMAGELIST>(SendMessage(h, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  const DWORD extended = static_cast<DWORD>(SendMessage(h, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  bool fullRow = extended & LVS_EX_FULLROWSELECT;
  const bool checkBoxes = extended & LVS_EX_CHECKBOXES;
  const bool gridLines = extended & LVS_EX_GRIDLINES;
  // The selection is hidden while the focus is elsewhere, unless the style asks for it to be kept.
  bool showSelection = (style & LVS_SHOWSELALWAYS) || GetFocus() == h;
  int count = static_cast<int>(SendMessage(h, LVM_GETITEMCOUNT, 0, 0));
  for (int i = std::max(0, static_cast<int>(SendMessage(h, LVM_GETTOPINDEX, 0, 0))); i < count; ++i) {
    // LVM_GETITEMRECT reads the wanted kind of rectangle from the left field and then overwrites
    // all four, so the code has to be set afresh for each row.
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    if (!SendMessage(h, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&row)) || row.top >= c.bottom) break;
    LVITEM item{};
    item.mask = LVIF_IMAGE | LVIF_STATE;
    item.iItem = i;
    item.stateMask = LVIS_SELECTED | LVIS_STATEIMAGEMASK;
    SendMessage(h, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    bool selected = showSelection && (item.state & LVIS_SELECTED);
    // Columns are laid out from the row's own left edge, so any horizontal offset in that
    // rectangle shifts all of them alike.
    int x = row.left;
    for (int col = 0; col < columns; ++col) {
      int width = static_cast<int>(SendMessage(h, LVM_GETCOLUMNWIDTH, col, 0));
      RECT cell{x, row.top, x + width, row.bottom};
      x += width;
      bool lit = selected && (fullRow || col == 0);
      // System brushes are shared and must not be deleted, while the solid brush belongs to this
      // cell; the same test on lit decides both the choice and the deletion.
      HBRUSH cellBrush = lit ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(textBack);
      FillRect(dc, &cell, cellBrush);
      if (!lit) DeleteObject(cellBrush);
      RECT label = cell;
      label.left += 2;
      if (col == 0 && checkBoxes) {  // state image 2 is the ticked box
        // The state image index sits in bits 12 to 15, so a state of 0x2000 shifts down to 2. The
        // empty text makes DrawCheckFace draw just its box of 13 pixels, and the label then moves
        // 16 to the right to clear it.
        RECT box{cell.left + 2, cell.top, cell.right, cell.bottom};
        DrawCheckFace(dc, box, "", false, ((item.state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? unsigned{kFaceChecked} : 0u);
        label.left += 16;
      }
      if (col == 0 && icons && item.iImage >= 0) {
        // Centres a 16-pixel icon vertically: a row 20 high puts it 2 pixels down, and a row lower
        // than 16 puts it at the top.
        int size = cell.bottom - cell.top;
        ImageList_Draw(icons, item.iImage, dc, cell.left + 2, cell.top + std::max(0, (size - 16) / 2), ILD_TRANSPARENT);
        label.left += 18;
      }
      // Zeroed for each cell, so a message that writes nothing leaves an empty text and not the
      // one of the previous cell.
      char buffer[260] = {};
      LVITEM sub{};
      sub.iSubItem = col;
      sub.pszText = buffer;
      sub.cchTextMax = sizeof buffer;
      SendMessage(h, LVM_GETITEMTEXT, i, reinterpret_cast<LPARAM>(&sub));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, lit ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
      DrawText(dc, buffer, -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      if (gridLines) {
        // The lines lie on the last pixel column and row inside the cell and are drawn last, so
        // neither the fill nor the text covers them.
        RECT right{cell.right - 1, cell.top, cell.right, cell.bottom}, bottom{cell.left, cell.bottom - 1, cell.right, cell.bottom};
        FillRect(dc, &right, GetSysColorBrush(COLOR_BTNFACE));
        FillRect(dc, &bottom, GetSysColorBrush(COLOR_BTNFACE));
      }
    }
  }
  return true;
}

// A list view's header: each column's text on a raised face, the rest plain.
bool PaintHeader(HWND h, HDC dc, const RECT& c) {
  RECT all = c;
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  HWND list = GetParent(h);
  // The header takes its font from its parent list, so titles and rows match; without a parent,
  // ControlFont makes its default.
  HFONT font = list ? reinterpret_cast<HFONT>(SendMessage(list, WM_GETFONT, 0, 0)) : nullptr;
  int x = 0;
  const int count = static_cast<int>(SendMessage(h, HDM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[260] = {};
    HDITEM item{};
    item.mask = HDI_WIDTH | HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (!SendMessage(h, HDM_GETITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))) break;
    RECT cell{x, c.top, x + item.cxy, c.bottom};
    x += item.cxy;
    // Only the raised face comes from here, since a button face would centre its text; the title
    // is drawn afterwards, aligned left and shortened with an ellipsis.
    DrawButtonFace(dc, cell, "", 0, font);
    RECT label{cell.left + 4, cell.top, cell.right - 2, cell.bottom};
    ControlFont f(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, text, -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  return true;
}

bool PaintCombo(HWND h, HDC dc, const RECT& c) {
  LONG style = GetWindowLong(h, GWL_STYLE);
  if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) return false;
  std::string t;
  // The combo type is a number in the two lowest bits: CBS_DROPDOWNLIST is 3, which contains the
  // bits of both other types, so it must be compared as a whole. This type has no edit field, so
  // its text is read from the selected item.
  if ((style & 3) == CBS_DROPDOWNLIST) {
    LRESULT sel = SendMessage(h, CB_GETCURSEL, 0, 0);
    // CB_ERR is negative, so a combo with no selection keeps an empty text.
    if (sel >= 0) {
      t.assign(static_cast<size_t>(std::max<LRESULT>(0, SendMessage(h, CB_GETLBTEXTLEN, sel, 0))) + 1, '\0');
      SendMessage(h, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(t.data()));
      t.resize(strlen(t.c_str()));
    }
  } else {
    t = Text(h);
  }
  // The field spans the whole width; the drop button is as wide as a scroll bar, inside the field's edge.
  int field = std::min<LONG>(c.bottom, 21);
  DrawEditFace(dc, RECT{0, 0, c.right, field}, t.c_str(), StateOf(h) & kFaceDisabled, FontOf(h));
  // With a client width of 100 and a scroll bar width of 17, the button runs from 82 to 98. The
  // lower limit of 2 keeps its left side inside the field when the combo is very narrow.
  RECT arrow{std::max<LONG>(2, c.right - 1 - GetSystemMetrics(SM_CXVSCROLL)), 2, c.right - 2, field - 2};
  DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
  return true;
}

bool PaintProgress(HWND h, HDC dc, const RECT& c) {
  RECT r = c;
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // TRUE asks for the low limit of the range and FALSE for the high one.
  int low = static_cast<int>(SendMessage(h, PBM_GETRANGE, TRUE, 0));
  int high = static_cast<int>(SendMessage(h, PBM_GETRANGE, FALSE, 0));
  int pos = static_cast<int>(SendMessage(h, PBM_GETPOS, 0, 0));
  // An empty or reversed range leaves the bar empty and also keeps the division below from
  // dividing by zero.
  if (high > low) {
    RECT bar = r;
    // The position is clamped so the bar cannot leave its frame, and the product is taken in 64
    // bits so a large range does not overflow. An inner width of 200 with range 0 to 50 and
    // position 20 gives a bar of 80.
    bar.right = r.left + static_cast<LONG>(int64_t{r.right - r.left} * (std::clamp(pos, low, high) - low) / (high - low));
    FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  return true;
}

bool PaintTrackbar(HWND h, HDC dc, const RECT& c) {
  RECT r = c;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  int mid = c.bottom / 2;
  RECT channel{8, mid - 2, c.right - 8, mid + 2};
  DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
  int low = static_cast<int>(SendMessage(h, TBM_GETRANGEMIN, 0, 0));
  int high = static_cast<int>(SendMessage(h, TBM_GETRANGEMAX, 0, 0));
  int pos = static_cast<int>(SendMessage(h, TBM_GETPOS, 0, 0));
  int x = 8;
  // The thumb's centre travels between 8 pixels from either end, the same limits as the channel.
  // With a client width of 216, range 0 to 10 and position 5, it lands at 8 + 100 = 108; an empty
  // range leaves it at 8.
  if (high > low) x += static_cast<int>(int64_t{c.right - 16} * (std::clamp(pos, low, high) - low) / (high - low));
  RECT thumb{x - 5, mid - 9, x + 6, mid + 9};
  DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  return true;
}

bool PaintControl(HWND h, const std::string& cls) {
  using Painter = bool (*)(HWND, HDC, const RECT&);
  Painter p = nullptr;
  if (Is(cls, WC_BUTTON)) p = PaintButton;
  else if (Is(cls, WC_STATIC)) p = PaintStatic;
  else if (Is(cls, WC_EDIT))
    p = [](HWND w, HDC dc, const RECT& c) {
      // A read-only edit borrows the disabled face, so it gets the grey background and text even
      // when the window is enabled.
      bool ro = GetWindowLong(w, GWL_STYLE) & ES_READONLY;
      DrawEditFace(dc, c, win32::EditDisplayText(w).c_str(), (StateOf(w) & kFaceDisabled) | (ro ? unsigned{kFaceDisabled} : 0u),
                   FontOf(w));
      return true;
    };
  else if (Is(cls, WC_LISTBOX) || Is(cls, WC_COMBOLBOX)) p = PaintList;  // a combo's dropped list answers as a list
  else if (Is(cls, WC_SCROLLBAR)) p = PaintScrollBar;
  else if (Is(cls, WC_LISTVIEW)) p = PaintListView;
  else if (Is(cls, WC_HEADER)) p = PaintHeader;
  else if (Is(cls, WC_COMBOBOX)) p = PaintCombo;
  else if (Is(cls, PROGRESS_CLASS)) p = PaintProgress;
  else if (Is(cls, TRACKBAR_CLASS)) p = PaintTrackbar;
  // Leaves before BeginPaint, which would validate the update region of a window that is not
  // painted here.
  if (!p) return false;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (!dc) return false;
  RECT c;
  // A client rectangle starts at 0,0, which is why the painters can use right and bottom as width
  // and height.
  GetClientRect(h, &c);
  bool done = p(h, dc, c);
  EndPaint(h, &ps);
  return done;
}

}  // namespace

// Can be called repeatedly: call_once lets the first call set the hooks and makes the rest do
// nothing, including those that follow the start-up call below.
void InstallControlPainting() {
  static std::once_flag once;
  std::call_once(once, [] {
    InstallModalPainting();
    win32::ControlDrawHooks hooks;
    hooks.paint = PaintControl;
    hooks.getDC = [](HWND h) { return GetDC(h); };
    hooks.releaseDC = [](HWND h, HDC dc) { ReleaseDC(h, dc); };
    // Any type other than IMAGE_BITMAP is taken to be an icon handle. False means the size could
    // not be read, and size is then left untouched.
    hooks.imageSize = [](HANDLE image, UINT type, SIZE* size) {
      if (type == IMAGE_BITMAP) {
        BITMAP bm{};
        if (!GetObject(image, sizeof bm, &bm)) return false;
        *size = SIZE{bm.bmWidth, bm.bmHeight};
        return true;
      }
      ICONINFO ii{};
      if (!GetIconInfo(static_cast<HICON>(image), &ii)) return false;
      BITMAP bm{};
      GetObject(ii.hbmMask, sizeof bm, &bm);
      *size = SIZE{bm.bmWidth, bm.bmHeight};
      // GetIconInfo hands out copies of both bitmaps that the caller owns, so they have to be
      // deleted on each call or they would pile up.
      DeleteObject(ii.hbmMask);
      DeleteObject(ii.hbmColor);
      return true;
    };
    // Measures in the same default font that ControlFont makes, whatever window is passed, on a
    // memory DC so that no window is needed.
    hooks.textWidth = [](HWND, const std::string& text) {
      HDC dc = CreateCompatibleDC(nullptr);
      HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Shell Dlg");
      HGDIOBJ old = SelectObject(dc, f);
      SIZE sz{};
      // Prefix marks are not drawn as characters, so they are stripped before measuring; otherwise
      // the width would be too large.
      std::string shown = StripPrefixes(text);
      GetTextExtentPoint32(dc, shown.c_str(), static_cast<int>(shown.size()), &sz);
      SelectObject(dc, old);
      DeleteObject(f);
      DeleteDC(dc);
      return static_cast<int>(sz.cx);
    };
    win32::SetControlDrawHooks(std::move(hooks));
  });
}

namespace {
// At start-up too: image lists measure their bitmaps through the hooks as soon as images are added.
const bool installedAtStart = (InstallControlPainting(), true);
}  // namespace

}  // namespace gdi
