/*
 * Runs one device's video window, drawing a still picture wherever the renderer has none to show.
 * Each paint reads device state and play mode from the owning frame; ShowsVideo decides whether to
 * leave the renderer's image alone, and PictureForPlayMode picks what to draw otherwise. Mouse
 * input drags or sizes the active window or goes on to the frame. With m_bPipOn set, sizing or
 * moving the active window also saves the layout.
 */
#include "app/VideoWnd.h"

#include "app/MainFrame.h"
#include "app/ProgramRecord.h"
#include "devices/DeviceManager.h"
#include "mfc/dc.h"
#include "win32/metrics.h"

namespace {

// Inset of a small window's video inside its frame rings (left, top, right, bottom).
constexpr int kVideoInsetLead = 2;
constexpr int kVideoInsetTrail = 4;

bool IsFreeState(int state) { return state == 0 || state == 2; }

}  // namespace

// Returns 1 for 4:3, 2 for 16:9 and 0 for no fixed shape, as FitSizingRect takes them. Analog and
// FM programs count as 4:3 without asking the frame.
int DeviceVideoAspect(CMainFrame* frame, int device) {
  if (!frame) return 0;
  if (CDeviceManager* devices = frame->GetDeviceManager()) {
    const auto* program = reinterpret_cast<const ProgramRecord*>(devices->GetCurrentProgram(device));
    if (program && (program->kind == kSourceAnalog || program->kind == kSourceFM)) return 1;
  }
  int code = 0;
  frame->GetVideoAspect(&code, device);
  return code == 2 ? 1 : code == 3 ? 2 : 0;
}

// Changes rect in place so that a drag keeps the ratio; aspect 0 leaves the drag free. The last
// argument is true for a plain top or bottom edge, so corners count with the side edges.
void FitSizingRect(UINT side, RECT* rect, int aspect) {
  if (!rect || (aspect != 1 && aspect != 2)) return;
  const int ax = aspect == 1 ? 4 : 16;
  const int ay = aspect == 1 ? 3 : 9;
  *rect = CMainFrame::FitRectToAspect(nullptr, *rect, ax, ay, side == WMSZ_TOP || side == WMSZ_BOTTOM);
}

// The point goes from one window's client coordinates to the other's by way of the screen. The
// message carries no key flags and is handled before this returns.
void ForwardMouseMessage(CWnd* from, CWnd* to, UINT message, CPoint point) {
  if (!from || !to || !to->GetSafeHwnd()) return;
  from->ClientToScreen(&point);
  to->ScreenToClient(&point);
  to->SendMessage(message, 0, MAKELPARAM(point.x, point.y));
}

BEGIN_MESSAGE_MAP(CVideoWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_NCHITTEST()
  ON_WM_SIZE()
  ON_WM_MOVE()
  ON_WM_GETMINMAXINFO()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_SIZING()
END_MESSAGE_MAP()

VideoPicture CVideoWnd::PictureForPlayMode(int playMode) {
  switch (playMode) {
    case 2:
    case 4: return VideoPicture::kDigitalRadio;
    case 5: return VideoPicture::kBlack;
    case 6: return VideoPicture::kFmRadio;
    default: return VideoPicture::kLogo;
  }
}

// Keep in step with PictureForPlayMode: the modes refused here have their own picture there. State
// 1 in mode 0 is video; state 2 in mode 0 is not, and the logo is drawn.
bool CVideoWnd::ShowsVideo(int state, int playMode) {
  if (IsFreeState(state) || state == 12) return false;
  // Radio carries no picture and a channel without signal has none to show.
  return playMode != 2 && playMode != 4 && playMode != 5 && playMode != 6;
}

// Gives sizing edges to a window without a sizing frame. A sizing code from the default passes
// through; other non-client codes become HTCLIENT. Corners come before edges because a corner
// point lies in two bands: in a window from 0, 0 to 320, 240 with bands of 17, the point (310,
// 230) gives HTBOTTOMRIGHT and (310, 100) gives HTRIGHT.
LRESULT CVideoWnd::SizingHitTest(const RECT& w, POINT p, int bandX, int bandY, LRESULT defaultResult) {
  if (defaultResult >= HTLEFT && defaultResult <= HTBOTTOMRIGHT) return defaultResult;
  if (defaultResult != HTCLIENT) return HTCLIENT;
  const bool left = p.x < w.left + bandX, right = p.x >= w.right - bandX;
  const bool top = p.y < w.top + bandY, bottom = p.y >= w.bottom - bandY;
  if (bottom && right) return HTBOTTOMRIGHT;
  if (bottom && left) return HTBOTTOMLEFT;
  if (top && right) return HTTOPRIGHT;
  if (top && left) return HTTOPLEFT;
  if (top) return HTTOP;
  if (left) return HTLEFT;
  if (bottom) return HTBOTTOM;
  if (right) return HTRIGHT;
  return HTCLIENT;
}

// False without an owner, so code past this test can use m_owner unchecked.
bool CVideoWnd::InPip() const { return m_owner && m_owner->m_bPipOn; }

bool CVideoWnd::IsActive() { return m_owner && !m_owner->IsPassiveVideoWindow(this); }

int CVideoWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyleEx(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, 0);
  ModifyStyle(WS_CAPTION | WS_THICKFRAME, WS_CLIPCHILDREN);
  m_repaintTimer = SetTimer(TIMER_VIDEO_REPAINT, kRepaintMs, nullptr);
  return 0;
}

void CVideoWnd::OnDestroy() {
  if (m_repaintTimer) KillTimer(TIMER_VIDEO_REPAINT);
  m_repaintTimer = 0;
  CWnd::OnDestroy();
}

void CVideoWnd::OnTimer(UINT_PTR id) {
  if (id == TIMER_VIDEO_REPAINT) {
    // The next paint reads state and mode again, so a change shows without a notification.
    Invalidate(FALSE);
    return;
  }
  CWnd::OnTimer(id);
}

void CVideoWnd::OnGetMinMaxInfo(MINMAXINFO* info) {
  CWnd::OnGetMinMaxInfo(info);
  info->ptMinTrackSize = {kMinTrackWidth, kMinTrackHeight};
}

BOOL CVideoWnd::OnEraseBkgnd(CDC*) { return TRUE; }  // the paint covers what shows

// Without an owner the mode is 0, which leads to the logo case, the one that checks m_owner; the
// radio cases are reached only with an owner.
void CVideoWnd::DrawPicture(CDC* dc, const CRect& area) {
  HBITMAP picture = nullptr;
  const int mode = m_owner ? m_owner->GetPlayMode(FALSE, m_index) : 0;
  switch (PictureForPlayMode(mode)) {
    case VideoPicture::kLogo: picture = m_owner ? m_owner->m_hLogoBitmap : nullptr; break;
    case VideoPicture::kDigitalRadio: picture = m_owner->m_hDigitalRadioBitmap; break;
    case VideoPicture::kFmRadio: picture = m_owner->m_hFmRadioBitmap; break;
    case VideoPicture::kBlack: break;
  }
  BITMAP info{};
  CDC memory;
  if (!picture || !GetObject(picture, sizeof(info), &info) || !memory.CreateCompatibleDC(dc)) {
    dc->FillSolidRect(&area, RGB(0, 0, 0));
    return;
  }
  HGDIOBJ old = memory.SelectObject(picture);
  dc->SetStretchBltMode(COLORONCOLOR);
  dc->StretchBlt(area.left, area.top, area.Width(), area.Height(), &memory, 0, 0, info.bmWidth, info.bmHeight,
                 SRCCOPY);
  // The frame's bitmap has to leave the DC before memory is destroyed, so that a later paint can
  // select it again.
  memory.SelectObject(old);
}

void CVideoWnd::OnPaint() {
  // Needed even if nothing is drawn: it validates the window, and without that WM_PAINT would keep
  // coming.
  CPaintDC dc(this);
  CRect area;
  GetClientRect(&area);
  if (InPip() && IsActive()) {
    // Two rings in the device's colour, the one its colour key selects.
    CBrush ring(CMainFrame::DeviceColor(m_index));
    dc.FrameRect(&area, static_cast<HBRUSH>(ring.GetSafeHandle()));
    area.DeflateRect(1, 1);
    dc.FrameRect(&area, static_cast<HBRUSH>(ring.GetSafeHandle()));
    area.DeflateRect(1, 1);
  }
  if (m_owner && ShowsVideo(m_owner->GetDeviceState(FALSE, m_index), m_owner->GetPlayMode(FALSE, m_index)) &&
      !m_owner->m_bEpgHoldsVideo)
    return;  // the renderer's picture stays
  DrawPicture(&dc, area);
}

void CVideoWnd::RepaintPicture() {
  if (!GetSafeHwnd()) return;
  if (m_owner && ShowsVideo(m_owner->GetDeviceState(FALSE, m_index), m_owner->GetPlayMode(FALSE, m_index)))
    return;
  CClientDC dc(this);
  CRect area;
  GetClientRect(&area);
  DrawPicture(&dc, area);
}

void CVideoWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  if (m_owner && m_owner->ActivateVideoWindow(this)) return;
  ForwardMouseMessage(this, m_owner, WM_LBUTTONDBLCLK, point);
  (void)flags;
}

void CVideoWnd::OnMouseMove(UINT flags, CPoint point) {
  ForwardMouseMessage(this, m_owner, WM_MOUSEMOVE, point);  // keeps the full-screen cursor alive
  CWnd::OnMouseMove(flags, point);
}

void CVideoWnd::OnLButtonDown(UINT flags, CPoint point) {
  if (IsActive()) {
    // The user drags the small window by its video.
    CPoint screen = point;
    ClientToScreen(&screen);
    const LPARAM at = MAKELPARAM(screen.x, screen.y);
    CWnd* parent = GetParent();
    // With m_bPopOn set the parent is dragged in place of this window, unless that parent is the
    // frame. Posting lets this handler finish before the drag starts.
    if (m_owner && m_owner->m_bPopOn) {
      if (parent && parent != m_owner) parent->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, at);
    } else if (InPip()) {
      PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, at);
    }
  }
  CWnd::OnLButtonDown(flags, point);
}

LRESULT CVideoWnd::OnNcHitTest(CPoint point) {
  const LRESULT result = CWnd::OnNcHitTest(point);
  if (!IsActive()) return result;
  CRect window;
  GetWindowRect(&window);
  return SizingHitTest(window, point, GetSystemMetrics(SM_CXHSCROLL), GetSystemMetrics(SM_CYVSCROLL), result);
}

void CVideoWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (!InPip() || !IsActive()) return;
  if (CDeviceManager* devices = m_owner->GetDeviceManager()) {
    CRect video;
    GetClientRect(&video);
    // A client area of 320 by 240 gives the device the rectangle 2, 2, 316, 236.
    video.DeflateRect(kVideoInsetLead, kVideoInsetLead, kVideoInsetTrail, kVideoInsetTrail);
    devices->SetVideoPositionByWindow(&video, m_hWnd, FALSE);
  }
  m_owner->SavePipLayout();
  RepaintPicture();
}

void CVideoWnd::OnSizing(UINT side, LPRECT rect) {
  CWnd::OnSizing(side, rect);
  if (InPip() && IsActive()) FitSizingRect(side, rect, DeviceVideoAspect(m_owner, m_index));
}

// Gives the device no new rectangle, unlike OnSize: that one is in client coordinates, which a
// move leaves unchanged.
void CVideoWnd::OnMove(int x, int y) {
  CWnd::OnMove(x, y);
  if (!InPip() || !IsActive()) return;
  m_owner->SavePipLayout();
  RepaintPicture();
}
