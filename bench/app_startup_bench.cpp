// Start-up of the main program on the default home, headless, to the first
// composed picture of the main window (receivers opened, skin and panels up).
// A first start runs in a process of its own, as the program's start does: this
// benchmark started again in its start-up role, timed from the spawn to the
// picture and set beside a run of the program that exits at once, the floor
// any start pays. Goal: the first start under 0.3 s of wall time.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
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

extern char** environ;

namespace {

constexpr char kStartRole[] = "--first-start";

double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9; }

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return Seconds(t);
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
// picture is composed and the process's CPU time so far goes to the pipe; then
// the frame closes as "--exit-after-start" would close it.
class FirstStartApp : public CViewerApp {
 public:
  explicit FirstStartApp(int pipe) : pipe_(pipe) {}
  BOOL InitInstance() override {
    BOOL started = CViewerApp::InitInstance();
    double cpu = -1;
    if (started && m_pMainWnd && m_pMainWnd->m_hWnd) {
      gdi::Frame picture;
      gdi::ComposeWindow(m_pMainWnd->m_hWnd, &picture);
      benchmark::DoNotOptimize(picture);
      cpu = ProcessCpuSeconds();
      m_pMainWnd->PostMessage(WM_CLOSE);
    }
    [[maybe_unused]] ssize_t n = write(pipe_, &cpu, sizeof cpu);
    close(pipe_);
    return started;
  }

 private:
  int pipe_;
};

int RunFirstStart(int pipe, const char* home) {
  codecs::RegisterCodecLibraries();
  FirstStartApp app(pipe);
  std::string module = "quorvane";
  std::vector<char*> argv = {module.data(), const_cast<char*>("--home"), const_cast<char*>(home), nullptr};
  int argc = 3;
  return AfxWinMain(argc, argv.data(), "quorvane");
}

struct StartFigures {
  double wall = -1;  // from the spawn to the composed picture
  double cpu = -1;   // the process's CPU time by then
};

// Starts this program in its start-up role on home and waits for it to end.
StartFigures SpawnFirstStart(const std::string& home) {
  RuntimeFolder();
  int fds[2];
  if (pipe(fds) != 0) return {};
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string fd = std::to_string(fds[1]);
  std::vector<char*> argv = {const_cast<char*>(self.c_str()), const_cast<char*>(kStartRole),
                             const_cast<char*>(fd.c_str()), const_cast<char*>(home.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  StartFigures figures;
  double cpu = -1;
  if (rc == 0 && read(fds[0], &cpu, sizeof cpu) == static_cast<ssize_t>(sizeof cpu) && cpu >= 0) {
    figures.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.cpu = cpu;
  }
  close(fds[0]);
  int status = 0;
  if (rc == 0 && (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)) return {};
  return figures;
}

// A first start: arg 0 on a new home (filled from the resources, its registry
// written), arg 1 on the home of an earlier run.
void BM_FirstStartToFirstComposedFrame(benchmark::State& state) {
  const bool newHome = state.range(0) == 0;
  std::unique_ptr<sarn::bench::BenchFolder> used;
  if (!newHome) {
    used = std::make_unique<sarn::bench::BenchFolder>("sarn-app-startup-used");
    if (SpawnFirstStart(used->Path()).wall < 0) {
      state.SkipWithError("the frame did not start");
      return;
    }
  }
  double cpu = 0;
  for (auto _ : state) {
    std::unique_ptr<sarn::bench::BenchFolder> fresh;
    if (newHome) fresh = std::make_unique<sarn::bench::BenchFolder>("sarn-app-startup-new");
    const StartFigures f = SpawnFirstStart((newHome ? fresh : used)->Path());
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
  if (argc == 4 && std::strcmp(argv[1], kStartRole) == 0) return RunFirstStart(std::atoi(argv[2]), argv[3]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
