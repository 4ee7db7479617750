// Start-up of the main program on the default home, headless, to the first
// composed picture of the main window (receivers opened, skin and panels up).
// A first start runs in a process of its own, as the program's start does: this
// benchmark started again in its start-up role, timed from its start to the
// picture and set beside a run of the program that exits at once, the floor
// any start pays. Goal: the first start under 0.3 s of wall time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "bench_folder.h"
#include "codecs/builtins.h"
#include "drivers/receiver_state.h"
#include "gdi/paint.h"
#include "mfc/app.h"
#include "win32/home.h"
#include "win32/message.h"
#include "win32/path.h"
#include "win32/registry.h"

namespace {

constexpr char kStartRole[] = "--first-start";

// The steady clock is the system's monotonic clock: one time line for every process.
int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The program beside this benchmark.
std::filesystem::path ProgramPath() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quorvane";
}

// Named objects of the starts stay out of other programs' runtime folder, so a
// program running beside the benchmark does not hold the single-instance mutex.
const std::string& RuntimeFolder() {
  static sarn::bench::BenchFolder folder("sarn-app-startup-runtime");
  static bool set = setenv("SARNOVITE_RUNTIME_DIR", folder.Path().c_str(), 1) == 0;
  (void)set;
  return folder.Path();
}

// The start-up role: the program's start (its main and the class library's
// WinMain) with one step added: once InitInstance has shown the frame, its
// picture is composed, and that moment and the process's CPU time so far go to
// the figures file; then the frame closes as "--exit-after-start" would close it.
class FirstStartApp : public CViewerApp {
 public:
  explicit FirstStartApp(std::string figures) : figures_(std::move(figures)) {}
  BOOL InitInstance() override {
    BOOL started = CViewerApp::InitInstance();
    if (started && m_pMainWnd && m_pMainWnd->m_hWnd) {
      gdi::Frame picture;
      gdi::ComposeWindow(m_pMainWnd->m_hWnd, &picture);
      benchmark::DoNotOptimize(picture);
      const int64_t composed = SteadyNs();
      const double cpu = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
      std::ofstream(figures_) << composed << ' ' << cpu << '\n';
      m_pMainWnd->PostMessage(WM_CLOSE);
    }
    return started;
  }

 private:
  std::string figures_;
};

int RunFirstStart(const char* figures, const char* home) {
  codecs::RegisterCodecLibraries();
  FirstStartApp app(figures);
  std::string module = "quorvane";
  std::vector<char*> argv = {module.data(), const_cast<char*>("--home"), const_cast<char*>(home), nullptr};
  int argc = 3;
  return AfxWinMain(argc, argv.data(), "quorvane");
}

struct StartFigures {
  double wall = -1;  // from the start of the process to the composed picture
  double cpu = -1;   // the process's CPU time by then
};

// Runs this program in its start-up role on home and waits for it to end.
StartFigures RunFirstStartProcess(const std::string& home) {
  const std::string& runtime = RuntimeFolder();
  const std::string figures = runtime + "/figures";
  std::filesystem::remove(figures);
  const std::string command = std::filesystem::read_symlink("/proc/self/exe").string() + " " + kStartRole + " '" +
                              figures + "' '" + home + "' >/dev/null";
  const int64_t start = SteadyNs();
  if (std::system(command.c_str()) != 0) return {};
  int64_t composed = 0;
  StartFigures out;
  if (!(std::ifstream(figures) >> composed >> out.cpu)) return {};
  out.wall = static_cast<double>(composed - start) * 1e-9;
  return out;
}

// A first start: arg 0 on a new home (filled from the resources, its registry
// written), arg 1 on the home of an earlier run.
void BM_FirstStartToFirstComposedFrame(benchmark::State& state) {
  const bool newHome = state.range(0) == 0;
  std::unique_ptr<sarn::bench::BenchFolder> used;
  if (!newHome) {
    used = std::make_unique<sarn::bench::BenchFolder>("sarn-app-startup-used");
    if (RunFirstStartProcess(used->Path()).wall < 0) {
      state.SkipWithError("the frame did not start");
      return;
    }
  }
  double cpu = 0;
  for (auto _ : state) {
    std::unique_ptr<sarn::bench::BenchFolder> fresh;
    if (newHome) fresh = std::make_unique<sarn::bench::BenchFolder>("sarn-app-startup-new");
    const StartFigures f = RunFirstStartProcess((newHome ? fresh : used)->Path());
    if (f.wall < 0) {
      state.SkipWithError("the frame did not start");
      break;
    }
    state.SetIterationTime(f.wall);
    cpu += f.cpu;
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstStartToFirstComposedFrame)
    ->ArgName("used_home")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);

// The program started and ended at once ("--version"), as a separate process.
void BM_ProgramThatExitsAtOnce(benchmark::State& state) {
  const std::string command = ProgramPath().string() + " --version >/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the program did not run");
      break;
    }
  }
}
BENCHMARK(BM_ProgramThatExitsAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string& WarmHome() {
  static sarn::bench::BenchFolder folder("sarn-app-startup-bench");
  static bool ready = [] {
    RuntimeFolder();
    win32::SetHomeFolder(folder.Path());
    win32::PopulateHome(folder.Path());
    drivers::ReloadInstalledHardware();
    codecs::RegisterCodecLibraries();
    return true;
  }();
  (void)ready;
  return folder.Path();
}

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// Starts repeated in one process, whose fonts, skin pictures and stream-filter
// servers the first of them left loaded: what a start costs beyond those.
void BM_RepeatedStartToFirstComposedFrame(benchmark::State& state) {
  WarmHome();
  for (auto _ : state) {
    g_bExitRequested = FALSE;
    CViewerApp app;
    if (!app.InitInstance() || !app.m_pMainWnd) {
      state.SkipWithError("the frame did not start");
      break;
    }
    gdi::Frame picture;
    gdi::ComposeWindow(app.m_pMainWnd->m_hWnd, &picture);
    benchmark::DoNotOptimize(picture);
    state.PauseTiming();
    app.m_pMainWnd->DestroyWindow();
    Pump();
    CWnd::DeleteTempMap();
    app.ExitInstance();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RepeatedStartToFirstComposedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kStartRole) == 0) return RunFirstStart(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
