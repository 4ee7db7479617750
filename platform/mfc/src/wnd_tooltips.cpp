// CWnd's tooltips: one tip window per thread follows the tool under the mouse
// of the windows that enabled tooltips.
#include <set>

#include "mfc/wnd.h"
#include "win32/commctrl.h"
#include "win32/controls.h"

namespace {

struct ThreadTips {
  HWND tip = nullptr;
  std::set<HWND> enabled;
  HWND lastWnd = nullptr;  // the window whose tool is in the tip
  INT_PTR lastHit = -1;
  TOOLINFO lastTool{};
};
thread_local ThreadTips t_tips;

HWND TipWindow(HWND owner) {
  if (t_tips.tip && ::IsWindow(t_tips.tip)) return t_tips.tip;
  win32::RegisterControlClasses();  // the tip's class, also where a program never registered the controls
  HWND top = owner;
  while (HWND p = ::GetParent(top)) top = p;
  t_tips.tip = ::CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, top, nullptr, nullptr, nullptr);
  t_tips.lastWnd = nullptr;
  t_tips.lastHit = -1;
  return t_tips.tip;
}

void DropTool() {
  if (t_tips.lastHit != -1 && t_tips.tip && ::IsWindow(t_tips.tip))
    ::SendMessage(t_tips.tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&t_tips.lastTool));
  t_tips.lastHit = -1;
  t_tips.lastWnd = nullptr;
}

}  // namespace

namespace mfc::detail {
// The thread's tip window, or null (tests read what it shows).
HWND ThreadToolTip() { return t_tips.tip && ::IsWindow(t_tips.tip) ? t_tips.tip : nullptr; }
// Whether a window enabled tooltips; the first such window from hwnd up gets its mouse messages.
CWnd* ToolTipWindowFor(HWND hwnd) {
  if (t_tips.enabled.empty()) return nullptr;
  for (HWND h = hwnd; h; h = ::GetParent(h))
    if (t_tips.enabled.count(h)) return CWnd::FromHandlePermanent(h);
  return nullptr;
}
void ForgetToolTips(HWND hwnd) {
  t_tips.enabled.erase(hwnd);
  if (t_tips.lastWnd == hwnd) DropTool();
}
}  // namespace mfc::detail

BOOL CWnd::EnableToolTips(BOOL bEnable) {
  if (!m_hWnd) return FALSE;
  if (!bEnable) {
    mfc::detail::ForgetToolTips(m_hWnd);
    return TRUE;
  }
  if (!TipWindow(m_hWnd)) return FALSE;
  t_tips.enabled.insert(m_hWnd);
  return TRUE;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
  HWND child = ::ChildWindowFromPoint(m_hWnd, point);
  if (!child || child == m_hWnd) return -1;
  int id = ::GetDlgCtrlID(child);
  if (id == 0 || id == -1 || !(::GetWindowLong(child, GWL_STYLE) & WS_VISIBLE)) return -1;
  if (pTI) {
    pTI->hwnd = m_hWnd;
    pTI->uId = reinterpret_cast<UINT_PTR>(child);
    pTI->uFlags |= TTF_IDISHWND;
    pTI->lpszText = LPSTR_TEXTCALLBACK;
  }
  return id;
}

void CWnd::FilterToolTipMessage(MSG* pMsg) {
  UINT m = pMsg->message;
  if (m != WM_MOUSEMOVE && m != WM_LBUTTONDOWN && m != WM_LBUTTONUP && m != WM_RBUTTONDOWN && m != WM_RBUTTONUP &&
      m != WM_MBUTTONDOWN && m != WM_MBUTTONUP && m != WM_MOUSEWHEEL)
    return;
  HWND tip = TipWindow(m_hWnd);
  if (!tip) return;
  POINT pt{static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam))};
  if (m == WM_MOUSEWHEEL) {
    ::ScreenToClient(m_hWnd, &pt);  // the wheel's point is on the screen
  } else if (pMsg->hwnd != m_hWnd) {
    ::ClientToScreen(pMsg->hwnd, &pt);
    ::ScreenToClient(m_hWnd, &pt);
  }
  if (m == WM_MOUSEMOVE) {
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    INT_PTR hit = OnToolHitTest(CPoint(pt), &ti);
    if (hit != t_tips.lastHit || m_hWnd != t_tips.lastWnd) {
      DropTool();
      if (hit != -1) {
        if (!ti.hwnd) ti.hwnd = m_hWnd;
        if (!ti.lpszText) ti.lpszText = LPSTR_TEXTCALLBACK;
        ::SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
        t_tips.lastTool = ti;
        t_tips.lastHit = hit;
        t_tips.lastWnd = m_hWnd;
      }
    }
  }
  // The tip sees the message as one for the tool's window.
  MSG relay = *pMsg;
  if (t_tips.lastHit != -1) {
    const TOOLINFO& ti = t_tips.lastTool;
    if (ti.uFlags & TTF_IDISHWND) {
      relay.hwnd = reinterpret_cast<HWND>(ti.uId);
    } else {
      POINT p = pt;
      ::ClientToScreen(m_hWnd, &p);
      ::ScreenToClient(ti.hwnd, &p);
      relay.hwnd = ti.hwnd;
      relay.lParam = MAKELPARAM(p.x, p.y);
    }
  }
  ::SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
}

void CWnd::CancelToolTips(BOOL) {
  if (HWND tip = mfc::detail::ThreadToolTip()) ::SendMessage(tip, TTM_POP, 0, 0);
}
