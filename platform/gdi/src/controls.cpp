// The plain look of the standard controls.
#include <algorithm>
#include <cstring>

#include "control_font.h"
#include "gdi/gdi.h"
#include "win32/rect.h"

namespace {

// Draws the plain look of the controls with basic GDI calls, in layers. Line and Ring make the
// edges, DrawEdge combines up to two rings, DrawFrameControl adds glyphs such as ticks and arrows,
// and the Draw...Face functions put text and focus on top. The faces work only from the rectangle,
// text, state bits and font they are given, and keep nothing between calls. Pens, brushes and
// fonts made here are taken out of the DC before they are deleted.
HBRUSH Sys(int index) { return GetSysColorBrush(index); }

// LineTo leaves out the end point, so callers pass one past the last pixel: x from 0 to 5 draws
// pixels 0 to 4.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// One ring of an edge: top-left and bottom-right colours.
void Ring(HDC dc, RECT& r, COLORREF tl, COLORREF br, UINT flags) {
  if (flags & BF_TOP) Line(dc, r.left, r.top, r.right, r.top, tl);
  if (flags & BF_LEFT) Line(dc, r.left, r.top, r.left, r.bottom, tl);
  // Bottom and right come after top and left, so the shared top-right and bottom-left corners take
  // the darker or lighter colour of the second pair.
  if (flags & BF_BOTTOM) Line(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, br);
  if (flags & BF_RIGHT) Line(dc, r.right - 1, r.top, r.right - 1, r.bottom, br);
  // Only the sides that were drawn move inwards, and through the reference the caller's next ring
  // fits exactly inside this one.
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
}

// Empty or null text returns before any font is made. The disabled state overrides the colour
// passed in, and both text colour and font are put back, so callers need not save them.
void Label(HDC dc, RECT r, const char* text, UINT fmt, unsigned state, int colour = COLOR_BTNTEXT,
           HFONT font = nullptr) {
  if (!text || !*text) return;
  gdi::ControlFont f(dc, font);
  COLORREF old = SetTextColor(dc, GetSysColor((state & gdi::kFaceDisabled) ? COLOR_GRAYTEXT : colour));
  DrawText(dc, text, -1, &r, fmt);
  SetTextColor(dc, old);
}

}  // namespace

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  if (!rect) return FALSE;
  // The rings shrink this copy; the caller's rectangle changes only with BF_ADJUST. EDGE_SUNKEN
  // with all sides on a 20 by 20 rectangle at 0,0 hands back 2 to 18 both ways.
  RECT r = *rect;
  bool mono = flags & BF_MONO, flat = flags & BF_FLAT;
  auto c = [&](int idx) { return mono ? GetSysColor(COLOR_WINDOWFRAME) : GetSysColor(idx); };
  if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
    if (flat) Ring(dc, r, c(COLOR_BTNSHADOW), c(COLOR_BTNSHADOW), flags);
    else if (edge & BDR_RAISEDOUTER) Ring(dc, r, c(COLOR_3DLIGHT), c(COLOR_3DDKSHADOW), flags);
    else Ring(dc, r, c(COLOR_BTNSHADOW), c(COLOR_BTNHIGHLIGHT), flags);
  }
  if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
    if (flat) Ring(dc, r, c(COLOR_BTNFACE), c(COLOR_BTNFACE), flags);
    else if (edge & BDR_RAISEDINNER) Ring(dc, r, c(COLOR_BTNHIGHLIGHT), c(COLOR_BTNSHADOW), flags);
    else Ring(dc, r, c(COLOR_3DDKSHADOW), c(COLOR_3DLIGHT), flags);
  }
  // Filled after the rings, when r has shrunk to the inside, so the edges are not painted over.
  if (flags & BF_MIDDLE) FillRect(dc, &r, Sys(mono ? COLOR_WINDOW : COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state) {
  if (!rect) return FALSE;
  RECT r = *rect;
  COLORREF ink = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  // The kind of button is a number in the low five bits, with flags such as pushed and checked
  // above them, so it is masked before comparing.
  if (type == DFC_BUTTON && (state & 0x1F) == DFCS_BUTTONPUSH) {
    DrawEdge(dc, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | ((state & DFCS_FLAT) ? BF_FLAT : 0));
    return TRUE;
  }
  if (type == DFC_BUTTON && (state & 0x1F) == DFCS_BUTTONRADIO) {
    HGDIOBJ oldPen = SelectObject(dc, CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
    HGDIOBJ oldBrush = SelectObject(dc, Sys((state & DFCS_INACTIVE) ? COLOR_BTNFACE : COLOR_WINDOW));
    Ellipse(dc, r.left, r.top, r.right, r.bottom);
    // Putting the old pen back returns the one created above, which is the only handle to it, so
    // it is deleted right here.
    DeleteObject(SelectObject(dc, oldPen));
    if (state & DFCS_CHECKED) {
      // A radio button 13 wide gets d = 13 / 5 = 2, a dot about 5 pixels across; the minimum of 2
      // keeps the dot visible in smaller boxes.
      int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, d = std::max<int>(2, (r.right - r.left) / 5);
      HBRUSH dot = CreateSolidBrush(ink);
      SelectObject(dc, dot);
      // Without this the dot would be outlined in the DC's own pen.
      SelectObject(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, cx - d, cy - d, cx + d + 1, cy + d + 1);
      SelectObject(dc, oldBrush);
      DeleteObject(dot);
      SelectObject(dc, oldPen);
    }
    SelectObject(dc, oldBrush);
    return TRUE;
  }
  // DFCS_BUTTONCHECK is 0 and has no bit to test, so the check box is what remains after the other
  // two kinds.
  if (type == DFC_BUTTON) {  // check box
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &r, Sys((state & DFCS_INACTIVE) ? COLOR_BTNFACE : COLOR_WINDOW));
    if (state & DFCS_CHECKED) {
      // A 13-pixel box at 0,0 leaves 2 to 11 after its edge, so x is 4 and y is 5. The tick runs
      // down to 6,7 and up towards 11,2, drawn three times one pixel lower each time to make it
      // thick.
      int x = r.left + 2, y = r.top + (r.bottom - r.top) / 2 - 1;
      for (int i = 0; i < 3; ++i) Line(dc, x, y + i, x + 2, y + 2 + i, ink), Line(dc, x + 2, y + 2 + i, x + 7, y - 3 + i, ink);
    }
    return TRUE;
  }
  if (type == DFC_SCROLL || type == DFC_CAPTION) {
    DrawEdge(dc, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    // Taken after BF_ADJUST has shrunk r, so the glyph is centred on the inner face.
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    if (type == DFC_CAPTION) {
      for (int i = -3; i <= 3; ++i) {
        SetPixel(dc, cx + i, cy + i, ink);
        SetPixel(dc, cx + i, cy - i, ink);
      }
      return TRUE;
    }
    UINT dir = state & 0x1F;
    // Each pass draws one line of 1, 3, 5 and then 7 pixels, from the tip to the base. The default
    // case points down and so serves both DFCS_SCROLLDOWN and the combo box button.
    for (int i = 0; i < 4; ++i) {  // a small solid triangle
      switch (dir) {
        case DFCS_SCROLLUP: Line(dc, cx - i, cy - 2 + i, cx + i + 1, cy - 2 + i, ink); break;
        case DFCS_SCROLLLEFT: Line(dc, cx - 2 + i, cy - i, cx - 2 + i, cy + i + 1, ink); break;
        case DFCS_SCROLLRIGHT: Line(dc, cx + 1 - i, cy - i, cx + 1 - i, cy + i + 1, ink); break;
        default: Line(dc, cx - i, cy + 1 - i, cx + i + 1, cy + 1 - i, ink); break;
      }
    }
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

namespace gdi {

void DrawButtonFace(HDC dc, const RECT& rc, const char* text, unsigned state, HFONT font) {
  RECT r = rc;
  // The default button's frame uses up one pixel on each side, and face, label and focus all
  // follow the smaller rectangle.
  if (state & kFaceDefault) {
    FrameRect(dc, &r, Sys(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | ((state & kFacePushed) ? DFCS_PUSHED : 0));
  RECT t = r;
  // Only the label shifts when pushed; the focus rectangle is built from r and stays put.
  if (state & kFacePushed) OffsetRect(&t, 1, 1);
  Label(dc, t, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, state, COLOR_BTNTEXT, font);
  if (state & kFaceFocused) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    DrawFocusRect(dc, &f);
  }
}

void DrawCheckFace(HDC dc, const RECT& rc, const char* text, bool radio, unsigned state, HFONT font) {
  // Centres the box vertically: a rectangle 21 high puts it 4 pixels below the top.
  int box = 13, top = rc.top + (rc.bottom - rc.top - box) / 2;
  RECT b{rc.left, top, rc.left + box, top + box};
  UINT s = (radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | ((state & kFaceChecked) ? DFCS_CHECKED : 0) |
           ((state & kFaceDisabled) ? DFCS_INACTIVE : 0);
  DrawFrameControl(dc, &b, DFC_BUTTON, s);
  RECT t{rc.left + box + 4, rc.top, rc.right, rc.bottom};
  Label(dc, t, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, state, COLOR_BTNTEXT, font);
  if (state & kFaceFocused) {
    SIZE sz{};
    gdi::ControlFont as(dc, font);  // the focus goes round the label as drawn
    std::string shown = gdi::StripPrefixes(text ? text : "");
    GetTextExtentPoint32(dc, shown.c_str(), static_cast<int>(shown.size()), &sz);
    // Wraps the label with a pixel to spare on either side, but stops at the control's right edge
    // when the text is longer than the room.
    RECT f{t.left - 1, rc.top, std::min<LONG>(rc.right, t.left + sz.cx + 1), rc.bottom};
    DrawFocusRect(dc, &f);
  }
}

void DrawEditFace(HDC dc, const RECT& rc, const char* text, unsigned state, HFONT font) {
  RECT r = rc;
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &r, Sys((state & kFaceDisabled) ? COLOR_BTNFACE : COLOR_WINDOW));
  r.left += 2;
  // DT_NOPREFIX shows an ampersand in the content as itself instead of underlining the next
  // character.
  Label(dc, r, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, state, COLOR_WINDOWTEXT, font);
}

void DrawListRow(HDC dc, const RECT& rc, const char* text, unsigned state, HFONT font) {
  bool sel = state & kFaceSelected;
  RECT r = rc;
  FillRect(dc, &r, Sys(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  r.left += 2;
  Label(dc, r, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, state,
        sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT, font);
  // DrawFocusRect inverts the pixels beneath it, so it has to come after the background and text.
  if (state & kFaceFocused) DrawFocusRect(dc, &rc);
}

void DrawScrollBarFace(HDC dc, const RECT& rc, bool vertical, int arrow, int thumbStart, int thumbEnd, unsigned state) {
  const LONG start = vertical ? rc.top : rc.left, end = vertical ? rc.bottom : rc.right;
  auto part = [&](LONG from, LONG to) {
    return vertical ? RECT{rc.left, from, rc.right, to} : RECT{from, rc.top, to, rc.bottom};
  };
  // With a length of 100 and arrows of 17, the track covers 17 to 83.
  RECT track = part(start + arrow, end - arrow);
  FillRect(dc, &track, Sys(COLOR_3DLIGHT));
  UINT inactive = (state & kFaceDisabled) ? DFCS_INACTIVE : 0;
  RECT back = part(start, start + arrow), forward = part(end - arrow, end);
  DrawFrameControl(dc, &back, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
  DrawFrameControl(dc, &forward, DFC_SCROLL, (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
  // An empty thumb range leaves just the track and the arrows; otherwise both thumb offsets count
  // from the start of the bar, not from the end of the first arrow.
  if (thumbEnd <= thumbStart) return;
  RECT thumb = part(start + thumbStart, start + thumbEnd);
  DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

void DrawStaticFace(HDC dc, const RECT& rc, const char* text, unsigned state) {
  // No font is passed, so Label falls back to the default that ControlFont makes.
  Label(dc, rc, text, DT_LEFT | DT_WORDBREAK, state);
}

void DrawGroupFace(HDC dc, const RECT& rc, const char* text, unsigned state, HFONT font) {
  RECT r = rc;
  // Lowers the top edge so that it runs behind the caption, which starts at the top of the
  // rectangle.
  r.top += 6;
  DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
  if (!text || !*text) return;
  SIZE sz{};
  {
    gdi::ControlFont f(dc, font);
    GetTextExtentPoint32(dc, gdi::StripPrefixes(text).c_str(), static_cast<int>(gdi::StripPrefixes(text).size()), &sz);
  }
  // Leaves 2 pixels of gap on both sides of the caption: a text 50 wide clears 8 to 62 from the
  // left and is drawn from 10. The fill below erases the edge there, so it must come between edge
  // and text.
  RECT t{rc.left + 8, rc.top, rc.left + 8 + sz.cx + 4, rc.top + sz.cy};
  FillRect(dc, &t, Sys(COLOR_BTNFACE));
  t.left += 2;
  Label(dc, t, text, DT_LEFT | DT_SINGLELINE, state, COLOR_BTNTEXT, font);
}

}  // namespace gdi
