// The generated services' test picture: colour bars, the channel name and a
// running clock, drawn into 8-bit YUV 4:2:0 planes.
#pragma once

#include <cstdint>
#include <string>

namespace drivers::ts {

struct Planes {
  uint8_t* y;
  uint8_t* u;
  uint8_t* v;
  int strideY, strideU, strideV;
  int width, height;
};

// The 5x7 glyph of a character as 35 cells ('#' set), or null for a blank.
const char* GlyphRows(char c);

// Draws frame `frame` of a service; clockText is shown under the name.
void DrawTestPicture(const Planes& p, const std::string& name, const std::string& clockText, int frame);

}  // namespace drivers::ts
