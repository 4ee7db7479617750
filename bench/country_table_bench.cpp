// Reading the country and channel tables, which every scan page does when it
// opens: the shipped file, and the largest file a download may bring (1024
// countries naming 256 tables of 1024 rows, within the 4 MiB read); and
// publishing a cable table to the TV-autotune keys.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_folder.h"
#include "scan/CountryTable.h"
#include "win32/home.h"
#include "win32/path.h"

namespace {

sarn::bench::BenchFolder& Home() {
  static sarn::bench::BenchFolder folder("sarn-country-table-bench");
  static bool made = [] {
    win32::SetHomeFolder(folder.Path());
    std::filesystem::copy_file(win32::ResourceFolder() + "/home/KXDB_NEW.txt", folder.File("KXDB_NEW.txt"));
    std::ofstream big(folder.File("big.txt"), std::ios::binary);
    big << "COUNTRYLIST\r\nBEGIN\r\n";
    for (int c = 0; c < 1024; ++c)
      big << c << ", CAB_" << c % 256 << ", AnalogVideo_PAL_B, BRO_" << (c + 1) % 256 << ", AnalogVideo_PAL_G, DIG_"
          << (c + 2) % 256 << ", Country " << c << ", 0, 1\r\n";
    big << "END\r\n";
    for (const char* kind : {"CAB_", "BRO_", "DIG_"})
      for (int t = 0; t < 86; ++t) {
        big << kind << t << "\r\nBEGIN\r\n";
        for (int r = 0; r < 1024; ++r) big << 100000 + r * 1000 << ", " << r % 999 + 1 << "\r\n";
        big << "END\r\n";
      }
    return true;
  }();
  (void)made;
  return folder;
}

void Load(benchmark::State& state, const char* file) {
  Home();
  for (auto _ : state) {
    CCountryTable table;
    benchmark::DoNotOptimize(table.LoadCountryList(file));
    state.counters["tables"] = table.m_nTableCount;
  }
}

void BM_LoadShippedCountryFile(benchmark::State& state) { Load(state, "C:\\KXDB_NEW.txt"); }
BENCHMARK(BM_LoadShippedCountryFile)->Unit(benchmark::kMillisecond);

void BM_LoadLargestDownloadedFile(benchmark::State& state) { Load(state, "C:\\big.txt"); }
BENCHMARK(BM_LoadLargestDownloadedFile)->Unit(benchmark::kMillisecond);

void BM_PublishCableTableToTvAutoTune(benchmark::State& state) {
  Home();
  CCountryTable table;
  table.LoadCountryList("C:\\KXDB_NEW.txt");
  for (auto _ : state) benchmark::DoNotOptimize(table.GetChannelTable(table.GetTableList(), "F_UNI_CABLE", 0));
}
BENCHMARK(BM_PublishCableTableToTvAutoTune)->Unit(benchmark::kMicrosecond);

}  // namespace
