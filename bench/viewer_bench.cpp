// The viewer's hot path: every 100 ms tick may decode a page and redraw all
// 1000 cells with the glyph font.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gdi/gdi.h"
#include "viewer/TeletextFont.h"
#include "viewer/TeletextPage.h"

namespace {

// A glyph picture whose cells hold a few runs each, like letters.
std::vector<uint32_t> GlyphPicture() {
  std::vector<uint32_t> px(320 * 96, 0xFFFFFFFFu);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 320; ++x)
      if ((x % 10 == 2 || x % 10 == 6 || y % 12 == 4) && y % 12 < 10) px[size_t(y) * 320 + x] = 0xFF000000u;
  return px;
}

// A page of text, mosaics, colours and double height, as stored bytes.
void FillStored(CTeletextPage* page) {
  for (int n = 0; n < CTeletextPage::kStoredBytes - 12; ++n) {
    int c = n % 40 == 0 ? 0x11 + (n / 40) % 7 : n % 40 == 1 && n / 40 == 5 ? 0x0D : 0x20 + n % 96;
    c &= 0x7F;
    page->m_stored[12 + n] = static_cast<BYTE>(__builtin_parity(c) ? c : c | 0x80);
  }
}

void BM_DecodeStoredPage(benchmark::State& state) {
  CTeletextPage page(nullptr);
  FillStored(&page);
  for (auto _ : state) {
    page.DecodeStoredPage(100);
    benchmark::DoNotOptimize(page.m_chars[500]);
  }
}
BENCHMARK(BM_DecodeStoredPage);

void BM_DrawWholePage(benchmark::State& state) {
  std::vector<uint32_t> px = GlyphPicture();
  CTeletextFont font(px.data(), 320, 96);
  CTeletextPage page(&font);
  FillStored(&page);
  page.DecodeStoredPage(100);
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 400, 300);
  HGDIOBJ old = SelectObject(mem, bmp);
  for (auto _ : state) page.Draw(mem, 0, CTeletextPage::kCells, FALSE);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  DeleteDC(screen);
}
BENCHMARK(BM_DrawWholePage);

}  // namespace
