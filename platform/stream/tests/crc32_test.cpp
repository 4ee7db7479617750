#include "stream/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(Crc32MpegTest, PublishedCheckValueAndSectionResidue) {
  const char* check = "123456789";
  EXPECT_EQ(stream::Crc32Mpeg(reinterpret_cast<const uint8_t*>(check), std::strlen(check)), 0x0376E6E7u);
  EXPECT_EQ(stream::Crc32Mpeg(nullptr, 0), 0xFFFFFFFFu);
  // A PAT section (program 1 on PID 0x100) with its CRC appended, big-endian as
  // sections carry it: the CRC over the whole section is 0.
  std::vector<uint8_t> pat = {0x00, 0xB0, 0x0D, 0x00, 0x01, 0xC1, 0x00, 0x00, 0x00, 0x01, 0xE1, 0x00};
  const uint32_t crc = stream::Crc32Mpeg(pat.data(), pat.size());
  for (int shift = 24; shift >= 0; shift -= 8) pat.push_back(static_cast<uint8_t>(crc >> shift));
  EXPECT_EQ(stream::Crc32Mpeg(pat.data(), pat.size()), 0u);
}

}  // namespace
