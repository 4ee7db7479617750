/*
 * Appends the parts of a program stream to a caller's byte vector, with existing contents left in
 * place. The functions hold no state: the caller picks the order, a pack header before its PES
 * packets and the system header after the first pack header. Time stamps are cut to 33 bits and
 * spread over bytes with marker bits between them.
 */
#include "mux_pack.h"

namespace codecs::ps {

namespace {
void Put(std::vector<uint8_t>* out, std::initializer_list<uint8_t> bytes) { out->insert(out->end(), bytes); }
}  // namespace

void PackHeader(std::vector<uint8_t>* out, int64_t scr90) {
  const uint64_t s = static_cast<uint64_t>(scr90) & 0x1FFFFFFFFULL;
  Put(out, {0x00, 0x00, 0x01, 0xBA});
  // Marker bits split the clock into 3, 15 and 15 bits. A clock of 45000 gives 44 00 0D 7E 44,
  // then 01 for the zero extension.
  Put(out, {static_cast<uint8_t>(0x44 | ((s >> 27) & 0x38) | ((s >> 28) & 0x03)),
            static_cast<uint8_t>(s >> 20),
            static_cast<uint8_t>(((s >> 12) & 0xF8) | 0x04 | ((s >> 13) & 0x03)),
            static_cast<uint8_t>(s >> 5),
            static_cast<uint8_t>(((s << 3) & 0xF8) | 0x04),  // extension 0
            0x01,
            static_cast<uint8_t>(kMuxRate >> 14), static_cast<uint8_t>(kMuxRate >> 6),
            static_cast<uint8_t>(((kMuxRate << 2) & 0xFC) | 0x03),
            0xF8});  // no stuffing
}

void SystemHeader(std::vector<uint8_t>* out, bool audio, bool video) {
  // Six fixed bytes plus three for each stream present, so the length field reads 12 with both.
  std::vector<uint8_t> body = {
      static_cast<uint8_t>(0x80 | (kMuxRate >> 15)), static_cast<uint8_t>(kMuxRate >> 7),
      static_cast<uint8_t>(((kMuxRate << 1) & 0xFE) | 0x01),
      static_cast<uint8_t>((audio ? 1 : 0) << 2 | 0x00),  // audio bound, variable rate, no CSPS
      static_cast<uint8_t>(0x20 | (video ? 1 : 0)),       // locks off, marker, video bound
      0x7F};
  if (video) Put(&body, {kVideoStream, 0xE0 | 0x20 | (232 >> 8), 232 & 0xFF});  // 232 x 1024 bytes
  if (audio) Put(&body, {kAudioStream, 0xC0 | (32 >> 8), 32 & 0xFF});           // 32 x 128 bytes
  Put(out, {0x00, 0x00, 0x01, 0xBB, static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size())});
  out->insert(out->end(), body.begin(), body.end());
}

void Pes(std::vector<uint8_t>* out, uint8_t streamId, const uint8_t* data, size_t size, int64_t pts90) {
  const bool timed = pts90 >= 0;
  const size_t header = timed ? 5 : 0;
  // Counts what follows the length field: 2016 timed bytes give 3 + 5 + 2016 = 2024. The field has
  // 16 bits, so size must stay small.
  const size_t length = 3 + header + size;
  Put(out, {0x00, 0x00, 0x01, streamId, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
  Put(out, {static_cast<uint8_t>(0x81 | (timed ? 0x04 : 0x00)), static_cast<uint8_t>(timed ? 0x80 : 0x00),
            static_cast<uint8_t>(header)});
  if (timed) {
    const uint64_t p = static_cast<uint64_t>(pts90) & 0x1FFFFFFFFULL;
    // 45000 becomes 21 00 03 5F 91.
    Put(out, {static_cast<uint8_t>(0x21 | ((p >> 29) & 0x0E)), static_cast<uint8_t>(p >> 22),
              static_cast<uint8_t>(((p >> 14) & 0xFE) | 0x01), static_cast<uint8_t>(p >> 7),
              static_cast<uint8_t>(((p << 1) & 0xFE) | 0x01)});
  }
  out->insert(out->end(), data, data + size);
}

void EndCode(std::vector<uint8_t>* out) { Put(out, {0x00, 0x00, 0x01, 0xB9}); }

}  // namespace codecs::ps
