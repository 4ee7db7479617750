// The receive filter's record splitter: the PES packets of the bytes served
// from the memory ring, in bytes split per second (no file open, so only the
// split is measured).
#include <benchmark/benchmark.h>

#include <vector>

#include "receive/ProgramStreamWriter.h"

namespace {

std::vector<uint8_t> PesStream() {
  std::vector<uint8_t> s;
  for (int k = 0; s.size() < (size_t{8} << 20); ++k) {
    bool video = k % 4 != 3;
    size_t n = video ? 4000 : 700;
    s.insert(s.end(), {0x00, 0x00, 0x01, static_cast<uint8_t>(video ? 0xE0 : 0xC0),
                       static_cast<uint8_t>((n + 3) >> 8), static_cast<uint8_t>(n + 3), 0x80, 0x00, 0x00});
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<uint8_t>(0x40 | ((k + i) & 0x3F)));
  }
  return s;
}

void BM_SplitRingBlocks(benchmark::State& state) {
  static const std::vector<uint8_t> s = PesStream();
  const size_t block = static_cast<size_t>(state.range(0));
  CProgramStreamWriter writer;
  CRecordSplitter splitter(&writer);
  for (auto _ : state) {
    for (size_t at = 0; at < s.size(); at += block) splitter.Split(s.data() + at, std::min(block, s.size() - at));
    splitter.Flush();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_SplitRingBlocks)->Arg(0x8000)->Arg(0x10000);

}  // namespace
