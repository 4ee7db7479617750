// Channel scans of the simulated air through the device manager, on the
// virtual clock, which moves on only once every thread it woke waits on it
// again. Per transponder: waits_ms, the virtual time the scan spent in the
// waits it is set (the tune's lock polls, the pause after the tune, the
// collection's polls); own_ms, our own work: the processor time of the
// process during the scan less that of the same steps of the clock with no
// scan running (the receivers' monitors still wake), which leaves the scan
// thread, the simulated receiver it drives and the window's handling of its
// messages (the air's streams are made and read before); real_ms, the real
// time per transponder. own_pct = own_ms /
// waits_ms (goal: at most 5). BM_ScanHardCarriers scans carriers whose tables
// never come or that carry no services, and fails when one transponder took
// more than 15 s of virtual time (max_step_virtual_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProgramRecord.h"
#include "app/ScanParams.h"
#include "bench_folder.h"
#include "codecs/decoders.h"
#include "devices/DeviceManager.h"
#include "devices/DeviceMessages.h"
#include "devices/DeviceStates.h"
#include "devices/ScanItem.h"
#include "drivers/air_start.h"
#include "drivers/dvb_tuned_stream.h"
#include "drivers/receiver_state.h"
#include "drivers/ts_generator.h"
#include "sarn/clock_step.h"
#include "scan_edge_air.h"
#include "win32/clock.h"
#include "win32/home.h"
#include "win32/path.h"
#include "win32/sync.h"
#include "win32/window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kStepLimitMs = 15000;
// The waits the scan is set are multiples of 25 ms from a step of the clock.
constexpr int kClockStepMs = 25;

std::string DefaultAir() {
  std::ifstream in(win32::ResourceFolder() + "/home/hardware.ini");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the scan sent, as the frame's window takes it.
struct Seen {
  bool done = false;
  int services = 0;
  uint64_t stepStartMs = 0;
  uint64_t maxStepMs = 0;
};
Seen g_seen;

LRESULT CALLBACK Window(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_SCAN_PROGRESS:
      g_seen.stepStartMs = win32::ClockMs();
      return 0;
    case WM_SCAN_RESULT:
      g_seen.maxStepMs = std::max(g_seen.maxStepMs, win32::ClockMs() - g_seen.stepStartMs);
      g_seen.services += static_cast<int>(l);
      for (auto* node = reinterpret_cast<ProgramNode*>(w); node;) {
        ProgramNode* next = node->pNext;
        delete node;
        node = next;
      }
      return 0;
    case WM_SCAN_DONE:
      g_seen.done = true;
      return 0;
    default:
      return m >= WM_USER ? 0 : DefWindowProc(h, m, w, l);
  }
}

void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

// One step of the virtual clock, done once the threads it woke wait again;
// what they send meanwhile is handled.
// It waits without spinning, so the processor time is the threads' own.
void StepClock() { sarn::test::StepClockPumping(kClockStepMs, Pump); }

double CpuMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A home with an air (its folder kept for the program's run, so its streams
// are made once, before the clock runs) and the receivers found on the
// virtual clock.
class ScanHome {
 public:
  ScanHome(const sarn::bench::BenchFolder& dir, const std::string& air) {
    win32::SetHomeFolder(dir.Path());
    if (!std::ifstream(dir.File("hardware.ini"))) std::ofstream(dir.File("hardware.ini")) << air;
    drivers::ConfigError error;
    if (!drivers::ReloadInstalledHardware(&error)) {
      error_ = error.Text();
      return;
    }
    auto config = drivers::InstalledHardware();
    // Each stream is made and read once, and kept read: that is the air's work, not the scan's.
    for (const auto& [name, mux] : config->multiplexes) {
      std::string path;
      if (!drivers::CachedTransportStream(mux, drivers::AirCacheFolder(), &path, &error_)) return;
      streams_.push_back(drivers::LoadStreamFile(path, &error_));
      if (!streams_.back()) return;
    }
    codecs::RegisterBuiltinCodecFilters();
    WNDCLASS wc{};
    wc.lpfnWndProc = Window;
    wc.lpszClassName = "ScanBenchWindow";
    RegisterClass(&wc);
    window_ = CreateWindowEx(0, "ScanBenchWindow", "", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    for (HWND& v : videos_)
      v = CreateWindowEx(0, "ScanBenchWindow", "", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    win32::UseVirtualClock(true);
    manager_.SetWindows(window_, videos_, 5);
    if (!manager_.DiscoverDevices()) error_ = "no receiver starts";
  }
  ~ScanHome() {
    manager_.ReleaseDevices();
    win32::UseVirtualClock(false);
    for (HWND v : videos_) DestroyWindow(v);
    DestroyWindow(window_);
    UnregisterClass("ScanBenchWindow", nullptr);
  }
  const std::string& Error() const { return error_; }
  CDeviceManager& Manager() { return manager_; }

  // Runs one scan to its end; false when it did not end within an hour of virtual time.
  bool Scan(int kind, const ScanParams& block, ScanItem* list) {
    g_seen = {};
    manager_.SetScanKind(kind);
    manager_.StartScan(reinterpret_cast<const int32_t*>(&block), list);
    const int device = manager_.GetScanningDevice();
    if (HANDLE start = manager_.GetScanEvent()) SetEvent(start);
    const uint64_t startMs = win32::ClockMs();
    while (!g_seen.done) {
      if (win32::ClockMs() - startMs > 3600000) return false;
      StepClock();
    }
    for (int i = 0; i < 100 && manager_.GetDeviceState(device) == kStateScanning; ++i) StepClock();
    return true;
  }

 private:
  std::string error_;
  std::vector<std::shared_ptr<const drivers::TunedStream>> streams_;
  HWND window_ = nullptr;
  HWND videos_[5] = {};
  CDeviceManager manager_;
};

std::vector<ScanItem> Linked(std::vector<ScanItem> items) {
  for (size_t i = 0; i + 1 < items.size(); ++i) items[i].next = &items[i + 1];
  return items;
}

struct KindScan {
  const char* name;
  int kind;
  ScanParams block;
  std::vector<ScanItem> items;
  int services;  // what the default air has on them
};

std::vector<KindScan> DefaultAirScans() {
  ScanParams satellite{};
  satellite.lnbType = 1;
  satellite.lnbFrequency1 = 9750;
  satellite.lnbFrequency2 = 10600;
  satellite.switchPort = 1;
  satellite.lnbPower = 1;
  return {
      {"terrestrial", 1, ScanParams{}, {ScanItem{474000, 8}, ScanItem{522000, 8}, ScanItem{618000, 8}}, 6},
      {"cable", 3, ScanParams{}, {ScanItem{346000, 6900, 256}, ScanItem{354000, 6900, 64}}, 5},
      {"open cable", 10, ScanParams{}, {ScanItem{555000, 5361, 256}}, 2},
      {"satellite", 4, satellite, {ScanItem{11494, 22000, 1}, ScanItem{12188, 27500, 1}}, 5},
  };
}

// Scans the default air's transponders of one kind (the range's argument indexes DefaultAirScans).
void BM_ScanDefaultAir(benchmark::State& state) {
  static const sarn::bench::BenchFolder dir("sarn-scan-bench");
  ScanHome home(dir, DefaultAir());
  if (!home.Error().empty()) {
    state.SkipWithError(home.Error().c_str());
    return;
  }
  const KindScan scan = DefaultAirScans().at(static_cast<size_t>(state.range(0)));
  state.SetLabel(scan.name);
  double realMs = 0, virtualMs = 0, ownMs = 0;
  int64_t transponders = 0;
  for (auto _ : state) {
    std::vector<ScanItem> items = Linked(scan.items);
    const uint64_t startMs = win32::ClockMs();
    const auto start = Clock::now();
    const double cpu = CpuMs();
    if (!home.Scan(scan.kind, scan.block, items.data())) {
      state.SkipWithError("the scan does not end");
      return;
    }
    const double ms = MsSince(start);
    const double scanCpu = CpuMs() - cpu;
    state.SetIterationTime(ms / 1000);
    const uint64_t scanned = win32::ClockMs() - startMs;
    // The same virtual time again without a scan.
    const double idle = CpuMs();
    for (uint64_t t = 0; t < scanned; t += kClockStepMs) StepClock();
    ownMs += scanCpu - (CpuMs() - idle);
    if (g_seen.services != scan.services) {
      state.SkipWithError("the scan does not find the air's services");
      return;
    }
    realMs += ms;
    virtualMs += static_cast<double>(scanned);
    transponders += static_cast<int64_t>(items.size());
  }
  if (transponders) {
    const double n = static_cast<double>(transponders);
    state.counters["waits_ms"] = virtualMs / n;
    state.counters["own_ms"] = ownMs / n;
    state.counters["real_ms"] = realMs / n;
    state.counters["own_pct"] = 100.0 * ownMs / virtualMs;
  }
}
BENCHMARK(BM_ScanDefaultAir)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Carriers that send nothing a scan can finish on: no transponder may hold it longer than the limit.
void BM_ScanHardCarriers(benchmark::State& state) {
  static const sarn::bench::BenchFolder dir("sarn-scan-bench-hard");
  ScanHome home(dir, devicetest::kScanEdgeAir);
  if (!home.Error().empty()) {
    state.SkipWithError(home.Error().c_str());
    return;
  }
  home.Manager().SetOffsetSearchAll(TRUE);
  home.Manager().SetWeakSignalLimitsAll(1, 0, 0);
  uint64_t maxStepMs = 0;
  for (auto _ : state) {
    std::vector<ScanItem> items = Linked({ScanItem{474000, 8}, ScanItem{522000, 8}, ScanItem{546000, 8},
                                          ScanItem{554000, 8}, ScanItem{570000, 8}, ScanItem{578000, 8}});
    const auto start = Clock::now();
    if (!home.Scan(1, ScanParams{}, items.data())) {
      state.SkipWithError("the scan does not end");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    maxStepMs = std::max(maxStepMs, g_seen.maxStepMs);
  }
  state.counters["max_step_virtual_ms"] = static_cast<double>(maxStepMs);
  if (maxStepMs > kStepLimitMs) state.SkipWithError("a transponder took longer than 15 s of virtual time");
}
BENCHMARK(BM_ScanHardCarriers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
