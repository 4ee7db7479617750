// CControlBar and CToolBar: buttons laid out in a row, drawn from an image
// strip, clicked into commands for the owner, updated on idle.
#include "mfc/toolbar.h"

#include <algorithm>

#include "gdi/gdi.h"
#include "mfc/dc.h"
#include "mfc/app.h"
#include "win32/input.h"
#include "win32/resource.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

CControlBar::CControlBar() = default;

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL) {
  // 32767 stands for "as wide as there is room"; the bare bar has no content, so its height is
  // just its borders.
  return CSize(bStretch ? 32767 : 0, m_cyTopBorder + m_cyBottomBorder);
}

// The flag is ignored and FALSE passed on, so controls without a handler are not greyed.
void CControlBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) { UpdateDialogControls(pTarget, FALSE); }

CFrameWnd* CControlBar::GetDockingFrame() const { return GetParentFrame(); }

// An explicit owner wins over the parent, so commands can go somewhere other than the window the
// bar sits in.
CWnd* CControlBar::BarOwner() const {
  CWnd* owner = GetOwner();
  return owner ? owner : GetParent();
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: {
      // A control on the bar first handles its own reflected notification; the rest is the owner's.
      LRESULT r = 0;
      // The bar's own message map comes first; a message it handles does not reach the owner.
      if (OnWndMsg(message, wParam, lParam, &r)) return r;
      if (CWnd* owner = BarOwner(); owner && owner->m_hWnd) return ::SendMessage(owner->m_hWnd, message, wParam, lParam);
      break;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// The object is not deleted with its window, unlike CView, so whoever holds the bar must free it.
void CControlBar::PostNcDestroy() {}

// Update handlers set a toolbar button's state.
class CToolCmdUI : public CCmdUI {
 public:
  // Called from handlers during OnUpdateCmdUI; m_nIndex is the button's position and m_pOther must
  // be the CToolBar, as the cast is unchecked.
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    auto* bar = static_cast<CToolBar*>(m_pOther);
    UINT s = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~TBBS_DISABLED;
    // Disabling also lifts a pressed button, so it does not stay drawn as held down.
    if (!bOn) s = (s | TBBS_DISABLED) & ~TBBS_PRESSED;
    bar->SetButtonStyle(static_cast<int>(m_nIndex), s);
  }
  void SetCheck(int nCheck) override {
    auto* bar = static_cast<CToolBar*>(m_pOther);
    UINT s = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    // 1 checks, 2 marks indeterminate, and other values leave both bits cleared.
    if (nCheck == 1) s |= TBBS_CHECKED;
    if (nCheck == 2) s |= TBBS_INDETERMINATE;
    bar->SetButtonStyle(static_cast<int>(m_nIndex), s);
  }
  // Buttons show only pictures, so text from a handler is dropped.
  void SetText(LPCSTR) override {}
};

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_WINDOWPOSCHANGED()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CToolBar::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

namespace {
// In pixels. A separator keeps its width in the image field, which for other buttons is an index
// into the strip.
constexpr int kSeparatorWidth = 8;
}

CToolBar::CToolBar() = default;

CToolBar::~CToolBar() {
  // The toolbar owns the bitmap that LoadBitmap stored.
  if (m_hbmImageWell) ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID) {
  if (!pParentWnd || !pParentWnd->m_hWnd) return FALSE;
  m_dwStyle = dwStyle & CBRS_ALL;
  // Added to the margins already set, not replacing them.
  m_cxLeftBorder += rcBorders.left;
  m_cxRightBorder += rcBorders.right;
  m_cyTopBorder += rcBorders.top;
  m_cyBottomBorder += rcBorders.bottom;
  LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  // The CBRS bits live in m_dwStyle and are stripped here, because they are not window styles.
  // Only the low word of the control style is used.
  DWORD style = (dwStyle & ~CBRS_ALL) | (dwCtrlStyle & 0xFFFF) | WS_CHILD | WS_CLIPCHILDREN;
  if (!CWnd::CreateEx(0, cls, nullptr, style, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
  // The new bar has an empty rectangle until the frame lays it out.
  if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd)) frame->RecalcLayout();
  return TRUE;
}

BOOL CToolBar::LoadToolBar(LPCSTR lpszResourceName) {
  auto res = win32::FindToolbarResource(AfxGetResourceHandle(), lpszResourceName);
  if (!res) return FALSE;
  // Sizes come before SetButtons, whose layout pass measures with them. A 16x15 picture gives a
  // 23x22 button.
  SetSizes(CSize(res->buttonWidth + 7, res->buttonHeight + 7), CSize(res->buttonWidth, res->buttonHeight));
  if (!SetButtons(res->items.data(), static_cast<int>(res->items.size()))) return FALSE;
  LoadBitmap(lpszResourceName);  // a toolbar may have no pictures
  return TRUE;
}

BOOL CToolBar::LoadBitmap(LPCSTR lpszResourceName) {
  auto bmp = static_cast<HBITMAP>(::LoadImage(AfxGetResourceHandle(), lpszResourceName, IMAGE_BITMAP, 0, 0, 0));
  // The old strip is released only once the new one has loaded, so a failure keeps the current
  // pictures.
  if (!bmp) return FALSE;
  if (m_hbmImageWell) ::DeleteObject(m_hbmImageWell);
  m_hbmImageWell = bmp;
  Invalidate();
  return TRUE;
}

// Replaces all buttons. A null array gives nIDCount plain buttons with id 0, to be filled in
// through SetButtonInfo.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  if (nIDCount < 0) return FALSE;
  m_buttons.assign(static_cast<size_t>(nIDCount), Button{});
  int image = 0;
  for (auto& b : m_buttons) {
    b.id = lpIDArray ? *lpIDArray++ : 0;
    // Separators take no picture: ids {100, ID_SEPARATOR, 101} get image 0, width 8 and image 1.
    if (lpIDArray && b.id == ID_SEPARATOR) {
      b.style = TBBS_SEPARATOR;
      b.image = kSeparatorWidth;
    } else {
      b.style = TBBS_BUTTON;
      b.image = image++;
    }
  }
  if (m_hWnd) {
    Invalidate();
    if (CFrameWnd* f = GetParentFrame()) f->RecalcLayout();
  }
  return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
  m_sizeImage = sizeImage;
  // Leaves room for the frame and the pressed offset: a 16x15 picture needs at least 23x21.
  m_sizeButton = CSize(std::max<int>(sizeButton.cx, sizeImage.cx + 7), std::max<int>(sizeButton.cy, sizeImage.cy + 6));
}

int CToolBar::CommandToIndex(UINT nIDFind) const {
  // Real buttons are searched first, so a separator sharing the id does not hide one.
  for (size_t i = 0; i < m_buttons.size(); ++i)
    if (m_buttons[i].id == nIDFind && !(m_buttons[i].style & TBBS_SEPARATOR)) return static_cast<int>(i);
  // A separator given a command id (a control's place) is found too.
  for (size_t i = 0; i < m_buttons.size(); ++i)
    if (m_buttons[i].id == nIDFind && nIDFind != 0) return static_cast<int>(i);
  return -1;
}

UINT CToolBar::GetItemID(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return 0;
  return m_buttons[static_cast<size_t>(nIndex)].id;
}

// Positions are not stored but summed from the left border each time. With 23-pixel buttons, a
// button after one button and one 8-pixel separator starts 31 pixels past the border. A bad index
// gives an empty rectangle.
void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  *lpRect = RECT{0, 0, 0, 0};
  if (nIndex < 0 || nIndex >= GetCount()) return;
  int x = m_cxLeftBorder;
  for (int i = 0;; ++i) {
    const Button& b = m_buttons[static_cast<size_t>(i)];
    // Hidden is tested first, so a hidden separator takes no room either.
    int w = (b.style & TBBS_HIDDEN) ? 0 : (b.style & TBBS_SEPARATOR) ? b.image : m_sizeButton.cx;
    if (i == nIndex) {
      *lpRect = RECT{x, m_cyTopBorder, x + w, m_cyTopBorder + m_sizeButton.cy};
      return;
    }
    x += w;
  }
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetCount()) return 0;
  return m_buttons[static_cast<size_t>(nIndex)].style;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  if (nIndex < 0 || nIndex >= GetCount()) return;
  Button& b = m_buttons[static_cast<size_t>(nIndex)];
  // Idle updates set the same style again and again; returning here avoids a repaint each time.
  if (b.style == nStyle) return;
  b.style = nStyle;
  if (m_hWnd) Invalidate();
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
  nID = nStyle = 0;
  iImage = 0;
  if (nIndex < 0 || nIndex >= GetCount()) return;
  const Button& b = m_buttons[static_cast<size_t>(nIndex)];
  nID = b.id;
  nStyle = b.style;
  iImage = b.image;
}

// For a separator, iImage is its width in pixels. Making room for a control on the bar means
// giving the separator the control's id and width.
void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
  if (nIndex < 0 || nIndex >= GetCount()) return;
  Button& b = m_buttons[static_cast<size_t>(nIndex)];
  b.id = nID;
  b.style = nStyle;
  b.image = iImage;
  if (m_hWnd) {
    Invalidate();
    // A separator's new width moves the buttons after it.
    if (CFrameWnd* f = GetParentFrame()) f->RecalcLayout();
  }
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL) {
  int w = m_cxLeftBorder + m_cxRightBorder;
  if (!m_buttons.empty()) {
    RECT last;
    GetItemRect(GetCount() - 1, &last);
    // The last button's right edge already includes the left border, so only the right one is
    // added.
    w = last.right + m_cxRightBorder;
  }
  return CSize(bStretch ? 32767 : w, m_cyTopBorder + m_sizeButton.cy + m_cyBottomBorder);
}

// Disabled buttons are still hit, so OnLButtonDown checks for them itself.
int CToolBar::HitTest(CPoint pt) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (m_buttons[static_cast<size_t>(i)].style & (TBBS_SEPARATOR | TBBS_HIDDEN)) continue;
    RECT r;
    GetItemRect(i, &r);
    if (::PtInRect(&r, pt)) return i;
  }
  return -1;
}

// Asks the command handlers about each button in turn; CToolCmdUI writes their answers back
// through SetButtonStyle. Separators are skipped, as they have no state to update.
void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CToolCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (int i = 0; i < GetCount(); ++i) {
    const Button& b = m_buttons[static_cast<size_t>(i)];
    if (b.style & TBBS_SEPARATOR) continue;
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = b.id;
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
  // Controls placed on the bar update through their own handlers only: none is greyed for want of one.
  UpdateDialogControls(pTarget, FALSE);
}

LRESULT CToolBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  // A hidden bar skips the whole round of handler calls.
  if (!::IsWindowVisible(m_hWnd)) return 0;
  CFrameWnd* target = dynamic_cast<CFrameWnd*>(BarOwner());
  // An owner that is not a frame cannot be the target, so the enclosing frame is used.
  if (!target) target = GetParentFrame();
  if (target) OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
  return 0;
}

void CToolBar::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  // Default handling comes first, so the layout runs after it. Plain moves carry neither flag and
  // do not start another layout.
  Default();
  // Shown or hidden by itself: the frame gives the room to the view or takes it back.
  if (lpwndpos && (lpwndpos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
    if (CFrameWnd* f = GetParentFrame()) f->RecalcLayout();
}

void CToolBar::OnLButtonDown(UINT, CPoint point) {
  int i = HitTest(point);
  if (i < 0 || (m_buttons[static_cast<size_t>(i)].style & TBBS_DISABLED)) return;
  m_nPressed = i;
  SetButtonStyle(i, GetButtonStyle(i) | TBBS_PRESSED);
  // With the capture held, the release arrives here even if the pointer has left the bar.
  SetCapture();
}

void CToolBar::OnLButtonUp(UINT, CPoint point) {
  if (m_nPressed < 0) return;
  int i = m_nPressed;
  // Reset before the capture is released, so the press is already over for any message that
  // causes.
  m_nPressed = -1;
  if (GetCapture() == this) ::ReleaseCapture();
  SetButtonStyle(i, GetButtonStyle(i) & ~TBBS_PRESSED);
  // HitTest also misses a button hidden since the press, so that sends no command.
  if (HitTest(point) != i) return;  // released elsewhere: no command
  Button& b = m_buttons[static_cast<size_t>(i)];
  if (b.style & TBBS_CHECKBOX) {
    if (b.style & TBBS_GROUP) {
      // Check-group buttons across the whole bar form one group: the others are cleared, then this
      // one is set, so clicking a checked one keeps it checked. The mask compare needs both the
      // checkbox and the group bit.
      for (auto& other : m_buttons)
        if ((other.style & TBBS_CHECKGROUP) == TBBS_CHECKGROUP) other.style &= ~TBBS_CHECKED;
      b.style |= TBBS_CHECKED;
    } else {
      b.style ^= TBBS_CHECKED;
    }
  }
  // The check state is already updated when the owner's handler runs. Code 0 and lParam 0 make the
  // command look like a menu choice.
  if (CWnd* owner = BarOwner(); owner && owner->m_hWnd)
    ::SendMessage(owner->m_hWnd, WM_COMMAND, MAKEWPARAM(b.id, 0), 0);
}

void CToolBar::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  CDC images;
  if (m_hbmImageWell) images.CreateCompatibleDC(&dc);
  // The previous bitmap is put back at the end, since a bitmap still selected into a DC cannot be
  // deleted.
  HGDIOBJ old = m_hbmImageWell ? images.SelectObject(m_hbmImageWell) : nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    const Button& b = m_buttons[static_cast<size_t>(i)];
    if (b.style & (TBBS_SEPARATOR | TBBS_HIDDEN)) continue;
    RECT r;
    GetItemRect(i, &r);
    // Pressed and checked buttons look alike: framed, with the picture moved one pixel right and
    // down.
    if (b.style & (TBBS_PRESSED | TBBS_CHECKED)) {
      ::FrameRect(dc, &r, ::GetSysColorBrush(COLOR_BTNSHADOW));
      ::OffsetRect(&r, 1, 1);
    } else if (!(GetStyle() & TBSTYLE_FLAT)) {
      ::FrameRect(dc, &r, ::GetSysColorBrush(COLOR_BTNSHADOW));
    }
    if (!m_hbmImageWell) continue;
    // Centres the picture: a 16x15 image in a 23x22 button starts 3 pixels in on both axes.
    int x = r.left + (m_sizeButton.cx - m_sizeImage.cx) / 2, y = r.top + (m_sizeButton.cy - m_sizeImage.cy) / 2;
    // A disabled button shows its picture over the face colour at half strength: every other pixel.
    dc.BitBlt(x, y, m_sizeImage.cx, m_sizeImage.cy, &images, b.image * m_sizeImage.cx, 0, SRCCOPY);
    if (b.style & TBBS_DISABLED)
      for (int py = 0; py < m_sizeImage.cy; ++py)
        for (int px = (py & 1); px < m_sizeImage.cx; px += 2) dc.SetPixel(x + px, y + py, ::GetSysColor(COLOR_BTNFACE));
  }
  if (old) images.SelectObject(old);
}
