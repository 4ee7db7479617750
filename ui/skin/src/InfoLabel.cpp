#include "skin/InfoLabel.h"

#include "gdi/gdi.h"

namespace {

constexpr BYTE kOutCharacterPrecision = 2;
constexpr BYTE kClipPrecision = 4;

// A memory DC with one bitmap selected; both restored on scope exit.
class MemoryDc {
 public:
  explicit MemoryDc(HBITMAP bmp) : dc_(CreateCompatibleDC(nullptr)), old_(SelectObject(dc_, bmp)) {}
  ~MemoryDc() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC get() const { return dc_; }
  bool ok() const { return dc_ && old_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace

BEGIN_MESSAGE_MAP(CDspInfoWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ENABLE()
  ON_MESSAGE(WM_ERASEBKGND, &CDspInfoWnd::OnEraseBkgnd)
END_MESSAGE_MAP()

CDspInfoWnd::CDspInfoWnd() = default;

CDspInfoWnd::~CDspInfoWnd() {
  if (m_hWnd) DestroyWindow();
  if (m_font) DeleteObject(m_font);
  if (m_composed) DeleteObject(m_composed);
}

BOOL CDspInfoWnd::Create(CWnd* parent, const RECT& rect, int, HBITMAP background, int, CToolTipCtrl* tooltip) {
  if (!parent) return FALSE;
  LPCSTR cls = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
  if (!CreateEx(WS_EX_TOOLWINDOW, cls, "CDspInfoWnd", WS_CHILD | WS_VISIBLE | WS_DISABLED, rect, parent, 0))
    return FALSE;
  RECT client;
  GetClientRect(&client);
  if (m_font) DeleteObject(m_font);
  m_font = CreateFont(-(client.bottom - 2), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      kOutCharacterPrecision, kClipPrecision, DEFAULT_QUALITY, DEFAULT_PITCH, m_face);
  m_tooltip = tooltip;
  if (m_tooltip) m_tooltip->AddTool(this, "");
  m_background = background;
  return TRUE;
}

BOOL CDspInfoWnd::SetCaption(LPCSTR text) {
  if (!m_hWnd) return FALSE;
  m_text = text ? text : "";
  Compose();
  if (HDC dc = ::GetDC(m_hWnd)) {
    Blit(dc);
    ::ReleaseDC(m_hWnd, dc);
  }
  if (m_tooltip) m_tooltip->UpdateTipText(m_text, this);
  return TRUE;
}

void CDspInfoWnd::SetFont(LOGFONT font) {
  if (m_font) DeleteObject(m_font);
  m_font = CreateFontIndirect(&font);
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
  if (!m_background || !m_hWnd) return;
  BITMAP bg{};
  if (!GetObject(m_background, sizeof(bg), &bg)) return;
  RECT client;
  GetClientRect(&client);
  if (client.right <= 0 || client.bottom <= 0) return;
  if (m_composed) DeleteObject(m_composed);
  HDC wnd = ::GetDC(m_hWnd);
  m_composed = CreateCompatibleBitmap(wnd, client.right, client.bottom);
  ::ReleaseDC(m_hWnd, wnd);
  if (!m_composed) return;
  MemoryDc dst(m_composed), src(m_background);
  if (!dst.ok() || !src.ok()) return;
  SetStretchBltMode(dst.get(), COLORONCOLOR);
  StretchBlt(dst.get(), 0, 0, client.right, client.bottom, src.get(), 0, 0, bg.bmWidth, bg.bmHeight, SRCCOPY);
  HGDIOBJ oldFont = m_font ? SelectObject(dst.get(), m_font) : nullptr;
  SetBkMode(dst.get(), TRANSPARENT);
  ::SetTextColor(dst.get(), m_useDisabled && !IsWindowEnabled() ? m_disabledColor : m_textColor);
  DrawText(dst.get(), m_text, m_text.GetLength(), &client, m_format);
  if (oldFont) SelectObject(dst.get(), oldFont);
  Invalidate(FALSE);
}

void CDspInfoWnd::Blit(HDC dc) {
  if (!m_composed) return;
  BITMAP bm{};
  GetObject(m_composed, sizeof(bm), &bm);
  RECT client;
  GetClientRect(&client);
  MemoryDc src(m_composed);
  if (!src.ok()) return;
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, 0, 0, client.right, client.bottom, src.get(), 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
}

BOOL CDspInfoWnd::PreTranslateMessage(MSG* pMsg) {
  if ((pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP) && pMsg->hwnd == m_hWnd)
    if (CWnd* parent = GetParent()) parent->PostMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
  return CWnd::PreTranslateMessage(pMsg);
}

void CDspInfoWnd::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  if (dc) Blit(dc);
  EndPaint(m_hWnd, &ps);
}

void CDspInfoWnd::OnEnable(BOOL) {
  Default();
  Compose();
}
