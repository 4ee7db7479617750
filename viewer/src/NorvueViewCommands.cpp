/*
 * Turns menu commands and mouse input on the teletext view into page changes, record steps or
 * messages to another window. The stepping commands look for the neighbouring subpage in the page
 * index and hand it to ChangeTo; while a stored file is shown they step through its records
 * instead. Clicks are matched against the link cells of the current page. In subtitle mode button
 * and menu messages go on to the window that FindMainWindow returns, and are dropped when it
 * returns none.
 */
#include "mfc/app.h"
#include "mfc/frame.h"
#include "viewer/NorvueView.h"
#include "viewer/PageFileName.h"
#include "viewer/TtxFile.h"
#include "viewer/ViewerIds.h"
#include "win32/clock.h"
#include "win32/input.h"

namespace {

// A point of this view as the main window's client coordinates, where the main
// window's place is known; else the screen point.
LPARAM MainClientPoint(HWND main, HWND view, CPoint point) {
  POINT pt{point.x, point.y};
  ::ClientToScreen(view, &pt);
  POINT screen = pt;
  if (!::ScreenToClient(main, &pt)) pt = screen;
  return MAKELPARAM(pt.x, pt.y);
}

}  // namespace

void CNorvueView::OnNext() {
  if (m_bStoredMode) {
    // The index moves after the read has succeeded. With a count of 3, index 2 is the last one,
    // and the kTtxMaxBrowsed test caps browsing even in a longer file.
    if (m_nStoredIndex + 1 < m_nStoredCount && m_nStoredIndex < norvue::kTtxMaxBrowsed - 1 &&
        ReadStoredRecord(m_nStoredIndex + 1))
      ++m_nStoredIndex;
    return;
  }
  const int slot = m_index.SlotOf(m_nPage, m_nSubpage);
  // A current subpage that is not indexed gives slot -1, so the step goes to the next page. With
  // subpages 1 and 2 listed, 1 leads to 2, and 2 leads to the following page.
  if (slot >= 0 && slot + 1 < norvue::CPageIndex::kSlots && m_index.Row(m_nPage)[slot + 1] != -1) {
    ChangeTo(m_nPage, m_index.Row(m_nPage)[slot + 1]);
  } else if (m_nPage < norvue::kLastPage) {
    const int first = m_index.First(m_nPage + 1);
    // A page with nothing indexed is still visited, as subpage 0, so stepping does not jump over
    // gaps in the page numbers.
    ChangeTo(m_nPage + 1, first < 0 ? 0 : first);
  } else {
    // On the last page there is no wrap to the first; the current page is asked for again.
    ChangeTo(m_nPage, m_nSubpage);
  }
}

void CNorvueView::OnPrevious() {
  if (m_bStoredMode) {
    if (m_nStoredIndex > 0 && ReadStoredRecord(m_nStoredIndex - 1)) --m_nStoredIndex;
    return;
  }
  const int slot = m_index.SlotOf(m_nPage, m_nSubpage);
  if (slot > 0) {
    ChangeTo(m_nPage, m_index.Row(m_nPage)[slot - 1]);
  } else if (m_nPage > norvue::kFirstPage) {
    const int last = m_index.Last(m_nPage - 1);
    ChangeTo(m_nPage - 1, last < 0 ? 0 : last);
  } else {
    ChangeTo(m_nPage, m_nSubpage);
  }
}

void CNorvueView::OnHold() { m_held.Set(); }

// Leaves stored mode as well as dropping the hold; SaveTtx ends through here too.
void CNorvueView::OnFlash() {
  m_bStoredMode = false;
  m_held.Set(false);
}

void CNorvueView::OnUpdateHold(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_held.Get()); }
void CNorvueView::OnUpdateFlash(CCmdUI* pCmdUI) { pCmdUI->Enable(m_held.Get()); }
void CNorvueView::OnUpdateFileCommands(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_bStoredMode); }

const TeletextLink* CNorvueView::LinkAt(CPoint point) const {
  CRect client;
  GetClientRect(&client);
  // Whole pixels per cell; the remainder of the division is a strip at the right and bottom that
  // belongs to no cell.
  const int cw = client.Width() / CTeletextPage::kColumns, ch = client.Height() / CTeletextPage::kRows;
  const CTeletextPage& p = *m_pPage;
  // The list ends at m_nLinks or at the first entry with cell 0, so a link cannot start in the top
  // left cell.
  for (int i = 0; i < p.m_nLinks && p.m_links[i].cell != 0; ++i) {
    const int n = p.m_links[i].cell, row = n / CTeletextPage::kColumns, col = n % CTeletextPage::kColumns;
    // A link is three cells wide. Both edges count as inside, so a point on a shared edge goes to
    // the link listed first.
    if (point.y >= row * ch && point.y <= (row + 1) * ch && point.x >= col * cw && point.x <= (col + 3) * cw)
      return &p.m_links[i];
  }
  return nullptr;
}

void CNorvueView::FollowLinkAt(CPoint point) {
  const TeletextLink* link = LinkAt(point);
  if (!link) return;
  const int page = link->page, first = m_index.First(page);
  ChangeTo(page, first < 0 ? 0 : first);
}

void CNorvueView::OnMouseMove(UINT, CPoint point) {
  m_bOverLink = LinkAt(point) != nullptr;
  if (m_bOverLink) {
    // Loaded on the first move over a link and kept. While no cursor could be had, each later move
    // over a link tries again.
    if (!m_hLinkCursor) m_hLinkCursor = AfxGetApp() ? AfxGetApp()->LoadCursor(IDC_LINK_CURSOR) : nullptr;
    if (m_hLinkCursor) ::SetCursor(m_hLinkCursor);
  }
}

// Uses the flag left by the last OnMouseMove, because Windows sends WM_SETCURSOR ahead of the move
// message.
BOOL CNorvueView::OnSetCursor(CWnd*, UINT, UINT) {
  // Over a link the link cursor stays; elsewhere the class's arrow.
  if (m_bOverLink && m_hLinkCursor) {
    ::SetCursor(m_hLinkCursor);
    return TRUE;
  }
  return static_cast<BOOL>(Default());
}

void CNorvueView::OnLButtonUp(UINT, CPoint point) { FollowLinkAt(point); }  // in both modes

void CNorvueView::OnLButtonDown(UINT nFlags, CPoint point) {
  if (!norvue::SubtitleMode()) {
    Default();
    return;
  }
  HWND main = norvue::FindMainWindow();
  if (!main) return;
  ::PostMessage(main, WM_LBUTTONDOWN, nFlags, MainClientPoint(main, m_hWnd, point));
}

void CNorvueView::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (!norvue::SubtitleMode()) {
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    return;
  }
  // Sent with a time limit, so a hung main window cannot hold up this thread for good.
  if (HWND main = norvue::FindMainWindow())
    SendMessageTimeout(main, WM_LBUTTONDBLCLK, nFlags, MainClientPoint(main, m_hWnd, point),
                       SMTO_NORMAL | SMTO_ABORTIFHUNG, norvue::kNotifyTimeoutMs, nullptr);
}

void CNorvueView::OnFullScreen() {
  if (!norvue::SubtitleMode()) {
    OnLButtonDblClk(0, CPoint(0, 0));
    return;
  }
  if (HWND main = norvue::FindMainWindow())
    SendMessageTimeout(main, WM_LBUTTONDBLCLK, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, norvue::kNotifyTimeoutMs, nullptr);
}

void CNorvueView::OnContextMenu(CWnd*, CPoint point) {
  if (!norvue::SubtitleMode()) {
    Default();
    return;
  }
  // WM_CONTEXTMENU carries screen coordinates, so the point is passed on without the conversion
  // the button messages need.
  HWND main = norvue::FindMainWindow();
  if (!main) return;
  // A popup menu whose owner is in the background does not close on a click elsewhere, so the main
  // window comes forward first.
  if (::GetForegroundWindow() != main) ::SetForegroundWindow(main);
  ::PostMessage(main, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(main), MAKELPARAM(point.x, point.y));
}
