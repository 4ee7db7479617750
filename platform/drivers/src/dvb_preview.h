// The picture of a channel preview: the first picture of a service's video,
// decoded from the tuned transport stream into a BMP file image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drivers {

// Decodes the first complete picture of videoPid (stream type 0x01/0x02 MPEG
// video, 0x1B H.264) in ts (whole 188-byte packets) into a 24-bit BMP file
// image; false with *error when none decodes.
bool DecodeFirstPicture(const std::string& ts, int videoPid, int streamType, std::vector<uint8_t>* bmp,
                        std::string* error);

}  // namespace drivers
