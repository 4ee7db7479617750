/*
 * Runs the viewer's frame window: a toolbar with page and subpage boxes, a full-screen toggle and
 * a window placement kept in the registry. Choices in the boxes, typed digits and
 * WM_VIEWER_SHOW_PAGE all end in the view's ShowPage, and the view reports back through AddPage
 * and ShowCurrent. In subtitle mode the frame takes its place from the main window and clips
 * itself with a region. m_bFullScreen steers sizing and toggling, so it is set before the window
 * is moved. m_pView can be null, and its users check for that.
 */
#include "viewer/NorvueFrame.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "files/ProductRegistry.h"
#include "gdi/gdi.h"
#include "mfc/menu.h"
#include "viewer/PageFileName.h"
#include "viewer/ViewerIds.h"
#include "viewer/ViewerMessages.h"
#include "win32/debug.h"
#include "win32/input.h"
#include "win32/handle.h"
#include "win32/metrics.h"
#include "win32/process.h"
#include "win32/registry.h"

namespace norvue {

namespace {

constexpr char kPlacementKey[] = "SOFTWARE\\Zolta\\Teletext";
constexpr int kMinWidth = 408, kMinHeight = 390;

// A missing value reads as 0. The found flag is raised but never cleared, so one flag passed to
// several calls tells whether at least one value exists.
DWORD ReadDword(HKEY key, const char* name, bool* found) {
  DWORD value = 0;
  if (ReadRegistryDword(key, name, &value) == ERROR_SUCCESS) {
    if (found) *found = true;
    return value;
  }
  return 0;
}

// The width of a toolbar label: its rectangle's, or its text's in the toolbar's font
// where a translation is longer.
int LabelWidth(HFONT font, const std::string& text, int least) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  SIZE extent{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  DeleteDC(dc);
  return std::max<int>(least, extent.cx);
}

DWORD ReadVmr9RendType() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD v = ReadDword(key, "VMR9RendType", nullptr);
  RegCloseKey(key);
  return v;
}

int ComboNumber(CComboBox& combo) {
  CString text;
  combo.GetWindowText(text);
  return std::atoi(text);
}

}  // namespace

// A key that cannot be opened gives the default Placement. One stored edge is enough to set
// present; missing edges stay 0 and are left to PlacementUsable to judge.
Placement ReadPlacement() {
  Placement p;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPlacementKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return p;
  bool found = false;
  p.left = ReadDword(key, "WndLeft", &found);
  p.top = ReadDword(key, "WndTop", &found);
  p.right = ReadDword(key, "WndRight", &found);
  p.bottom = ReadDword(key, "WndBottom", &found);
  p.mode = ReadDword(key, "WndMode", nullptr);
  p.present = found;
  RegCloseKey(key);
  return p;
}

BOOL WritePlacement(const Placement& p) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPlacementKey, 0, KEY_WRITE, &key);
  if (rc != ERROR_SUCCESS)
    rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPlacementKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return FALSE;
  }
  const DWORD values[5] = {p.left, p.top, p.right, p.bottom, p.mode};
  const char* names[5] = {"WndLeft", "WndTop", "WndRight", "WndBottom", "WndMode"};
  LONG failure = ERROR_SUCCESS;
  // Every value is tried; the first failure is the one reported.
  for (int i = 0; i < 5; ++i) {
    rc = RegSetValueExA(key, names[i], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&values[i]), sizeof(DWORD));
    if (failure == ERROR_SUCCESS) failure = rc;
  }
  rc = RegCloseKey(key);
  if (failure == ERROR_SUCCESS) failure = rc;
  // Registry calls return their error instead of setting the thread's last error, so it is set
  // here for the caller's GetLastError.
  SetLastError(static_cast<DWORD>(failure));
  return failure == ERROR_SUCCESS;
}

// The rectangle needs a positive size smaller than the desktop's in both directions, and it must
// overlap the desktop with its top edge in reach. On a desktop of 1920 by 1080 a top of -19 or
// 1049 passes, -20 or 1050 does not, and a width of 1920 fails.
bool PlacementUsable(const RECT& r, const RECT& desktop) {
  const bool empty = r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
  return !empty && r.left < r.right && r.top < r.bottom && r.top >= -19 && r.top < desktop.bottom - 30 &&
         r.bottom > 0 && r.left < desktop.right && r.right > 0 && r.right - r.left < desktop.right - desktop.left &&
         r.bottom - r.top < desktop.bottom - desktop.top;
}

// Grows a small rectangle to the minimum size while its left and bottom edges stay: (100,
// 100)-(400, 300) becomes (100, -90)-(508, 300).
RECT SubtitleStripRect(const RECT& main) {
  RECT r = main;
  if (r.bottom - r.top < kMinHeight) r.top = r.bottom - kMinHeight;
  if (r.right - r.left < kMinWidth) r.right = r.left + kMinWidth;
  return r;
}

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

CRuntimeClass* FrameClass() { return RUNTIME_CLASS(CMainFrame); }

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_SYSCOMMAND()
  ON_WM_NCLBUTTONDBLCLK()
  ON_WM_DESTROY()
  ON_CBN_SELENDOK(IDC_PAGE_COMBO, &CMainFrame::OnSelendokPageCombo)
  ON_CBN_SELENDOK(IDC_SUBPAGE_COMBO, &CMainFrame::OnSelendokSubpageCombo)
  ON_WM_GETMINMAXINFO()
  ON_MESSAGE(WM_VIEWER_SHOW_PAGE, &CMainFrame::OnShowPage)
  ON_MESSAGE(WM_VIEWER_STOP, &CMainFrame::OnStopViewer)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

// The labels and boxes only borrow the font, so it is deleted here, once.
CMainFrame::~CMainFrame() {
  if (m_hFont) DeleteObject(m_hFont);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  RegisterViewerWindowClass();
  cs.lpszClass = kViewerWindowClass;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  cs.cx = 408;
  cs.cy = 370;
  cs.x = (GetSystemMetrics(SM_CXMAXIMIZED) - 412) / 2;
  cs.y = (GetSystemMetrics(SM_CYMAXIMIZED) - 372) / 2;
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP) ||
      !m_wndToolBar.LoadToolBar(IDR_NORVUE_TOOLBAR))
    return -1;
  m_hFont = CreateFontA(10, 0, 2, 2, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  const DWORD comboStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT;
  // A label longer than its 40 or 70 pixels in a translation widens, and what follows
  // it moves along, so that the whole word shows.
  const std::string page = ViewerString(IDS_LABEL_PAGE), subpage = ViewerString(IDS_LABEL_SUBPAGE);
  // With the least widths the boxes start at 40 and 170. A page label of 55 pixels moves them to
  // 55 and 185.
  const int pageRight = LabelWidth(m_hFont, page, 40);
  const int subpageLeft = pageRight + 60, subpageRight = subpageLeft + LabelWidth(m_hFont, subpage, 70);
  m_pageLabel.Create(page.c_str(), WS_CHILD | WS_VISIBLE, CRect(0, 3, pageRight, 23), &m_wndToolBar);
  m_pageCombo.Create(comboStyle, CRect(pageRight, -1, pageRight + 50, 200), &m_wndToolBar, IDC_PAGE_COMBO);
  m_subpageLabel.Create(subpage.c_str(), WS_CHILD | WS_VISIBLE, CRect(subpageLeft, 3, subpageRight, 23),
                        &m_wndToolBar);
  m_subpageCombo.Create(comboStyle, CRect(subpageRight, -1, subpageRight + 50, 200), &m_wndToolBar,
                        IDC_SUBPAGE_COMBO);
  for (CWnd* w : {static_cast<CWnd*>(&m_pageLabel), static_cast<CWnd*>(&m_pageCombo),
                  static_cast<CWnd*>(&m_subpageLabel), static_cast<CWnd*>(&m_subpageCombo)})
    w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);

  // CFrameWnd::OnCreate has made the view by now. Any other kind of window in the pane leaves
  // m_pView null.
  m_pView = dynamic_cast<CNorvueView*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)));
  if (m_pView) m_pView->SetPageLists(this);
  RecalcLayout();

  m_dwVmr9RendType = ReadVmr9RendType();
  const Placement saved = ReadPlacement();
  // The strip takes its place from the main window, so the saved placement goes unused. Without a
  // main window even subtitle mode falls through to it.
  if (SubtitleMode() && FindMainWindow()) {
    ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0, SWP_FRAMECHANGED);
    PlaceSubtitleStrip();
    ShowWindow(SW_SHOW);
    return 0;
  }
  if (saved.mode) {
    // Posted, so they run after creation. SC_MAXIMIZE reaches OnSysCommand, which enters full
    // screen rather than maximizing.
    PostMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else {
    // The edges are stored unsigned; the cast brings negative ones back, such as 0xFFFFFFFB to -5.
    RECT r{static_cast<LONG>(saved.left), static_cast<LONG>(saved.top), static_cast<LONG>(saved.right),
           static_cast<LONG>(saved.bottom)};
    RECT desktop;
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    if (saved.present && PlacementUsable(r, desktop))
      MoveWindow(&r);
    else
      CenterWindow();
  }
  SetPriorityClass(GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS);
  return 0;
}

void CMainFrame::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  // SetWindowPos in PlaceSubtitleStrip sends WM_SIZE straight back here; m_bPlacing keeps that
  // from recursing.
  if (SubtitleMode() && !m_bFullScreen && !m_bPlacing) PlaceSubtitleStrip();
}

void CMainFrame::PlaceSubtitleStrip() {
  HWND main = FindMainWindow();
  RECT mainRect;
  // The main window's place is only known when it can be asked for it.
  if (!main || !::GetWindowRect(main, &mainRect)) return;
  const RECT r = SubtitleStripRect(mainRect);
  m_bPlacing = true;
  SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  m_bPlacing = false;
  SetStripRegion(r.right - r.left, r.bottom - r.top);
}

// Coordinates count from the window's own corner. For 408 by 390 the lowest quarter shows, (4,
// 292)-(405, 387); with a nonzero m_dwVmr9RendType a single pixel is left. SetWindowRgn hands the
// region over to the system, so it must not be deleted here.
void CMainFrame::SetStripRegion(int w, int h) {
  HRGN rgn = m_dwVmr9RendType ? CreateRectRgn(4, h * 3 / 4, 5, h * 3 / 4 + 1) : CreateRectRgn(4, h * 3 / 4, w - 3, h - 3);
  SetWindowRgn(rgn, TRUE);
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* mmi) {
  mmi->ptMinTrackSize.x = kMinWidth;
  mmi->ptMinTrackSize.y = kMinHeight;
}

// The system uses the low four bits itself, so they are masked off. Maximizing becomes the
// full-screen toggle; other commands take their default course.
void CMainFrame::OnSysCommand(UINT nID, LPARAM) {
  if ((nID & 0xFFF0) != SC_MAXIMIZE) {
    Default();
    return;
  }
  if (m_bFullScreen)
    LeaveFullScreen();
  else
    EnterFullScreen(false);
}

void CMainFrame::OnNcLButtonDblClk(UINT nHitTest, CPoint) {
  if (nHitTest != HTCAPTION) {
    Default();
    return;
  }
  // The toggle here stands for the default maximize, which would toggle again.
  if (m_bFullScreen)
    LeaveFullScreen();
  else
    EnterFullScreen(true);
}

void CMainFrame::EnterFullScreen(bool fromCaption) {
  m_bFullScreen = true;
  if (::GetMenu(m_hWnd)) {
    // A menu taken off its window is no longer destroyed with it, so that is done here;
    // LeaveFullScreen loads a new one.
    HMENU menu = ::GetMenu(m_hWnd);
    ::SetMenu(m_hWnd, nullptr);
    DestroyMenu(menu);
  }
  ShowControlBar(&m_wndToolBar, FALSE, FALSE);
  // Rectangle and style must be saved before either is changed, as LeaveFullScreen restores from
  // them.
  GetWindowRect(&m_savedRect);
  m_dwSavedStyle = GetStyle();
  // Nothing of the frame stays; the window stays shown.
  SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(m_dwSavedStyle & WS_VISIBLE));
  // From the caption the window covers the maximized size and keeps its place in the z-order; the
  // other way it covers the whole desktop, above other windows. SWP_FRAMECHANGED makes the system
  // apply the new style.
  if (fromCaption) {
    SetWindowPos(nullptr, 0, 0, GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED),
                 SWP_NOZORDER | SWP_FRAMECHANGED);
    RecalcLayout();
    return;
  }
  RECT desktop;
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  SetWindowPos(&wndTopMost, 0, 0, desktop.right - desktop.left, desktop.bottom - desktop.top, SWP_FRAMECHANGED);
  RecalcLayout();
  if (SubtitleMode() && m_pView) {
    CRect view;
    m_pView->GetWindowRect(&view);
    ScreenToClient(&view);
    CRect frame;
    GetWindowRect(&frame);
    // The region is lowered in proportion to the height: at 1080 pixels by 1080 * 16 / 390 = 44.
    // Client and window coordinates agree here because the frame has no border left.
    view.OffsetRect(0, frame.Height() * 16 / 390);
    HRGN rgn = m_dwVmr9RendType ? CreateRectRgn(view.left, view.top, view.left + 1, view.top + 1)
                                : CreateRectRgn(view.left, view.top, view.right, view.bottom);
    SetWindowRgn(rgn, TRUE);
  }
}

void CMainFrame::LeaveFullScreen() {
  m_bFullScreen = false;
  if (!(m_wndToolBar.GetStyle() & WS_VISIBLE)) ShowControlBar(&m_wndToolBar, TRUE, FALSE);
  if (!::GetMenu(m_hWnd)) {
    CMenu menu;
    if (menu.LoadMenu(IDR_NORVUE)) {
      SetMenu(&menu);
      // The window owns the menu now; without Detach the CMenu destructor would destroy it.
      menu.Detach();
    }
  }
  SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(m_dwSavedStyle));
  SetWindowPos(&wndNoTopMost, m_savedRect.left, m_savedRect.top, m_savedRect.Width(), m_savedRect.Height(),
               SWP_FRAMECHANGED);
  RecalcLayout();
  if (SubtitleMode()) SetStripRegion(m_savedRect.Width(), m_savedRect.Height());
}

void CMainFrame::AddPage(int page) {
  const std::string text = std::to_string(page);
  if (m_pageCombo.m_hWnd && m_pageCombo.FindStringExact(-1, text.c_str()) < 0) m_pageCombo.AddString(text.c_str());
}

void CMainFrame::ShowCurrent(int page, int subpage) {
  if (!m_pageCombo.m_hWnd) return;
  const std::string text = std::to_string(page);
  int at = m_pageCombo.FindStringExact(-1, text.c_str());
  if (at < 0) at = m_pageCombo.AddString(text.c_str());
  m_pageCombo.SetCurSel(at);
  m_subpageCombo.ResetContent();
  m_subpageCombo.SetCurSel(m_subpageCombo.AddString(std::to_string(subpage).c_str()));
}

void CMainFrame::OnSelendokPageCombo() {
  const int sel = m_pageCombo.GetCurSel();
  if (sel < 0 || !m_pView) return;
  CString text;
  m_pageCombo.GetLBText(sel, text);
  const int page = std::atoi(text);
  m_subpageCombo.ResetContent();
  const CPageIndex& index = m_pView->m_index;
  const int n = index.Count(page);
  for (int i = 0; i < n; ++i) m_subpageCombo.AddString(std::to_string(index.Row(page)[i]).c_str());
  m_subpageCombo.SetCurSel(0);
  m_pView->ShowPage(page, n ? index.First(page) : 0);
}

void CMainFrame::OnSelendokSubpageCombo() {
  const int sel = m_subpageCombo.GetCurSel();
  if (sel < 0 || !m_pView) return;
  CString text;
  m_subpageCombo.GetLBText(sel, text);
  m_pView->ShowPage(ComboNumber(m_pageCombo), std::atoi(text));
}

// Takes the text in the boxes, not the selection, so pages missing from the lists can be entered
// too. ShowPage turns down numbers outside its range.
void CMainFrame::EnterFromCombos() {
  if (m_pView) m_pView->ShowPage(ComboNumber(m_pageCombo), ComboNumber(m_subpageCombo));
}

void CMainFrame::TypeDigitKey(UINT keyCode) {
  if (!m_pView) return;
  // Digit-row keys give their digit at the first subtraction. The number pad's codes start at 96:
  // key 1 is 97, becomes 65 and then 65 - 64 = 1, while key 0 stays 96 and is caught by the last
  // subtraction.
  const int upper = keyCode >= 'a' && keyCode <= 'z' ? static_cast<int>(keyCode) - 32 : static_cast<int>(keyCode);
  int digit = upper - '0';
  if (digit < 0 || digit > 9) digit = upper - 64;
  if (digit < 0 || digit > 9) digit = upper - 96;
  if (digit < 0 || digit > 9) return;
  int& typed = m_pView->m_nTypedPage;
  typed = typed * 10 + digit;
  // A fourth digit starts over: after 1, 12 and 123, typing 4 gives 1234, which becomes 4.
  if (typed >= 1000) typed = digit;
  if (m_pageCombo.m_hWnd) m_pageCombo.SetWindowText(std::to_string(typed).c_str());
  if (typed >= kFirstPage && typed <= kLastPage) {
    const int first = m_pView->m_index.First(typed);
    m_pView->ShowPage(typed, first < 0 ? 0 : first);
  }
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    // The keyboard focus is usually in the edit field inside a combo box, so the parent is
    // compared as well.
    HWND parent = ::GetParent(pMsg->hwnd);
    if (pMsg->hwnd && (parent == m_pageCombo.m_hWnd || parent == m_subpageCombo.m_hWnd ||
                       pMsg->hwnd == m_pageCombo.m_hWnd || pMsg->hwnd == m_subpageCombo.m_hWnd)) {
      EnterFromCombos();
      return TRUE;
    }
  }
  if (pMsg->message == WM_KEYUP) TypeDigitKey(static_cast<UINT>(pMsg->wParam));
  return CFrameWnd::PreTranslateMessage(pMsg);
}

LRESULT CMainFrame::OnShowPage(WPARAM wParam, LPARAM) {
  // 100 is ignored: the senders' page numbers start at 101.
  if (wParam >= 101 && wParam <= 999 && m_pView) m_pView->ShowPage(static_cast<int>(wParam), 0);
  return 0;
}

LRESULT CMainFrame::OnStopViewer(WPARAM, LPARAM) {
  if (m_pView) m_pView->StopUpdates();
  return 0;
}

void CMainFrame::SavePlacement() {
  CRect r;
  GetWindowRect(&r);
  Placement p;
  p.left = static_cast<DWORD>(r.left);
  p.top = static_cast<DWORD>(r.top);
  p.right = static_cast<DWORD>(r.right);
  p.bottom = static_cast<DWORD>(r.bottom);
  // A mode of 1 makes the next start enter full screen and pass over the saved rectangle.
  p.mode = (IsZoomed() || !(GetStyle() & WS_CAPTION) || m_bFullScreen) ? 1u : 0u;
  // The window closes either way; the next start falls back to the default place.
  if (!WritePlacement(p)) {
    CString line;
    line.Format("Teletext window placement not saved (error %lu)\n", static_cast<unsigned long>(GetLastError()));
    OutputDebugStringA(line);
  }
}

void CMainFrame::OnDestroy() {
  if (!SubtitleMode()) {
    // A minimized window's rectangle is not its place on the desktop, so nothing is saved then.
    if (!IsIconic()) SavePlacement();
  } else if (HWND main = FindMainWindow()) {
    ::PostMessage(main, WM_VIEWER_NOTIFY, VIEWER_NOTIFY_CLOSED, reinterpret_cast<LPARAM>(m_hWnd));
  }
  // Child windows outlive their parent's WM_DESTROY, so the view can still kill its timer here;
  // its own OnDestroy repeats the stop.
  if (m_pView && m_pView->m_hWnd) m_pView->StopUpdates();
  CFrameWnd::OnDestroy();
}

}  // namespace norvue
