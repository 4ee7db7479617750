// CProgramListCtrl: the report-view list of one channel-list category. Every
// cell shows its row's channel name as the tooltip, clicks and double clicks
// go to the owner as messages of their own, and the wheel becomes the owner's
// scroll commands (the owner is the panel, not the parent window).
#pragma once

#include "mfc/listctrl.h"

#define WM_PROGRAMLIST_CLICK (WM_USER + 1002)   // wParam the list control, lParam its NMITEMACTIVATE
#define WM_PROGRAMLIST_DBLCLK (WM_USER + 1003)  // as WM_PROGRAMLIST_CLICK

#define ID_LIST_UP 32784    // the owner's one-row-up command
#define ID_LIST_DOWN 32785  // the owner's one-row-down command

class CProgramListCtrl : public CListCtrl {
 public:
  explicit CProgramListCtrl(CWnd* owner);
  ~CProgramListCtrl() override;

  CWnd* GetOwnerPanel() const { return m_owner; }

  // Tooltip id of a cell; rows up to 4194303 and columns up to 1023 fit.
  static UINT_PTR ToolId(int row, int column) {
    return static_cast<UINT_PTR>((static_cast<unsigned>(row) << 10) | (static_cast<unsigned>(column) & 0x3FFu)) + 1;
  }
  static int RowOfToolId(UINT_PTR id) { return static_cast<int>((id - 1) >> 10); }
  // Scroll commands one wheel turn posts: a started notch counts as a whole one.
  static int WheelSteps(int delta);

  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* ti) const override;

 protected:
  void PreSubclassWindow() override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg BOOL OnToolTipText(UINT id, NMHDR* hdr, LRESULT* result);
  afx_msg BOOL OnToolTipTextW(UINT id, NMHDR* hdr, LRESULT* result);
  afx_msg void OnClick(NMHDR* hdr, LRESULT* result);
  afx_msg void OnDblClk(NMHDR* hdr, LRESULT* result);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void SendToOwner(UINT message, NMHDR* hdr, LRESULT* result);

  CWnd* m_owner;  // borrowed; the panel outlives its lists
};
