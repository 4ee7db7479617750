// The index of the page files present: one row per page 100..899 of at most
// 64 subpage numbers in ascending order, free slots -1. Entries are added by
// rescans of the data folder and never removed.
#pragma once

#include <functional>

namespace norvue {

class CPageIndex {
 public:
  static constexpr int kPages = 800;
  static constexpr int kSlots = 64;

  CPageIndex();
  // Inserts a subpage in order; false when the page is out of range, listed, or its row full.
  bool Add(int page, int subpage);
  // Lists the folder's "*.dat" files of the page-file form into the index;
  // pageSeen runs for the page of every name added.
  void Rescan(const char* folder, const std::function<void(int page)>& pageSeen);
  const int* Row(int page) const;           // the page's 64 slots, or null out of range
  bool Listed(int page, int subpage) const;  // the subpage is in the page's row
  int SlotOf(int page, int subpage) const;   // its slot, -1 when not listed
  int First(int page) const;                 // first listed subpage, -1 when none
  int Last(int page) const;                  // last listed subpage, -1 when none
  int Count(int page) const;                 // listed subpages

 private:
  int m_rows[kPages][kSlots];
};

}  // namespace norvue
