// Time-shift ring write throughput beside a plain sequential copy of the same
// bytes in the same folder: the ratio of the two is the figure to raise.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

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

void BM_PlainCopy(benchmark::State& state) {
  const std::string& dir = TheFolder().path;
  std::vector<char> block(kBlock);
  for (auto _ : state) {
    int in = ::open((dir + "/source").c_str(), O_RDONLY);
    int out = ::open((dir + "/copy").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    while (::read(in, block.data(), kBlock) == static_cast<ssize_t>(kBlock))
      if (::write(out, block.data(), kBlock) != static_cast<ssize_t>(kBlock)) state.SkipWithError("write");
    ::close(in);
    ::close(out);
    ::unlink((dir + "/copy").c_str());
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
    int in = ::open((dir + "/source").c_str(), O_RDONLY);
    for (uint64_t at = 0; ::read(in, block.data(), kBlock) == static_cast<ssize_t>(kBlock); at += kBlock)
      if (!ring.WriteAt(at, block.data(), kBlock)) state.SkipWithError("ring write");
    ::close(in);
    ring.DeleteFiles();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_RingWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
