// CScrollView: the scroll range kept in the window's scroll bars.
#include "mfc/scrollview.h"

#include <algorithm>

#include "mfc/controls.h"

#include "win32/controls.h"
#include "win32/input.h"

// Scrolls a view by keeping the position in the window's own scroll bars and shifting the drawing
// origin to match. SetScrollSizes stores the extents, and UpdateBars turns them into ranges
// whenever they or the window's size change. Bar messages, the wheel and ScrollToPosition all end
// in OnScrollBy, which limits the move, sets the bars and invalidates the view; OnPrepareDC then
// applies the new position to the next drawing.
IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

CScrollView::CScrollView() = default;

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
  m_nMapMode = nMapMode;
  m_totalLog = CSize(std::max<LONG>(sizeTotal.cx, 0), std::max<LONG>(sizeTotal.cy, 0));
  // Sizes are taken as pixels whatever the map mode, so logical and device positions are the same
  // here.
  m_totalDev = m_totalLog;
  m_pageDev = sizePage;
  m_lineDev = sizeLine;
  // A zero asks for a default, a tenth of the total for a page and a tenth of the page for a line:
  // a total of 1000 gives 100 and 10. The page must be settled before the line is derived from it.
  if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
  if (m_lineDev.cx == 0) m_lineDev.cx = m_pageDev.cx / 10;
  if (m_lineDev.cy == 0) m_lineDev.cy = m_pageDev.cy / 10;
  if (m_hWnd) {
    UpdateBars();
    Invalidate(TRUE);
  }
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const {
  nMapMode = m_nMapMode;
  sizeTotal = m_totalDev;
  sizePage = m_pageDev;
  sizeLine = m_lineDev;
}

CPoint CScrollView::GetDeviceScrollPosition() const {
  return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

CPoint CScrollView::GetScrollPosition() const { return GetDeviceScrollPosition(); }

void CScrollView::UpdateBars() {
  // SetScrollInfo can show or hide a bar, which resizes the client area and calls OnSize and so
  // this method again; the flag stops that recursion.
  if (!m_hWnd || m_bInsideUpdate) return;
  m_bInsideUpdate = true;
  // Showing one bar narrows the client area, which may call for the other: settle in two rounds.
  for (int round = 0; round < 2; ++round) {
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    const int client[2] = {r.right - r.left, r.bottom - r.top};
    const int total[2] = {m_totalDev.cx, m_totalDev.cy};
    for (int bar : {SB_HORZ, SB_VERT}) {
      SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
      ::GetScrollInfo(m_hWnd, bar, &si);
      int max = std::max(total[bar] - client[bar], 0);
      si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      si.nMin = 0;
      // Windows lets the thumb go up to nMax - nPage + 1. A total of 1000 in a client of 300 gives
      // 999 - 300 + 1 = 700, the same as max above. If everything fits, the range is empty and the
      // bar disappears.
      si.nMax = total[bar] > client[bar] ? total[bar] - 1 : 0;
      si.nPage = total[bar] > client[bar] ? static_cast<UINT>(client[bar]) : 0;
      // A window that has grown may have less to scroll, so the old position is drawn back into
      // the range.
      si.nPos = std::clamp(si.nPos, 0, max);
      ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
    }
  }
  m_bInsideUpdate = false;
}

void CScrollView::ScrollToPosition(POINT pt) {
  CPoint now = GetDeviceScrollPosition();
  OnScrollBy(CSize(pt.x - now.x, pt.y - now.y), TRUE);
}

// Moves by an offset, cut to the range: at 650 with a limit of 700, a page of 100 moves only 50.
// It returns FALSE if nothing would change; with bDoScroll FALSE it only gives that answer and
// moves nothing.
BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
  if (!m_hWnd) return FALSE;
  RECT r;
  ::GetClientRect(m_hWnd, &r);
  CPoint now = GetDeviceScrollPosition();
  int maxX = std::max<int>(m_totalDev.cx - (r.right - r.left), 0);
  int maxY = std::max<int>(m_totalDev.cy - (r.bottom - r.top), 0);
  int x = std::clamp<int>(now.x + sizeScroll.cx, 0, maxX);
  int y = std::clamp<int>(now.y + sizeScroll.cy, 0, maxY);
  if (x == now.x && y == now.y) return FALSE;
  if (bDoScroll) {
    if (x != now.x) ::SetScrollPos(m_hWnd, SB_HORZ, x, TRUE);
    if (y != now.y) ::SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
    Invalidate(TRUE);
  }
  return TRUE;
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll) {
  RECT r;
  ::GetClientRect(m_hWnd, &r);
  CPoint now = GetDeviceScrollPosition();
  // The message's 16-bit position is too short for a long view: the bar's own track position
  // is taken when its low bits agree with it.
  auto track = [&](int bar) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    // For a track position of 70000 the message carries only 70000 - 65536 = 4464. The low bits
    // match, so 70000 is used; if they differ, the message's own value stands.
    if (::GetScrollInfo(m_hWnd, bar, &si) && static_cast<UINT>(si.nTrackPos & 0xFFFF) == (nPos & 0xFFFF))
      return si.nTrackPos;
    return static_cast<int>(nPos);
  };
  // Results may lie outside the range, as OnScrollBy limits them. Codes not listed leave the
  // position alone.
  auto target = [&](UINT code, int bar, int pos, int page, int line, int max) {
    switch (code) {
      case SB_TOP: return 0;
      case SB_BOTTOM: return max;
      case SB_LINEUP: return pos - line;
      case SB_LINEDOWN: return pos + line;
      case SB_PAGEUP: return pos - page;
      case SB_PAGEDOWN: return pos + page;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: return track(bar);
      default: return pos;
    }
  };
  int maxX = std::max<int>(m_totalDev.cx - (r.right - r.left), 0);
  int maxY = std::max<int>(m_totalDev.cy - (r.bottom - r.top), 0);
  int x = target(LOBYTE(nScrollCode), SB_HORZ, now.x, m_pageDev.cx, m_lineDev.cx, maxX);
  int y = target(HIBYTE(nScrollCode), SB_VERT, now.y, m_pageDev.cy, m_lineDev.cy, maxY);
  return OnScrollBy(CSize(x - now.x, y - now.y), bDoScroll);
}

// The horizontal code travels in the low byte and the vertical one in the high byte; 0xFF matches
// no case in OnScroll, so the other axis stays still.
void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) { OnScroll(MAKEWORD(nSBCode, 0xFF), nPos); }
void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*) { OnScroll(MAKEWORD(0xFF, nSBCode), nPos); }

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint) {
  int notches = zDelta / WHEEL_DELTA;
  // Less than a whole notch is not handled.
  if (notches == 0) return FALSE;
  bool vertical = m_totalDev.cy > 0 && (::GetWindowLong(m_hWnd, GWL_STYLE) & WS_VSCROLL);
  int step = 3 * (vertical ? m_lineDev.cy : m_lineDev.cx);
  // Turning the wheel forward gives a positive delta and moves towards the start: one notch with a
  // line of 10 scrolls by -30. Without a vertical bar the wheel moves sideways.
  CSize by = vertical ? CSize(0, -notches * step) : CSize(-notches * step, 0);
  return OnScrollBy(by, TRUE);
}

void CScrollView::OnSize(UINT, int, int) {
  Default();
  if (m_nMapMode != 0) UpdateBars();
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  if (pDC && !pDC->IsPrinting() && m_nMapMode != 0) {
    CPoint pos = GetDeviceScrollPosition();
    // At a vertical position of 200 the origin becomes -200, so what is drawn at y = 200 appears
    // at the window's top. Printing is left out, because paper does not follow the scroll bars.
    pDC->SetViewportOrg(-pos.x, -pos.y);
  }
  CView::OnPrepareDC(pDC, pInfo);
}
