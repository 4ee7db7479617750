// Loading the guide's record file: 100 channels of 500 events each (about 29 MB).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "guide/EpgStore.h"
#include "win32/path.h"

namespace {

// Times CEpgStore::Load on a guide file that is written once per process. The static lambda sets
// the home folder before it fills and saves a store, and the benchmark calls MakeHome first so
// that its own store, opened on the same path, has that file to load.
void MakeHome() {
  static bool done = [] {
    auto dir = std::filesystem::temp_directory_path() / "sarn-epg-bench";
    std::filesystem::create_directories(dir);
    win32::SetHomeFolder(dir.string());
    std::vector<EpgEvent> events(500);
    for (size_t i = 0; i < events.size(); ++i) {
      std::memset(&events[i], 0, sizeof(EpgEvent));
      // The day runs from 1 to 28 and wraps: event 27 falls on day 28, event 28 on day 1 again.
      std::snprintf(events[i].startTime, sizeof events[i].startTime, "24,6,%zu 20:00:00", i % 28 + 1);
      std::snprintf(events[i].duration, sizeof events[i].duration, "0:45:00");
      std::snprintf(events[i].title, sizeof events[i].title, "Event %zu", i);
    }
    CEpgStore store("C:\\RecordEpgFile.txt");
    char name[32];
    for (int c = 0; c < 100; ++c) {
      std::snprintf(name, sizeof name, "Channel %d", c);
      store.Merge(name, c + 1, events.data(), static_cast<int>(events.size()));
    }
    return store.Save() != FALSE;
  }();
  (void)done;
}

void BM_LoadEpgFile(benchmark::State& state) {
  MakeHome();
  CEpgStore store("C:\\RecordEpgFile.txt");
  for (auto _ : state) benchmark::DoNotOptimize(store.Load());
  state.counters["channels"] = store.GetCount();
  // Comes to 29,226,404 bytes per load; the 100 and the 500 must follow the counts in MakeHome.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (4 + 100 * (264 + 500 * 584)));
}
BENCHMARK(BM_LoadEpgFile)->Unit(benchmark::kMillisecond);

}  // namespace
