// Control bars along a frame's edges and the toolbar: a row of buttons from a
// TOOLBAR resource (and the BITMAP of the same id), separators whose width
// SetButtonInfo sets so that child controls (combo boxes ...) sit on them.
// Children's notifications go on to the bar's owner (the frame).
#pragma once

#include <vector>

#include "mfc/frame.h"

#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801

// Control bar styles (CControlBar::m_dwStyle; the low word of the style given to Create).
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_SIZE_DYNAMIC 0x0040L
#define CBRS_SIZE_FIXED 0x0080L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_ALL 0x0040FFFFL

// Toolbar control styles (the window's style bits).
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_WRAPABLE 0x0200
#define TBSTYLE_FLAT 0x0800
#define TBSTYLE_LIST 0x1000
#define TBSTYLE_TRANSPARENT 0x8000

// Button styles and states.
#define TBBS_BUTTON 0x0000
#define TBBS_SEPARATOR 0x0001
#define TBBS_CHECKBOX 0x0002
#define TBBS_GROUP 0x0004
#define TBBS_CHECKGROUP (TBBS_GROUP | TBBS_CHECKBOX)
#define TBBS_CHECKED 0x0100
#define TBBS_PRESSED 0x0200
#define TBBS_DISABLED 0x0400
#define TBBS_INDETERMINATE 0x0800
#define TBBS_HIDDEN 0x1000

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  CControlBar();
  // The size the bar wants: bStretch spans the frame's width; bHorz lies along the top or bottom.
  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
  // Runs the update handlers of pTarget's route for the bar's items (on idle).
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);
  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
  CFrameWnd* GetDockingFrame() const;  // the frame the bar sits in
  BOOL IsVisible() const { return ::IsWindowVisible(m_hWnd); }
  CWnd* BarOwner() const;  // the owner window, else the parent: where commands and notifications go
  // The frame edges the bar may dock at (CBRS_ALIGN_*); bars never float in this layer.
  void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY; }
  DWORD m_dwDockStyle = 0;

  int m_cxLeftBorder = 4, m_cxRightBorder = 4, m_cyTopBorder = 2, m_cyBottomBorder = 2;
  DWORD m_dwStyle = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;  // children's notifications to the owner
  void PostNcDestroy() override;  // the object stays its owner's member
};

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
 public:
  CToolBar();
  ~CToolBar() override;

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
  // dwCtrlStyle: TBSTYLE_*; rcBorders: extra borders around the buttons. FALSE when not made.
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                UINT nID = AFX_IDW_TOOLBAR);
  // Buttons, sizes and images of a TOOLBAR resource (images: the BITMAP of the same name).
  // FALSE when the toolbar resource is absent.
  BOOL LoadToolBar(LPCSTR lpszResourceName);
  BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCE(nIDResource)); }
  BOOL LoadBitmap(LPCSTR lpszResourceName);  // the image strip; FALSE when absent
  BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
  BOOL SetButtons(const UINT* lpIDArray, int nIDCount);  // ID_SEPARATOR (0) for a separator; null: that many blanks
  void SetSizes(SIZE sizeButton, SIZE sizeImage);  // the button grows to at least image + 7 x 6

  int GetCount() const { return static_cast<int>(m_buttons.size()); }
  int CommandToIndex(UINT nIDFind) const;  // the first button with the command, or -1
  UINT GetItemID(int nIndex) const;        // 0 for a separator or a bad index
  void GetItemRect(int nIndex, LPRECT lpRect) const;  // in the bar's client coordinates; empty for a bad index
  UINT GetButtonStyle(int nIndex) const;
  void SetButtonStyle(int nIndex, UINT nStyle);
  void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
  // For a TBBS_SEPARATOR, iImage is its width in pixels.
  void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
  CSize GetButtonSize() const { return m_sizeButton; }

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

 protected:
  struct Button {
    UINT id = 0;
    UINT style = 0;  // TBBS_* style and state
    int image = 0;   // image index, or a separator's width
  };
  std::vector<Button> m_buttons;
  CSize m_sizeButton{23, 22};
  CSize m_sizeImage{16, 15};
  HBITMAP m_hbmImageWell = nullptr;
  int m_nPressed = -1;  // the button under a held mouse button

  int HitTest(CPoint pt) const;  // the button index at a client point, or -1
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  DECLARE_MESSAGE_MAP()
  friend class CToolCmdUI;
};

#define ID_SEPARATOR 0
