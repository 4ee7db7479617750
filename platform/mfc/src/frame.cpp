// CFrameWnd: creation from resources, layout, accelerators, menu updates and routing.
#include "mfc/frame.h"

#include <algorithm>

#include "mfc/app.h"
#include "mfc/docview.h"
#include "mfc/menu.h"
#include "mfc/toolbar.h"
#include "win32/accel.h"
#include "win32/input.h"
#include "win32/menu.h"
#include "win32/resource.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() = default;

// Covers a frame whose table was not already released by OnDestroy, which also clears the handle.
CFrameWnd::~CFrameWnd() {
  if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // Supplies a window class when the creator named none: double-clicks enabled and an arrow
  // cursor.
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
  if (cs.style & FWS_ADDTOTITLE) cs.style |= FWS_PREFIXTITLE;
  return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  HMENU menu = nullptr;
  // A menu that was asked for but cannot be loaded stops the creation before any window exists.
  if (lpszMenuName && !(menu = LoadMenu(AfxGetInstanceHandle(), lpszMenuName))) return FALSE;
  if (lpszWindowName) m_strTitle = lpszWindowName;
  // Kept in the object because the title code needs these bits later, when the window's style no
  // longer has them.
  m_dwFrameStyle = dwStyle & (FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
  // The default rectangle's left is CW_USEDEFAULT: no width to take from it.
  int w = CW_USEDEFAULT, h = CW_USEDEFAULT;
  // With an explicit rectangle, width and height are differences: left 10 and right 310 give 300.
  if (rect.left != CW_USEDEFAULT) w = rect.right - rect.left, h = rect.bottom - rect.top;
  // The FWS_* bits are the frame's own; the window layer never sees them.
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS),
                rect.left, rect.top, w, h, pParentWnd ? pParentWnd->m_hWnd : nullptr, menu, pContext)) {
    if (menu) DestroyMenu(menu);
    return FALSE;
  }
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  HINSTANCE inst = AfxGetInstanceHandle();
  std::string title;
  if (win32::FindResourceString(inst, nIDResource, &title)) {
    // Only the first line of the resource string is the title: "Editor\nDoc" gives "Editor".
    // Without a newline the whole string is used.
    auto nl = title.find('\n');
    m_strTitle = CString(title.substr(0, nl).c_str());
  }
  // One identifier serves for string, menu and accelerators. A missing menu is no failure here,
  // and the frame simply has none.
  HMENU menu = LoadMenu(inst, MAKEINTRESOURCE(nIDResource));
  m_dwFrameStyle = dwDefaultStyle & (FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
  if (dwDefaultStyle & FWS_ADDTOTITLE) m_dwFrameStyle |= FWS_PREFIXTITLE;
  if (!CreateEx(0, nullptr, m_strTitle, dwDefaultStyle & ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS),
                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                pParentWnd ? pParentWnd->m_hWnd : nullptr, menu, pContext)) {
    if (menu) DestroyMenu(menu);
    return FALSE;
  }
  // A table loaded earlier through LoadAccelTable is kept.
  if (!m_hAccelTable) m_hAccelTable = LoadAccelerators(inst, MAKEINTRESOURCE(nIDResource));
  if (dwDefaultStyle & FWS_ADDTOTITLE) OnUpdateFrameTitle(TRUE);
  return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR lpszResourceName) {
  // A frame takes one table. A second request is refused rather than replacing, and leaking, the
  // first.
  if (m_hAccelTable) return FALSE;
  m_hAccelTable = LoadAccelerators(AfxGetInstanceHandle(), lpszResourceName);
  return m_hAccelTable != nullptr;
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!m_hWnd) return;
  CDocument* doc = GetActiveDocument();
  // Combines document and frame names if the style asks for it and a document is active. For
  // "a.txt" and "Editor" the prefix style gives "a.txt - Editor", the other "Editor - a.txt".
  // Otherwise the plain frame title is shown.
  if (bAddToTitle && (m_dwFrameStyle & FWS_ADDTOTITLE) && doc) {
    CString text;
    if (m_dwFrameStyle & FWS_PREFIXTITLE)
      text = m_strTitle.IsEmpty() ? doc->GetTitle() : doc->GetTitle() + " - " + m_strTitle;
    else
      text = m_strTitle.IsEmpty() ? doc->GetTitle() : m_strTitle + " - " + doc->GetTitle();
    ::SetWindowText(m_hWnd, text);
    return;
  }
  if (!m_strTitle.IsEmpty()) ::SetWindowText(m_hWnd, m_strTitle);
}

// Gives each visible control bar a full-width strip in child window order and leaves the rest to
// the first pane. In a client area 600 high, a top bar of 28 and a bottom bar of 20 leave the pane
// 28 to 580.
void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd) return;
  RECT r;
  ::GetClientRect(m_hWnd, &r);
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(c));
    if (!bar || !(::GetWindowLong(c, GWL_STYLE) & WS_VISIBLE)) continue;
    CSize size = bar->CalcFixedLayout(TRUE, TRUE);
    // A bar cannot take more than what is left, so the remaining height does not go negative.
    int h = std::min<int>(size.cy, r.bottom - r.top);
    if (bar->GetBarStyle() & CBRS_ALIGN_BOTTOM) {
      ::MoveWindow(c, r.left, r.bottom - h, r.right - r.left, h, TRUE);
      r.bottom -= h;
    } else {
      ::MoveWindow(c, r.left, r.top, r.right - r.left, h, TRUE);
      r.top += h;
    }
  }
  if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
    ::MoveWindow(pane, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT, LPCRECT) {
  if (!pBar) return;
  // Only sides permitted by both bar and frame count. A frame with no docking style set permits
  // any.
  DWORD allowed = pBar->m_dwDockStyle & (m_dwDockStyle ? m_dwDockStyle : CBRS_ALIGN_ANY);
  // Bottom is chosen only when top is not allowed. A bar that may go to both, or to neither, ends
  // up on top.
  DWORD side = (allowed & CBRS_ALIGN_BOTTOM) && !(allowed & CBRS_ALIGN_TOP) ? CBRS_ALIGN_BOTTOM : CBRS_ALIGN_TOP;
  pBar->SetBarStyle((pBar->GetBarStyle() & ~CBRS_ALIGN_ANY) | side);
  RecalcLayout();
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  Default();
  auto* ctx = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
  // Returning -1 from WM_CREATE makes the window creation fail, so a frame whose view cannot be
  // created does not come into being.
  if (!OnCreateClient(lpcs, ctx)) return -1;
  // Bars and view exist by now, so the first layout can place them.
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  if (!pContext || !pContext->m_pNewViewClass) return TRUE;
  return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  if (!pContext || !pContext->m_pNewViewClass) return nullptr;
  CObject* obj = pContext->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(obj);
  if (!view) {
    // The class made something that is not a window. It has no PostNcDestroy to clean it up, so it
    // is deleted here.
    delete obj;
    return nullptr;
  }
  // A view that fails is gone: PostNcDestroy deletes it (refused in PreCreateWindow, or destroyed).
  if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext)) return nullptr;
  return view;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* old = m_pViewActive;
  if (old == pViewNew) return;
  // Set before the notifications, so handlers that ask the frame already see the new view. The old
  // view is told first, then the new one.
  m_pViewActive = pViewNew;
  if (!bNotify) return;
  if (old) old->OnActivateView(FALSE, pViewNew, old);
  if (pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

namespace {
// The first pane that is a view, looking into nested panes (splitters) too.
CView* FirstPaneView(HWND parent) {
  HWND pane = ::GetDlgItem(parent, AFX_IDW_PANE_FIRST);
  if (!pane) return nullptr;
  if (auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(pane))) return view;
  // A pane that is not a view may be a container, so its own first pane is tried next. The
  // recursion ends where no such child exists.
  return FirstPaneView(pane);
}
}  // namespace

// Completes a new frame: picks an active view if none is set, lets all descendants initialise,
// then shows the window. The view is chosen without notification because its activation call
// follows once the frame is visible.
void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible) {
  if (!m_pViewActive)
    if (CView* view = FirstPaneView(m_hWnd)) SetActiveView(view, FALSE);
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
  if (bMakeVisible) {
    ActivateFrame(m_nCmdShowInit);
    if (m_pViewActive) m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
  }
  OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL) {
  if (!pBar || !pBar->m_hWnd) return;
  ::ShowWindow(pBar->m_hWnd, bShow ? SW_SHOWNA : SW_HIDE);
  // The layout reads the visible style of each bar, so it has to run after the bar was shown or
  // hidden.
  RecalcLayout();
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
  // -1 means "as appropriate": restore a minimised frame, show a visible one as it is, and show a
  // hidden one normally.
  if (nCmdShow == -1) nCmdShow = ::IsWindowVisible(m_hWnd) ? (::IsIconic(m_hWnd) ? SW_RESTORE : SW_SHOW) : SW_SHOWNORMAL;
  ::ShowWindow(m_hWnd, nCmdShow);
  ::BringWindowToTop(m_hWnd);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  // The accelerator table sees keyboard messages before the base class. A translated key has
  // become a command and must not be dispatched again.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable &&
      ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg))
    return TRUE;
  return CWnd::PreTranslateMessage(pMsg);
}

// Commands go to the active view first, then the frame, then the application. The first one that
// handles a command ends the search.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::UpdateMenu(HMENU hPopup) {
  CCmdUI state;
  state.m_hMenu = hPopup;
  state.m_pMenu = CMenu::FromHandle(hPopup);
  int count = GetMenuItemCount(hPopup);
  // A failed count is -1. It is stored as 0, and the loop below does not run.
  state.m_nIndexMax = count > 0 ? static_cast<UINT>(count) : 0;
  for (int i = 0; i < count; ++i) {
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = GetMenuItemID(hPopup, i);
    if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) continue;  // separators, sub-menus
    // Automatic enabling is requested only when the frame has it switched on and the identifier is
    // below 0xF000.
    state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
  }
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A non-zero high word marks the window's system menu, which is left alone. Normal processing
  // comes first, so items changed there are included in the update.
  if (message == WM_INITMENUPOPUP && !HIWORD(lParam)) {
    LRESULT r = CWnd::WindowProc(message, wParam, lParam);
    UpdateMenu(reinterpret_cast<HMENU>(wParam));
    return r;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CFrameWnd::OnClose() {
  // A modified document may keep the frame open (the user cancelled its save).
  if (CDocument* doc = GetActiveDocument(); doc && !doc->CanCloseFrame(this)) return;
  DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int, int) {
  Default();
  // A minimised frame has no useful client area, and laying out in it would squeeze bars and view
  // to nothing.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnDestroy() {
  if (m_hAccelTable) {
    DestroyAcceleratorTable(m_hAccelTable);
    // Cleared so that the destructor does not destroy the table a second time.
    m_hAccelTable = nullptr;
  }
  Default();
}

// The frame owns itself and dies with its window. It must be created with new, and no one may use
// the pointer after the window is gone.
void CFrameWnd::PostNcDestroy() { delete this; }
