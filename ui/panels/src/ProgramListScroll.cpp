// Scrolling and selecting in the channel list: the panel keeps each
// category's top row and moves its list line by line; clicks, the frame's
// arrow keys and channel changes select rows.
#include <cstdlib>

#include "panels/ProgramListPanel.h"
#include "skin/SkinGroup.h"
#include "skin/SkinMessages.h"
#include "skin/SkinSlider.h"

using namespace programlist;

// Each category's stored top row has to match what its list view shows, because the list is moved
// here only by relative one-line messages and is never asked where it stands. OnListUp and
// OnListDown change the stored row, the list and the slider together, and key moves and channel
// jumps repeat them. A slider drag goes through ScrollListTo, whose caller must store the new row
// itself. Selecting by channel number searches column 1 of the list.
void CProgramListPanel::ScrollListTo(CProgramListCtrl* list, int from, int to) {
  for (; from < to; ++from) list->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  for (; from > to; --from) list->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
}

void CProgramListPanel::OnListUp() {
  CProgramListCtrl* list = GetList(m_category);
  if (!list) return;
  // A reference, so the decrement below writes the category's stored row directly.
  int& top = TopRow(m_category);
  if (top <= 0) return;
  --top;
  list->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  SetSliderPos(kMoveSlider, top);
}

void CProgramListPanel::OnListDown() {
  CProgramListCtrl* list = GetList(m_category);
  if (!list) return;
  int& top = TopRow(m_category);
  // The last top row still fills a page: 25 items at 10 per page stop at 15. A list shorter than a
  // page gives a negative limit and never scrolls.
  if (top >= m_itemCount - m_rowsPerPage) return;
  ++top;
  list->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  SetSliderPos(kMoveSlider, top);
}

LRESULT CProgramListPanel::OnSliderPos(WPARAM wParam, LPARAM lParam) {
  CProgramListCtrl* list = GetList(m_category);
  CSLDWND* slider = skin::SkinControlFrom<CSLDWND>(wParam);
  if (!list || !slider || !m_group) return 0;
  auto sliderOf = [this](UINT id) {
    CSkinObject* o = m_group->FindObjectById(static_cast<int>(id));
    return o ? o->GetSliderWindow() : nullptr;
  };
  int pos = LOWORD(lParam);
  if (slider == sliderOf(kMoveSlider)) {
    int& top = TopRow(m_category);
    ScrollListTo(list, top, pos);
    top = pos;
  } else if (slider == sliderOf(kMoveSlider2) && m_category != kFmCategory) {
    // Also a reference: the loops step the stored position itself, one message per unit, until it
    // equals pos.
    int& x = m_horzPos[CategoryIndex(m_category)];
    for (; x < pos; ++x) list->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    for (; x > pos; --x) list->SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
  }
  return 0;
}

LRESULT CProgramListPanel::OnProgramListClick(WPARAM, LPARAM lParam) {
  const auto* hit = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
  // A negative item means the click hit no row, so the noted rows stay.
  if (!hit || hit->iItem < 0) return 0;
  m_currentRow = hit->iItem;
  if (m_category != kFmCategory) RememberedRow(m_category) = hit->iItem;
  return 0;
}

bool CProgramListPanel::SelectNumber(CProgramListCtrl* list, int number) {
  int count = list->GetItemCount();
  for (int row = 0; row < count; ++row)
    if (std::atoi(list->GetItemText(row, 1)) == number) {
      list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
      list->SetSelectionMark(row);
      return true;
    }
  return false;
}

void CProgramListPanel::SelectChannel(int number) {
  if (!HasLists(1, 7) || m_category == kFmCategory) return;
  if (CProgramListCtrl* list = GetList(m_category)) SelectNumber(list, number);
}

void CProgramListPanel::SelectPlayingChannel(int number) { SelectChannel(number); }

void CProgramListPanel::SelectFmChannel(int number) {
  if (CProgramListCtrl* list = GetList(kFmCategory)) SelectNumber(list, number);
}

void CProgramListPanel::SelectChannelAndScrollTop(int number) {
  CProgramListCtrl* list = GetList(m_category);
  if (!list) return;
  TopRow(m_category) = 0;
  if (list->GetItemCount() == 0 || !SelectNumber(list, number)) return;
  int row = list->GetSelectionMark();
  // One line up per item is enough to reach the top from any offset, matching the zero stored
  // above.
  for (int n = list->GetItemCount(); n > 0; --n) list->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  SetSliderPos(kMoveSlider, 0);
  // Row 12 with 10 rows per page needs 12 - 10 + 1 = 3 steps, which makes it the bottom row. Rows
  // 0 to 9 need none.
  for (int n = row - m_rowsPerPage + 1; row >= m_rowsPerPage && n > 0; --n) OnListDown();
}

void CProgramListPanel::RestoreSelection() {
  if (!HasLists(1, 8)) return;
  CProgramListCtrl* list = GetList(m_category);
  if (!list) return;
  int row = RememberedRow(m_category);
  list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  list->SetSelectionMark(row);
}

void CProgramListPanel::MoveSelection(int code) {
  if (code < 2 || code > 5 || m_category == kFmCategory) return;
  CProgramListCtrl* list = GetList(m_category);
  if (!list) return;
  int count = list->GetItemCount();
  if (count == 0) return;
  int& row = RememberedRow(m_category);
  // Both directions wrap: past the last row comes row 0, and before row 0 comes the last.
  if (code == 3 || code == 5) row = row >= count - 1 ? 0 : row + 1;
  else row = row <= 0 ? count - 1 : row - 1;
  m_currentRow = row;
  // A copy, because OnListUp and OnListDown change the stored top row while the loops' conditions
  // and counts need the old one. With top 15, wrapping to row 0 takes 15 steps up.
  int top = TopRow(m_category);
  for (int n = top - row; row < top && n > 0; --n) OnListUp();
  for (int n = row - (top + m_rowsPerPage) + 1; row >= top + m_rowsPerPage && n > 0; --n) OnListDown();
  RestoreSelection();
}
