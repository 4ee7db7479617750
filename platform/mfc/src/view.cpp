// CView: a frame's pane showing a document; painting and the update calls.
#include "mfc/docview.h"

#include "win32/input.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_MOUSEACTIVATE()
  ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
  ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

CView::CView() = default;

// The window check covers a view deleted while its window still exists, when the frame may still
// hold it as the active view.
CView::~CView() {
  if (CFrameWnd* f = m_hWnd ? GetParentFrame() : nullptr; f && f->GetActiveView() == this)
    f->SetActiveView(nullptr, FALSE);
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  // A plain border is exchanged for the sunken client edge, so the two are not drawn together.
  if (cs.style & WS_BORDER) {
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    cs.style &= ~static_cast<LONG>(WS_BORDER);
  }
  return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs) {
  // -1 stops the window's creation, so the document is joined only after default handling
  // succeeds.
  if (Default() == -1) return -1;
  // lpCreateParams must be null or a CCreateContext, as the cast is unchecked. With no document in
  // it, the view stands alone.
  auto* ctx = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
  if (ctx && ctx->m_pCurrentDoc) ctx->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  // Done while the window still has its parent chain, which GetParentFrame needs.
  if (CFrameWnd* f = GetParentFrame(); f && f->GetActiveView() == this) f->SetActiveView(nullptr, FALSE);
  Default();
}

void CView::PostNcDestroy() {
  // Leave the document before the object goes: the last view may end it.
  if (m_pDocument) m_pDocument->RemoveView(this);
  // Views must therefore be created with new, and nothing may touch the object after this.
  delete this;
}

void CView::OnPaint() {
  CPaintDC dc(this);
  // The mapping is set before OnDraw, the same order RunPrint uses, so one OnDraw serves screen
  // and paper.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd*, UINT, UINT) {
  if (CFrameWnd* f = GetParentFrame()) f->SetActiveView(this);
  // The click that activates the view is also delivered to it.
  return MA_ACTIVATE;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

// A null sender matches no view, so OnUpdate repaints.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView* pSender, LPARAM, CObject*) {
  // The view that made the change is skipped, as it is expected to have redrawn itself.
  if (pSender != this && m_hWnd) Invalidate(TRUE);
}

// pInfo is null when painting the screen. With the maximum page still 0xFFFF, page 1 keeps
// m_bContinuePrinting on and page 2 turns it off, which ends the loop in RunPrint.
void CView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  // Without a page count, one page is printed.
  if (pInfo && pDC && pDC->IsPrinting() && pInfo->GetMaxPage() == 0xFFFF) pInfo->m_bContinuePrinting = pInfo->m_nCurPage == 1;
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
  if (bActivate && pActivateView == this && m_hWnd && ::IsWindowVisible(m_hWnd)) SetFocus();
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The view gets the first chance at a command; only what it leaves goes to the document.
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
