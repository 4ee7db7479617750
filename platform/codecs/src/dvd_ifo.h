// The information files of a DVD-Video image: VIDEO_TS.IFO for the disc and
// VTS_nn_0.IFO for each title set, each copied into its .BUP.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace codecs::dvd {

constexpr int64_t kSector = 2048;

// What one recorded title set holds.
struct TitleSet {
  int number = 1;            // nn of VTS_nn
  int64_t vobSectors = 0;    // sectors of its title VOB files together
  int64_t durationMs = 0;
  bool video = false, audio = false, ac3 = false;
  int width = 720, height = 576;
  bool ntsc = false;          // 29.97 pictures per second, else 25
  bool wide = false;          // 16:9 pictures
  std::vector<int64_t> vobuSectors;  // sector of each group of pictures in the VOB
};

// VTS_nn_0.IFO of a title set: one title, one program, one cell over the VOB.
std::vector<uint8_t> TitleSetIfo(const TitleSet& ts);
// Sectors of TitleSetIfo without building it.
int64_t TitleSetIfoSectors(const TitleSet& ts);
// VIDEO_TS.IFO for the title sets in disc order (title n plays VTS n); the
// first-play program jumps to title 1. provider names the authoring program.
std::vector<uint8_t> DiscIfo(const std::vector<TitleSet>& sets, const std::string& provider);
// Sectors of DiscIfo for that many title sets.
int64_t DiscIfoSectors(size_t sets);
// Sectors a title set takes on the disc: IFO, VOBs and BUP.
int64_t TitleSetSectors(const TitleSet& ts);

}  // namespace codecs::dvd
