// The viewer's frame window (its own class, apart from the main program's
// frame): menu, accelerators, the bar with the page and subpage combo boxes,
// the view, full-screen state, window placement and the subtitle strip.
#pragma once

#include <memory>

#include "mfc/controls.h"
#include "mfc/frame.h"
#include "mfc/toolbar.h"
#include "viewer/NorvueView.h"

namespace norvue {

// Window placement values under HKEY_LOCAL_MACHINE "SOFTWARE\\Zolta\\Teletext".
struct Placement {
  DWORD left = 0, top = 0, right = 0, bottom = 0, mode = 0;
  bool present = false;
};
Placement ReadPlacement();
// Stores the five values; FALSE with GetLastError of the first failure (the key
// cannot be opened or a value cannot be stored).
BOOL WritePlacement(const Placement& p);
// True when a saved rectangle may be used on a desktop of that size.
bool PlacementUsable(const RECT& r, const RECT& desktop);
// The strip's rectangle for a main window's rectangle: at least 390 high and 408 wide.
RECT SubtitleStripRect(const RECT& main);
// The run-time classes of the document template.
CRuntimeClass* FrameClass();

class CMainFrame : public CFrameWnd, public IPageLists {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  CMainFrame();
  ~CMainFrame() override;

  CNorvueView* View() const { return m_pView; }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  void AddPage(int page) override;
  void ShowCurrent(int page, int subpage) override;
  void TypeDigitKey(UINT keyCode);  // a key-up: adds its digit to the typed page number
  void EnterFromCombos();           // Enter in a combo box: shows the page and subpage typed there
  void PlaceSubtitleStrip();        // over the main window, when there is one
  bool FullScreen() const { return m_bFullScreen; }

  CToolBar m_wndToolBar;  // the placeholder buttons the combo boxes sit on
  CStatic m_pageLabel, m_subpageLabel;
  CComboBox m_pageCombo, m_subpageCombo;
  DWORD m_dwVmr9RendType = 0;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
  afx_msg void OnDestroy();
  afx_msg void OnSelendokPageCombo();
  afx_msg void OnSelendokSubpageCombo();
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg LRESULT OnShowPage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStopViewer(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void EnterFullScreen(bool fromCaption);
  void LeaveFullScreen();
  void SetStripRegion(int width, int height);
  void SavePlacement();

  CNorvueView* m_pView = nullptr;  // the pane, owned by its window
  HFONT m_hFont = nullptr;
  bool m_bFullScreen = false;
  CRect m_savedRect;
  DWORD m_dwSavedStyle = 0;
  bool m_bPlacing = false;
};

}  // namespace norvue
