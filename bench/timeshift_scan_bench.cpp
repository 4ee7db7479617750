// I-frame extraction: the forward and backward rules over a program-stream-like
// buffer, in bytes scanned per second; the start-code scan on its own beside
// memchr over the same buffer (the scan should reach at least half its rate).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "mpeg/start_code.h"

namespace {

std::vector<uint8_t> Stream() {
  std::vector<uint8_t> s;
  auto code = [&](uint8_t id) { s.insert(s.end(), {0x00, 0x00, 0x01, id}); };
  auto data = [&](size_t n, int seed) {
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<uint8_t>(0x40 | ((seed + i) & 0x3F)));
  };
  for (int k = 0; s.size() < (size_t{32} << 20); ++k) {
    for (int type : {1, 3, 3, 2}) {
      code(0xBA);
      data(10, k);
      code(0xE0);
      s.insert(s.end(), {0x07, 0xEC, 0x81, 0x80, 0x05});
      data(5, k);
      code(0x00);
      s.insert(s.end(), {0x12, static_cast<uint8_t>(type << 3), 0xFF, 0xF8});
      data(type == 1 ? 40000 : 12000, k);
    }
  }
  return s;
}

const std::vector<uint8_t>& TheStream() {
  static const std::vector<uint8_t> s = Stream();
  return s;
}

// Random bytes: a candidate byte every 256 bytes on average, and few codes.
const std::vector<uint8_t>& TheNoise() {
  static const std::vector<uint8_t> s = [] {
    std::vector<uint8_t> v(size_t{32} << 20);
    std::mt19937 rng(7);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
  }();
  return s;
}

const std::vector<uint8_t>& Buffer(int which) { return which ? TheNoise() : TheStream(); }

// Every start code of the buffer.
void BM_StartCodeScan(benchmark::State& state) {
  const auto& s = Buffer(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    size_t codes = 0;
    for (ptrdiff_t at = mpeg::FindStartCode(s.data(), s.size(), 0); at >= 0;
         at = mpeg::FindStartCode(s.data(), s.size(), static_cast<size_t>(at) + 3))
      ++codes;
    benchmark::DoNotOptimize(codes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_StartCodeScan)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reference: memchr finding every 0x01 byte of the same buffer.
void BM_MemchrReference(benchmark::State& state) {
  const auto& s = Buffer(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    size_t found = 0;
    const uint8_t* end = s.data() + s.size();
    for (const void* p = std::memchr(s.data(), 1, s.size()); p;
         p = std::memchr(static_cast<const uint8_t*>(p) + 1, 1, static_cast<size_t>(end - static_cast<const uint8_t*>(p) - 1)))
      ++found;
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_MemchrReference)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ForwardRule(benchmark::State& state) {
  const auto& s = TheStream();
  for (auto _ : state) {
    size_t pos = 0, pieces = 0;
    mpeg::Piece p;
    while (mpeg::NextForwardPiece(s.data(), s.size(), pos, &p) == mpeg::ScanResult::kPiece) {
      pos = p.start + p.length;
      ++pieces;
    }
    benchmark::DoNotOptimize(pieces);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_ForwardRule)->Unit(benchmark::kMillisecond);

void BM_BackwardRule(benchmark::State& state) {
  const auto& s = TheStream();
  for (auto _ : state) {
    mpeg::BackwardScanner scanner;
    auto index = mpeg::IndexBackwardBlock(s.data(), s.size(), &scanner, SIZE_MAX);
    benchmark::DoNotOptimize(index.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_BackwardRule)->Unit(benchmark::kMillisecond);

}  // namespace
