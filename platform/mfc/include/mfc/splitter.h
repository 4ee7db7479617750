// CSplitterWnd: a static grid of panes (views or nested splitters) with bars
// between them. Rows and columns before the last get their ideal size (a pane
// below its minimum collapses to 0); the last takes what is left. Panes are
// m_cxSplitterGap / m_cySplitterGap apart; a bar can be dragged to resize.
#pragma once

#include <vector>

#include "mfc/docview.h"

class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)
 public:
  CSplitterWnd();

  // A splitter of nRows x nCols (each 1 to 16) as child nID of pParentWnd; FALSE when not made.
  virtual BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                            UINT nID = AFX_IDW_PANE_FIRST);
  // A view of pViewClass at (row, col); sizeInit becomes the row's and column's ideal size. FALSE on failure.
  virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  int GetColumnCount() const { return static_cast<int>(m_cols.size()); }
  void GetRowInfo(int row, int& cyCur, int& cyMin) const;  // the current (laid-out) and minimum height
  void SetRowInfo(int row, int cyIdeal, int cyMin);         // takes effect at the next RecalcLayout
  void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
  void SetColumnInfo(int col, int cxIdeal, int cxMin);
  CWnd* GetPane(int row, int col) const;  // the pane's window (temporary object if need be), or null
  int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
  BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);  // whether pWnd is one of the panes, and where
  virtual void RecalcLayout();  // places the panes in the client area

 protected:
  struct Info {
    int ideal = 0, min = 0, cur = 0;
  };
  std::vector<Info> m_rows, m_cols;
  int m_cxSplitter = 7, m_cySplitter = 7;          // width of a bar's drag area
  int m_cxBorderShare = 0, m_cyBorderShare = 0;    // overlap of neighbouring panes' borders
  int m_cxSplitterGap = 7, m_cySplitterGap = 7;    // room between two panes
  int m_cxBorder = 0, m_cyBorder = 0;              // around the grid
  int m_dragRow = -1, m_dragCol = -1;              // the bar being dragged (below that row / right of that column)
  int m_dragOffset = 0;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void PostNcDestroy() override {}  // the object is its frame's member
  DECLARE_MESSAGE_MAP()

 private:
  void Layout(std::vector<Info>& v, int extent, int gap, int border);
  int BarAt(const std::vector<Info>& v, int pos, int gap, int border, int hit) const;  // the index before the bar, or -1
};
