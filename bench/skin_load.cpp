// Loading a full skin folder: the .SKN file of three groups with some sixty
// objects each, their state backgrounds and a piece cut for every object.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gdi/image.h"
#include "skin/SkinSet.h"
#include "win32/path.h"

namespace {

// The position is the N of GROUP_N, and the name also begins the group's bitmap file names.
// SkinText repeats the count of three in GROUP_NUM and in its loop, so a new name must be counted
// there too.
const char* const kGroups[] = {"Player", "Favorite_List", "Movrel_Player"};
constexpr int kButtons = 40, kInfos = 12, kSliders = 6, kEdits = 2;
constexpr int kWidth = 480, kHeight = 160;

void WriteBackground(const std::filesystem::path& file, int shade) {
  gdi::BmpImage img;
  img.width = kWidth;
  img.height = kHeight;
  img.bitsPerPixel = 24;
  img.rows.resize(static_cast<size_t>(kWidth) * kHeight * 3);
  // A repeating byte ramp moved on by shade: with shade 40 the first bytes are 40, 47, 54, and the
  // mask wraps them past 255. This gives each state's picture different bytes.
  for (size_t i = 0; i < img.rows.size(); ++i) img.rows[i] = static_cast<uint8_t>((i * 7 + shade) & 0xFF);
  gdi::WriteBmpFile(file.string(), img);
}

std::string SkinText() {
  std::string s = "[GROUP]\nGROUP_NUM=3\n";
  for (int g = 0; g < 3; ++g) {
    std::string n = "GROUP_" + std::to_string(g);
    s += "[" + n + "]\nGROUP_NAME=" + kGroups[g] + "\nGROUP_SIZE=1\nBTN_SIZE=" + std::to_string(kButtons) +
         "\nINFO_SIZE=" + std::to_string(kInfos) + "\nSLD_SIZE=" + std::to_string(kSliders) +
         "\nEDIT_SIZE=" + std::to_string(kEdits) + "\nBTN_FONT_Height=9\nBTN_FONT_FACE=Tahoma\n";
    s += "[" + n + "_BASE]\nBASE_0=" + std::string(kGroups[g]) + "_Base_Normal\n";
    // Appends one section, such as [GROUP_0_BTN], with count rectangles of w x h. It captures s
    // and n by reference, so it writes under the group of the current pass.
    auto rects = [&](const char* kind, int count, int w, int h) {
      s += "[" + n + "_" + kind + "]\n";
      for (int i = 0; i < count; ++i) {
        // Objects run left to right, 2 pixels apart, and wrap into rows. Button 18 starts at 18 *
        // 26 = 468; past the 456 columns allowed this gives x = 12 and y = 26. The remainders keep
        // every rectangle inside the bitmap, whatever the count.
        int x = (i * (w + 2)) % (kWidth - w), y = ((i * (w + 2)) / (kWidth - w)) * (h + 2) % (kHeight - h);
        s += std::string(kind) + "_" + std::to_string(i) + "=" + kind + std::to_string(i) + "[" + std::to_string(x) +
             "," + std::to_string(y) + "," + std::to_string(x + w) + "," + std::to_string(y + h) + "]\n";
        s += std::string(kind) + "_" + std::to_string(i) + "_MOVETYPE=" + std::to_string(i % 4) + "\n";
      }
    };
    rects("BTN", kButtons, 24, 24);
    rects("INFO", kInfos, 60, 14);
    rects("SLD", kSliders, 100, 10);
    rects("EDIT", kEdits, 80, 16);
  }
  return s;
}

const char* MakeSkin() {
  // The static's initialiser runs once, so both benchmarks share one folder and the writing
  // happens before their timed loops.
  static const bool made = [] {
    auto home = std::filesystem::temp_directory_path() / "sarn-skin-bench";
    auto folder = home / "Skins" / "Bench";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Bench.SKN") << SkinText();
    const char* const suffixes[] = {"_Base_Normal", "_Base_MouseDown", "_Base_MouseOver", "_Base_Gray"};
    for (const char* g : kGroups)
      for (int i = 0; i < 4; ++i) WriteBackground(folder / (std::string(g) + suffixes[i] + ".bmp"), i * 40);
    win32::SetHomeFolder(home.string());
    g_strSkinFolder = "C:\\Skins\\Bench\\";
    return true;
  }();
  (void)made;
  return "C:\\Skins\\Bench\\Bench.SKN";
}

void BM_ReadSkinFile(benchmark::State& state) {
  const char* path = MakeSkin();
  for (auto _ : state) {
    // Made anew on each pass, so the set's construction and destruction are timed along with the
    // load.
    CSkinSet set;
    benchmark::DoNotOptimize(set.Load(path, 0));
  }
}
BENCHMARK(BM_ReadSkinFile)->Unit(benchmark::kMillisecond);

void BM_LoadSkinFolder(benchmark::State& state) {
  const char* path = MakeSkin();
  for (auto _ : state) {
    CSkinSet set;
    set.Load(path, 0);
    // Beyond reading the file, each group creates its controls without a parent window, then every
    // object it counts cuts its piece.
    for (int g = 0; g < set.GetGroupCount(); ++g) {
      CSkinGroup* group = set.GetGroupAt(g);
      group->CreateControls(nullptr, nullptr);
      for (int i = 0; i < group->GetObjectCount(); ++i) benchmark::DoNotOptimize(group->GetObjectAt(i)->CutFromBase());
    }
  }
}
BENCHMARK(BM_LoadSkinFolder)->Unit(benchmark::kMillisecond);

}  // namespace
