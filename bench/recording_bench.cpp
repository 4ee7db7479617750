// Playing time of a long recording: a 4 GiB sparse program stream whose first
// and last chunks hold PES headers, read with 64-bit positions. Saving a long
// record list, beside writing its bytes alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_folder.h"
#include "recording/RecordFile.h"
#include "recording/RecordFileList.h"
#include "win32/atomic_file.h"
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
  static sarn::bench::BenchFolder dir("sarn-recording-bench");
  static bool done = [] {
    const uint64_t size = 4ull << 30;
    const std::string path = dir.File("long.mpg");
    std::string head = Pes(0xE0, 0) + Pes(0xC0, 90000);
    std::string tail = Pes(0xC0, 90000ull * 3 * 3600);
    {
      std::ofstream out(path, std::ios::binary);
      out.write(head.data(), static_cast<std::streamsize>(head.size()));
      out.seekp(static_cast<std::streamoff>(size - 4096));
      out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    }
    std::error_code ec;
    std::filesystem::resize_file(path, size, ec);  // sparse: only the two ends hold data
    win32::SetHomeFolder(dir.Path());
    return !ec;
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

// Args: 1 saves the list through the profile functions, 0 writes the bytes
// that save gives (the reference); entry count.
void BM_RecordListSave(benchmark::State& state) {
  MakeHome();
  const bool save = state.range(0) != 0;
  const int n = static_cast<int>(state.range(1));
  CRecordFileList list;
  for (int i = 0; i < n; ++i) {
    auto* e = new CRecordFile;
    const std::string k = std::to_string(i);
    e->FileName(("show " + k).c_str());
    e->FilePath(("C:\\Gallery\\show" + k + ".mpg").c_str());
    e->SetFileLength(60 * i);
    list.Add(e);
  }
  list.LoadOrSave("C:\\Record.rcd", TRUE);
  std::string host;
  win32::HostPath("C:\\Record.rcd", &host);
  std::string bytes;
  win32::ReadWholeFile(host, &bytes);
  for (auto _ : state) {
    bool ok = save ? list.LoadOrSave("C:\\Record.rcd", TRUE) == 1 : win32::WriteFileAtomic(host, bytes);
    if (!ok) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RecordListSave)->ArgNames({"save", "entries"})->ArgsProduct({{0, 1}, {1000, 10000}})->Unit(benchmark::kMillisecond);

}  // namespace
