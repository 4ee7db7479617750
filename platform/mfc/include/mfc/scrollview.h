// CScrollView: a view larger than its window, scrolled by the window's own
// scroll bars, the keyboard's scroll messages and the wheel. Sizes are in
// MM_TEXT units (pixels); other mapping modes are taken as MM_TEXT.
#pragma once

#include "mfc/docview.h"

class CScrollBar;

class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
 public:
  static const SIZE sizeDefault;  // page: a tenth of the total, line: a tenth of the page

  CScrollView();
  // The scrolled area; bars show on the axes where it exceeds the window. The position stays within it.
  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                      const SIZE& sizeLine = sizeDefault);
  CPoint GetScrollPosition() const;        // the top-left point shown, in logical units
  CPoint GetDeviceScrollPosition() const;  // the same in pixels
  void ScrollToPosition(POINT pt);         // clipped to the scroll range
  CSize GetTotalSize() const { return m_totalLog; }
  void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;

  // The viewport origin follows the scroll position (not when printing).
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  // nScrollCode: MAKEWORD(horizontal SB_ code, vertical SB_ code), 0xFF for an axis not scrolled.
  virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
  virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);  // TRUE when the position moved

  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);  // three lines a notch, vertical first

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  void UpdateBars();  // ranges and pages for the window's size
  int m_nMapMode = 0;  // 0 until SetScrollSizes
  CSize m_totalLog{0, 0}, m_totalDev{0, 0}, m_pageDev{0, 0}, m_lineDev{0, 0};
  BOOL m_bCenter = FALSE;
  DECLARE_MESSAGE_MAP()

 private:
  bool m_bInsideUpdate = false;
};
