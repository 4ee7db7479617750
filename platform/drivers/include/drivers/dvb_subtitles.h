// DVB subtitles: the display sets a generated service sends (display
// definition, page composition, region composition, CLUT, 2/4/8-bit pixel
// data objects, end of display set) and the decoder that turns a subtitle
// PID's PES packets back into pages of bitmaps (sdk::SubtitlePage).
#pragma once

#include <cstdint>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "drivers/sdk_source.h"
#include "drivers/ts_description.h"

namespace drivers {

constexpr uint16_t kSubtitlePageId = 1;  // composition page of generated services
constexpr uint32_t kSubtitleKeyColour = 0x100010;  // COLORREF of transparent pixels

struct SubtitleDisplaySet {
  int64_t pts = 0;                // 90 kHz from the stream start
  std::vector<uint8_t> payload;   // PES payload: data identifier 0x20, segments, 0xFF
};

// A service's display sets: a caption every second, coded 2-, 4- and 8-bit
// in turn, and an empty page clearing it after 0.8 s.
std::vector<SubtitleDisplaySet> ServiceSubtitles(const MuxDescription& mux, const ServiceDescription& svc);

// The text a display set shows (empty for a clearing one), for tests.
std::string SubtitleCaption(const ServiceDescription& svc, int index);

// Pixel-code strings of one line of pixels (EN 300 743 coding at 2, 4 or 8
// bits), ending with the end-of-string code, byte aligned.
std::vector<uint8_t> EncodePixelLine(const std::vector<uint8_t>& pixels, int depth);
// Decodes pixel-data sub-blocks up to size into lines (0xF0 ends each line).
std::vector<std::vector<uint8_t>> DecodePixelBlock(const uint8_t* data, size_t size);

// A page handed out by the decoder: the SubtitlePage and everything it points to.
struct DecodedSubtitlePage {
  sdk::SubtitlePage page{};
  std::vector<sdk::SubtitleRegion> regions;
  std::vector<sdk::SubtitleObject> objects;
  std::vector<std::vector<uint8_t>> images;
};

// Collects the segments of one composition page and makes a page at every end of display set.
class SubtitleDecoder {
 public:
  explicit SubtitleDecoder(uint16_t pid = 0, uint16_t pageId = kSubtitlePageId) : pid_(pid), pageId_(pageId) {}
  // One whole PES packet; true when it completed a page.
  bool PushPes(const uint8_t* pes, size_t size);
  // The page completed last, or null before any.
  std::shared_ptr<const DecodedSubtitlePage> Latest() const { return latest_; }
  uint16_t Pid() const { return pid_; }

 private:
  struct Object {
    uint16_t x = 0, y = 0;
    int depth = 0;
    std::vector<std::vector<uint8_t>> lines;  // interleaved rows
  };
  struct Region {
    uint16_t x = 0, y = 0, width = 0, height = 0;
    int depth = 4;
    uint8_t clut = 0;
    std::vector<std::pair<uint16_t, std::pair<uint16_t, uint16_t>>> objects;  // id, position
  };
  void Segment(uint8_t type, const uint8_t* d, size_t n);
  void Finish();

  uint16_t pid_, pageId_;
  int64_t pts_ = 0;
  uint16_t version_ = 0, timeOut_ = 0, displayWidth_ = 720, displayHeight_ = 576;
  std::vector<std::pair<uint8_t, std::pair<uint16_t, uint16_t>>> pageRegions_;  // id, position
  std::map<uint8_t, Region> regions_;
  std::map<uint8_t, std::map<uint8_t, uint32_t>> cluts_;  // id -> entry -> 0x00RRGGBB, top byte 0xFF transparent
  std::map<uint16_t, Object> objects_;
  std::shared_ptr<const DecodedSubtitlePage> latest_;
};

// A BMP file image (24-bit, bottom-up) of rgb pixels (0x00RRGGBB, row by row).
std::vector<uint8_t> BmpImage(const std::vector<uint32_t>& rgb, int width, int height);

}  // namespace drivers
