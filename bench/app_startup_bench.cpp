// Start-up of the main program on the default home, headless: from the
// application's InitInstance to the first composed picture of the main window
// (receivers opened, skin and panels up). Beside it, a run of the program that
// exits at once, the floor any start pays. Goal: the start-up under 0.3 s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

// The program beside this benchmark.
std::filesystem::path ProgramPath() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quorvane";
}

const std::string& BenchHome() {
  static sarn::bench::BenchFolder folder("sarn-app-startup-bench");
  static bool ready = [] {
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

void BM_StartToFirstComposedFrame(benchmark::State& state) {
  BenchHome();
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
BENCHMARK(BM_StartToFirstComposedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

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

}  // namespace
