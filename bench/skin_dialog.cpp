// A skinned window resized: its objects laid out again, the 13-piece background
// stretched and the window region rebuilt from the corner colour, as on every
// step of a grip drag; and the on-screen display's text region for one line.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gdi/image.h"
#include "skin/SkOSD.h"
#include "skin/SkinDialog.h"
#include "skin/SkinSet.h"
#include "win32/home.h"
#include "win32/path.h"
#include "win32/resource.h"

namespace {

// Size of the background bitmap in pixels; the zoom rectangles in SkinText are cut to it, so
// changing one means changing the other.
constexpr int kWidth = 480, kHeight = 160, kFields = 24;

std::string SkinText() {
  std::string s =
      "[GROUP]\nGROUP_NUM=1\n[GROUP_0]\nGROUP_NAME=Player\nGROUP_ZOOM_TYPE=5\nGROUP_SIZE=1\nZOOM_SIZE=5\nINFO_SIZE=" +
      std::to_string(kFields) + "\n[GROUP_0_BASE]\nBASE_0=Player_Base_Normal\n[GROUP_0_ZOOM]\n";
  // The pieces are top, middle, bottom, left and right of the 480 x 160 bitmap. The four corners
  // of 40 x 20 pixels belong to none of them.
  const char* zoom[] = {"40,0,440,20", "40,20,440,140", "40,140,440,160", "0,20,40,140", "440,20,480,140"};
  for (int i = 0; i < 5; ++i)
    s += "ZOOM_" + std::to_string(i) + "=Z" + std::to_string(i) + "[" + zoom[i] + "]\nZOOM_" + std::to_string(i) +
         "_LOCATIONTYPE=" + std::to_string(i) + "\n";
  s += "[GROUP_0_INFO]\n";
  for (int i = 0; i < kFields; ++i) {
    // Six fields to a row: field 23 gets x = 50 + 5 * 60 = 350 and y = 30 + 3 * 25 = 105, so the
    // last one still ends inside the middle piece.
    int x = 50 + (i % 6) * 60, y = 30 + (i / 6) * 25;
    // The remainders by 4 and by 3 pair up differently for 12 fields running, so the 24 fields
    // hold each pair of move and zoom type twice.
    s += "INFO_" + std::to_string(i) + "=F" + std::to_string(i) + "[" + std::to_string(x) + "," + std::to_string(y) +
         "," + std::to_string(x + 50) + "," + std::to_string(y + 20) + "]\nINFO_" + std::to_string(i) +
         "_MOVETYPE=" + std::to_string(i % 4) + "\nINFO_" + std::to_string(i) + "_ZOOMTYPE=" + std::to_string(i % 3) +
         "\n";
  }
  return s;
}

CSkinSet* MakeSkin() {
  // Built on the first call and never deleted, so the groups handed to the windows stay valid for
  // the whole run.
  static CSkinSet* set = [] {
    auto home = std::filesystem::temp_directory_path() / "sarn-skin-dialog-bench";
    auto folder = home / "Skins" / "Bench";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Bench.SKN") << SkinText();
    gdi::BmpImage img;
    img.width = kWidth;
    img.height = kHeight;
    img.bitsPerPixel = 24;
    img.rows.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    // i / 3 is the pixel and its remainder by the width the column: columns 0 to 7 are black, the
    // rest grey. Byte 24 is pixel 8, the first grey one; byte 1440 is pixel 480, column 0 of the
    // next row.
    for (size_t i = 0; i < img.rows.size(); ++i) img.rows[i] = static_cast<uint8_t>((i / 3 % kWidth) < 8 ? 0 : 200);
    gdi::WriteBmpFile((folder / "Player_Base_Normal.bmp").string(), img);
    win32::SetHomeFolder(home.string());
    g_strSkinFolder = "C:\\Skins\\Bench\\";
    HMODULE module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x5D000));
    win32::LoadResourceScript(module, win32::ResourceFolder() + "/quorvane.rc");
    win32::SetDefaultResourceModule(module);
    auto* s = new CSkinSet;
    s->Load("C:\\Skins\\Bench\\Bench.SKN", 0);
    return s;
  }();
  return set;
}

void BM_ResizeSkinnedWindow(benchmark::State& state) {
  CSkinDialog dlg(nullptr, MakeSkin()->FindGroup("Player"));
  dlg.SetZoomMode(5);
  dlg.Create(IDD_SKINDIALOG, nullptr);
  CRect at;
  dlg.GetWindowRect(&at);
  int step = 0;
  for (auto _ : state) {
    // Sizes alternate between 800 x 300 and 810 x 310, so no two calls in a row ask for the same
    // one.
    int grow = (step++ % 2) * 10;
    dlg.SetWindowPos(nullptr, at.left, at.top, 800 + grow, 300 + grow, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}
BENCHMARK(BM_ResizeSkinnedWindow)->Unit(benchmark::kMillisecond);

void BM_OsdTextRegion(benchmark::State& state) {
  // Called for what it sets up (home folder, skin folder, resource module); the set itself is not
  // needed here.
  MakeSkin();
  CSkOSD osd;
  osd.Create(CRect(0, 0, 1280, 60), nullptr, FALSE, FALSE, FALSE, 1, 0);
  CString text("Channel 5  -  Evening news and weather");
  for (auto _ : state) osd.ShowText(text);
}
BENCHMARK(BM_OsdTextRegion)->Unit(benchmark::kMillisecond);

}  // namespace
