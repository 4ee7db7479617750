// Time-shift ring write throughput beside a plain sequential copy of the same
// bytes in the same folder: the ratio of the two (ring_vs_copy) is the figure
// to raise.
#include <benchmark/benchmark.h>

#include <chrono>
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

// One lap of the source through a plain sequential copy; false on a failed write.
bool CopyOnce(const std::string& dir, std::vector<char>& block) {
  bool ok = true;
  {
    sarn::bench::PlainFile in(dir + "/source", "rb");
    sarn::bench::PlainFile out(dir + "/copy", "wb");
    while (in.Read(block.data(), kBlock) == kBlock)
      if (!out.Write(block.data(), kBlock)) ok = false;
  }
  std::filesystem::remove(dir + "/copy");
  return ok;
}

// One lap of the source through the ring; false when the ring failed.
bool RingOnce(const std::string& dir, std::vector<char>& block) {
  CTimeShiftFileSet ring;
  if (!ring.Open("C:\\timeshift")) return false;
  bool ok = true;
  sarn::bench::PlainFile in(dir + "/source", "rb");
  for (uint64_t at = 0; in.Read(block.data(), kBlock) == kBlock; at += kBlock)
    if (!ring.WriteAt(at, block.data(), kBlock)) ok = false;
  ring.DeleteFiles();
  return ok;
}

void BM_PlainCopy(benchmark::State& state) {
  std::vector<char> block(kBlock);
  for (auto _ : state)
    if (!CopyOnce(TheFolder().path, block)) state.SkipWithError("write");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RingWrite(benchmark::State& state) {
  std::vector<char> block(kBlock);
  for (auto _ : state)
    if (!RingOnce(TheFolder().path, block)) state.SkipWithError("ring write");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_RingWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in turn, each lap timed: ring_vs_copy is the ring's throughput over the
// plain copy's, measured side by side so the machine's load hits both alike.
void BM_RingWriteVsPlainCopy(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  std::vector<char> block(kBlock);
  Clock::duration copy{}, ring{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (!CopyOnce(TheFolder().path, block)) state.SkipWithError("write");
    auto t1 = Clock::now();
    if (!RingOnce(TheFolder().path, block)) state.SkipWithError("ring write");
    ring += Clock::now() - t1;
    copy += t1 - t0;
  }
  if (ring.count() > 0)
    state.counters["ring_vs_copy"] = std::chrono::duration<double>(copy) / std::chrono::duration<double>(ring);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal * 2));
}
BENCHMARK(BM_RingWriteVsPlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
