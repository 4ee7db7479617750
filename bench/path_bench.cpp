// Cost of turning Windows paths into host paths: every file access of the
// system goes through it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "win32/path.h"

namespace {

// Times win32::HostPath on one bitmap path, spelt exactly as on disk and then in another case.
// MakeHome creates the file once but sets the home folder on every call, before the timed loop.
std::string MakeHome() {
  static std::string home = [] {
    auto dir = std::filesystem::temp_directory_path() / "sarn-path-bench";
    std::filesystem::create_directories(dir / "Skins" / "Default");
    std::ofstream(dir / "Skins" / "Default" / "Main.bmp") << "x";
    return dir.string();
  }();
  win32::SetHomeFolder(home);
  return home;
}

void BM_HostPathExact(benchmark::State& state) {
  MakeHome();
  std::string host;
  for (auto _ : state) {
    win32::HostPath("C:\\Skins\\Default\\Main.bmp", &host);
    benchmark::DoNotOptimize(host);
  }
}
BENCHMARK(BM_HostPathExact);

void BM_HostPathOtherCase(benchmark::State& state) {
  MakeHome();
  std::string host;
  for (auto _ : state) {
    // Each folder and file name differs in case from what MakeHome created, so on a case-sensitive
    // host an exact lookup would miss.
    win32::HostPath("c:\\skins\\DEFAULT\\main.BMP", &host);
    benchmark::DoNotOptimize(host);
  }
}
BENCHMARK(BM_HostPathOtherCase);

}  // namespace
