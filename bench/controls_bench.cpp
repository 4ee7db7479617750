// Cost of the lists the channel and recording dialogs fill: a report view of
// every service with its columns, sorted by a column's callback, and a sorted
// combo box of channel names; sorted inserts beside the same unsorted ones.
#include <benchmark/benchmark.h>

#include <string>

#include "win32/commctrl.h"

namespace {

// Times filling list views and combo boxes through window messages, as a dialog would. Each
// iteration creates a control under one shared parent, fills it with names from Name and destroys
// it, so creation and destruction count too. The parent is made on first use, after the control
// classes are registered, and stays for the whole run. One benchmark sorts a full list afterwards
// through ByData; the other two compare inserting with and without a sort style.
HWND Parent() {
  static HWND h = [] {
    win32::RegisterControlClasses();
    return CreateWindowEx(0, WC_STATIC, "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  }();
  return h;
}

// 100003 is prime, so the numbers do not repeat below that many items, and they come out of order:
// i = 12 gives 95028, i = 13 gives 102947 - 100003 = 2944.
std::string Name(int i) { return "Service " + std::to_string((i * 7919) % 100003); }

int CALLBACK ByData(LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : a > b ? 1 : 0; }

void BM_ListViewFillAndSort(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    HWND l = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | LVS_REPORT, 0, 0, 600, 400, Parent(), nullptr, nullptr,
                            nullptr);
    for (int c = 0; c < 4; ++c) {
      LVCOLUMN col{LVCF_WIDTH, 0, 100, nullptr, 0, 0, 0, 0};
      SendMessage(l, LVM_INSERTCOLUMN, c, reinterpret_cast<LPARAM>(&col));
    }
    for (int i = 0; i < rows; ++i) {
      std::string name = Name(i);
      LVITEM it{};
      it.mask = LVIF_TEXT | LVIF_PARAM;
      it.iItem = i;
      it.pszText = name.data();
      // The same number as in the row's name, kept as an integer so that ByData can compare rows
      // without reading text.
      it.lParam = (i * 7919) % 100003;
      // The other columns are filled by the row index the control returns, not by the one asked
      // for.
      int at = static_cast<int>(SendMessage(l, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)));
      for (int c = 1; c < 4; ++c) {
        LVITEM sub{};
        sub.iSubItem = c;
        sub.pszText = name.data();
        SendMessage(l, LVM_SETITEMTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
      }
    }
    // The rows went in scattered order, so the sort has real work; the 0 is the callback's unused
    // third argument.
    SendMessage(l, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(ByData));
    DestroyWindow(l);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ListViewFillAndSort)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// Args: sorted (CBS_SORT / LVS_SORTASCENDING) or not, the reference; item count.
void BM_ComboFill(benchmark::State& state) {
  const bool sorted = state.range(0) != 0;
  const int items = static_cast<int>(state.range(1));
  for (auto _ : state) {
    HWND c = CreateWindowEx(0, WC_COMBOBOX, "", WS_CHILD | CBS_DROPDOWNLIST | (sorted ? CBS_SORT : 0), 0, 0, 200, 200,
                            Parent(), nullptr, nullptr, nullptr);
    for (int i = 0; i < items; ++i) {
      std::string name = Name(i);
      SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    DestroyWindow(c);
  }
  state.SetItemsProcessed(state.iterations() * items);
}
// Gives four runs, each size with and without sorting, so the cost of sorted inserts shows as the
// difference at equal size.
BENCHMARK(BM_ComboFill)->ArgNames({"sorted", "items"})->ArgsProduct({{0, 1}, {1000, 10000}})->Unit(benchmark::kMillisecond);

void BM_ListViewInsert(benchmark::State& state) {
  const bool sorted = state.range(0) != 0;
  const int rows = static_cast<int>(state.range(1));
  for (auto _ : state) {
    HWND l = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | LVS_REPORT | (sorted ? LVS_SORTASCENDING : 0), 0, 0, 600,
                            400, Parent(), nullptr, nullptr, nullptr);
    LVCOLUMN col{LVCF_WIDTH, 0, 100, nullptr, 0, 0, 0, 0};
    SendMessage(l, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
    for (int i = 0; i < rows; ++i) {
      std::string name = Name(i);
      LVITEM it{};
      // No lParam is stored, since no callback sorts this list.
      it.mask = LVIF_TEXT;
      it.iItem = i;
      it.pszText = name.data();
      SendMessage(l, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
    DestroyWindow(l);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ListViewInsert)->ArgNames({"sorted", "rows"})->ArgsProduct({{0, 1}, {1000, 10000}})->Unit(benchmark::kMillisecond);

}  // namespace
