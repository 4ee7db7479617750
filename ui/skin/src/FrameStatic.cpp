/*
 * Draws a three-pixel frame and a level bar straight onto a static control, and passes the
 * control's mouse events on to its parent. Rectangles and the frame colour are stored first and
 * take effect when the owner calls a draw method, with a DC of its own or with none. Painting only
 * validates the window, so the owner has to draw again after the control was uncovered.
 */
#include "skin/FrameStatic.h"

#include "gdi/gdi.h"
#include "mfc/app.h"
#include "win32/input.h"

namespace {

// A client DC of the control when the caller gives none; released on scope exit.
class TargetDc {
 public:
  TargetDc(HWND wnd, HDC given) : wnd_(wnd), dc_(given) {
    if (!dc_ && wnd_) {
      dc_ = GetDC(wnd_);
      owned_ = true;
    }
  }
  ~TargetDc() {
    // A DC given by the caller stays the caller's to release; only one obtained here goes back.
    if (owned_) ReleaseDC(wnd_, dc_);
  }
  TargetDc(const TargetDc&) = delete;
  TargetDc& operator=(const TargetDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND wnd_;
  HDC dc_;
  bool owned_ = false;
};

}  // namespace

BEGIN_MESSAGE_MAP(CStaticFrame, CStatic)
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CStaticFrame::CStaticFrame() : m_frameRect{}, m_frameColor(0), m_outerBar{}, m_innerBar{} {}

void CStaticFrame::SetFrameRect(int left, int top, int right, int bottom) {
  m_frameRect = RECT{left, top, right, bottom};
}

void CStaticFrame::SetFrameColor(COLORREF color) { m_frameColor = color; }

void CStaticFrame::DrawFrame(CDC* dc) {
  if (IsRectEmpty(&m_frameRect)) return;
  // A paint pass outside WM_PAINT would be clipped to an empty update area, so a
  // missing DC is made a client DC: the frame shows when the owner asks for it.
  TargetDc target(m_hWnd, dc ? dc->m_hDC : nullptr);
  if (!target.get()) return;
  HBRUSH brush = CreateSolidBrush(m_frameColor);
  HGDIOBJ oldBrush = SelectObject(target.get(), brush);
  int oldBk = SetBkMode(target.get(), TRANSPARENT);
  int oldRop = SetROP2(target.get(), R2_NOTMERGEPEN);
  RECT r = m_frameRect;
  // FrameRect draws a border one pixel wide inside its rectangle, so three shrinking passes make
  // the thick frame. A stored 10,10,50,50 is drawn as 8,8,52,52, then 9,9,51,51, then 10,10,50,50.
  InflateRect(&r, 2, 2);
  for (int i = 0; i < 3; ++i) {
    FrameRect(target.get(), &r, brush);
    InflateRect(&r, -1, -1);
  }
  SetROP2(target.get(), oldRop);
  SetBkMode(target.get(), oldBk);
  SelectObject(target.get(), oldBrush);
  DeleteObject(brush);
}

void CStaticFrame::SetBarRects(int outerLeft, int outerTop, int outerRight, int outerBottom, int innerLeft,
                               int innerTop, int innerRight, int innerBottom) {
  m_outerBar = RECT{outerLeft, outerTop, outerRight, outerBottom};
  m_innerBar = RECT{innerLeft, innerTop, innerRight, innerBottom};
}

void CStaticFrame::DrawLevelBar(CDC* dc, COLORREF color) {
  TargetDc target(m_hWnd, dc ? dc->m_hDC : nullptr);
  if (!target.get()) return;
  // Only the sizes of the two bars count, since both are drawn from the control's top-left corner.
  // An outer bar 20,5,120,15 gives the outline 0,0,100,10; an inner bar 20,5,70,15 gives the fill
  // 1,1,49,9 once it is shrunk.
  RECT outline{0, 0, m_outerBar.right - m_outerBar.left, m_outerBar.bottom - m_outerBar.top};
  RECT fill{0, 0, m_innerBar.right - m_innerBar.left, m_innerBar.bottom - m_innerBar.top};
  InflateRect(&fill, -1, -1);
  int oldRop = SetROP2(target.get(), R2_NOTMERGEPEN);
  FrameRect(target.get(), &outline, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // An inner bar two pixels wide or less has nothing left after the shrinking, and only the
  // outline is drawn.
  if (!IsRectEmpty(&fill)) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(target.get(), &fill, brush);
    DeleteObject(brush);
  }
  SetROP2(target.get(), oldRop);
}

BOOL CStaticFrame::RegisterWindowClass() {
  WNDCLASS wc{};
  // Without CS_DBLCLKS the window would get no double-click messages, and OnLButtonDblClk would
  // not run.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = AfxWndProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hIcon = LoadIcon(wc.hInstance, MAKEINTRESOURCE(128));
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "StaticFrameClass";
  return AfxRegisterClass(&wc);
}

void CStaticFrame::Notify(UINT message, LPARAM lParam) {
  // Sent, not posted: the parent has finished its handling before the control's default processing
  // runs.
  if (CWnd* parent = GetParent()) parent->SendMessage(message, 0, lParam);
}

void CStaticFrame::OnLButtonDblClk(UINT, CPoint) {
  Notify(WM_FRAME_DBLCLK, 0);
  Default();
}

void CStaticFrame::OnLButtonDown(UINT, CPoint point) {
  Notify(WM_FRAME_LBUTTONDOWN, MAKELPARAM(point.x, point.y));
  Default();
}

void CStaticFrame::OnLButtonUp(UINT, CPoint point) {
  Notify(WM_FRAME_LBUTTONUP, MAKELPARAM(point.x, point.y));
  Default();
}

void CStaticFrame::OnMouseMove(UINT, CPoint point) {
  Notify(WM_FRAME_MOUSEMOVE, MAKELPARAM(point.x, point.y));
  Default();
}

void CStaticFrame::OnPaint() {
  PAINTSTRUCT ps;
  // Validating the update area is needed even though nothing is drawn, because Windows would
  // otherwise keep sending WM_PAINT.
  BeginPaint(m_hWnd, &ps);
  EndPaint(m_hWnd, &ps);
}
