// The bytes of an MPEG-2 program stream: pack headers, the system header,
// PES packets and the end code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codecs::ps {

constexpr uint8_t kVideoStream = 0xE0;
constexpr uint8_t kAudioStream = 0xC0;
constexpr uint32_t kMuxRate = 25200;      // 50-byte units per second: 10.08 Mbit/s
constexpr size_t kMaxPesPayload = 2016;   // a pack stays within 2048 bytes

// A 14-byte pack header with the clock reference in 90 kHz units.
void PackHeader(std::vector<uint8_t>* out, int64_t scr90);
// The system header naming the streams present.
void SystemHeader(std::vector<uint8_t>* out, bool audio, bool video);
// One PES packet of up to kMaxPesPayload bytes; a presentation time when
// pts90 is 0 or more.
void Pes(std::vector<uint8_t>* out, uint8_t streamId, const uint8_t* data, size_t size, int64_t pts90);
// The program end code.
void EndCode(std::vector<uint8_t>* out);

}  // namespace codecs::ps
