// Cost of reading keys from a cached ini file: the skin loader reads
// thousands of them at start-up.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "win32/path.h"
#include "win32/profile.h"

namespace {

void MakeHome() {
  static std::string home = [] {
    auto dir = std::filesystem::temp_directory_path() / "sarn-profile-bench";
    std::filesystem::create_directories(dir);
    std::ofstream f(dir / "skin.ini", std::ios::binary | std::ios::trunc);
    for (int s = 0; s < 50; ++s) {
      f << "[Section" << s << "]\r\n";
      for (int k = 0; k < 40; ++k) f << "Key" << k << " = " << s * 100 + k << "\r\n";
    }
    return dir.string();
  }();
  win32::SetHomeFolder(home);
}

void BM_GetPrivateProfileString(benchmark::State& state) {
  MakeHome();
  char buf[64];
  for (auto _ : state) {
    DWORD n = GetPrivateProfileStringA("section42", "KEY39", "", buf, sizeof buf, "C:\\SKIN.INI");
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_GetPrivateProfileString);

void BM_GetPrivateProfileInt(benchmark::State& state) {
  MakeHome();
  for (auto _ : state) benchmark::DoNotOptimize(GetPrivateProfileIntA("Section7", "Key3", 0, "C:\\skin.ini"));
}
BENCHMARK(BM_GetPrivateProfileInt);

}  // namespace
