// CSplitterWnd: the static grid, its layout and dragging a bar.
#include "mfc/splitter.h"

#include <algorithm>

#include "win32/input.h"

// Divides a window into a fixed grid of panes with bars between them that the mouse can drag. Each
// row and column has a wanted size, a minimum and a current size; Layout derives the current sizes
// from the other two, and RecalcLayout moves the pane windows accordingly. Dragging changes only
// the wanted size of the row or column before the bar and then lays out again. BarAt finds bars
// from the current sizes, so it depends on the last layout.
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
  // Sixteen is the limit because a pane's id holds its column in steps of 1 and its row in steps
  // of 16, as IsChildPane reads it.
  if (!pParentWnd || !pParentWnd->m_hWnd || m_hWnd || nRows < 1 || nRows > 16 || nCols < 1 || nCols > 16)
    return FALSE;
  // The lists are filled before the window is created, since WM_SIZE may arrive during creation
  // and RecalcLayout reads them.
  m_rows.assign(static_cast<size_t>(nRows), Info{});
  m_cols.assign(static_cast<size_t>(nCols), Info{});
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  RECT r{0, 0, 0, 0};
  ::GetClientRect(pParentWnd->m_hWnd, &r);
  // WS_CLIPCHILDREN keeps OnPaint, which fills the whole client area, from painting over the
  // panes.
  return CWnd::CreateEx(0, cls, nullptr, dwStyle | WS_CHILD | WS_CLIPCHILDREN, r, pParentWnd, nID);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
  if (!m_hWnd || row < 0 || row >= GetRowCount() || col < 0 || col >= GetColumnCount() || !pViewClass) return FALSE;
  if (GetPane(row, col)) return FALSE;  // the place is taken
  CObject* obj = pViewClass->CreateObject();
  // The class may create an object that is not a window; that object is deleted here, as nothing
  // else owns it.
  auto* view = dynamic_cast<CWnd*>(obj);
  if (!view) {
    delete obj;
    return FALSE;
  }
  // The size belongs to the whole column and row, so the view created last in either decides it.
  // RecalcLayout below gives the pane its real place.
  m_cols[static_cast<size_t>(col)].ideal = sizeInit.cx;
  m_rows[static_cast<size_t>(row)].ideal = sizeInit.cy;
  // A view that fails is gone: PostNcDestroy deleted it.
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, sizeInit.cx, sizeInit.cy), this,
                    static_cast<UINT>(IdFromRowCol(row, col)), pContext))
    return FALSE;
  RecalcLayout();
  return TRUE;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
  cyCur = cyMin = 0;
  if (row < 0 || row >= GetRowCount()) return;
  cyCur = m_rows[static_cast<size_t>(row)].cur;
  cyMin = m_rows[static_cast<size_t>(row)].min;
}

// Only stores the wishes, with negative values raised to 0; they take effect at the next
// RecalcLayout.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
  if (row < 0 || row >= GetRowCount()) return;
  m_rows[static_cast<size_t>(row)].ideal = std::max(cyIdeal, 0);
  m_rows[static_cast<size_t>(row)].min = std::max(cyMin, 0);
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
  cxCur = cxMin = 0;
  if (col < 0 || col >= GetColumnCount()) return;
  cxCur = m_cols[static_cast<size_t>(col)].cur;
  cxMin = m_cols[static_cast<size_t>(col)].min;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
  if (col < 0 || col >= GetColumnCount()) return;
  m_cols[static_cast<size_t>(col)].ideal = std::max(cxIdeal, 0);
  m_cols[static_cast<size_t>(col)].min = std::max(cxMin, 0);
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
  if (!m_hWnd || row < 0 || row >= GetRowCount() || col < 0 || col >= GetColumnCount()) return nullptr;
  return CWnd::FromHandle(::GetDlgItem(m_hWnd, IdFromRowCol(row, col)));
}

// Accepts direct children only and works the place out of the id: an offset of 35 is row 2, column
// 3. The outputs are written only on success, and either pointer may be null.
BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) {
  if (!pWnd || !pWnd->m_hWnd || ::GetParent(pWnd->m_hWnd) != m_hWnd) return FALSE;
  int id = ::GetDlgCtrlID(pWnd->m_hWnd) - AFX_IDW_PANE_FIRST;
  int row = id / 16, col = id % 16;
  if (id < 0 || row >= GetRowCount() || col >= GetColumnCount()) return FALSE;
  if (pRow) *pRow = row;
  if (pCol) *pCol = col;
  return TRUE;
}

// Shares out the extent from the start, and the last entry gets what is left. With extent 400,
// border 2, gap 6 and a first wish of 150, the first entry gets 150 and the second starts at 158
// and gets 398 - 158 = 240.
void CSplitterWnd::Layout(std::vector<Info>& v, int extent, int gap, int border) {
  int pos = border, end = extent - border;
  for (size_t i = 0; i < v.size(); ++i) {
    Info& in = v[i];
    if (i + 1 == v.size()) {
      in.cur = std::max(end - pos, 0);
    } else {
      in.cur = std::clamp(in.ideal, 0, std::max(end - pos - gap, 0));
      // An entry that cannot have its minimum collapses to nothing instead of being squeezed. Its
      // wish is kept, so it returns when there is room again.
      if (in.cur < in.min) in.cur = 0;
    }
    pos += in.cur + gap;
  }
}

void CSplitterWnd::RecalcLayout() {
  if (!m_hWnd || m_rows.empty()) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  Layout(m_rows, client.bottom - client.top, m_cySplitterGap, m_cyBorder);
  Layout(m_cols, client.right - client.left, m_cxSplitterGap, m_cxBorder);
  int y = m_cyBorder;
  for (int r = 0; r < GetRowCount(); ++r) {
    int x = m_cxBorder;
    const Info& row = m_rows[static_cast<size_t>(r)];
    for (int c = 0; c < GetColumnCount(); ++c) {
      const Info& col = m_cols[static_cast<size_t>(c)];
      // Places may still be empty while the views are being created; their space is kept all the
      // same.
      if (HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(r, c))) {
        // Panes with a neighbour reach over the shared border.
        int l = x - (c > 0 ? m_cxBorderShare : 0), t = y - (r > 0 ? m_cyBorderShare : 0);
        int rgt = x + col.cur + (c + 1 < GetColumnCount() ? m_cxBorderShare : 0);
        int btm = y + row.cur + (r + 1 < GetRowCount() ? m_cyBorderShare : 0);
        ::MoveWindow(pane, l, t, std::max(rgt - l, 0), std::max(btm - t, 0), TRUE);
      }
      x += col.cur + m_cxSplitterGap;
    }
    y += row.cur + m_cySplitterGap;
  }
  Invalidate(TRUE);
}

// Returns the index of the entry before the bar at pos, or -1. The zone that reacts is centred on
// the gap and at least about as wide: an edge at 152, a gap of 6 and a hit width of 7 give 155
// plus or minus 3, so 152 to 158.
int CSplitterWnd::BarAt(const std::vector<Info>& v, int pos, int gap, int border, int hit) const {
  int edge = border;
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    edge += v[i].cur;
    int mid = edge + gap / 2, half = std::max(hit, gap) / 2;
    if (pos >= mid - half && pos <= mid + half) return static_cast<int>(i);
    edge += gap;
  }
  return -1;
}

void CSplitterWnd::OnSize(UINT, int, int) {
  Default();
  RecalcLayout();
}

void CSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  RECT r;
  ::GetClientRect(m_hWnd, &r);
  dc.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point) {
  m_dragRow = BarAt(m_rows, point.y, m_cySplitterGap, m_cyBorder, m_cySplitter);
  // Rows are tried first, so where two bars cross the row's is dragged, and never both at once.
  m_dragCol = m_dragRow < 0 ? BarAt(m_cols, point.x, m_cxSplitterGap, m_cxBorder, m_cxSplitter) : -1;
  if (m_dragRow < 0 && m_dragCol < 0) return;
  // Where in the bar the mouse took hold, so the bar does not jump.
  auto start = [](const std::vector<Info>& v, int index, int gap, int border) {
    int e = border;
    for (int i = 0; i <= index; ++i) e += v[static_cast<size_t>(i)].cur + (i < index ? gap : 0);
    return e;
  };
  m_dragOffset = m_dragRow >= 0 ? point.y - start(m_rows, m_dragRow, m_cySplitterGap, m_cyBorder)
                                : point.x - start(m_cols, m_dragCol, m_cxSplitterGap, m_cxBorder);
  // The capture keeps mouse moves coming here while the pointer is over a pane or outside the
  // window.
  SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point) {
  if (m_dragRow < 0 && m_dragCol < 0) return;
  auto begin = [](const std::vector<Info>& v, int index, int gap, int border) {
    int b = border;
    for (int i = 0; i < index; ++i) b += v[static_cast<size_t>(i)].cur + gap;
    return b;
  };
  if (m_dragRow >= 0) {
    Info& in = m_rows[static_cast<size_t>(m_dragRow)];
    // The new size is the distance from the row's start to the bar, less the grip offset. For a
    // row starting at 2 and gripped 3 pixels into the bar, a pointer at 175 gives 170. Layout
    // applies the upper limit and the minimum.
    in.ideal = std::max(point.y - m_dragOffset - begin(m_rows, m_dragRow, m_cySplitterGap, m_cyBorder), 0);
  } else {
    Info& in = m_cols[static_cast<size_t>(m_dragCol)];
    in.ideal = std::max(point.x - m_dragOffset - begin(m_cols, m_dragCol, m_cxSplitterGap, m_cxBorder), 0);
  }
  RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint) {
  if (m_dragRow < 0 && m_dragCol < 0) return;
  m_dragRow = m_dragCol = -1;
  if (GetCapture() == this) ::ReleaseCapture();
}

BOOL CSplitterWnd::OnSetCursor(CWnd*, UINT nHitTest, UINT) {
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(m_hWnd, &pt);
  if (nHitTest == HTCLIENT) {
    // The same order of rows before columns as in OnLButtonDown, so the cursor shows the direction
    // that a drag will take.
    if (BarAt(m_rows, pt.y, m_cySplitterGap, m_cyBorder, m_cySplitter) >= 0) {
      ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
      return TRUE;
    }
    if (BarAt(m_cols, pt.x, m_cxSplitterGap, m_cxBorder, m_cxSplitter) >= 0) {
      ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
      return TRUE;
    }
  }
  return static_cast<BOOL>(Default());
}
