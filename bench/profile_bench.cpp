// Cost of reading keys from a cached ini file: the skin loader reads
// thousands of them at start-up. Writing a list of entries in one batch,
// beside writing the same bytes at once.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "win32/atomic_file.h"
#include "win32/path.h"
#include "win32/profile.h"

namespace {

void MakeHome() {
  static std::string home = [] {
    auto dir = std::filesystem::temp_directory_path() / "sarn-profile-bench";
    std::filesystem::create_directories(dir);
    std::ofstream f(dir / "skin.ini", std::ios::binary | std::ios::trunc);
    for (int s = 0; s < 50; ++s) {
      f << "[Section" << s << "]\r\n";
      for (int k = 0; k < 40; ++k) f << "Key" << k << " = " << s * 100 + k << "\r\n";
    }
    return dir.string();
  }();
  win32::SetHomeFolder(home);
}

void BM_GetPrivateProfileString(benchmark::State& state) {
  MakeHome();
  char buf[64];
  for (auto _ : state) {
    DWORD n = GetPrivateProfileStringA("section42", "KEY39", "", buf, sizeof buf, "C:\\SKIN.INI");
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_GetPrivateProfileString);

void BM_GetPrivateProfileInt(benchmark::State& state) {
  MakeHome();
  for (auto _ : state) benchmark::DoNotOptimize(GetPrivateProfileIntA("Section7", "Key3", 0, "C:\\skin.ini"));
}
BENCHMARK(BM_GetPrivateProfileInt);

// Args: 1 writes n sections of five keys, as the list saves do, through one
// replacing batch; 0 writes the bytes that gives (the reference).
void BM_BatchWriteList(benchmark::State& state) {
  MakeHome();
  const bool batch = state.range(0) != 0;
  const int n = static_cast<int>(state.range(1));
  const char kFile[] = "C:\\list.ini";
  auto save = [&] {
    win32::ProfileWriteBatch b(kFile, true);
    WritePrivateProfileStringA("FILE_NUM", "Number", std::to_string(n).c_str(), kFile);
    for (int i = 0; i < n; ++i) {
      const std::string section = "File_" + std::to_string(i);
      WritePrivateProfileStringA(section.c_str(), "FileName", ("show " + std::to_string(i)).c_str(), kFile);
      WritePrivateProfileStringA(section.c_str(), "FilePath", "C:\\Gallery\\show.mpg", kFile);
      WritePrivateProfileStringA(section.c_str(), "FileLength", std::to_string(60 * i).c_str(), kFile);
      WritePrivateProfileStringA(section.c_str(), "FileType", "TV", kFile);
      WritePrivateProfileStringA(section.c_str(), "CreateTime", "0", kFile);
    }
    return b.Commit();
  };
  save();
  std::string host, bytes;
  win32::HostPath(kFile, &host);
  win32::ReadWholeFile(host, &bytes);
  for (auto _ : state)
    if (!(batch ? save() : win32::WriteFileAtomic(host, bytes))) state.SkipWithError("write failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BatchWriteList)->ArgNames({"batch", "entries"})->ArgsProduct({{0, 1}, {1000, 10000}})->Unit(benchmark::kMillisecond);

}  // namespace
