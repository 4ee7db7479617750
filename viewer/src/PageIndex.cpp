/*
 * Keeps a row of subpage numbers for each page, in rising order and closed by -1 unless the row is
 * full. Rescan fills the rows from file names through Add, and the lookups walk a row up to its
 * first -1.
 */
#include "viewer/PageIndex.h"

#include <string>

#include "viewer/PageFileName.h"
#include "win32/find.h"

namespace norvue {

CPageIndex::CPageIndex() {
  for (auto& row : m_rows)
    for (int& slot : row) slot = -1;
}

const int* CPageIndex::Row(int page) const {
  if (page < kFirstPage || page > kLastPage) return nullptr;
  return m_rows[page - kFirstPage];
}

// False means nothing changed: a number out of range, a subpage already listed or a full row.
bool CPageIndex::Add(int page, int subpage) {
  if (page < kFirstPage || page > kLastPage || subpage < 0) return false;
  int* row = m_rows[page - kFirstPage];
  int at = 0;
  while (at < kSlots && row[at] != -1 && row[at] < subpage) ++at;
  if (at < kSlots && row[at] == subpage) return false;
  // A used last slot means the row is full; shifting would push out its highest subpage.
  if (row[kSlots - 1] != -1) return false;
  // Shifts from the end so nothing is overwritten early: adding 2 to 1, 3 moves 3 up and gives 1,
  // 2, 3.
  for (int i = kSlots - 1; i > at; --i) row[i] = row[i - 1];
  row[at] = subpage;
  return true;
}

void CPageIndex::Rescan(const char* folder, const std::function<void(int page)>& pageSeen) {
  // The folder must end in a separator, since the pattern is joined straight on to it.
  std::string pattern = std::string(folder) + "*.dat";
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    int page = 0, subpage = 0;
    // In a do-while, continue goes to the FindNextFileA test, so a foreign name is passed over and
    // the scan goes on.
    if (!ParsePageFileName(data.cFileName, &page, &subpage)) continue;
    if (Add(page, subpage) && pageSeen) pageSeen(page);
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

bool CPageIndex::Listed(int page, int subpage) const { return SlotOf(page, subpage) >= 0; }

int CPageIndex::SlotOf(int page, int subpage) const {
  const int* row = Row(page);
  if (!row) return -1;
  for (int i = 0; i < kSlots && row[i] != -1; ++i)
    if (row[i] == subpage) return i;
  return -1;
}

int CPageIndex::First(int page) const {
  const int* row = Row(page);
  return row ? row[0] : -1;
}

int CPageIndex::Last(int page) const {
  const int n = Count(page);
  return n ? Row(page)[n - 1] : -1;
}

int CPageIndex::Count(int page) const {
  const int* row = Row(page);
  int n = 0;
  while (row && n < kSlots && row[n] != -1) ++n;
  return n;
}

}  // namespace norvue
