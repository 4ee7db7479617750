// The standard controls drawn through the control layer's draw hooks: each
// control's state read through its own messages.
#include "control_paint.h"
#include "modal_paint.h"

#include <mutex>

#include "gdi/gdi.h"
#include "win32/rect.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "win32/commctrl.h"
#include "win32/controls.h"
#include "win32/message.h"

namespace gdi {
namespace {

std::string Text(HWND h) { return win32::WindowText(h); }

unsigned StateOf(HWND h) {
  unsigned s = 0;
  if (!IsWindowEnabled(h)) s |= kFaceDisabled;
  if (GetFocus() == h) s |= kFaceFocused;
  return s;
}

bool Is(const std::string& cls, const char* name) { return strcasecmp(cls.c_str(), name) == 0; }

// Fonts of controls: 8 points, as the dialogs' base units.
struct Font8 {
  explicit Font8(HDC dc) : dc_(dc) {
    font_ = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
    old_ = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
  }
  ~Font8() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

bool PaintButton(HWND h, HDC dc, const RECT& c) {
  LONG style = GetWindowLong(h, GWL_STYLE);
  unsigned s = StateOf(h);
  LRESULT check = SendMessage(h, BM_GETCHECK, 0, 0);
  if (check == BST_CHECKED) s |= kFaceChecked;
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      if (SendMessage(h, BM_GETSTATE, 0, 0) & BST_PUSHED) s |= kFacePushed;
      if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) s |= kFaceDefault;
      DrawButtonFace(dc, c, Text(h).c_str(), s);
      return true;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      DrawCheckFace(dc, c, Text(h).c_str(), false, s);
      return true;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      DrawCheckFace(dc, c, Text(h).c_str(), true, s);
      return true;
    case BS_GROUPBOX:
      DrawGroupFace(dc, c, Text(h).c_str(), s);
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
      Font8 f(dc);
      SetTextColor(dc, GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      UINT fmt = (style & SS_TYPEMASK) == SS_CENTER ? DT_CENTER : (style & SS_TYPEMASK) == SS_RIGHT ? DT_RIGHT : DT_LEFT;
      if ((style & SS_TYPEMASK) == SS_SIMPLE || (style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP) fmt |= DT_SINGLELINE;
      else fmt |= DT_WORDBREAK;
      if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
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
    case SS_ETCHEDHORZ: DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP); return true;
    case SS_ETCHEDVERT: DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT); return true;
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); return true;
    case SS_BITMAP: {
      HBITMAP b = reinterpret_cast<HBITMAP>(SendMessage(h, STM_GETIMAGE, IMAGE_BITMAP, 0));
      BITMAP bm{};
      if (!b || !GetObject(b, sizeof bm, &bm)) return true;
      int x = 0, y = 0;
      if (style & SS_CENTERIMAGE) x = (c.right - bm.bmWidth) / 2, y = (c.bottom - bm.bmHeight) / 2;
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, b);
      BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
      return true;
    }
    case SS_ICON: {
      HICON i = reinterpret_cast<HICON>(SendMessage(h, STM_GETIMAGE, IMAGE_ICON, 0));
      if (i) DrawIconEx(dc, 0, 0, i, 0, 0, 0, nullptr, DI_NORMAL);
      return true;
    }
  }
  return false;
}

bool PaintList(HWND h, HDC dc, const RECT& c) {
  LONG style = GetWindowLong(h, GWL_STYLE);
  if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) return false;
  RECT r = c;
  FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
  int count = static_cast<int>(SendMessage(h, LB_GETCOUNT, 0, 0));
  int top = static_cast<int>(SendMessage(h, LB_GETTOPINDEX, 0, 0));
  int height = static_cast<int>(SendMessage(h, LB_GETITEMHEIGHT, 0, 0));
  if (height <= 0) height = 13;
  bool focused = GetFocus() == h;
  int caret = static_cast<int>(SendMessage(h, LB_GETCURSEL, 0, 0));
  for (int i = top < 0 ? 0 : top, y = 0; i < count && y < c.bottom; ++i, y += height) {
    std::string t(static_cast<size_t>(std::max<LRESULT>(0, SendMessage(h, LB_GETTEXTLEN, i, 0))) + 1, '\0');
    SendMessage(h, LB_GETTEXT, i, reinterpret_cast<LPARAM>(t.data()));
    t.resize(strlen(t.c_str()));
    unsigned s = SendMessage(h, LB_GETSEL, i, 0) > 0 ? unsigned{kFaceSelected} : 0u;
    if (focused && i == caret) s |= kFaceFocused;
    DrawListRow(dc, RECT{0, y, c.right, y + height}, t.c_str(), s | (IsWindowEnabled(h) ? 0u : unsigned{kFaceDisabled}));
  }
  return true;
}

bool PaintCombo(HWND h, HDC dc, const RECT& c) {
  LONG style = GetWindowLong(h, GWL_STYLE);
  if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) return false;
  std::string t;
  if ((style & 3) == CBS_DROPDOWNLIST) {
    LRESULT sel = SendMessage(h, CB_GETCURSEL, 0, 0);
    if (sel >= 0) {
      t.assign(static_cast<size_t>(std::max<LRESULT>(0, SendMessage(h, CB_GETLBTEXTLEN, sel, 0))) + 1, '\0');
      SendMessage(h, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(t.data()));
      t.resize(strlen(t.c_str()));
    }
  } else {
    t = Text(h);
  }
  int field = std::min<LONG>(c.bottom, 21);
  DrawEditFace(dc, RECT{0, 0, c.right, field}, t.c_str(), StateOf(h) & kFaceDisabled);
  RECT arrow{c.right - 2 - 16, 2, c.right - 2, field - 2};
  DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
  return true;
}

bool PaintProgress(HWND h, HDC dc, const RECT& c) {
  RECT r = c;
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  int low = static_cast<int>(SendMessage(h, PBM_GETRANGE, TRUE, 0));
  int high = static_cast<int>(SendMessage(h, PBM_GETRANGE, FALSE, 0));
  int pos = static_cast<int>(SendMessage(h, PBM_GETPOS, 0, 0));
  if (high > low) {
    RECT bar = r;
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
      bool ro = GetWindowLong(w, GWL_STYLE) & ES_READONLY;
      DrawEditFace(dc, c, win32::EditDisplayText(w).c_str(), (StateOf(w) & kFaceDisabled) | (ro ? unsigned{kFaceDisabled} : 0u));
      return true;
    };
  else if (Is(cls, WC_LISTBOX)) p = PaintList;
  else if (Is(cls, WC_COMBOBOX)) p = PaintCombo;
  else if (Is(cls, PROGRESS_CLASS)) p = PaintProgress;
  else if (Is(cls, TRACKBAR_CLASS)) p = PaintTrackbar;
  if (!p) return false;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (!dc) return false;
  RECT c;
  GetClientRect(h, &c);
  bool done = p(h, dc, c);
  EndPaint(h, &ps);
  return done;
}

}  // namespace

void InstallControlPainting() {
  static std::once_flag once;
  std::call_once(once, [] {
    InstallModalPainting();
    win32::ControlDrawHooks hooks;
    hooks.paint = PaintControl;
    hooks.getDC = [](HWND h) { return GetDC(h); };
    hooks.releaseDC = [](HWND h, HDC dc) { ReleaseDC(h, dc); };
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
      DeleteObject(ii.hbmMask);
      DeleteObject(ii.hbmColor);
      return true;
    };
    hooks.textWidth = [](HWND, const std::string& text) {
      HDC dc = CreateCompatibleDC(nullptr);
      HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Shell Dlg");
      HGDIOBJ old = SelectObject(dc, f);
      SIZE sz{};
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
