// Time-shift ring write throughput beside a plain sequential copy of the same
// bytes in the same folder: the ratio of the two is the figure to raise.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "timeshift/TimeShiftFileSet.h"
#include "win32/path.h"

namespace {

constexpr size_t kBlock = 0x6000;           // what the writer thread writes at a time
constexpr size_t kTotal = size_t{64} << 20;  // one lap of a 64 MiB ring

struct Folder {
  sarn::bench::BenchFolder dir{"sarn-tsbench"};
  const std::string path = dir.Path();
  Folder() {
    win32::SetHomeFolder(path);
    std::vector<char> block(kBlock);
    sarn::bench::PlainFile out(path + "/source", "wb");
    for (size_t done = 0; done < kTotal; done += kBlock) {
      for (size_t i = 0; i < kBlock; ++i) block[i] = static_cast<char>((done + i) * 131);
      if (!out.Write(block.data(), kBlock)) break;
    }
  }
};

Folder& TheFolder() {
  static Folder f;
  return f;
}

void BM_PlainCopy(benchmark::State& state) {
  const std::string& dir = TheFolder().path;
  std::vector<char> block(kBlock);
  for (auto _ : state) {
    {
      sarn::bench::PlainFile in(dir + "/source", "rb");
      sarn::bench::PlainFile out(dir + "/copy", "wb");
      while (in.Read(block.data(), kBlock) == kBlock)
        if (!out.Write(block.data(), kBlock)) state.SkipWithError("write");
    }
    std::filesystem::remove(dir + "/copy");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RingWrite(benchmark::State& state) {
  const std::string& dir = TheFolder().path;
  std::vector<char> block(kBlock);
  for (auto _ : state) {
    CTimeShiftFileSet ring;
    if (!ring.Open("C:\\timeshift")) state.SkipWithError("open");
    sarn::bench::PlainFile in(dir + "/source", "rb");
    for (uint64_t at = 0; in.Read(block.data(), kBlock) == kBlock; at += kBlock)
      if (!ring.WriteAt(at, block.data(), kBlock)) state.SkipWithError("ring write");
    ring.DeleteFiles();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_RingWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
