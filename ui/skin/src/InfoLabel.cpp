/*
 * Shows a line of text over a stretched background picture, composed off screen so that painting
 * is a single copy. Create has to come first, since a caption is refused without a window.
 * SetCaption and a change of the enabled state compose the picture anew, while the font and colour
 * setters only store values that show at the next composition.
 */
#include "skin/InfoLabel.h"

#include "mfc/dc.h"

namespace {

constexpr BYTE kOutCharacterPrecision = 2;
constexpr BYTE kClipPrecision = 4;

}  // namespace

BEGIN_MESSAGE_MAP(CDspInfoWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ENABLE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDspInfoWnd::CDspInfoWnd() = default;

CDspInfoWnd::~CDspInfoWnd() {
  // The window goes first, while the members its message handlers use still exist.
  if (m_hWnd) DestroyWindow();
  delete m_font;
}

BOOL CDspInfoWnd::Create(CWnd* parent, const RECT& rect, int, CBitmap* background, int, CToolTipCtrl* tooltip) {
  if (!parent) return FALSE;
  LPCSTR cls = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
  // A label created disabled lets mouse input through to its parent, and takes the disabled
  // colour, if that is in use, until it is enabled.
  if (!CreateEx(WS_EX_TOOLWINDOW, cls, "CDspInfoWnd", WS_CHILD | WS_VISIBLE | WS_DISABLED, rect, parent, 0))
    return FALSE;
  RECT client;
  GetClientRect(&client);
  // This replaces a font set earlier through SetFont, so a caller's own font has to be set after
  // Create; a face name has to be set before it.
  delete m_font;
  m_font = new CFont;
  // The negative height asks for a character height without internal leading: a client area 18
  // pixels high gives 16.
  m_font->CreateFont(-(client.bottom - 2), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     kOutCharacterPrecision, kClipPrecision, DEFAULT_QUALITY, DEFAULT_PITCH, m_face);
  m_tooltip = tooltip;
  if (m_tooltip) m_tooltip->AddTool(this, "");
  // Only the pointer is kept, so the bitmap must outlive its use by the label.
  m_background = background;
  return TRUE;
}

BOOL CDspInfoWnd::SetCaption(LPCSTR text) {
  if (!m_hWnd) return FALSE;
  m_text = text ? text : "";
  Compose();
  {
    CClientDC dc(this);
    Blit(&dc);
  }
  if (m_tooltip) m_tooltip->UpdateTipText(m_text, this);
  return TRUE;
}

void CDspInfoWnd::SetFont(LOGFONT font) {
  delete m_font;
  m_font = new CFont;
  m_font->CreateFontIndirect(&font);
}

void CDspInfoWnd::SetFontFace(LPCSTR face) {
  if (face && *face) m_face = face;
}

void CDspInfoWnd::SetLabelColor(COLORREF color) { m_textColor = color; }

void CDspInfoWnd::SetDisabledColor(COLORREF color, BOOL use) {
  m_disabledColor = color;
  m_useDisabled = use;
}

void CDspInfoWnd::Compose() {
  if (!m_background || !m_background->GetSafeHandle() || !m_hWnd) return;
  CSize bg = m_background->GetBitmapDimension();
  RECT client;
  GetClientRect(&client);
  if (client.right <= 0 || client.bottom <= 0) return;
  CClientDC wnd(this);
  // The old picture is given up here; if the new bitmap cannot be made, Blit finds none and draws
  // nothing.
  m_composed.DeleteObject();
  if (!m_composed.CreateCompatibleBitmap(&wnd, client.right, client.bottom)) return;
  CDC dst, src;
  if (!dst.CreateCompatibleDC(&wnd) || !src.CreateCompatibleDC(&wnd)) return;
  CBitmap* oldDst = dst.SelectObject(&m_composed);
  CBitmap* oldSrc = src.SelectObject(m_background);
  dst.SetStretchBltMode(COLORONCOLOR);
  dst.StretchBlt(0, 0, client.right, client.bottom, &src, 0, 0, bg.cx, bg.cy, SRCCOPY);
  CFont* oldFont = m_font ? dst.SelectObject(m_font) : nullptr;
  dst.SetBkMode(TRANSPARENT);
  dst.SetTextColor(m_useDisabled && !IsWindowEnabled() ? m_disabledColor : m_textColor);
  dst.DrawText(m_text, m_text.GetLength(), &client, m_format);
  if (oldFont) dst.SelectObject(oldFont);
  // A bitmap can be selected into only one DC at a time, so both are released here before Blit
  // selects the composed one.
  src.SelectObject(oldSrc);
  dst.SelectObject(oldDst);
  Invalidate(FALSE);
}

void CDspInfoWnd::Blit(CDC* dc) {
  if (!m_composed.GetSafeHandle()) return;
  CSize size = m_composed.GetBitmapDimension();
  RECT client;
  GetClientRect(&client);
  CDC src;
  if (!src.CreateCompatibleDC(dc)) return;
  CBitmap* old = src.SelectObject(&m_composed);
  dc->SetStretchBltMode(COLORONCOLOR);
  dc->StretchBlt(0, 0, client.right, client.bottom, &src, 0, 0, size.cx, size.cy, SRCCOPY);
  src.SelectObject(old);
}

BOOL CDspInfoWnd::PreTranslateMessage(MSG* pMsg) {
  // The parent gets a posted copy, with coordinates still relative to the label, and the label
  // handles the message as well.
  if ((pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP) && pMsg->hwnd == m_hWnd)
    if (CWnd* parent = GetParent()) parent->PostMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
  return CWnd::PreTranslateMessage(pMsg);
}

void CDspInfoWnd::OnPaint() {
  CPaintDC dc(this);
  Blit(&dc);
}

void CDspInfoWnd::OnEnable(BOOL) {
  // The enabled state has already changed when WM_ENABLE arrives, so Compose picks the colour for
  // the new state.
  Default();
  Compose();
}
