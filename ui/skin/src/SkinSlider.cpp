/*
 * Implements a skinned slider as an MFC child window, with the arithmetic between pixels and
 * values kept in free functions that need no window. Geometry() gathers client size, thumb size
 * and range, and those functions turn a mouse point into a value, or a value into a thumb or fill
 * position. Mouse handlers change m_pos, redraw and post the position to the parent, while SetPos
 * and SetLimit serve the program and give way while the slider holds the mouse capture. Bitmaps
 * have to be set before anything shows, since Draw returns at once without a thumb image.
 */
#include "skin/SkinSlider.h"

#include <algorithm>
#include <cstdint>

#include "SliderPaint.h"
#include "skin/SkinMessages.h"
#include "win32/input.h"

using skin::slider::CopyClipped;
using skin::slider::FillShort;
using skin::slider::PaintBeyondLimit;

namespace skin {

namespace {

// Products of positions and sizes can pass 32 bits; the maps work in 64.
int Div(int64_t a, int64_t b) { return static_cast<int>(a / b); }

}  // namespace

// The point counts as the centre of the thumb, so half the thumb comes off before scaling by the
// free track. For type 0 with W = 110, w = 10 and a range of 0 to 100, x = 55 gives (55 - 5) * 100
// / 100 = 50. Type 1 has its maximum at the left, type 2 at the bottom and type 3 at the top.
int SliderValueFromPoint(const SliderGeometry& g, int x, int y) {
  int64_t range = int64_t{g.maximum} - g.minimum;
  // std::clamp needs a low bound no higher than the high one, so an inverted range has to leave
  // before the last line.
  if (range < 0) return g.minimum;
  int64_t value = 0;
  int W = g.width, H = g.height, w = g.thumbWidth, h = g.thumbHeight;
  bool horizontal = g.type == 0 || g.type == 1;
  int64_t span = horizontal ? W - w : H - h;
  // An empty range, track or span and the rotary types give 0, brought into the
  // range like every other value so the slider never passes its minimum.
  if (range > 0 && W > 0 && span > 0) {
    switch (g.type) {
      case 0: value = (int64_t{x} - w / 2) * range / span + g.minimum; break;
      case 1: value = g.maximum - (int64_t{x} - w / 2) * range / span; break;
      case 2: value = g.maximum - (int64_t{H} - y - h / 2) * range / span; break;
      case 3: value = (int64_t{H} - y - h / 2) * range / span + g.minimum; break;
      default: break;
    }
  }
  return static_cast<int>(std::clamp<int64_t>(value, g.minimum, g.maximum));
}

// Inverse of SliderValueFromPoint, giving the thumb's top left corner: with W = 110, w = 10 and a
// range of 0 to 100, value 50 puts the left edge at 100 * 50 / 100 = 50. The value is not clamped,
// so one outside the range lands off the track.
POINT SliderThumbPos(const SliderGeometry& g, int value) {
  int64_t range = int64_t{g.maximum} - g.minimum;
  // The range is the divisor below, so an empty one must leave here.
  if ((g.thumbWidth <= 0 && g.thumbHeight <= 0) || range <= 0) return POINT{0, 0};
  int W = g.width, H = g.height, w = g.thumbWidth, h = g.thumbHeight;
  switch (g.type) {
    case 0: return POINT{Div(int64_t{W - w} * (int64_t{value} - g.minimum), range), (H - h) / 2};
    case 1: return POINT{Div(int64_t{W - w} * (int64_t{g.maximum} - value), range), (H - h) / 2};
    case 2: return POINT{(W - w) / 2, H - 2 * (h / 2) - Div(int64_t{H - h} * (int64_t{g.maximum} - value), range)};
    case 3: return POINT{(W - w) / 2, H - 2 * (h / 2) - Div(int64_t{H - h} * (int64_t{value} - g.minimum), range)};
    default: return POINT{0, 0};
  }
}

// For type 0 this is the thumb's right edge at the value: with W = 110, w = 10 and a range of 0 to
// 100, value 50 gives 10 + 50 = 60, where the thumb covers 50 to 60. Draw passes the limit here,
// not the position.
POINT SliderFillPos(const SliderGeometry& g, int value) {
  int64_t range = int64_t{g.maximum} - g.minimum;
  if ((g.thumbWidth <= 0 && g.thumbHeight <= 0) || range <= 0) return POINT{0, 0};
  int W = g.width, H = g.height, w = g.thumbWidth, h = g.thumbHeight;
  switch (g.type) {
    case 0: return POINT{w + Div(int64_t{W - w} * (int64_t{value} - g.minimum), range), 0};
    case 1: return POINT{Div(int64_t{W} * (int64_t{g.maximum} - value), range) - w, 0};
    case 2: return POINT{0, Div((int64_t{value} - g.minimum) * H, range) + h};
    case 3: return POINT{0, H - Div(int64_t{H - h} * (int64_t{value} - g.minimum), range) - h};
    default: return POINT{0, 0};
  }
}

// Moves by at most one step and stops at the target: from 10 towards 13 with step 5 the sum is 15,
// so 13 wins. Expects a positive step. The 64-bit sum cannot overflow near the ends of int.
int StepToward(int pos, int target, int step, int minimum, int maximum) {
  if (pos < target) return static_cast<int>(std::min<int64_t>({int64_t{pos} + step, target, maximum}));
  if (pos > target) return static_cast<int>(std::max<int64_t>({int64_t{pos} - step, target, minimum}));
  return pos;
}

}  // namespace skin

// Leaves out the pixels of the key colour. The caller's DC gets its two colours back, and the
// bitmap is deselected before the memory DC goes, because GDI allows a bitmap in only one DC at a
// time.
BOOL CTransparentBitmap::Draw(CDC* dc, int x, int y, COLORREF key) {
  if (!dc || !dc->GetSafeHdc() || !GetSafeHandle()) return FALSE;
  COLORREF oldBack = dc->SetBkColor(m_backColor);
  COLORREF oldText = dc->SetTextColor(m_textColor);
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(this);
  int w = GetWidth(), h = GetHeight();
  BOOL ok = dc->TransparentBlt(x, y, w, h, &mem, 0, 0, w, h, key);
  mem.SelectObject(old);
  dc->SetBkColor(oldBack);
  dc->SetTextColor(oldText);
  return ok;
}

BEGIN_MESSAGE_MAP(CSLDWND, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_SETCURSOR()
  ON_WM_ENABLE()
END_MESSAGE_MAP()

CSLDWND::CSLDWND(int type) : m_type(type) {
  // A cursor file that fails to load leaves m_cursor null, and OnSetCursor then falls back to the
  // default handling.
  const char* file = type <= 1 ? "Hand_H.cur" : type <= 3 ? "Hand_V.cur" : "Hand.cur";
  m_cursor = LoadCursorFromFile(g_strSkinFolder + file);
}

CSLDWND::~CSLDWND() {
  // The window goes first, while the object and the cursor its handlers use still exist.
  if (GetSafeHwnd()) DestroyWindow();
  if (m_cursor) DestroyCursor(m_cursor);
}

// With step 0 a click on the track jumps straight to the point; otherwise the thumb approaches it
// step by step.
int CSLDWND::SetStep(int step) {
  int old = m_step;
  m_step = step;
  return old;
}

// Mode 0 picks a thumb image by state, 1 and 4 cap mouse positions at the limit, 3 and 4 fill the
// track, and 2 stretches the thumb and starts no drag.
void CSLDWND::SetMode(int mode) {
  m_mode = mode;
  if (mode != 2) return;
  if (m_cursor) DestroyCursor(m_cursor);
  m_cursor = LoadCursorFromFile("Arrow");  // found in the current directory, the skin folder
  if (m_cursor) ::SetCursor(m_cursor);
}

BOOL CSLDWND::Create(CWnd* parent, const RECT& rect, UINT commandId, CSkinObject* owner) {
  return CreateNamed(parent, rect, commandId, owner, "CSLDWND");
}

// The window itself gets child id 0; the command id lives in m_commandId and is stored only once
// creation has worked.
BOOL CSLDWND::CreateNamed(CWnd* parent, const RECT& rect, UINT commandId, CSkinObject* owner, LPCSTR windowName) {
  m_owner = owner;
  LPCSTR cls = AfxRegisterWndClass(0);
  if (!CreateEx(WS_EX_TOOLWINDOW, cls, windowName, WS_CHILD | WS_VISIBLE, rect, parent, 0)) return FALSE;
  SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ShowWindow(SW_SHOW);
  m_commandId = commandId;
  return TRUE;
}

// Call this before SetPos and SetLimit, which drop values outside the range set here.
void CSLDWND::SetRange(int minimum, int maximum, BOOL redraw) {
  m_minimum = minimum;
  m_maximum = maximum;
  if (redraw && GetSafeHwnd()) Invalidate(TRUE);
}

void CSLDWND::GetRange(int* minimum, int* maximum) const {
  if (minimum) *minimum = m_minimum;
  if (maximum) *maximum = m_maximum;
}

void CSLDWND::SetColors(COLORREF fill, COLORREF background) {
  m_fillColor = fill;
  m_backColor = background;
}

// A value out of range is dropped, not clamped: with 0 to 100, SetPos(120) changes nothing. During
// a drag the user's hand wins over the program.
void CSLDWND::SetPos(int value) {
  if (value < m_minimum || value > m_maximum || value == m_pos) return;
  if (GetSafeHwnd() && ::GetCapture() == m_hWnd) return;
  m_pos = value;
  Redraw();
}

void CSLDWND::SetLimit(int value) {
  if (value < m_minimum || value > m_maximum || value == m_limit) return;
  if (GetSafeHwnd() && ::GetCapture() == m_hWnd) return;
  m_limit = value;
  Redraw();
}

// Paints at once through a client DC instead of waiting for WM_PAINT, so the thumb keeps up with a
// drag.
void CSLDWND::Redraw() {
  if (!GetSafeHwnd()) return;
  CClientDC dc(this);
  Draw(&dc);
}

// Takes over the background handle, which m_background deletes later. The old objects are emptied
// first because Attach expects an object without a handle. The thumb file is loaded twice, once
// for the clipped copy and once for the colour-keyed one.
BOOL CSLDWND::SetBitmaps(HBITMAP background, LPCSTR thumbName, int) {
  m_background.DeleteObject();
  for (CNamedBitmap& t : m_thumbs) t.DeleteObject();
  m_transparentThumb.DeleteObject();
  if (background) m_background.Attach(background);
  CString path = skin::SkinFilePath("//", thumbName, ".bmp");
  LoadBitmapFile(m_thumbs[0], path);
  LoadBitmapFile(m_transparentThumb, path);
  CreateColorKeyRegion(&m_thumbs[0], m_thumbRegion);
  return m_thumbs[0].GetSafeHandle() != nullptr;
}

BOOL CSLDWND::SetBitmapFiles(LPCSTR backgroundName, LPCSTR thumbName, int) {
  LoadBitmapFile(m_background, skin::SkinFilePath("//", backgroundName, ".bmp"));
  LoadBitmapFile(m_thumbs[0], skin::SkinFilePath("//", thumbName, ".bmp"));
  CreateColorKeyRegion(&m_thumbs[0], m_thumbRegion);
  return m_thumbs[0].GetSafeHandle() != nullptr;
}

SIZE CSLDWND::ThumbSize() const { return skin::BitmapSize(static_cast<HBITMAP>(m_thumbs[0].GetSafeHandle())); }

// Without a window the client size stays 0, and ValueFromPoint then yields 0 brought into the
// range.
skin::SliderGeometry CSLDWND::Geometry() const {
  skin::SliderGeometry g;
  g.type = m_type;
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  g.width = client.Width();
  g.height = client.Height();
  SIZE thumb = ThumbSize();
  g.thumbWidth = thumb.cx;
  g.thumbHeight = thumb.cy;
  g.minimum = m_minimum;
  g.maximum = m_maximum;
  return g;
}

POINT CSLDWND::ThumbPosFromValue(int value) const { return skin::SliderThumbPos(Geometry(), value); }
POINT CSLDWND::FillPosFromValue(int value) const { return skin::SliderFillPos(Geometry(), value); }
int CSLDWND::ValueFromPoint(POINT p) const { return skin::SliderValueFromPoint(Geometry(), p.x, p.y); }

// Without a thumb image the rectangle is empty, so PtInRect fails and a click counts as one on the
// track.
RECT CSLDWND::GetThumbRect() const {
  SIZE thumb = ThumbSize();
  if (thumb.cx <= 0 || thumb.cy <= 0) return RECT{0, 0, 0, 0};
  POINT p = ThumbPosFromValue(m_pos);
  return RECT{p.x, p.y, p.x + thumb.cx, p.y + thumb.cy};
}

// Expects four images. Later tests override earlier ones, so a disabled window shows image 3 even
// when pressed or hovered; a state without its image keeps image 0.
CNamedBitmap* CSLDWND::ChooseThumb(CNamedBitmap* images) {
  CNamedBitmap* chosen = &images[0];
  if (m_mode != 0) return chosen;
  if (m_visualState == kPressed && images[1].GetSafeHandle()) chosen = &images[1];
  if (m_visualState == kHover && images[2].GetSafeHandle()) chosen = &images[2];
  if (GetSafeHwnd() && !IsWindowEnabled() && images[3].GetSafeHandle()) chosen = &images[3];
  return chosen;
}

void CSLDWND::DrawBackground(CDC* dc) {
  if (!m_background.GetSafeHandle()) return;
  CRect client;
  GetClientRect(&client);
  SIZE size = skin::BitmapSize(m_background);
  CDC src;
  src.CreateCompatibleDC(dc);
  CBitmap* old = src.SelectObject(&m_background);
  dc->SetStretchBltMode(COLORONCOLOR);
  dc->StretchBlt(0, 0, client.Width(), client.Height(), &src, 0, 0, size.cx, size.cy, SRCCOPY);
  src.SelectObject(old);
}


// Composes everything off screen and copies it in one BitBlt; together with OnEraseBkgnd skipping
// the erase this avoids flicker. The thumb follows m_pos, the painted boundary m_limit.
void CSLDWND::Draw(CDC* dc) {
  if (!m_thumbs[0].GetSafeHandle() || !dc || !GetSafeHwnd()) return;
  CNamedBitmap* thumb = ChooseThumb(m_thumbs);
  CRect client;
  GetClientRect(&client);
  int W = client.Width(), H = client.Height();
  skin::slider::Surface surface(dc, W, H + static_cast<int>(m_extraHeight));
  CDC& mem = surface.mem;
  DrawBackground(&mem);
  // With an empty range there is no place for a thumb, so only the background appears.
  if (int64_t{m_maximum} - m_minimum > 0) {
    POINT t = ThumbPosFromValue(m_pos);
    POINT f = FillPosFromValue(m_limit);
    switch (m_mode) {
      case 1:
        PaintBeyondLimit(mem, m_type, f, W, H, m_backColor);
        CopyClipped(mem, *thumb, m_thumbRegion, t.x, t.y);
        break;
      case 2:
        skin::slider::StretchThumb(mem, *thumb, t.x, H);
        break;
      case 3:
        FillShort(mem, 0, 0, W, H + 1, m_fillColor);
        CopyClipped(mem, *thumb, m_thumbRegion, t.x, t.y);
        break;
      case 4: {
        mem.FillSolidRect(0, 0, W, H, m_fillColor);
        PaintBeyondLimit(mem, m_type, f, W, H, m_backColor);
        CopyClipped(mem, *thumb, m_thumbRegion, t.x, t.y);
        break;
      }
      default:
        CopyClipped(mem, *thumb, m_thumbRegion, t.x, t.y);
        break;
    }
    m_transparentThumb.Draw(&mem, t.x, t.y, skin::kColorKey);
  }
  dc->BitBlt(0, 0, W, H, &mem, 0, 0, SRCCOPY);
}

// Shapes the region from the bitmap currently selected into the DC. If no region can be built, the
// previous one stays.
void CSLDWND::BuildRegion(CDC* dc) {
  if (!dc || !GetSafeHwnd()) return;
  CRect window;
  GetWindowRect(&window);
  HBITMAP image = static_cast<HBITMAP>(::GetCurrentObject(dc->GetSafeHdc(), OBJ_BITMAP));
  HRGN region = skin::RectMinusColorKey(image, window.Width(), window.Height());
  if (!region) return;
  m_windowRegion.DeleteObject();
  m_windowRegion.Attach(region);
}

// The differences are first minus second, so growth from 400 to 500 wide gives dw = 100. Zoom 1
// stretches the width and 2 the height; move 1 shifts right, 2 down and 3 both. A pair not in the
// table leaves the old values in place.
void CSLDWND::OnZoom(int zoomType, int moveType, const RECT& first, const RECT& second) {
  float dw = static_cast<float>((first.right - first.left) - (second.right - second.left));
  float dh = static_cast<float>((first.bottom - first.top) - (second.bottom - second.top));
  struct Row {
    int zoom, move;
    float extraH, extraW, x, y;
  } const rows[] = {
      {0, 0, 0, 0, 0, 0},  {0, 1, 0, 0, dw, 0},  {0, 2, 0, 0, 0, dh}, {0, 3, 0, 0, dw, dh},
      {1, 0, 0, dw, 0, 0}, {1, 2, 0, dw, 0, dh}, {2, 0, dh, 0, 0, 0}, {2, 1, dh, 0, dw, 0},
  };
  for (const Row& r : rows)
    if (r.zoom == zoomType && r.move == moveType) {
      m_extraHeight = r.extraH;
      m_extraWidth = r.extraW;
      m_xOffset = r.x;
      m_yOffset = r.y;
      if (GetSafeHwnd()) Invalidate(TRUE);
      return;
    }
}

int CSLDWND::CapAtLimit(int value) const {
  return (m_mode == 1 || m_mode == 4) && value > m_limit ? m_limit : value;
}

// The low word carries the position and extra marks the release: position 300 arrives as 0x12C
// while dragging and 0x1012C on button up. A position of -1 arrives as 0xFFFF.
void CSLDWND::PostPos(LPARAM extra) const {
  if (HWND parent = ::GetParent(m_hWnd))
    ::PostMessage(parent, WM_SKINSLIDER_POS, skin::ControlParam(this), (m_pos & 0xFFFF) + extra);
}

void CSLDWND::OnPaint() {
  CPaintDC dc(this);
  Draw(&dc);
}

BOOL CSLDWND::OnEraseBkgnd(CDC*) { return TRUE; }

// A press on the thumb only takes the capture; a press on the track also moves the thumb.
// m_stepping stays set so that later mouse moves go on stepping.
void CSLDWND::OnLButtonDown(UINT, CPoint point) {
  if (m_mode == 2) {
    Default();
    return;
  }
  m_visualState = kPressed;
  SetCapture();
  m_stepping = FALSE;
  RECT thumb = GetThumbRect();
  if (!PtInRect(&thumb, point)) {
    int target = ValueFromPoint(point);
    if (m_step && m_pos == target) return;
    int next = m_step ? skin::StepToward(m_pos, target, m_step, m_minimum, m_maximum) : target;
    m_stepping = TRUE;
    m_pos = CapAtLimit(next);
    PostPos(0);
  }
  Redraw();
}

void CSLDWND::OnMouseMove(UINT, CPoint point) {
  if (::GetCapture() == m_hWnd) {
    int target = ValueFromPoint(point);
    int next = target;
    // With step 5, position 10 and the pointer at 50, the moves give 15, 20 and so on; once the
    // target is reached the thumb follows the pointer directly.
    if (m_stepping && m_step) {
      next = skin::StepToward(m_pos, target, m_step, m_minimum, m_maximum);
      if (next == target) m_stepping = FALSE;
    }
    m_pos = CapAtLimit(next);
    m_visualState = kPressed;
    Redraw();
    PostPos(0);
    return;
  }
  RECT thumb = GetThumbRect();
  if (!PtInRect(&thumb, point)) {
    m_visualState = kNormal;
  } else if (m_visualState != kHover) {
    m_visualState = kHover;
    // Windows drops a leave request once it has fired, so it is made again each time the pointer
    // newly enters the thumb.
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    TrackMouseEvent(&tme);
  }
  Invalidate(FALSE);
}

// The visual state stays pressed here; the next mouse move or leave sets it anew.
void CSLDWND::OnLButtonUp(UINT, CPoint) {
  if (::GetCapture() == m_hWnd) ReleaseCapture();
  PostPos(0x10000);
}

void CSLDWND::OnMouseLeave() {
  m_visualState = kNormal;
  Invalidate(TRUE);
  UpdateWindow();
}

BOOL CSLDWND::OnSetCursor(CWnd*, UINT, UINT) {
  // A slider whose minimum equals its maximum cannot be dragged, so it shows no hand.
  if (!m_cursor || m_minimum == m_maximum) return static_cast<BOOL>(Default());
  ::SetCursor(m_cursor);
  return TRUE;
}

void CSLDWND::OnEnable(BOOL) {
  Default();
  // ChooseThumb looks at the enabled state only while painting, so a change needs a repaint.
  Invalidate(FALSE);
}
