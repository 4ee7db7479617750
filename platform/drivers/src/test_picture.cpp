/*
 * Renders one frame of a synthetic picture into 4:2:0 planes: colour bars over the top three
 * fifths, a dark band below, a moving block and two lines of text. Everything, text included, is
 * built from clipped filled rectangles, so parts outside the picture are dropped. Later drawing
 * covers earlier drawing, so the band has to go down before the block and the text.
 */
#include "test_picture.h"

#include <cctype>
#include <cstring>

namespace drivers::ts {

namespace {

// 5x7 glyphs, one string of 7 rows of 5 cells each.
struct Glyph {
  char c;
  const char* rows;
};

// The strings run row by row, so a new entry needs exactly 35 characters: DrawText indexes them
// without checking the length.
constexpr Glyph kFont[] = {
    {'0', ".###.#...##..###.#.###..##...#.###."}, {'1', "..#...##....#....#....#....#...###."},
    {'2', ".###.#...#....#...#...#...#...#####"}, {'3', "#####...#...#.....#.....##...#.###."},
    {'4', "...#...##..#.#.#..#.#####...#....#."}, {'5', "######....####.....#....##...#.###."},
    {'6', "..##..#...#....####.#...##...#.###."}, {'7', "#####....#...#...#...#....#....#..."},
    {'8', ".###.#...##...#.###.#...##...#.###."}, {'9', ".###.#...##...#.####....#...#..##.."},
    {'A', ".###.#...##...#######...##...##...#"}, {'B', "####.#...##...#####.#...##...#####."},
    {'C', ".###.#...##....#....#....#...#.###."}, {'D', "###..#..#.#...##...##...##..#.###.."},
    {'E', "######....#....####.#....#....#####"}, {'F', "######....#....####.#....#....#...."},
    {'G', ".###.#...##....#.####...##...#.####"}, {'H', "#...##...##...#######...##...##...#"},
    {'I', ".###...#....#....#....#....#...###."}, {'J', "..###...#....#....#....##..#..##..."},
    {'K', "#...##..#.#.#..##...#.#..#..#.#...#"}, {'L', "#....#....#....#....#....#....#####"},
    {'M', "#...###.###.#.##.#.##...##...##...#"}, {'N', "#...##...###..##.#.##..###...##...#"},
    {'O', ".###.#...##...##...##...##...#.###."}, {'P', "####.#...##...#####.#....#....#...."},
    {'Q', ".###.#...##...##...##.#.##..#..##.#"}, {'R', "####.#...##...#####.#.#..#..#.#...#"},
    {'S', ".#####....#.....###.....#....#####."}, {'T', "#####..#....#....#....#....#....#.."},
    {'U', "#...##...##...##...##...##...#.###."}, {'V', "#...##...##...##...##...#.#.#...#.."},
    {'W', "#...##...##...##.#.##.#.##.#.#.#.#."}, {'X', "#...##...#.#.#...#...#.#.#...##...#"},
    {'Y', "#...##...#.#.#...#....#....#....#.."}, {'Z', "#####....#...#...#...#...#....#####"},
    {':', "......##...##........##...##......."}, {'.', "..........................##...##.."},
    {'-', "...............###................."}, {'/', ".....#...#...#...#...#............."},
    {'+', ".......#....#..#####..#....#......."}, {'!', "..#....#....#....#....#.......#...."},
    {'\'', "..#....#...#......................."}, {'&', ".##..#..#.#.#...#...#.#.##..#..##.#"},
};

// Luma is written per pixel, while a 2x2 block shares one chroma sample: pixels (4,6) and (5,7)
// both write u and v at (2,3). Where a rectangle ends on an odd edge, the last one drawn decides
// the shared colour.
void FillRect(const Planes& p, int x0, int y0, int w, int h, uint8_t y, uint8_t u, uint8_t v) {
  for (int yy = y0; yy < y0 + h && yy < p.height; ++yy) {
    if (yy < 0) continue;
    for (int xx = x0; xx < x0 + w && xx < p.width; ++xx) {
      if (xx < 0) continue;
      p.y[yy * p.strideY + xx] = y;
      p.u[(yy / 2) * p.strideU + xx / 2] = u;
      p.v[(yy / 2) * p.strideV + xx / 2] = v;
    }
  }
}

// Each character moves x on by six cells, five of glyph and one of gap; one without a glyph leaves
// a blank.
void DrawText(const Planes& p, const std::string& text, int x, int y, int scale) {
  for (char c : text) {
    if (const char* rows = GlyphRows(c)) {
      for (int r = 0; r < 7; ++r) {
        for (int col = 0; col < 5; ++col) {
          if (rows[r * 5 + col] == '#') FillRect(p, x + col * scale, y + r * scale, scale, scale, 235, 128, 128);
        }
      }
    }
    x += 6 * scale;
  }
}

}  // namespace

// Lower case finds the capital's glyph. The cast to unsigned char matters because toupper is
// undefined for negative values other than EOF.
const char* GlyphRows(char c) {
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& g : kFont) {
    if (g.c == c) return g.rows;
  }
  return nullptr;  // blank
}

void DrawTestPicture(const Planes& p, const std::string& name, const std::string& clockText, int frame) {
  // Eight bars: white, yellow, cyan, green, magenta, red, blue, black (BT.601).
  static const uint8_t kBars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                                      {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
  const int barsHeight = p.height * 3 / 5;
  for (int i = 0; i < 8; ++i) {
    // Both edges come from one formula, so neighbouring bars meet without gaps at widths that 8
    // does not divide: 100 gives edges 0, 12, 25, 37 and so on up to 100.
    int x0 = p.width * i / 8, x1 = p.width * (i + 1) / 8;
    FillRect(p, x0, 0, x1 - x0, barsHeight, kBars[i][0], kBars[i][1], kBars[i][2]);
  }
  FillRect(p, 0, barsHeight, p.width, p.height - barsHeight, 32, 128, 128);
  // A block that moves a step each frame shows motion at a glance.
  int span = p.width - 16;
  // At width 720 the span is 704, so the block starts again after 176 frames. Pictures 16 pixels
  // wide or less keep it at 0, which avoids a modulo by zero.
  int pos = span > 0 ? (frame * 4) % span : 0;
  FillRect(p, pos, barsHeight, 16, 8, 200, 100, 160);
  int scale = p.width >= 640 ? 3 : 2;
  // At width 720 the scale is 3 and 39 characters fit. Only the name is cut to this; the clock
  // text relies on the clipping in FillRect.
  int maxChars = (p.width - 16) / (6 * scale);
  std::string shown = name.substr(0, static_cast<size_t>(maxChars > 0 ? maxChars : 0));
  DrawText(p, shown, 8, barsHeight + 14, scale);
  DrawText(p, clockText, 8, barsHeight + 14 + 10 * scale, scale);
}

}  // namespace drivers::ts
