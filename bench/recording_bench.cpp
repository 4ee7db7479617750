// Playing time of a long recording: a 4 GiB sparse program stream whose first
// and last chunks hold PES headers, read with 64-bit positions.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "recording/RecordFile.h"
#include "win32/path.h"

namespace {

std::string Pes(uint8_t id, uint64_t pts) {
  std::string s = {0, 0, 1, static_cast<char>(id), 0, 13, static_cast<char>(0x80), static_cast<char>(0x80), 5};
  s += static_cast<char>(0x21 | ((pts >> 29) & 0x0E));
  s += static_cast<char>(pts >> 22);
  s += static_cast<char>(((pts >> 14) & 0xFE) | 1);
  s += static_cast<char>(pts >> 7);
  s += static_cast<char>(((pts << 1) & 0xFE) | 1);
  return s + std::string(5, 'U');
}

void MakeHome() {
  static bool done = [] {
    auto dir = std::filesystem::temp_directory_path() / "sarn-recording-bench";
    std::filesystem::create_directories(dir);
    const uint64_t size = 4ull << 30;
    int fd = ::open((dir / "long.mpg").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string head = Pes(0xE0, 0) + Pes(0xC0, 90000);
    std::string tail = Pes(0xC0, 90000ull * 3 * 3600);
    bool ok = fd >= 0 && ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
              ::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - 4096)) ==
                  static_cast<ssize_t>(tail.size()) &&
              ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (fd >= 0) ::close(fd);
    win32::SetHomeFolder(dir.string());
    return ok;
  }();
  (void)done;
}

void BM_GetPlayingTime4GiB(benchmark::State& state) {
  MakeHome();
  CRecordFile file;
  int seconds = 0;
  for (auto _ : state) {
    seconds = file.GetPlayingTime("C:\\long.mpg");
    benchmark::DoNotOptimize(seconds);
  }
  state.counters["seconds"] = seconds;
}
BENCHMARK(BM_GetPlayingTime4GiB)->Unit(benchmark::kMillisecond);

}  // namespace
