/*
 * Shows text over a video window in a window of its own, reduced to the letters either by a window
 * region or by a transparent colour key. Show stores the text, fits the window to the video, has
 * it rendered and starts two timers, one that hides the text and one that follows the video
 * window. In region mode the letters are the window's filled background seen through the region;
 * in key mode they are drawn on paint. Before Create, a text is only stored.
 */
#include "skin/SkOSD.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "gdi/gdi.h"
#include "skin/SkOSDTextRegion.h"
#include "win32/library.h"
#include "win32/metrics.h"

namespace {

constexpr BYTE kOutCharacterPrecision = 2;
constexpr BYTE kClipPrecision = 4;

// Class brushes live as long as the classes registered with them: one per colour.
HBRUSH ClassBrush(COLORREF color) {
  static std::mutex m;
  static std::map<COLORREF, HBRUSH> brushes;
  std::lock_guard<std::mutex> lock(m);
  // A new colour starts as a null entry and gets its brush once. Handing out the same handle again
  // lets AfxRegisterWndClass answer the same class for the same colour.
  HBRUSH& b = brushes[color];
  if (!b) b = CreateSolidBrush(color);
  return b;
}

// Only the window handle is tested, so the CWnd object itself must still exist.
bool IsLiveWindow(const CWnd* w) { return w && ::IsWindow(w->m_hWnd); }

}  // namespace

BEGIN_MESSAGE_MAP(CSkOSD, CWnd)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSkOSD::CSkOSD() : m_logFont{}, m_textColor(RGB(0, 255, 0)), m_backColor(RGB(0, 0, 10)), m_windowRect{} {
  // A screen of 1920 x 1080 gives the anchor 96, 918 and a character height of 54.
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  m_anchorX = static_cast<int>(cx * 0.05);
  m_anchorY = static_cast<int>(cy * 0.85);
  m_logFont.lfHeight = -(cy / 20);
  m_logFont.lfWeight = FW_NORMAL;
  m_logFont.lfCharSet = DEFAULT_CHARSET;
  m_logFont.lfOutPrecision = kOutCharacterPrecision;
  m_logFont.lfClipPrecision = kClipPrecision;
  m_logFont.lfQuality = DEFAULT_QUALITY;
  m_logFont.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  if (HMODULE user = GetModuleHandleA("USER32.DLL"))
    m_pfnLayered = reinterpret_cast<LayeredFn>(GetProcAddress(user, "SetLayeredWindowAttributes"));
  m_font = CreateDrawingFont(m_logFont);
  m_windowRect = RECT{m_anchorX, m_anchorY, m_anchorX + 1, m_anchorY + 1};
}

CSkOSD::~CSkOSD() {
  if (m_hWnd) DestroyWindow();
  if (m_font) DeleteObject(m_font);
}

BOOL CSkOSD::Create(const RECT& rect, CWnd* videoWnd, BOOL fit, BOOL autoHide, BOOL child, int hAlign, int vPos) {
  m_hAlign = hAlign;
  m_vPos = vPos;
  m_anchorX = rect.left;
  m_anchorY = rect.top;
  m_videoWnd = videoWnd;
  m_fit = fit;
  m_autoHide = autoHide;
  LPCSTR cls = AfxRegisterWndClass(0, nullptr, ClassBrush(m_textColor), nullptr);
  if (!CreateEx(WS_EX_TOOLWINDOW, cls, "CSkOSD", child ? WS_CHILD : WS_POPUP, rect, videoWnd, 0)) return FALSE;
  // A key mode chosen before the window existed takes effect only here, because the layered style
  // needs a window.
  ApplyColorKey(m_colorKey);
  ShowText(CString());
  return TRUE;
}

void CSkOSD::ShowText(const CString& text) { Show(text, 1, false); }

void CSkOSD::ShowTextLines(const CString& text, int lines) { Show(text, lines, true); }

void CSkOSD::Show(const CString& text, int lines, bool block) {
  // With no lines to show, the text is stored and the window, the line count and the timers stay
  // as they are.
  if (block && lines < 1) {
    m_text = text;
    return;
  }
  m_multiLine = lines > 1;
  // A single line resets the count too, so the follow timer sizes one line for it.
  m_lineCount = lines;
  m_text = text;
  if (!m_hWnd) return;
  // The window stays hidden while it is moved and cut, so the new text does not appear in the old
  // shape.
  ShowWindow(SW_HIDE);
  if (m_hideTimer && m_autoHide) KillHide();
  CString shown = text.IsEmpty() ? CString(" ") : text;
  GetClientRect(&m_windowRect);
  if (!m_font) return;
  // Without fitting, the window keeps its size and font. With fitting but no live video window
  // there is nothing to place it against, and it stays hidden.
  if (!m_fit) {
    RenderText(shown);
    ShowWindow(SW_SHOWNORMAL);
  } else if (IsLiveWindow(m_videoWnd)) {
    RECT r;
    FitRect(shown, lines, true, &r);
    m_windowRect = r;
    MoveTo(r, SWP_NOACTIVATE);
    // FitRect puts the top edge near the middle, so a block is centred afterwards. The stored
    // rectangle remains the uncentred one that the follow timer computes again, which keeps the
    // timer from undoing this while the video window stays put.
    if (block && m_vPos == 1 && m_hAlign == 1) CenterWindow(m_videoWnd);
    RenderText(shown);
    ShowWindow(SW_SHOWNORMAL);
  }
  // Showing a popup this way can activate it, so the keyboard focus is given back to the video
  // window.
  if (IsLiveWindow(m_videoWnd)) m_videoWnd->SetFocus();
  if (m_autoHide) m_hideTimer = SetTimer(kHideTimer, static_cast<UINT>(m_displayTime)) ? kHideTimer : 0;
  KillFollow();
  m_followTimer = SetTimer(kFollowTimer, kFollowPeriod) ? kFollowTimer : 0;
}

bool CSkOSD::FitRect(const CString& text, int lines, bool newFont, RECT* out) {
  RECT r;
  m_videoWnd->GetClientRect(&r);
  m_videoWnd->ClientToScreen(&r);
  InflateRect(&r, -15, -15);
  const int rw = r.right - r.left, rh = r.bottom - r.top;
  if (newFont) {
    // A positive height is the full cell height including internal leading. A video area of 1280 x
    // 720 shrinks to 1250 x 690, which gives a height of 43.
    m_logFont.lfHeight = rh / 16;
    RecreateFont();
  }
  int width = 0;
  if (HDC dc = ::GetDC(m_hWnd)) {
    SIZE ext{};
    HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
    GetTextExtentPoint32(dc, text, text.GetLength(), &ext);
    width = ext.cx;
    if (old) {
      TEXTMETRIC tm{};
      GetTextMetrics(dc, &tm);
      // One average character is added as slack to the measured width.
      width += tm.tmAveCharWidth;
      SelectObject(dc, old);
    }
    ::ReleaseDC(m_hWnd, dc);
  }
  if (width == 0 || width > rw) width = rw - m_margin;
  const int textHeight = lines * std::abs(static_cast<int>(m_logFont.lfHeight)) + 2;
  switch (m_vPos) {
    case 0: r.bottom = r.top + textHeight; break;
    case 1: r.top += rh / 2 - 4; r.bottom = r.top + textHeight; break;
    case 2: r.top = r.bottom - textHeight; break;
    case 3: r.top += rh / 4 + 4; r.bottom = r.top + textHeight; break;
    case 4: r.top += rh * 3 / 4 + 4; r.bottom = r.top + textHeight; break;
    case 5: r.top += rh / 8 + 4; r.bottom = r.top + textHeight; break;
    default: break;
  }
  switch (m_hAlign) {
    case 0: r.right = r.left + width; break;
    case 1:
      // A text 400 wide in 1250 moves in by 425; one that fills the width stays where it is.
      if (rw > width) {
        r.left += (rw - width) / 2;
        r.right = r.left + width;
      }
      break;
    case 2:
      if (r.right > width) r.left = r.right - width;
      break;
    default: break;
  }
  *out = r;
  return true;
}

void CSkOSD::MoveTo(const RECT& screen, UINT flags) {
  RECT r = screen;
  // The rectangle is on the screen; a child window is placed in its parent's client area.
  if ((GetStyle() & WS_CHILD) && GetParent()) GetParent()->ScreenToClient(&r);
  SetWindowPos(&wndTop, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
}

UINT CSkOSD::TextFormat() const {
  if (m_hAlign == 1) return DT_CENTER;
  if (m_hAlign == 2) return DT_RIGHT;
  return DT_LEFT;
}

// The window is cut to its text by a region or a colour key: blended glyph edges would
// keep a fringe of the background, so the drawing font is not anti-aliased.
HFONT CSkOSD::CreateDrawingFont(const LOGFONT& lf) {
  LOGFONT sharp = lf;
  sharp.lfQuality = NONANTIALIASED_QUALITY;
  return CreateFontIndirect(&sharp);
}

void CSkOSD::RecreateFont() {
  if (m_font) DeleteObject(m_font);
  m_font = CreateDrawingFont(m_logFont);
}

void CSkOSD::RenderText(const CString& text) {
  // Allows OnPaint to draw once more for the new text.
  m_paintCount = 0;
  if (m_colorKey) {
    // The key (or, without the layered function, the opaque box) needs the whole window:
    // a region left from region mode would cut the text away.
    SetWindowRgn(nullptr, FALSE);
    Invalidate(TRUE);
    return;
  }
  RECT client;
  GetClientRect(&client);
  if (client.right <= 0 || client.bottom <= 0) {
    // An empty region leaves no pixel of the window visible.
    SetWindowRgn(CreateRectRgn(0, 0, 0, 0), TRUE);
    return;
  }
  HDC screen = ::GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  // The bitmap is made to match the screen, because a new memory DC holds a monochrome bitmap and
  // would yield one too.
  HBITMAP bmp = CreateCompatibleBitmap(screen, client.right, client.bottom);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  // A new bitmap has undefined content. Black marks what is cut away below, so a text colour of
  // pure black would leave no letters on that path.
  PatBlt(mem, 0, 0, client.right, client.bottom, BLACKNESS);
  HGDIOBJ oldFont = SelectObject(mem, m_font);
  SetBkMode(mem, TRANSPARENT);
  ::SetTextColor(mem, m_textColor);
  DrawText(mem, text, text.GetLength(), &client, TextFormat());
  HRGN rgn = nullptr;
  if (m_textRegion) {
    // The renderer keeps its region; the window gets a copy of its own.
    if (HRGN glyphs = m_textRegion->BuildTextRegion(text, client.right, client.bottom, client, mem, 0, nullptr)) {
      rgn = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(rgn, glyphs, nullptr, RGN_COPY);
    }
  }
  SelectObject(mem, oldFont);
  // The bitmap has to be out of the DC before its pixels are read for the region and before it is
  // deleted.
  SelectObject(mem, oldBmp);
  DeleteDC(mem);
  // Otherwise the window keeps exactly the drawn (non-black) pixels.
  if (!rgn) rgn = gdi::RegionFromColorKey(bmp, RGB(0, 0, 0));
  DeleteObject(bmp);
  // The system owns the region from here on, so it must not be deleted. Its client coordinates fit
  // the window because the window has no border or caption. Without a region the previous one
  // stays.
  if (rgn) SetWindowRgn(rgn, TRUE);
}

void CSkOSD::PaintKeyed(HDC dc, const CString& text) {
  RECT client;
  GetClientRect(&client);
  // The fill uses the colour that the layered window makes transparent, so the text colour has to
  // differ from it to be seen.
  HBRUSH back = CreateSolidBrush(m_backColor);
  FillRect(dc, &client, back);
  DeleteObject(back);
  HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, m_textColor);
  DrawText(dc, text, text.GetLength(), &client, TextFormat());
  if (oldFont) SelectObject(dc, oldFont);
}

// A negative time would become a timer period of weeks: the text would never hide.
void CSkOSD::SetDisplayTime(int ms) { m_displayTime = ms <= 0 ? kDefaultDisplayTime : ms; }

void CSkOSD::SetColorKeyMode(BOOL on) {
  m_colorKey = on;
  ApplyColorKey(on);
  // A text that is up is drawn again for the new mode: without its glyph region it would be a solid box.
  if (m_hWnd && IsWindowVisible()) RenderText(m_text.IsEmpty() ? CString(" ") : m_text);
}

void CSkOSD::SetTextColor(COLORREF color) { m_textColor = color; }

void CSkOSD::SetHold(BOOL hold) {
  m_hold = hold;
  // While held, the hide timer keeps firing without effect. Releasing the hold with that timer
  // still set hides the text at once instead of waiting for the next tick.
  if (hold || !m_hideTimer) return;
  // ShowText makes the window visible and may start the hide timer again, so hiding and stopping
  // the timer have to follow it.
  ShowText("  ");
  ShowWindow(SW_HIDE);
  KillHide();
}

void CSkOSD::DrawTextNow(CString text) {
  if (!m_colorKey || !m_hWnd) return;
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return;
  PaintKeyed(dc, text);
  ::ReleaseDC(m_hWnd, dc);
}

void CSkOSD::ApplyColorKey(BOOL on) {
  if (!m_pfnLayered || !m_hWnd) return;
  if (on) {
    // The layered style must be in place before the key colour can be set.
    ModifyStyleEx(0, WS_EX_LAYERED);
    m_pfnLayered(m_hWnd, m_backColor, 0, LWA_COLORKEY);
  } else {
    ModifyStyleEx(WS_EX_LAYERED, 0);
  }
}

void CSkOSD::KillHide() {
  if (m_hideTimer) KillTimer(m_hideTimer);
  m_hideTimer = 0;
}

void CSkOSD::KillFollow() {
  if (m_followTimer) KillTimer(m_followTimer);
  m_followTimer = 0;
}

void CSkOSD::OnTimer(UINT_PTR id) {
  if (id == kHideTimer) {
    if (m_hold) return;
    // In key mode the blanks are painted over the old text before the window is hidden, so it does
    // not flash up at the next show.
    m_text = "  ";
    DrawTextNow(m_text);
    ShowWindow(SW_HIDE);
    KillHide();
    KillFollow();
    return;
  }
  if (id != kFollowTimer || !m_fit || !IsWindowVisible() || !IsLiveWindow(m_videoWnd)) return;
  RECT r;
  // The font is kept, because a region in use was cut for its glyphs and nothing is rendered again
  // here.
  FitRect(m_text.IsEmpty() ? CString(" ") : m_text, m_lineCount, false, &r);
  // The comparison is with the last placement, not the last tick: a shift of 3 pixels is ignored,
  // and a slow drift adds up until it reaches 4.
  if (std::abs(r.left - m_windowRect.left) > 3 || std::abs(r.top - m_windowRect.top) > 3 ||
      std::abs(r.right - m_windowRect.right) > 3 || std::abs(r.bottom - m_windowRect.bottom) > 3) {
    m_windowRect = r;
    MoveTo(r, SWP_NOACTIVATE);
  }
}

void CSkOSD::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  // Only the first paint after RenderText draws; later ones just validate the area.
  if (dc && m_colorKey && m_paintCount == 0) {
    PaintKeyed(dc, m_text);
    ++m_paintCount;
  }
  EndPaint(m_hWnd, &ps);
}

BOOL CSkOSD::OnEraseBkgnd(CDC* dc) {
  if (!m_colorKey && dc) {
    RECT client;
    GetClientRect(&client);
    // This fill is what gives the letters their colour in region mode. Key mode skips it because
    // PaintKeyed covers the whole client area itself.
    dc->FillSolidRect(&client, m_textColor);
  }
  return TRUE;
}
