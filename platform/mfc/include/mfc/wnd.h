// CWnd: a C++ object attached to a window of the window layer. Messages reach
// it through AfxWndProc and its message map; the permanent handle map finds
// the object of a window, FromHandle makes a temporary one for a foreign window.
#pragma once

#include "mfc/cmdtarget.h"
#include "mfc/cstring.h"
#include "mfc/data_exchange.h"
#include "gdi/paint.h"
#include "mfc/geometry.h"
#include "win32/dialog.h"
#include "win32/msgbox.h"
#include "win32/shell.h"
#include "win32/timer.h"
#include "win32/controls.h"
#include "win32/window.h"

class CDataExchange;
class CDC;
class CFont;
class CFrameWnd;
class CMenu;
class CScrollBar;
struct CCreateContext;
struct TOOLINFO;

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  CWnd();
  ~CWnd() override;  // a window still attached is detached and destroyed

  HWND m_hWnd = nullptr;

  // Insert-after places of SetWindowPos, as objects.
  static const CWnd wndTop, wndBottom, wndTopMost, wndNoTopMost;

  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }  // callers test the pointer first

  // Handle map.
  static CWnd* FromHandle(HWND hWnd);           // the permanent object, else a temporary one (null for null)
  static CWnd* FromHandlePermanent(HWND hWnd);  // the attached object, or null
  static void DeleteTempMap();                  // drops this thread's temporary objects
  // Attaches pWnd to the next window this thread creates, before its first message; null cancels.
  static void AttachNextCreated(CWnd* pWnd);
  BOOL Attach(HWND hWndNew);                    // FALSE when hWndNew is null or already attached
  HWND Detach();                                // the handle, now without an object

  // Creation. FALSE when PreCreateWindow refuses or the window is not made.
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
  virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                        int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();

  // Subclassing: the object takes the window's messages first, the old procedure gets the rest.
  BOOL SubclassWindow(HWND hWnd);                   // FALSE when hWnd is bad or already attached
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);    // FALSE when the parent has no such control
  HWND UnsubclassWindow();                          // the old procedure back; the handle

  // Overridables.
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);   // may change the class, styles, position
  virtual void PreSubclassWindow();                 // just attached, before the first own message
  virtual void PostNcDestroy();                     // after WM_NCDESTROY; the handle is gone
  virtual BOOL PreTranslateMessage(MSG* pMsg);      // TRUE: handled, not dispatched
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);  // the procedure before subclassing
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);  // through the map
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);  // reflection, the update check, then OnCmdMsg
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // A notification the parent got from this control; the default reflects it into this map.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  static BOOL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);  // the current message to the child
  LRESULT Default();                         // the current message to DefWindowProc
  static const MSG* GetCurrentMessage();     // the message this thread is handling, or null
  static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);  // the window and its parents up to hWndStop

  // Dialog data exchange: UpdateData runs DoDataExchange (no exchange by default);
  // FALSE when a validation failed (the failing control has the focus).
  virtual void DoDataExchange(CDataExchange* pDX);
  // Help for the window (HELP_CONTEXT, HELP_QUIT ...); there is no help engine: nothing happens.
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // Runs update handlers of pTarget for each child control (dialog bars, modeless dialogs).
  void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);

  // The window functions: each acts on m_hWnd as the window layer's function of that name.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void SetWindowText(LPCSTR lpszString);
  int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  CWnd* GetDlgItem(int nID) const;  // null when absent
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int nID);
  void SetDlgItemText(int nID, LPCSTR lpszString);
  int GetDlgItemText(int nID, CString& rString) const;
  int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  BOOL IsWindowEnabled() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  void GetClientRect(LPRECT lpRect) const;
  void GetWindowRect(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
  void ValidateRect(LPCRECT lpRect);
  void UpdateWindow();
  void SetRedraw(BOOL bRedraw = TRUE);
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
  BOOL KillTimer(UINT_PTR nIDEvent);
  CWnd* GetParent() const;
  CWnd* SetParent(CWnd* pWndNewParent);
  CWnd* GetOwner() const;
  CFrameWnd* GetParentFrame() const;    // the nearest frame above this window, or null
  CFrameWnd* GetTopLevelFrame() const;
  CWnd* GetTopLevelParent() const;
  CWnd* GetWindow(UINT nCmd) const;
  CWnd* GetTopWindow() const;
  BOOL IsChild(const CWnd* pWnd) const;
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetActiveWindow();
  static CWnd* GetActiveWindow();
  BOOL SetForegroundWindow();
  static CWnd* GetForegroundWindow();
  CWnd* SetCapture();
  static CWnd* GetCapture();
  void BringWindowToTop();
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  static BOOL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  int SetWindowRgn(HRGN hRgn, BOOL bRedraw);
  int GetWindowRgn(HRGN hRgn) const;
  BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);  // WM_SETFONT; the font stays the caller's
  CFont* GetFont() const;                           // WM_GETFONT as a temporary object, or null
  CMenu* GetMenu() const;                  // the menu bar (temporary object), or null
  BOOL SetMenu(CMenu* pMenu);              // the window takes the menu; detach it from pMenu
  CMenu* GetSystemMenu(BOOL bRevert) const;
  void DrawMenuBar();
  // Tooltips: while enabled, mouse messages over the window (and its children) ask
  // OnToolHitTest for the tool under the mouse; a tool whose text is LPSTR_TEXTCALLBACK
  // gets it from a TTN_NEEDTEXT notification to the tool's window (idFrom: the tool id).
  BOOL EnableToolTips(BOOL bEnable = TRUE);
  // The child control under point (TTF_IDISHWND, text by callback) as its id, or -1.
  virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const;
  void FilterToolTipMessage(MSG* pMsg);  // a mouse message of this window or a child: the tip follows
  static void CancelToolTips(BOOL bKeys = FALSE);  // hides the tip showing now

  // Windows found by place or name, as objects (temporary if need be); null when none.
  static CWnd* GetDesktopWindow();
  static CWnd* FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName);
  static CWnd* WindowFromPoint(POINT point);
  CWnd* GetLastActivePopup() const;  // this window itself when it owns no popup
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;  // pwndTo null: the screen
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
  int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;  // the checked id, or 0

  // Device contexts of the window as temporary objects; ReleaseDC gives them back.
  CDC* GetDC();        // the client area
  CDC* GetWindowDC();  // the whole window, origin at its outer corner
  int ReleaseDC(CDC* pDC);
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, HRGN hrgnUpdate = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);

  // The window's own scroll bars (SB_HORZ, SB_VERT) or SB_CTL for a scroll-bar control.
  int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);  // the previous position
  int GetScrollPos(int nBar) const;
  void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
  BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
  BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;  // FALSE for a bad bar
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
  BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = ESB_ENABLE_BOTH);

  // A message box owned by this window; caption null: the application's name.
  int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);

 protected:
  WNDPROC m_pfnSuper = nullptr;  // the procedure messages go on to

  afx_msg void OnNcDestroy();

  // The class library's default handlers, for an override to call on to: each
  // passes the message being handled to the window's default procedure (Default()).
  afx_msg int OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
  afx_msg void OnDestroy() { Default(); }
  afx_msg void OnClose() { Default(); }
  afx_msg void OnTimer(UINT_PTR) { Default(); }
  afx_msg void OnSize(UINT, int, int) { Default(); }
  afx_msg void OnSizing(UINT, LPRECT) { Default(); }
  afx_msg void OnMove(int, int) { Default(); }
  afx_msg void OnWindowPosChanging(WINDOWPOS*) { Default(); }
  afx_msg void OnWindowPosChanged(WINDOWPOS*) { Default(); }
  afx_msg void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
  afx_msg void OnShowWindow(BOOL, UINT) { Default(); }
  afx_msg void OnSysCommand(UINT, LPARAM) { Default(); }
  afx_msg void OnPaint() { Default(); }
  afx_msg void OnNcPaint() { Default(); }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
  afx_msg BOOL OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
  afx_msg void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  afx_msg int OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
  afx_msg void OnSetFocus(CWnd*) { Default(); }
  afx_msg void OnKillFocus(CWnd*) { Default(); }
  afx_msg LRESULT OnNcHitTest(CPoint) { return Default(); }
  afx_msg BOOL OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
  afx_msg void OnLButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnMouseMove(UINT, CPoint) { Default(); }
  afx_msg BOOL OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
  afx_msg void OnNcLButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnNcLButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnNcLButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnNcMouseMove(UINT, CPoint) { Default(); }
  afx_msg void OnCaptureChanged(CWnd*) { Default(); }
  afx_msg void OnKeyDown(UINT, UINT, UINT) { Default(); }
  afx_msg void OnKeyUp(UINT, UINT, UINT) { Default(); }
  afx_msg void OnChar(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysKeyUp(UINT, UINT, UINT) { Default(); }
  // These first hand the message back to the control it is about (reflection).
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg void OnContextMenu(CWnd*, CPoint) { Default(); }
  afx_msg UINT OnPowerBroadcast(UINT, LPARAM) { return static_cast<UINT>(Default()); }
  afx_msg BOOL OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }
  afx_msg void OnRawInput(UINT, HRAWINPUT) { Default(); }
  afx_msg void OnAppCommand(CWnd*, UINT, UINT, UINT) { Default(); }

  DECLARE_MESSAGE_MAP()

 private:
  explicit CWnd(HWND special) : m_hWnd(special) {}  // the wndTop ... places, never attached
  static void HookCreate(HWND hWnd);
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
};

// The procedure of every window with an object.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Registers (once per distinct set) a class with AfxWndProc; answers its name (valid for the process).
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                           HICON hIcon = nullptr);
// Registers the class unless a class of that name exists; FALSE when it cannot.
BOOL AfxRegisterClass(WNDCLASS* lpWndClass);
CWnd* AfxGetMainWnd();  // the current thread's main window, or null

#include "mfc/msgcrack.h"
