// Sorting the channel list: the sort buttons cycle the sort column in their
// direction, the comparison orders rows by number, name or class, and the
// buttons' tooltips tell what the next press does.
#include <cstdlib>
#include <vector>

#include "app/LanguageText.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "mfc/controls.h"
#include "panels/ProgramListPanel.h"

using namespace programlist;

namespace {

// What the comparison reads while one list is sorted; indexed by the rows' item data.
struct SortValues {
  int column = 1;
  int direction = 1;
  std::vector<int> numbers;
  std::vector<CString> texts;
};

int CALLBACK CompareProgramRows(LPARAM a, LPARAM b, LPARAM data) {
  const auto* v = reinterpret_cast<const SortValues*>(data);
  auto i = static_cast<size_t>(a), j = static_cast<size_t>(b);
  int result;
  if (v->column == 1) {
    int x = i < v->numbers.size() ? v->numbers[i] : 0, y = j < v->numbers.size() ? v->numbers[j] : 0;
    result = x == y ? 0 : x < y ? -1 : 1;
  } else {
    const CString empty;
    const CString& x = i < v->texts.size() ? v->texts[i] : empty;
    const CString& y = j < v->texts.size() ? v->texts[j] : empty;
    result = x.CompareNoCase(y);
  }
  return v->direction == 1 ? result : -result;
}

}  // namespace

void CProgramListPanel::SortCurrentList() {
  CProgramListCtrl* list = GetList(m_category);
  if (!list || !m_frame) return;
  if (m_category == kAnalogCategory) {
    FillCategoryList(m_category);
    SetPressed(kAscend, TRUE);
    SetPressed(kDescend, FALSE);
    m_frame->m_nRecFavListAscend = 0;
    UpdateFilterButtons();
    return;
  }
  SortValues values;
  values.column = m_frame->m_nAscendTimes;
  values.direction = m_frame->m_nAscend;
  int mark = list->GetSelectionMark();
  int noted = mark >= 0 ? std::atoi(list->GetItemText(mark, 1)) : 0;
  FillCategoryList(m_category);
  int count = list->GetItemCount();
  for (int row = 0; row < count; ++row) {
    auto index = static_cast<size_t>(list->GetItemData(row));
    if (values.column == 1) {
      if (values.numbers.size() <= index) values.numbers.resize(index + 1);
      values.numbers[index] = std::atoi(list->GetItemText(row, 1));
    } else {
      if (values.texts.size() <= index) values.texts.resize(index + 1);
      values.texts[index] = list->GetItemText(row, values.column == 2 ? 2 : 3);
    }
  }
  list->SortItems(&CompareProgramRows, reinterpret_cast<DWORD_PTR>(&values));
  list->SetItemState(-1, 0, LVIS_SELECTED);
  for (int row = 0; row < count; ++row)
    if (std::atoi(list->GetItemText(row, 1)) == noted) {
      list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
      list->SetSelectionMark(row);
      break;
    }
}

// A sort button: pressed again in its own direction it moves on to the next
// sort column, otherwise it turns the direction and keeps the column.
void CProgramListPanel::OnSortButton(int direction) {
  if (m_category == kAnalogCategory || !m_frame || !HasLists(1, 8)) return;
  if (m_frame->m_nAscend == direction) m_sortColumn = NextSortColumn(m_sortColumn);
  bool ascending = direction == 1;
  Sorted(ascending ? kAscend : kDescend, ascending ? kDescend : kAscend, direction);
  for (int c = 1; c <= (ascending ? 8 : 7); ++c) TopRow(c) = 0;
  SortCurrentList();
}

// The pressed sort button, the direction and the settings after a sort button.
void CProgramListPanel::Sorted(UINT pressed, UINT released, int direction) {
  SetPressed(pressed, TRUE);
  SetPressed(released, FALSE);
  m_frame->m_nRecFavListAscend = direction == 1 ? 0 : 1;
  UpdateFilterButtons();
  SetSliderPos(kMoveSlider, 0);
  m_frame->m_nAscend = direction;
  m_frame->m_nAscendTimes = m_sortColumn;
}

void CProgramListPanel::OnAscend() { OnSortButton(1); }

void CProgramListPanel::OnDescend() { OnSortButton(2); }

LRESULT CProgramListPanel::OnSkinButtonHover(WPARAM wParam, LPARAM lParam) {
  auto id = static_cast<UINT>(wParam);
  if ((id != kAscend && id != kDescend) || !m_frame || !m_tooltip || !m_tooltip->GetSafeHwnd()) return 0;
  CString key = SortTooltipKey(id, m_frame->m_nAscend, m_frame->m_nAscendTimes);
  if (key.IsEmpty()) return 0;
  m_tooltip->Activate(TRUE);
  if (CWnd* button = CWnd::FromHandle(reinterpret_cast<HWND>(lParam)))
    m_tooltip->UpdateTipText(GetLanguageText(g_strLanguageFile, key), button);
  return 0;
}
