/*
 * Strips a window of its caption and edges, leaves it unpainted, and passes mouse moves and double
 * clicks to m_owner before CWnd handles them.
 */
#include "app/VideoWnd.h"

#include "mfc/dc.h"

BEGIN_MESSAGE_MAP(CMouseForwardWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

int CMouseForwardWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ModifyStyleEx(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, 0);
  ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
  return 0;
}

void CMouseForwardWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  ForwardMouseMessage(this, m_owner, WM_LBUTTONDBLCLK, point);
  CWnd::OnLButtonDblClk(flags, point);
}

void CMouseForwardWnd::OnMouseMove(UINT flags, CPoint point) {
  ForwardMouseMessage(this, m_owner, WM_MOUSEMOVE, point);
  CWnd::OnMouseMove(flags, point);
}

void CMouseForwardWnd::OnPaint() { ValidateRect(nullptr); }  // what lies below shows through

// TRUE tells Windows that the background is done, so no brush covers the picture.
BOOL CMouseForwardWnd::OnEraseBkgnd(CDC*) { return TRUE; }
