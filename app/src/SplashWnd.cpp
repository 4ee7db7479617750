/*
 * Shows one splash window at a time, and only while splash screens are enabled. ShowSplashScreen
 * creates the window on the heap and records it in g_currentSplash; HideSplashScreen or a timer
 * message destroys it. The object then deletes itself, and its destructor clears the pointer so
 * that another splash can be shown.
 */
#include "app/SplashWnd.h"

#include <atomic>

#include "win32/input.h"

namespace {
std::atomic<bool> g_splashEnabled{false};
CSplashWnd* g_currentSplash = nullptr;
}  // namespace

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CSplashWnd::~CSplashWnd() {
  if (g_currentSplash == this) g_currentSplash = nullptr;
}

void CSplashWnd::EnableSplashScreen(BOOL enable) { g_splashEnabled = enable != FALSE; }
BOOL CSplashWnd::IsEnabled() { return g_splashEnabled ? TRUE : FALSE; }
CSplashWnd* CSplashWnd::CurrentSplash() { return g_currentSplash; }

BOOL CSplashWnd::ShowSplashScreen(UINT resourceId, CBitmap* bitmap, CWnd* parent) {
  if ((resourceId == 0 && !bitmap) || !g_splashEnabled || g_currentSplash) return FALSE;
  auto* splash = new CSplashWnd;
  // Only the pointer is kept, so the caller's bitmap must outlive the window; OnPaint draws from
  // it on every repaint.
  splash->m_pBitmap = bitmap;
  BITMAP bm{};
  if (bitmap && bitmap->m_hObject && bitmap->GetBitmap(&bm)) {
    splash->m_nWidth = bm.bmWidth;
    splash->m_nHeight = bm.bmHeight;
  }
  LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
  if (!splash->CreateEx(0, cls, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, splash->m_nWidth, splash->m_nHeight,
                        parent ? parent->m_hWnd : nullptr, nullptr)) {
    delete splash;
    return FALSE;
  }
  g_currentSplash = splash;
  splash->CenterWindow();
  splash->UpdateWindow();
  return TRUE;
}

void CSplashWnd::HideSplashScreen() {
  // DestroyWindow leads to PostNcDestroy, which deletes the object, so the splash must not be used
  // after this call.
  if (g_currentSplash) g_currentSplash->DestroyWindow();
  if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->UpdateWindow();
}

void CSplashWnd::PostNcDestroy() { delete this; }

void CSplashWnd::OnPaint() {
  CPaintDC dc(this);
  if (!m_pBitmap || !m_pBitmap->m_hObject) return;
  CDC memory;
  if (!memory.CreateCompatibleDC(&dc)) return;
  CBitmap* old = memory.SelectObject(m_pBitmap);
  dc.BitBlt(0, 0, m_nWidth, m_nHeight, &memory, 0, 0, SRCCOPY);
  // The bitmap has to leave the memory DC before that DC is destroyed.
  if (old) memory.SelectObject(old);
}

void CSplashWnd::OnTimer(UINT_PTR) { HideSplashScreen(); }
