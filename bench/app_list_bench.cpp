// Cost of loading and saving a list file of 10 000 channels (a large cable
// or satellite scan).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "app/MainFrameLists.h"
#include "win32/path.h"

namespace {

constexpr int kRecords = 10000;

CMainFrameLists& Frame() {
  static CMainFrameLists frame;
  static bool done = [] {
    auto dir = std::filesystem::temp_directory_path() / "sarn-app-list-bench";
    std::filesystem::remove_all(dir);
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
    CMainFrameLists::FreeProgramList(head);
  }
}
BENCHMARK(BM_LoadCableList10000)->Unit(benchmark::kMillisecond);

void BM_SaveCableList10000(benchmark::State& state) {
  CMainFrameLists& frame = Frame();
  ProgramNode* head = frame.LoadProgramList(kListCable, FALSE);
  for (auto _ : state) frame.SaveCableList(head);
  CMainFrameLists::FreeProgramList(head);
}
BENCHMARK(BM_SaveCableList10000)->Unit(benchmark::kMillisecond);

}  // namespace
