// A page of dialog text (40 lines of 80 characters, 8-point "MS Sans Serif") drawn with
// DrawText into a 32-bit bitmap: with the outline faces (anti-aliased, blended against the
// destination) beside the built-in bitmap font that stands in where no face is installed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fonts/face.h"
#include "gdi/gdi.h"

namespace {

std::vector<std::string> PageLines() {
  const std::string words =
      "Scan the selected band for channels and keep what is found; the guide shows what is on now and next. ";
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) {
    std::string line;
    for (size_t k = static_cast<size_t>(i) * 7; line.size() < 80; ++k) line += words[k % words.size()];
    lines.push_back(line);
  }
  return lines;
}

void DrawPage(benchmark::State& state, bool outlines) {
  fonts::SetOutlineFonts(outlines);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(640, 640, 1, 32, nullptr);
  HGDIOBJ oldBmp = SelectObject(dc, bmp);
  HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  std::vector<std::string> lines = PageLines();
  RECT all{0, 0, 640, 640};
  for (auto _ : state) {
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    int y = 0;
    for (const std::string& l : lines) {
      RECT r{0, y, 640, y + 16};
      DrawText(dc, l.c_str(), static_cast<int>(l.size()), &r, DT_SINGLELINE | DT_LEFT);
      y += 16;
    }
    benchmark::ClobberMemory();
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBmp);
  DeleteObject(font);
  DeleteObject(bmp);
  DeleteDC(dc);
  fonts::SetOutlineFonts(true);
}

void BM_PageOfTextOutlineFont(benchmark::State& state) { DrawPage(state, true); }
void BM_PageOfTextBitmapFont(benchmark::State& state) { DrawPage(state, false); }

}  // namespace

BENCHMARK(BM_PageOfTextOutlineFont)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageOfTextBitmapFont)->Unit(benchmark::kMillisecond);
