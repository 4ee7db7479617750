// Regions from a full-screen skin mask, and composing the whole desktop each frame.
#include <benchmark/benchmark.h>

#include "gdi/gdi.h"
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

}  // namespace
