// Message boxes and popup menus drawn from the layouts the window layer keeps.
#include "modal_paint.h"

#include <string>

#include "gdi/gdi.h"
#include "win32/menu.h"
#include "win32/modal_ui.h"
#include "win32/msgbox.h"
#include "win32/window.h"

namespace gdi {
namespace {

// The 8-point face of dialogs and menus, transparent text.
struct UiFont {
  // Selects the font for as long as the object lives. The transparent background mode, and text
  // colours set meanwhile, stay on the DC afterwards.
  explicit UiFont(HDC dc, bool bold = false) : dc_(dc) {
    // A negative height is the character height in pixels: 8 points at 96 dpi is 8 * 96 / 72,
    // about 11.
    font_ = CreateFont(-11, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");
    old_ = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
  }
  ~UiFont() {
    // The old font goes back first, because DeleteObject refuses a font that is still selected.
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

void Fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// The four icons as simple shapes: a red disc with a cross, a yellow triangle with
// "!", blue discs with "?" and "i".
void DrawMessageIcon(HDC dc, const RECT& r, UINT icon) {
  COLORREF fill = icon == MB_ICONHAND ? RGB(200, 30, 30) : icon == MB_ICONEXCLAMATION ? RGB(240, 200, 20) : RGB(30, 80, 200);
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, icon == MB_ICONEXCLAMATION ? RGB(120, 90, 0) : RGB(255, 255, 255));
  HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, pen);
  const char* mark = icon == MB_ICONQUESTION ? "?" : icon == MB_ICONASTERISK ? "i" : icon == MB_ICONEXCLAMATION ? "!" : "X";
  if (icon == MB_ICONEXCLAMATION) {
    POINT tri[3] = {{(r.left + r.right) / 2, r.top + 1}, {r.right - 1, r.bottom - 2}, {r.left + 1, r.bottom - 2}};
    Polygon(dc, tri, 3);
  } else {
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
  }
  // Brush and pen must leave the DC before they are deleted, or DeleteObject would refuse them and
  // they would stay in the table.
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(brush);
  DeleteObject(pen);
  UiFont f(dc, true);
  SetTextColor(dc, icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
  RECT t = r;
  // Moving only the top by 6 lowers the vertical centre by 3, towards the wide part of the
  // triangle.
  if (icon == MB_ICONEXCLAMATION) t.top += 6;
  DrawText(dc, mark, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Returns false before BeginPaint when h has no message box view, so its update area is still
// pending for whoever paints it instead.
bool PaintMessageBox(HWND h) {
  win32::MessageBoxView v;
  if (!win32::GetMessageBoxView(h, &v)) return false;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (!dc) return false;
  RECT c;
  GetClientRect(h, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  if (v.icon) DrawMessageIcon(dc, v.iconRect, v.icon);
  {
    // The flags here match those Measure uses when wrapping, so the text breaks as it was measured
    // and "&" is shown literally.
    UiFont f(dc);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT t = v.textRect;
    DrawText(dc, v.text.c_str(), -1, &t, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  }
  for (const auto& b : v.buttons) {
    // A focused button also gets the default look, even if another button is the default one.
    unsigned s = (b.isDefault || b.focused ? unsigned{kFaceDefault} : 0u) | (b.focused ? unsigned{kFaceFocused} : 0u) |
                 (b.pushed ? unsigned{kFacePushed} : 0u);
    DrawButtonFace(dc, b.rect, b.text.c_str(), s);
  }
  EndPaint(h, &ps);
  return true;
}

// Centres the mark in r: a small disc for radio items, a tick otherwise.
void DrawCheck(HDC dc, const RECT& r, bool radio, COLORREF color) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ op = SelectObject(dc, pen);
  if (radio) {
    HBRUSH b = CreateSolidBrush(color);
    HGDIOBJ ob = SelectObject(dc, b);
    Ellipse(dc, cx - 3, cy - 3, cx + 3, cy + 3);
    SelectObject(dc, ob);
    DeleteObject(b);
  } else {
    // Two strokes one pixel apart make the tick two pixels thick. LineTo leaves out its end point,
    // so the first stroke's last pixel is (cx + 4, cy - 3).
    for (int d = 0; d < 2; ++d) {
      MoveToEx(dc, cx - 4, cy - 1 + d, nullptr);
      LineTo(dc, cx - 1, cy + 2 + d);
      LineTo(dc, cx + 5, cy - 4 + d);
    }
  }
  SelectObject(dc, op);
  DeleteObject(pen);
}

// Draws four columns, each shorter than the one before. As LineTo omits the end point, their
// heights are 7, 5, 3 and 1, a triangle pointing right. It covers right - 9 to right - 6, inside
// the 16 pixels the label leaves free.
void DrawArrow(HDC dc, const RECT& r, COLORREF color) {
  int cx = r.right - 9, cy = (r.top + r.bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ op = SelectObject(dc, pen);
  for (int i = 0; i < 4; ++i) {
    MoveToEx(dc, cx + i, cy - 3 + i, nullptr);
    LineTo(dc, cx + i, cy + 4 - i);
  }
  SelectObject(dc, op);
  DeleteObject(pen);
}

// Like PaintMessageBox, returns false before BeginPaint if h is not a popup menu. Items are
// painted at the rectangles in the view, so drawing does no layout of its own.
bool PaintPopupMenu(HWND h) {
  std::vector<win32::MenuItemView> items;
  if (!win32::GetPopupMenuView(h, &items)) return false;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (!dc) return false;
  RECT c;
  GetClientRect(h, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_MENU));
  RECT edge = c;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  UiFont f(dc);
  for (const auto& it : items) {
    RECT r = it.rect;
    if (it.flags & MF_SEPARATOR) {
      // A band 2 pixels high around the row's middle; BF_TOP draws just the etched line along it.
      RECT line{r.left + 2, (r.top + r.bottom) / 2 - 1, r.right - 2, (r.top + r.bottom) / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    bool grey = it.flags & (MF_GRAYED | MF_DISABLED);
    // Grey wins over hot for the text, though a hot grey item still gets the highlight bar behind
    // it.
    COLORREF text = GetSysColor(grey ? COLOR_GRAYTEXT : it.hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (it.hot) Fill(dc, r, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, text);
    if (it.flags & MF_CHECKED) DrawCheck(dc, RECT{r.left, r.top, r.left + 20, r.bottom}, it.flags & MFT_RADIOCHECK, text);
    // The left 20 pixels hold the check mark and the right 16 the submenu arrow. The label and the
    // accelerator share what lies between, one aligned left and the other right.
    RECT label{r.left + 20, r.top, r.right - 16, r.bottom};
    DrawText(dc, it.text.c_str(), -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (!it.accel.empty()) DrawText(dc, it.accel.c_str(), -1, &label, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (it.flags & MF_POPUP) DrawArrow(dc, r, text);
  }
  EndPaint(h, &ps);
  return true;
}

// Measures with the font the painters use, so layout and drawing agree. A positive wrap breaks
// lines at that width and takes "&" literally, as message text does; otherwise the text is one
// line in which "&" marks a prefix, as in menu labels.
SIZE Measure(const std::string& text, int wrap) {
  HDC dc = CreateCompatibleDC(nullptr);
  SIZE out{0, 0};
  {
    // The inner block ends the font's life before DeleteDC, while its destructor still has a DC to
    // restore.
    UiFont f(dc);
    RECT r{0, 0, wrap > 0 ? wrap : 4096, 0};
    DrawText(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | (wrap > 0 ? DT_WORDBREAK | DT_NOPREFIX : DT_SINGLELINE));
    out = SIZE{r.right - r.left, r.bottom - r.top};
  }
  DeleteDC(dc);
  return out;
}

}  // namespace

// Hands the window layer its painters and text measurer together.
void InstallModalPainting() {
  win32::ModalDrawHooks hooks;
  hooks.paintMessageBox = PaintMessageBox;
  hooks.paintMenu = PaintPopupMenu;
  hooks.measure = Measure;
  win32::SetModalDrawHooks(std::move(hooks));
}

// The menu bar of a top-level window: its items at the places the window layer lays them out.
void PaintMenuBar(HDC hdc, HWND hwnd, RECT bar) {
  // FillRect accepts a system colour index plus one in place of a brush handle, so there is
  // nothing to delete.
  FillRect(hdc, &bar, reinterpret_cast<HBRUSH>(COLOR_MENU + 1));
  UiFont f(hdc);
  for (const auto& it : win32::MenuBarView(hwnd)) {
    RECT r = it.rect;
    // Items are taken to run from left to right, so the first one starting at or past the bar's
    // end stops the loop.
    if (r.left >= bar.right) break;
    if (it.hot) {
      RECT e = r;
      DrawEdge(hdc, &e, BDR_SUNKENOUTER, BF_RECT);
    }
    SetTextColor(hdc, GetSysColor(it.flags & (MF_GRAYED | MF_DISABLED) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    // Insets only the text; the hot frame above used the full item rectangle.
    r.left += 6;
    DrawText(hdc, it.text.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
}

}  // namespace gdi
