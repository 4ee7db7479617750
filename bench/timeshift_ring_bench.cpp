// Time-shift ring write throughput beside a plain sequential copy of the same
// bytes in the same folder: the ratio of the two (ring_vs_copy) is the figure
// to raise.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "timeshift/TimeShiftFileSet.h"
#include "win32/path.h"

namespace {

constexpr size_t kBlock = 0x6000;           // what the writer thread writes at a time
constexpr size_t kTotal = size_t{64} << 20;  // one lap of a 64 MiB ring

struct Folder {
  std::string path;
  Folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "sarn-tsbench-XXXXXX").string();
    path = mkdtemp(tmpl.data()) ? tmpl : std::string();
    win32::SetHomeFolder(path);
    std::vector<char> block(kBlock);
    int fd = ::open((path + "/source").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (size_t done = 0; done < kTotal; done += kBlock) {
      for (size_t i = 0; i < kBlock; ++i) block[i] = static_cast<char>((done + i) * 131);
      if (::write(fd, block.data(), kBlock) != static_cast<ssize_t>(kBlock)) break;
    }
    ::close(fd);
  }
  ~Folder() { std::filesystem::remove_all(path); }
};

Folder& TheFolder() {
  static Folder f;
  return f;
}

// One lap of the source through a plain sequential copy; false on a failed write.
bool CopyOnce(const std::string& dir, std::vector<char>& block) {
  bool ok = true;
  int in = ::open((dir + "/source").c_str(), O_RDONLY);
  int out = ::open((dir + "/copy").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  while (::read(in, block.data(), kBlock) == static_cast<ssize_t>(kBlock))
    if (::write(out, block.data(), kBlock) != static_cast<ssize_t>(kBlock)) ok = false;
  ::close(in);
  ::close(out);
  ::unlink((dir + "/copy").c_str());
  return ok;
}

// One lap of the source through the ring; false when the ring failed.
bool RingOnce(const std::string& dir, std::vector<char>& block) {
  bool ok = true;
  CTimeShiftFileSet ring;
  ring.SetCapacity(kTotal);
  if (!ring.Open("C:\\timeshift")) return false;
  int in = ::open((dir + "/source").c_str(), O_RDONLY);
  while (::read(in, block.data(), kBlock) == static_cast<ssize_t>(kBlock))
    if (!ring.Write(block.data(), kBlock)) ok = false;
  ::close(in);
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
