#include "app/VideoWnd.h"

#include "mfc/dc.h"

BEGIN_MESSAGE_MAP(CVideoWnd, CWnd)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CVideoWnd::OnEraseBkgnd(CDC*) { return TRUE; }  // the paint fills every pixel

void CVideoWnd::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, RGB(0, 0, 0));
}
