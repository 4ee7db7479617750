// CFrameWnd: a top-level frame with a menu, accelerators and a title from the
// resources, a client pane it lays out, and the first stop of command routing.
#pragma once

#include "mfc/wnd.h"

#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L
#define AFX_IDW_PANE_FIRST 0xE900  // the id of the frame's client pane (view)

class CControlBar;
class CDocument;
class CView;

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  static const CRect rectDefault;  // CW_USEDEFAULT position and size

  CFrameWnd();
  ~CFrameWnd() override;

  // Creates the frame; lpszMenuName: a menu of the resources (null: none). FALSE when not made.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
              DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  // Creates the frame with the menu, accelerators and title (the string's first
  // "\n" part) of resource id nIDResource; each may be absent. FALSE when not made.
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  BOOL LoadAccelTable(LPCSTR lpszResourceName);  // FALSE when the table is absent or one is loaded
  // Visible control bars take the top (CBRS_ALIGN_TOP) and bottom edges; the pane
  // (AFX_IDW_PANE_FIRST) fills what is left of the client area.
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  virtual void ActivateFrame(int nCmdShow = -1);   // shows (-1: as it was, else normal) and brings to top
  // The title; with FWS_ADDTOTITLE "document - title" (the document first with FWS_PREFIXTITLE).
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  CView* GetActiveView() const { return m_pViewActive; }  // the view set by SetActiveView, or null
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);  // bNotify: OnActivateView of both views
  virtual CDocument* GetActiveDocument();  // the active view's document, or null
  // The context's view class as a child with id nID; null when it cannot be made.
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);  // the view of a context
  // A new document's first show: the first view becomes active and gets WM_INITIALUPDATE.
  void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);  // shows or hides, then lays out
  void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }  // the edges bars may dock at
  // Docks the bar at the top edge, or at the bottom when that is the only edge both allow; then lays out.
  void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
  DWORD m_dwDockStyle = 0;
  void SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle; }
  CString GetTitle() const { return m_strTitle; }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;  // registers a frame class when none is given
  BOOL PreTranslateMessage(MSG* pMsg) override;     // the accelerators
  // Active view, then the frame, then the application.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;  // menu updates
  void PostNcDestroy() override;  // deletes the frame

  HACCEL m_hAccelTable = nullptr;
  BOOL m_bAutoMenuEnable = TRUE;  // items without a handler are greyed
  UINT m_nIDHelp = 0;
  CString m_strTitle;
  int m_nCmdShowInit = -1;  // how InitialUpdateFrame shows the frame (-1: as ActivateFrame decides)

 protected:
  CView* m_pViewActive = nullptr;
  DWORD m_dwFrameStyle = 0;  // the FWS_* bits it was made with
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);  // OnCreateClient with the CCreateContext of lpCreateParams (or null)
  // Runs update handlers for the items of a pop-up about to show.
  void UpdateMenu(HMENU hPopup);
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
