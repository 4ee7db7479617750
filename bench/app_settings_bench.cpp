// Cost of the frame's registry settings: LoadSettings reads about 150 values
// at start, and SaveSettings runs after every channel change.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/MainFrameSettings.h"
#include "win32/path.h"
#include "win32/registry.h"

namespace {

void MakeHome() {
  static bool done = [] {
    auto dir = std::filesystem::temp_directory_path() / "sarn-app-settings-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    win32::SetHomeFolder(dir.string());
    CMainFrameSettings frame;
    frame.SetRecordPassword("secret");
    frame.SaveSettings();  // every value present, as after the first run
    return true;
  }();
  (void)done;
}

void BM_LoadSettings(benchmark::State& state) {
  MakeHome();
  for (auto _ : state) {
    CMainFrameSettings frame;
    frame.LoadSettings();
    benchmark::DoNotOptimize(frame.m_nVolume);
  }
}
BENCHMARK(BM_LoadSettings);

void BM_SaveSettings(benchmark::State& state) {
  MakeHome();
  CMainFrameSettings frame;
  frame.LoadSettings();
  for (auto _ : state) frame.SaveSettings();
}
BENCHMARK(BM_SaveSettings);

}  // namespace
