/*
 * An owner-drawn button that takes its look from a strip of state images and reports mouse input
 * to its parent. LoadBitmaps or SetBitmaps fills m_images; the mouse handlers keep m_hover up to
 * date and post messages through Notify, then call Default so that the standard button behaviour
 * goes on. DrawItem has ChooseLook pick the image and text colour from the current flags, and
 * draws nothing until a normal image is there. ApplyShape can clip the window to a round or
 * rectangular outline, again after each change of size.
 */
#include "skin/SkinButton.h"

#include "skin/SkinBitmap.h"
#include "skin/SkinMessages.h"
#include "win32/input.h"

BEGIN_MESSAGE_MAP(CSkinButton, CButton)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_MOUSEWHEEL()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CSkinButton::CSkinButton() {
  // The path is read at construction, so g_strSkinFolder must be set before the button is built.
  // If no cursor loads, OnSetCursor leaves the choice to Default.
  CString path = g_strSkinFolder + "Hand.cur";
  m_cursor = LoadCursorFromFile(path);
}

CSkinButton::~CSkinButton() {
  if (m_cursor) DestroyCursor(m_cursor);
}

// Later tests override earlier ones: pressed or disabled wins over hover. The colour changes even
// when the image is missing, and the state then keeps its last match. With only normal and hover
// images, a hovered and pressed button shows the hover image with colour 3.
CSkinButton::Look CSkinButton::ChooseLook(DWORD mask, BOOL toggled, BOOL hover, BOOL selected, BOOL disabled,
                                          BOOL& highlight) {
  auto has = [mask](DWORD bit) { return (mask & bit) != 0; };
  Look look{SKIN_STATE_NORMAL, 0};
  if (toggled) {
    if (has(SKIN_STATE_TOGGLED)) look.state = SKIN_STATE_TOGGLED;
    if (hover) {
      look.color = 2;
      if (has(SKIN_STATE_TOGGLED_HOVER)) look.state = SKIN_STATE_TOGGLED_HOVER;
    }
    if (selected) {
      look.color = 3;
      if (has(SKIN_STATE_TOGGLED_DOWN)) look.state = SKIN_STATE_TOGGLED_DOWN;
    } else if (disabled) {
      highlight = FALSE;
      look.color = 1;
      if (has(SKIN_STATE_TOGGLED_DISABLED)) look.state = SKIN_STATE_TOGGLED_DISABLED;
    }
    return look;
  }
  if (hover) {
    look.color = 2;
    if (has(SKIN_STATE_HOVER)) look.state = SKIN_STATE_HOVER;
  }
  if (selected) {
    look.color = 3;
    if (has(SKIN_STATE_DOWN)) look.state = SKIN_STATE_DOWN;
  } else if (disabled) {
    // DrawItem passes m_highlight itself, so this switches the member off, not just the look of
    // this one drawing.
    highlight = FALSE;
    look.color = 1;
    if (has(SKIN_STATE_DISABLED)) look.state = SKIN_STATE_DISABLED;
  }
  // Tested last, so the highlight covers hover and pressed too; a toggled button has returned
  // before this and ignores it.
  if (highlight) {
    look.color = 2;
    if (has(SKIN_STATE_HIGHLIGHT)) look.state = SKIN_STATE_HIGHLIGHT;
  }
  return look;
}

void CSkinButton::SizeToNormal() {
  SIZE cell = m_images.GetCellSize();
  if (GetSafeHwnd() && cell.cx > 0)
    SetWindowPos(nullptr, 0, 0, cell.cx, cell.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

int CSkinButton::LoadBitmaps(UINT id, CWnd* parent, BOOL subclass) {
  // Subclassing comes first because the image name is the text of the window.
  if (subclass && !SubclassDlgItem(id, parent)) return 0;
  CString name;
  if (GetSafeHwnd()) GetWindowText(name);
  m_images.SetName(name);
  m_images.SetFallbackName(m_fallbackName);
  BOOL loaded = m_images.Load();
  if (loaded) SizeToNormal();
  if (m_images.GetStateMask() & SKIN_STATE_NORMAL) m_images.SetOwner(this);
  return loaded ? 1 : 0;
}

int CSkinButton::SetBitmaps(HBITMAP normal, HBITMAP down, HBITMAP hover, HBITMAP disabled, HBITMAP toggled,
                            HBITMAP toggledDown, HBITMAP toggledHover, HBITMAP toggledDisabled) {
  // The owner is set first, as the set applies its mask region at the end of SetBitmaps and needs
  // the owner's window for it.
  m_images.SetOwner(this);
  m_images.SetBitmaps(normal, down, hover, disabled, toggled, toggledDown, toggledHover, toggledDisabled);
  SizeToNormal();
  return 1;
}

void CSkinButton::SetCaption(LPCSTR text, int alignment) {
  m_caption = text;
  m_captionFormat = static_cast<UINT>(alignment);
}

CString CSkinButton::GetCaption() const {
  // Only the returned copy loses its leading spaces; DrawItem still draws the caption with them.
  CString caption = m_caption;
  caption.TrimLeft(' ');
  return caption;
}

void CSkinButton::SetCaptionColors(COLORREF normal, COLORREF disabled, COLORREF hover, COLORREF down) {
  m_colors[0] = normal;
  m_colors[1] = disabled;
  m_colors[2] = hover;
  m_colors[3] = down;
}

void CSkinButton::SetToggle(BOOL toggled) {
  m_toggled = toggled;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CSkinButton::SetCommandId(UINT id) {
  m_commandId = id;
  ApplyShape();
}

// Clips the window to the outline chosen by m_shape; values outside 1 to 4 leave the present
// region alone.
void CSkinButton::ApplyShape() {
  if (!GetSafeHwnd() || m_shape < 1 || m_shape > 4) return;
  CRect client;
  GetClientRect(&client);
  int w = client.Width(), h = client.Height();
  HRGN region = nullptr;
  switch (m_shape) {
    case 1: {
      // The circle takes the shorter side and sits at the top left: a client area of 80 by 24
      // gives a circle of 24.
      int d = w < h ? w : h;
      region = ::CreateEllipticRgn(0, 0, d, d);
      break;
    }
    case 2: {
      // The rounding scales with the height: 24 with a ratio of 0.5 gives corner ellipses of 12.
      int corner = static_cast<int>(h * m_cornerRatio);
      region = ::CreateRoundRectRgn(0, 0, w, h, corner, corner);
      break;
    }
    case 3:
      region = ::CreateRectRgn(0, 0, w, h);
      break;
    default:
      region = ::CreateEllipticRgn(0, 0, w, h);
      break;
  }
  if (!region) return;
  // The member gets a copy, since the window takes over the region passed to it.
  m_shapeRegion.DeleteObject();
  m_shapeRegion.Attach(::CreateRectRgn(0, 0, 0, 0));
  ::CombineRgn(m_shapeRegion, region, nullptr, RGN_COPY);
  SetWindowRgn(region, TRUE);
}

void CSkinButton::Attached() {
  // Without BS_OWNERDRAW the system would paint the button itself and DrawItem would not be
  // called.
  ModifyStyle(0, WS_CLIPCHILDREN | BS_OWNERDRAW);
  DWORD classStyle = GetClassLong(m_hWnd, GCL_STYLE);
  // With CS_PARENTDC drawing is clipped to the parent and could spill past the button. The style
  // belongs to the window class, so this affects its other windows in the process too.
  if (classStyle & CS_PARENTDC)
    SetClassLongPtr(m_hWnd, GCL_STYLE, static_cast<LONG_PTR>(classStyle & ~static_cast<DWORD>(CS_PARENTDC)));
}

void CSkinButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  Attached();
  ApplyShape();
}

int CSkinButton::OnCreate(LPCREATESTRUCT) {
  // A result of -1 means creation failed and must be passed on, so no shape is applied.
  if (Default() == -1) return -1;
  ApplyShape();
  return 0;
}

void CSkinButton::OnDestroy() {
  // The object can outlive its window, so a window created later starts without hover or toggle.
  m_hover = FALSE;
  m_toggled = FALSE;
  Default();
}

void CSkinButton::OnSize(UINT, int, int) {
  Default();
  ApplyShape();
}

// Reporting the background as erased avoids flicker, since the image is stretched over the whole
// client area.
BOOL CSkinButton::OnEraseBkgnd(CDC*) { return TRUE; }

void CSkinButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!(m_images.GetStateMask() & SKIN_STATE_NORMAL)) return;
  Look look = ChooseLook(m_images.GetStateMask(), m_toggled, m_hover, (item->itemState & ODS_SELECTED) != 0,
                         (item->itemState & ODS_DISABLED) != 0, m_highlight);
  CDC* dc = CDC::FromHandle(item->hDC);
  CRect client;
  GetClientRect(&client);
  CBitmap image;
  if (m_images.GetStateBitmap(look.state, &image, this)) {
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&image);
    SIZE cell = m_images.GetCellSize();
    dc->SetStretchBltMode(COLORONCOLOR);
    dc->StretchBlt(client.left, client.top, client.Width(), client.Height(), &mem, 0, 0, cell.cx, cell.cy, SRCCOPY);
    mem.SelectObject(old);
  }
  if (!m_caption.IsEmpty()) {
    // A null font means the system font is in use, so the DC's font is then left as it is.
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    HGDIOBJ oldFont = font ? ::SelectObject(item->hDC, font) : nullptr;
    int oldMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColor = dc->SetTextColor(m_colors[look.color]);
    RECT r = item->rcItem;
    // DT_VCENTER has an effect only together with DT_SINGLELINE.
    dc->DrawText(m_caption, &r, m_captionFormat | DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
    // The DC is lent for this one drawing, so colour, mode and font go back to what they were.
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    if (oldFont) ::SelectObject(item->hDC, oldFont);
  }
}

void CSkinButton::Notify(UINT message, WPARAM wParam, LPARAM lParam) const {
  // Posting lets the handler finish before the parent reacts. A button without a parent drops the
  // message.
  if (HWND parent = ::GetParent(m_hWnd)) ::PostMessage(parent, message, wParam, lParam);
}

void CSkinButton::OnMouseMove(UINT, CPoint point) {
  // A leave request serves once, so it is made anew at each entry, and m_hover keeps it to one per
  // entry. Without a hover image neither the hover message nor the request is made.
  if (!m_hover && (m_images.GetStateMask() & SKIN_STATE_HOVER)) {
    m_hover = TRUE;
    Invalidate(FALSE);
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    TrackMouseEvent(&tme);
    Notify(WM_SKINBUTTON_HOVER, m_commandId, static_cast<LPARAM>(skin::ControlParam(this)));
  }
  // The point is relative to the button, not to the parent that receives it.
  Notify(WM_MOUSEMOVE, skin::ControlParam(this), MAKELPARAM(point.x, point.y));
  Default();
}

void CSkinButton::OnMouseLeave() {
  m_hover = FALSE;
  Invalidate(FALSE);
  Notify(WM_MOUSELEAVE, m_commandId, 0);
  Default();
}

void CSkinButton::OnLButtonDown(UINT, CPoint) {
  // The press, release, double-click and cursor messages carry the control in wParam and the low
  // 16 bits of the id in lParam, so 0x12345 arrives as 0x2345. Hover, leave and wheel carry the id
  // in wParam instead.
  Notify(WM_SKINBUTTON_DOWN, skin::ControlParam(this), m_commandId & 0xFFFF);
  Default();
}

void CSkinButton::OnLButtonUp(UINT, CPoint) {
  Notify(WM_SKINBUTTON_UP, skin::ControlParam(this), m_commandId & 0xFFFF);
  Default();
}

void CSkinButton::OnLButtonDblClk(UINT, CPoint) {
  Notify(WM_SKINBUTTON_DBLCLK, skin::ControlParam(this), m_commandId & 0xFFFF);
  Default();
}

void CSkinButton::OnRButtonDown(UINT, CPoint) {
  Notify(WM_CONTEXTMENU, skin::ControlParam(this), 0);
  Default();
}

BOOL CSkinButton::OnMouseWheel(UINT, short, CPoint) {
  Notify(WM_SKINBUTTON_WHEEL, m_commandId, static_cast<LPARAM>(skin::ControlParam(this)));
  return static_cast<BOOL>(Default());
}

BOOL CSkinButton::OnSetCursor(CWnd*, UINT, UINT) {
  Notify(WM_SKINBUTTON_SETCURSOR, skin::ControlParam(this), m_commandId & 0xFFFF);
  if (!m_cursor) return static_cast<BOOL>(Default());
  ::SetCursor(m_cursor);
  // TRUE ends the cursor handling; otherwise the default could replace the cursor just set.
  return TRUE;
}
