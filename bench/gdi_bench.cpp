// Regions from a full-screen skin mask, composing the whole desktop each frame,
// and the skins' pictures: a BMP file loaded and pieces of it cut out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench_folder.h"
#include "gdi/gdi.h"
#include "gdi/image.h"
#include "win32/window.h"

namespace {

// A 1920x1080 skin: a rounded panel with round buttons cut out and a ragged edge.
HBITMAP SkinMask(COLORREF key) {
  HBITMAP b = CreateBitmap(1920, 1080, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  HBRUSH keyBrush = CreateSolidBrush(key), ink = CreateSolidBrush(RGB(40, 40, 40));
  RECT all{0, 0, 1920, 1080};
  FillRect(dc, &all, keyBrush);
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, ink);
  RoundRect(dc, 20, 20, 1900, 1060, 120, 120);
  SelectObject(dc, keyBrush);
  for (int i = 0; i < 24; ++i) Ellipse(dc, 80 + i * 72, 900, 130 + i * 72, 950);
  for (int y = 0; y < 1080; y += 3) SetPixel(dc, 20 + (y % 7), y, key);
  SelectObject(dc, old);
  DeleteObject(keyBrush);
  DeleteObject(ink);
  DeleteDC(dc);
  return b;
}

void BM_RegionFromMask(benchmark::State& state) {
  const COLORREF key = RGB(255, 0, 255);
  HBITMAP mask = SkinMask(key);
  for (auto _ : state) {
    HRGN r = gdi::RegionFromColorKey(mask, key);
    benchmark::DoNotOptimize(r);
    DeleteObject(r);
  }
  DeleteObject(mask);
}
BENCHMARK(BM_RegionFromMask)->Unit(benchmark::kMillisecond);

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

void BM_ComposeDesktop(benchmark::State& state) {
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "BenchWindow";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClass(&wc);
  // A full-screen skinned main window with a region, a layered on-screen text and a dialog.
  HWND main = CreateWindowEx(0, "BenchWindow", "Main", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 1080, nullptr, nullptr,
                             nullptr, nullptr);
  SetWindowRgn(main, CreateRoundRectRgn(0, 0, 1920, 1080, 60, 60), FALSE);
  for (int i = 0; i < 20; ++i)
    CreateWindowEx(0, "BenchWindow", "", WS_CHILD | WS_VISIBLE, 40 + i * 90, 980, 80, 40, main, nullptr, nullptr, nullptr);
  HWND osd = CreateWindowEx(WS_EX_LAYERED, "BenchWindow", "", WS_POPUP | WS_VISIBLE, 100, 100, 800, 120, nullptr,
                            nullptr, nullptr, nullptr);
  SetLayeredWindowAttributes(osd, RGB(0, 0, 0), 255, LWA_COLORKEY);
  HWND dlg = CreateWindowEx(0, "BenchWindow", "Settings", WS_POPUP | WS_CAPTION | WS_VISIBLE, 600, 300, 500, 400,
                            nullptr, nullptr, nullptr, nullptr);
  gdi::Frame frame;
  for (auto _ : state) {
    gdi::ComposeDesktop(&frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  DestroyWindow(dlg);
  DestroyWindow(osd);
  DestroyWindow(main);
  UnregisterClass("BenchWindow", nullptr);
}
BENCHMARK(BM_ComposeDesktop)->Unit(benchmark::kMillisecond);

// A skin-sized picture (the size of the default skin's radio logos), 24 bits as skins store them.
gdi::BmpImage SkinPicture(int width, int height) {
  gdi::BmpImage img;
  img.width = width;
  img.height = height;
  img.bitsPerPixel = 24;
  img.rows.resize(static_cast<size_t>(width) * 3 * height);
  for (size_t i = 0; i < img.rows.size(); ++i) img.rows[i] = static_cast<uint8_t>(i * 7 + i / 1931);
  return img;
}

// The file as the layer's paths name it: the host's root is drive Z:.
std::string WinPath(std::string host) {
  std::replace(host.begin(), host.end(), '/', '\\');
  return "Z:" + host;
}

void BM_LoadBitmapFile(benchmark::State& state) {
  sarn::bench::BenchFolder folder("sarn-gdi-bench");
  const std::string file = folder.File("Logo.bmp");
  if (!gdi::WriteBmpFile(file, SkinPicture(640, 360))) {
    state.SkipWithError("cannot write the picture");
    return;
  }
  const std::string path = WinPath(file);
  for (auto _ : state) {
    HANDLE h = LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!h) {
      state.SkipWithError("the picture did not load");
      break;
    }
    DeleteObject(h);
  }
}
BENCHMARK(BM_LoadBitmapFile)->Unit(benchmark::kMillisecond);

// A button's picture copied out of its panel's base picture, as skins cut their controls.
void BM_CutPieceFromBase(benchmark::State& state) {
  HBITMAP base = gdi::BitmapFromBmp(SkinPicture(440, 452), true);
  HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, base);
  for (auto _ : state) {
    HBITMAP piece = CreateCompatibleBitmap(from, 120, 48);
    HGDIOBJ old = SelectObject(to, piece);
    BitBlt(to, 0, 0, 120, 48, from, 200, 300, SRCCOPY);
    SelectObject(to, old);
    DeleteObject(piece);
  }
  SelectObject(from, oldFrom);
  DeleteDC(from);
  DeleteDC(to);
  DeleteObject(base);
}
BENCHMARK(BM_CutPieceFromBase)->Unit(benchmark::kMicrosecond);

}  // namespace
