/*
 * Draws the strength and quality bars of a setup page and writes their percent labels. CSignalBars
 * lays a bar window over each placeholder control and owns both; Show hands the readings to labels
 * and bars, and each bar keeps its level and colour, so a repaint needs no new reading. Create
 * must come before Show, which does nothing without a page.
 */
#include "scan/SignalBars.h"

#include <tuple>

#include "gdi/draw.h"
#include "mfc/dc.h"

BEGIN_MESSAGE_MAP(CSignalBar, CStaticFrame)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CSignalBar::SetLevel(int percent, COLORREF color) {
  m_nLevel = CSignalBars::Clamp(percent);
  m_color = color;
  // The width is multiplied before it is divided: 150 pixels at 33 percent give 4950 / 100, so 49
  // pixels are filled.
  CRect client;
  GetClientRect(&client);
  // Integer arithmetic, as the percent label shows it.
  SetBarRects(0, 0, client.Width(), client.Height(), 0, 0, client.Width() * m_nLevel / 100, client.Height());
  Invalidate(FALSE);
}

// Wipes the whole bar before filling it, as a lower level would otherwise leave the end of the
// longer one standing. Without a DC it paints at once through a client DC of its own.
void CSignalBar::Draw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  if (dc) {
    ::FillRect(dc->m_hDC, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    DrawLevelBar(dc, m_color);
    return;
  }
  CClientDC own(this);
  ::FillRect(own.m_hDC, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  DrawLevelBar(&own, m_color);
}

void CSignalBar::OnPaint() {
  CPaintDC dc(this);
  Draw(&dc);
}

void CSignalBars::Create(CWnd* page, int strengthPlaceholder, int qualityPlaceholder, int strengthLabel,
                         int qualityLabel) {
  // A second call starts anew, so no old bar window stays behind.
  Destroy();
  m_page = page;
  m_strengthLabel = strengthLabel;
  m_qualityLabel = qualityLabel;
  auto make = [page](int placeholder) {
    auto bar = std::make_unique<CSignalBar>();
    CRect rect;
    if (CWnd* spot = page->GetDlgItem(placeholder)) {
      spot->GetWindowRect(&rect);
      page->ScreenToClient(&rect);
    }
    // A bar whose window cannot be created stays null, which Show and Paint skip.
    if (!bar->Create("", WS_CHILD | WS_VISIBLE, rect, page, 0xFFFF)) return std::unique_ptr<CSignalBar>();
    // Above the group box around the bars, which would cover them.
    bar->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return bar;
  };
  m_strength = make(strengthPlaceholder);
  m_quality = make(qualityPlaceholder);
}

void CSignalBars::Destroy() {
  for (auto* bar : {&m_strength, &m_quality}) {
    if (*bar && (*bar)->GetSafeHwnd()) (*bar)->DestroyWindow();
    bar->reset();
  }
}

void CSignalBars::Show(int strength, int quality, bool locked) {
  if (!m_page) return;
  const COLORREF color = locked ? kLockedColor : kUnlockedColor;
  for (auto [bar, label, value] : {std::tuple{m_strength.get(), m_strengthLabel, strength},
                                   std::tuple{m_quality.get(), m_qualityLabel, quality}}) {
    CString text;
    text.Format("%d%%", Clamp(value));
    // A text label draws without its background: the old figure is wiped first.
    if (HWND control = ::GetDlgItem(m_page->m_hWnd, label)) {
      RECT area;
      ::GetClientRect(control, &area);
      HDC dc = ::GetDC(control);
      ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_BTNFACE));
      ::ReleaseDC(control, dc);
    }
    m_page->SetDlgItemText(label, text);
    if (bar && bar->GetSafeHwnd()) bar->SetLevel(value, color);
  }
}

// Keeps each bar's level and changes only its colour, then draws without waiting for WM_PAINT.
void CSignalBars::Paint(bool locked) {
  for (CSignalBar* bar : {m_strength.get(), m_quality.get()}) {
    if (!bar || !bar->GetSafeHwnd()) continue;
    bar->SetLevel(bar->GetLevel(), locked ? kLockedColor : kUnlockedColor);
    bar->Draw(nullptr);
  }
}
