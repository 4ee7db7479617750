/*
 * Turns pointer positions into knob values and paints sliders, either as one frame per position or
 * as a thumb over a background. Frame sliders load their frames first; Draw then copies the one
 * CurrentFrame picks, and the round slider takes its window region from frame 0. The thumb slider
 * composes off screen and moves a separate thumb window along with its position. Its SetBitmaps
 * must run before Create, which uses the thumb's size, name and region.
 */
#include "skin/SliderVariants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "SliderPaint.h"

namespace skin {

// Measures the point's angle around the client centre, scales it to the range, then stretches the
// result over the sweep. With range 0 to 100, sweep 270 and a point 135 degrees past the start,
// turn is 37 (37.5 cut) and the value is 37 * 360 / 270 = 49.
int KnobValueFromPoint(const KnobGeometry& k, int x, int y, int current) {
  int64_t range = int64_t{k.maximum} - k.minimum;
  if (range <= 0) return k.minimum;
  // Angles come from the skin file: 64 bits keep their difference from overflowing,
  // and a negative sweep past a whole turn still lands inside one.
  int64_t sweep = int64_t{k.endAngle} - k.beginAngle;
  // Unmirrored, a sweep of -90 becomes 270; mirrored it becomes 90, because dx is then negated
  // too.
  if (sweep < 0) sweep = k.mirror ? -sweep : (sweep % 360 + 360) % 360;
  if (sweep == 0) sweep = 360;
  const RECT& r = k.client;
  if (r.right - r.left == 0 || r.bottom - r.top == 0) return static_cast<int>(std::clamp<int64_t>(0, k.minimum, k.maximum));
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  double dx = x - cx, dy = y - cy;
  if (k.mirror) dx = -dx;
  // Clockwise from straight up.
  double angle = dx != 0 ? 90.0 - std::atan(-dy / dx) * 180.0 / M_PI + (dx < 0 ? 180.0 : 0.0) : (dy < 0 ? 0.0 : 180.0);
  angle -= static_cast<double>(k.beginAngle) + k.angleOffset;
  angle = std::fmod(angle, 360.0);
  if (angle < 0) angle += 360.0;
  // The angle's share of a whole turn, then of the sweep; the minimum is added once, after.
  int64_t turn = static_cast<int64_t>(angle * static_cast<double>(range) / 360.0);
  // With range 100 and sweep 270, an angle of 300 gives turn 83, and 83 * 360 = 29880 exceeds
  // 27000.
  if (sweep < 360 && turn * 360 > range * sweep) return current;  // outside the sweep
  int64_t value = k.minimum + turn * 360 / sweep;
  return static_cast<int>(std::clamp<int64_t>(value, k.minimum, k.maximum));
}

// Scales pos to a frame number and rounds up once the remainder passes 4. Position 50 of 0 to 100
// with 31 frames gives t = 1550, so 15 remainder 50, hence 16. The maximum gives 31 and is clamped
// to 30, the last index.
int FrameIndex(int pos, int minimum, int maximum, int frames) {
  int64_t range = int64_t{maximum} - minimum;
  if (range < 1 || frames <= 0) return 0;
  int64_t t = (int64_t{pos} - minimum) * frames;
  int64_t index = t / range + (t % range > 4 ? 1 : 0);
  return static_cast<int>(std::clamp<int64_t>(index, 0, frames - 1));
}

}  // namespace skin

BOOL CFrameSliderBase::LoadFrames(LPCSTR framesName) {
  m_frames.SetName(framesName);
  m_frames.LoadFrames();
  m_frameCount = m_frames.GetFrameCount();
  return m_frameCount > 0;
}

BOOL CFrameSliderBase::SetBitmaps(HBITMAP cell, LPCSTR framesName, int) {
  m_background.DeleteObject();
  if (cell) m_background.Attach(cell);
  SIZE size = skin::BitmapSize(cell);
  m_frames.SetCellRect(RECT{0, 0, size.cx, size.cy});
  return LoadFrames(framesName);
}

BOOL CFrameSliderBase::SetBitmapFiles(LPCSTR backgroundName, LPCSTR framesName, int) {
  LoadBitmapFile(m_background, skin::SkinFilePath("//", backgroundName, ".bmp"));
  return LoadFrames(framesName);
}

void CFrameSliderBase::Draw(CDC* dc) {
  if (m_frameCount < 1 || !dc) return;
  CBitmap frame;
  if (!m_frames.GetCellBitmap(CurrentFrame(), &frame)) return;
  SIZE size = skin::BitmapSize(frame);
  CDC src;
  src.CreateCompatibleDC(dc);
  CBitmap* old = src.SelectObject(&frame);
  dc->BitBlt(0, 0, size.cx, size.cy, &src, 0, 0, SRCCOPY);
  src.SelectObject(old);
}

void CFrameSliderBase::BuildRegion(CDC* dc) {
  CSLDWND::BuildRegion(dc);
  if (!m_windowRegion.GetSafeHandle()) return;
  // SetWindowRgn hands its region over to the system, so the window gets a copy and m_windowRegion
  // stays ours. CombineRgn needs an existing destination, hence the empty region.
  HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
  ::CombineRgn(copy, m_windowRegion, nullptr, RGN_COPY);
  SetWindowRgn(copy, TRUE);
}

// Types 4 and 5 count from 90 degrees clockwise of straight up, which is the right-hand side; the
// mirroring of type 5 turns that into the left.
CRoundSldWnd::CRoundSldWnd(int type, int beginAngle, int endAngle)
    : CFrameSliderBase(type), m_angleOffset(type == 4 || type == 5 ? 90 : 0), m_mirror(type == 5 || type == 7) {
  m_beginAngle = beginAngle;
  m_endAngle = endAngle;
}

BOOL CRoundSldWnd::Create(CWnd* parent, const RECT& rect, UINT commandId, CSkinObject* owner) {
  if (!CreateNamed(parent, rect, commandId, owner, "CRoundSldWnd")) return FALSE;
  CBitmap first;
  // The region can be set only once the window exists. Without a frame this step is skipped and
  // Create still succeeds.
  if (m_frameCount > 0 && m_frames.GetCellBitmap(0, &first)) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&first);
    BuildRegion(&dc);
    dc.SelectObject(old);
  }
  return TRUE;
}

int CRoundSldWnd::ValueFromPoint(POINT p) const {
  skin::KnobGeometry k;
  if (GetSafeHwnd()) GetClientRect(&k.client);
  k.minimum = m_minimum;
  k.maximum = m_maximum;
  k.beginAngle = m_beginAngle;
  k.endAngle = m_endAngle;
  k.angleOffset = m_angleOffset;
  k.mirror = m_mirror != FALSE;
  return skin::KnobValueFromPoint(k, p.x, p.y, m_pos);
}

BOOL CSLDWNDEX::Create(CWnd* parent, const RECT& rect, UINT commandId, CSkinObject* owner) {
  return CreateNamed(parent, rect, commandId, owner, "CSLDWNDEX");
}

BEGIN_MESSAGE_MAP(CSLDWNDEXST, CSLDWND)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

SIZE CSLDWNDEXST::ThumbSize() const {
  return skin::BitmapSize(static_cast<HBITMAP>(m_stThumbs[0].GetSafeHandle()));
}

// Loads the thumb file twice: m_stThumbs[0] is drawn clipped or stretched, and m_stTransparent
// goes over it with the colour key. The name is kept so that Create can load a further copy for
// the thumb window.
BOOL CSLDWNDEXST::SetBitmaps(HBITMAP background, LPCSTR thumbName, int) {
  m_background.DeleteObject();
  for (CNamedBitmap& t : m_stThumbs) t.DeleteObject();
  m_stTransparent.DeleteObject();
  if (background) m_background.Attach(background);
  m_thumbName = thumbName;
  CString path = skin::SkinFilePath("//", thumbName, ".bmp");
  LoadBitmapFile(m_stThumbs[0], path);
  LoadBitmapFile(m_stTransparent, path);
  CreateColorKeyRegion(&m_stThumbs[0], m_stThumbRegion);
  return m_stThumbs[0].GetSafeHandle() != nullptr;
}

BOOL CSLDWNDEXST::Create(CWnd* parent, const RECT& rect, UINT commandId, CSkinObject* owner) {
  m_owner = owner;
  SIZE thumb = ThumbSize();
  // The thumb window is a child of parent, not of the slider, so it is placed in the parent's
  // coordinates.
  if (parent && m_thumbWindow.Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP,
                                     CRect(rect.left, rect.top, rect.left + thumb.cx, rect.top + thumb.cy), parent, 0)) {
    CBitmap own;
    // Detach gives up ownership, so the destructor of own does not delete the bitmap the control
    // shows.
    if (LoadBitmapFile(own, skin::SkinFilePath("//", m_thumbName, ".bmp")))
      m_thumbWindow.SetImage(static_cast<HBITMAP>(own.Detach()));
    if (m_stThumbRegion.GetSafeHandle()) {
      HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
      ::CombineRgn(copy, m_stThumbRegion, nullptr, RGN_COPY);
      m_thumbWindow.SetWindowRgn(copy, TRUE);
    }
    m_thumbWindow.Invalidate();
  }
  if (!CreateNamed(parent, rect, commandId, owner, "CSLDWNDEXST")) return FALSE;
  if (m_thumbWindow.GetSafeHwnd())
    m_thumbWindow.SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_createRect = rect;
  return TRUE;
}

void CSLDWNDEXST::DrawBackground(CDC* dc) {
  if (!m_background.GetSafeHandle()) return;
  SIZE size = skin::BitmapSize(m_background);
  CDC src;
  src.CreateCompatibleDC(dc);
  CBitmap* old = src.SelectObject(&m_background);
  dc->SetStretchBltMode(COLORONCOLOR);
  dc->StretchBlt(0, 0, size.cx + static_cast<int>(m_extraWidth), size.cy + static_cast<int>(m_extraHeight), &src, 0,
                 0, size.cx, size.cy, SRCCOPY);
  src.SelectObject(old);
}

// A thumb thicker than the slider can be shifted by half the excess, across its travel. One 30
// pixels high on a slider created 20 high gives dy = 5: m_thumbAlign 1 moves it up by 5, 2 moves
// it down by 5. A thinner thumb is not shifted.
POINT CSLDWNDEXST::ThumbWindowPos() const {
  POINT t = ThumbPosFromValue(m_pos);
  CRect thumb(0, 0, 0, 0);
  if (m_thumbWindow.GetSafeHwnd()) m_thumbWindow.GetClientRect(&thumb);
  int createW = m_createRect.right - m_createRect.left, createH = m_createRect.bottom - m_createRect.top;
  int dx = 0, dy = 0;
  if (m_type == 2 || m_type == 3)
    dx = std::max(0, (thumb.Width() - createW) / 2);
  else
    dy = std::max(0, (thumb.Height() - createH) / 2);
  int sign = m_thumbAlign == 1 ? -1 : m_thumbAlign == 2 ? 1 : 0;
  return POINT{static_cast<int>(m_createRect.left + t.x + m_xOffset + sign * dx),
               static_cast<int>(m_createRect.top + t.y + m_yOffset + sign * dy)};
}

void CSLDWNDEXST::Draw(CDC* dc) {
  if (!m_stThumbs[0].GetSafeHandle() || !dc || !GetSafeHwnd()) return;
  CNamedBitmap* thumb = ChooseThumb(m_stThumbs);
  CRect client;
  GetClientRect(&client);
  int W = client.Width(), H = client.Height();
  // The surface is m_extraHeight taller than the client, but the blits below copy W x H of it.
  skin::slider::Surface surface(dc, W, H + static_cast<int>(m_extraHeight));
  CDC& mem = surface.mem;
  DrawBackground(&mem);
  bool hasWindow = m_thumbWindow.GetSafeHwnd() != nullptr;
  if (int64_t{m_maximum} - m_minimum <= 0) {
    if (hasWindow) m_thumbWindow.ShowWindow(SW_HIDE);
    dc->BitBlt(0, 0, W, H, &mem, 0, 0, SRCCOPY);
    return;
  }
  if (hasWindow) m_thumbWindow.ShowWindow(SW_SHOW);
  POINT t = ThumbPosFromValue(m_pos);
  if (m_mode == 1) skin::slider::PaintBeyondLimit(mem, m_type, FillPosFromValue(m_limit), W, H, m_backColor);
  if (m_mode == 2)
    skin::slider::StretchThumb(mem, *thumb, t.x, H);
  else
    skin::slider::CopyClipped(mem, *thumb, m_stThumbRegion, t.x, t.y);
  m_stTransparent.Draw(&mem, t.x, t.y, skin::kColorKey);
  POINT at = ThumbWindowPos();
  CRect thumbClient(0, 0, 0, 0);
  if (hasWindow) {
    m_thumbWindow.GetClientRect(&thumbClient);
    m_thumbWindow.MoveWindow(at.x, at.y, thumbClient.Width(), thumbClient.Height(), TRUE);
  }
  dc->BitBlt(0, 0, W, H, &mem, 0, 0, SRCCOPY);
  // The thumb window can overlap the slider, so it is invalidated after the blit and repaints over
  // the new pixels.
  if (hasWindow) {
    m_thumbWindow.MoveWindow(at.x, at.y, thumbClient.Width(), thumbClient.Height(), TRUE);
    m_thumbWindow.Invalidate(TRUE);
  }
}

// Destroying the slider takes its own children with it, but the thumb window is its sibling and
// has to be destroyed here.
void CSLDWNDEXST::OnDestroy() {
  if (m_thumbWindow.GetSafeHwnd()) m_thumbWindow.DestroyWindow();
  Default();
}
