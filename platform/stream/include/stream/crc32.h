// CRC-32/MPEG-2: the checksum of PSI sections and of test packets
// (polynomial 0x04C11DB7, initial value all ones, most significant bit first,
// no final inversion).
#pragma once

#include <cstddef>
#include <cstdint>

namespace stream {

uint32_t Crc32Mpeg(const uint8_t* data, size_t size);

}  // namespace stream
