// The string list that list boxes and combo boxes keep: sorted adds,
// unsorted inserts, item data, prefix and exact searches that wrap around.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ctl_internal.h"

namespace win32::ctl {

struct ListItem {
  std::string text;
  ULONG_PTR data = 0;
  bool selected = false;
};

class ItemList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  ListItem& At(int i) { return *items_[static_cast<size_t>(i)]; }

  // Sorted: after the last item that compares less or equal, without regard to case.
  int Add(const std::string& text, bool sorted) {
    size_t at = items_.size();
    if (sorted)
      at = static_cast<size_t>(std::upper_bound(items_.begin(), items_.end(), text,
                                                [](const std::string& t, const std::unique_ptr<ListItem>& item) {
                                                  return CompareNoCase(t, item->text) < 0;
                                                }) -
                               items_.begin());
    items_.insert(items_.begin() + static_cast<long>(at), std::make_unique<ListItem>(ListItem{text}));
    return static_cast<int>(at);
  }
  // -1 appends; past the end fails.
  int Insert(int index, const std::string& text) {
    if (index == -1) index = Count();
    if (index < 0 || index > Count()) return -1;
    items_.insert(items_.begin() + index, std::make_unique<ListItem>(ListItem{text}));
    return index;
  }
  bool Delete(int index) {
    if (!Valid(index)) return false;
    items_.erase(items_.begin() + index);
    return true;
  }
  void Clear() { items_.clear(); }
  // An item holding data, searched as Find does; -1 when absent.
  int FindData(int start, ULONG_PTR data) const {
    int n = Count();
    int from = (start < -1 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
      int i = (from + k) % n;
      if (items_[static_cast<size_t>(i)]->data == data) return i;
    }
    return -1;
  }
  // Searches after start (-1: from the top) and wraps around; -1 when absent.
  int Find(int start, const std::string& text, bool exact) const {
    int n = Count();
    if (n == 0) return -1;
    int from = (start < -1 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
      int i = (from + k) % n;
      const std::string& t = items_[static_cast<size_t>(i)]->text;
      if (exact ? CompareNoCase(t, text) == 0 : PrefixNoCase(t, text)) return i;
    }
    return -1;
  }

 private:
  std::vector<std::unique_ptr<ListItem>> items_;  // by pointer: an insert shifts 8 bytes an item
};

}  // namespace win32::ctl
