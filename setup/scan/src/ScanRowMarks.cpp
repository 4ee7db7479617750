/*
 * Writes a progress mark into a list row while it is scanned, blanks it afterwards and words the
 * number of services found. The mark is found again by its text, so no row number has to be kept.
 */
#include "scan/ScanRowMarks.h"

#include "app/AppGlobals.h"
#include "app/LanguageKeys.h"
#include "app/LanguageText.h"

namespace {

constexpr char kScanningMark[] = "scanning...";
constexpr int kMarkScrollRow = 10;  // past it the list first scrolls a little
constexpr int kMarkScrollPixels = 10;

}  // namespace

void MarkScanningRow(CListCtrl& list, int row, int column) {
  if (row > kMarkScrollRow) list.Scroll(CSize(0, kMarkScrollPixels));
  list.EnsureVisible(row, FALSE);
  list.SetItemText(row, column, kScanningMark);
}

CString ScanFoundText(const ProgramNode* found) {
  int tv = 0, radio = 0;
  // A video PID other than 0 counts as TV, 0 as radio; a null list gives two zeros.
  for (; found; found = found->pNext) ++(found->videoPid != 0 ? tv : radio);
  CString text;
  text.Format("%dTV, %d %s", tv, radio,
              static_cast<const char*>(GetLanguageText(g_strLanguageFile, kLangRadioServices)));
  return text;
}

void ClearScanningMark(CListCtrl& list, int column) {
  for (int row = 0; row < list.GetItemCount(); ++row) {
    if (list.GetItemText(row, column).CompareNoCase(kScanningMark) != 0) continue;
    list.SetItemText(row, column, "");
    return;
  }
}
