// Cost of loading and saving a list file of 10 000 channels (a large cable
// or satellite scan). The load goes beside a plain read of the file's bytes
// (it should take at most twice as long).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/MainFrameLists.h"
#include "bench_folder.h"
#include "win32/path.h"

namespace {

constexpr int kRecords = 10000;

// The static folder is made on the first call and shared by all the benchmarks here, so they work
// on the same list file.
std::filesystem::path Folder() {
  static sarn::bench::BenchFolder dir("sarn-app-list-bench");
  return dir.Path();
}

// The frame and its list file are made once, by whichever benchmark runs first, so a filtered run
// of a single benchmark still finds them. The home folder must be set before the list is written,
// since that is what puts the file in the List folder below it.
CMainFrameLists& Frame() {
  static CMainFrameLists frame;
  static bool done = [] {
    auto dir = Folder();
    std::filesystem::create_directories(dir / "List");
    win32::SetHomeFolder(dir.string());
    frame.m_strInstallPath = "C:";
    frame.CreateProgramListFile();
    ProgramNode* head = nullptr;
    ProgramNode** tail = &head;
    for (int i = 0; i < kRecords; ++i) {
      auto* n = new ProgramNode();
      n->kind = kSourceCable;
      n->number = i + 1;
      // Twenty channels share each frequency: i = 0 to 19 give 114000, i = 20 gives 122000, and
      // the 10 000 channels spread over 500 frequencies.
      n->tuning.frequency = 114000 + (i / 20) * 8000;
      n->tuning.symbolRate = 6900;
      n->tuning.polarisation = 256;
      n->videoPid = 100 + i % 20;
      n->audioPids[0] = 200 + i % 20;
      n->tv = 1;
      std::snprintf(n->name, sizeof n->name, "Channel %d", i + 1);
      *tail = n;
      tail = &n->pNext;
    }
    frame.SaveCableList(head);
    CMainFrameLists::FreeProgramList(head);
    return true;
  }();
  (void)done;
  return frame;
}

void BM_LoadCableList10000(benchmark::State& state) {
  CMainFrameLists& frame = Frame();
  for (auto _ : state) {
    ProgramNode* head = frame.LoadProgramList(kListCable, FALSE);
    benchmark::DoNotOptimize(head);
    // Freeing the list is part of the measured time. Without it, each iteration would leave 10 000
    // nodes behind.
    CMainFrameLists::FreeProgramList(head);
  }
}
BENCHMARK(BM_LoadCableList10000)->Unit(benchmark::kMillisecond);

// The reference: the same file's bytes read into a buffer of their size.
void BM_ReadCableListBytes10000(benchmark::State& state) {
  // Called only for its effect, so that the list file exists before it is read.
  Frame();
  const std::string path = (Folder() / "List" / "Cable.lst").string();
  for (auto _ : state) {
    sarn::bench::PlainFile file(path, "rb");
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::string bytes(ec ? 0 : static_cast<size_t>(size), '\0');
    size_t done = 0;
    // A read may return fewer bytes than asked for, so it goes on from done until the buffer is
    // full or a read gives 0.
    for (size_t n; done < bytes.size() && (n = file.Read(bytes.data() + done, bytes.size() - done)) > 0;) done += n;
    benchmark::DoNotOptimize(bytes.data());
    if (done != bytes.size()) state.SkipWithError("short read");
  }
}
BENCHMARK(BM_ReadCableListBytes10000)->Unit(benchmark::kMillisecond);

void BM_SaveCableList10000(benchmark::State& state) {
  CMainFrameLists& frame = Frame();
  // The list is loaded once, outside the timed loop, so that only the saving is measured.
  ProgramNode* head = frame.LoadProgramList(kListCable, FALSE);
  for (auto _ : state) frame.SaveCableList(head);
  CMainFrameLists::FreeProgramList(head);
}
BENCHMARK(BM_SaveCableList10000)->Unit(benchmark::kMillisecond);

}  // namespace
