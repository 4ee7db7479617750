// One analog capture picture must be made well within a frame time (40 ms at 25 fps).
#include <benchmark/benchmark.h>

#include <vector>

#include "drivers/analog_filters.h"

namespace {

void BM_CapturePicture(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<uint8_t> frame(static_cast<size_t>(w) * h * 2);
  int n = 0;
  for (auto _ : state) {
    drivers::DrawCaptureFrame(frame.data(), w, h, false, "Valley Analog 1", "12:34:56", n++);
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CapturePicture)->Args({720, 576})->Args({352, 288})->Unit(benchmark::kMillisecond);

}  // namespace
