/*
 * Builds, numbers and scrambles single 188-byte transport packets. Sections and PES data are cut
 * into packets whose continuity counter is left at 0; PacketWriter::Stamp fills it in as packets
 * go out, and scrambling has to follow because its key stream depends on that counter. Only the
 * counters per PID are kept from one call to the next.
 */
#include "ts_packet.h"

#include <cstring>

#include "stream/crc32.h"
#include "stream/pes_time.h"
#include "stream/ts_packet.h"

namespace drivers::ts {

uint32_t Crc32(const uint8_t* data, size_t size) { return stream::Crc32Mpeg(data, size); }

namespace {

void PutTimestamp(std::vector<uint8_t>* out, uint8_t prefix, int64_t ts) {
  uint8_t t[5];
  stream::WritePesTime(t, prefix, static_cast<uint64_t>(ts));
  out->insert(out->end(), t, t + 5);
}

void PutPcr(uint8_t* p, int64_t pcr) { stream::WritePcr(p, pcr); }

// The key stream depends only on what the packet itself shows, so a module
// that knows the CA system can undo it packet by packet.
uint8_t KeyByte(uint32_t* state) {
  *state ^= *state << 13;
  *state ^= *state >> 17;
  *state ^= *state << 5;
  return static_cast<uint8_t>(*state >> 24);
}

// Applying the key stream twice with the same ca restores the packet. The header and adaptation
// field stay readable, since the PID and counter that seed the stream are read from the header;
// the scrambling bits play no part in the seed.
void Xor(uint8_t* p, uint16_t ca) {
  uint16_t pid = static_cast<uint16_t>((p[1] & 0x1F) << 8 | p[2]);
  uint8_t cc = p[3] & 0x0F;
  size_t start = 4;
  if (p[3] & 0x20) start += 1 + p[4];
  if (!(p[3] & 0x10) || start >= kPacketSize) return;
  uint32_t state = (static_cast<uint32_t>(ca) << 16 | pid) ^ (cc * 0x9E3779B1u) ^ 0xA5A5A5A5u;
  // A zero state would stay zero in KeyByte and leave the payload unchanged.
  if (state == 0) state = 1;
  for (size_t i = start; i < kPacketSize; ++i) p[i] ^= KeyByte(&state);
}

}  // namespace

std::vector<uint8_t> BuildPes(uint8_t streamId, int64_t pts, int64_t dts, const uint8_t* data,
                              size_t size, bool dataAlignment, bool unbounded) {
  std::vector<uint8_t> out{0, 0, 1, streamId, 0, 0};
  const bool hasPts = pts >= 0;
  // A DTS is written only beside a PTS and only when it differs; a negative pts means no
  // timestamps at all.
  const bool hasDts = hasPts && dts >= 0 && dts != pts;
  out.push_back(static_cast<uint8_t>(0x80 | (dataAlignment ? 0x04 : 0)));
  out.push_back(static_cast<uint8_t>((hasPts ? 0x80 : 0) | (hasDts ? 0x40 : 0)));
  out.push_back(static_cast<uint8_t>(hasDts ? 10 : hasPts ? 5 : 0));
  if (hasPts) PutTimestamp(&out, hasDts ? 3 : 2, pts);
  if (hasDts) PutTimestamp(&out, 1, dts);
  out.insert(out.end(), data, data + size);
  // Counts the bytes after the 6-byte start. 0 leaves the length open, on request or when 16 bits
  // cannot hold it.
  size_t len = out.size() - 6;
  if (unbounded || len > 0xFFFF) len = 0;
  out[4] = static_cast<uint8_t>(len >> 8);
  out[5] = static_cast<uint8_t>(len);
  return out;
}

// Counts payload packets per PID, modulo 16. A packet without payload repeats the last value; as
// the first on its PID it gets 15, so the first payload packet still gets 0. Call it once per
// packet, in sending order.
void PacketWriter::Stamp(Packet* pkt) {
  uint8_t* p = pkt->data();
  uint16_t pid = static_cast<uint16_t>((p[1] & 0x1F) << 8 | p[2]);
  if (pid == 0x1FFF) return;
  auto it = cc_.find(pid);
  uint8_t cc;
  if (p[3] & 0x10) cc = it == cc_.end() ? 0 : (it->second + 1) & 0x0F;
  else cc = it == cc_.end() ? 0x0F : it->second;
  cc_[pid] = cc;
  p[3] = static_cast<uint8_t>((p[3] & 0xF0) | cc);
}

std::vector<Packet> SectionPackets(uint16_t pid, const std::vector<uint8_t>& section) {
  std::vector<Packet> out;
  size_t pos = 0;
  bool first = true;
  // Testing first makes even an empty section yield one packet. A 200-byte section puts 183 bytes
  // after the pointer field, then 17 in a second packet filled up with 0xFF.
  while (pos < section.size() || first) {
    Packet p(kPacketSize, 0xFF);
    p[0] = 0x47;
    p[1] = static_cast<uint8_t>((first ? 0x40 : 0) | (pid >> 8 & 0x1F));
    p[2] = static_cast<uint8_t>(pid);
    p[3] = 0x10;
    size_t at = 4;
    if (first) p[at++] = 0;  // pointer field
    size_t n = std::min(kPacketSize - at, section.size() - pos);
    std::memcpy(&p[at], section.data() + pos, n);
    pos += n;
    first = false;
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<Packet> PesPackets(uint16_t pid, const std::vector<uint8_t>& pes, int64_t pcr,
                                      bool keyFrame) {
  std::vector<Packet> out;
  size_t pos = 0;
  bool first = true;
  while (pos < pes.size()) {
    Packet p(kPacketSize, 0xFF);
    p[0] = 0x47;
    p[1] = static_cast<uint8_t>((first ? 0x40 : 0) | (pid >> 8 & 0x1F));
    p[2] = static_cast<uint8_t>(pid);
    size_t remaining = pes.size() - pos;
    // Adaptation field: PCR / random access on the first packet, stuffing on the last.
    size_t afLen = 0;  // length byte value; -1 means no field
    bool af = false;
    std::vector<uint8_t> afBody;
    if (first && (pcr >= 0 || keyFrame)) {
      af = true;
      uint8_t flags = static_cast<uint8_t>((keyFrame ? 0x40 : 0) | (pcr >= 0 ? 0x10 : 0));
      afBody.push_back(flags);
      if (pcr >= 0) {
        uint8_t b[6];
        PutPcr(b, pcr);
        afBody.insert(afBody.end(), b, b + 6);
      }
    }
    size_t header = 4 + (af ? 1 + afBody.size() : 0);
    // With 100 bytes left and no field yet, need is 84: a length byte and 83 body bytes, so 4 + 84
    // + 100 = 188.
    if (remaining < kPacketSize - header) {
      // Stuff through the adaptation field so the payload ends the packet.
      size_t need = kPacketSize - 4 - remaining;  // bytes for length byte + body
      if (!af) {
        af = true;
        // With 183 bytes left need is 1, so the field is just a length byte of 0, without flags.
        if (need >= 2) afBody.push_back(0);
      }
      while (1 + afBody.size() < need) afBody.push_back(0xFF);
      header = 4 + 1 + afBody.size();
    }
    afLen = afBody.size();
    p[3] = static_cast<uint8_t>(af ? 0x30 : 0x10);
    size_t at = 4;
    if (af) {
      p[at++] = static_cast<uint8_t>(afLen);
      if (!afBody.empty()) std::memcpy(&p[at], afBody.data(), afBody.size());
      at += afBody.size();
    }
    size_t n = std::min(kPacketSize - at, remaining);
    std::memcpy(&p[at], pes.data() + pos, n);
    pos += n;
    first = false;
    out.push_back(std::move(p));
  }
  return out;
}

// The adaptation field fills the whole packet: flags, PCR, then 0xFF stuffing. Having no payload,
// the packet does not advance the counter in Stamp.
Packet PcrOnly(uint16_t pid, int64_t pcr) {
  Packet p(kPacketSize, 0xFF);
  p[0] = 0x47;
  p[1] = static_cast<uint8_t>(pid >> 8 & 0x1F);
  p[2] = static_cast<uint8_t>(pid);
  p[3] = 0x20;
  p[4] = 183;
  p[5] = 0x10;
  PutPcr(&p[6], pcr);
  return p;
}

Packet NullPacket() {
  Packet p(kPacketSize, 0xFF);
  p[0] = 0x47;
  p[1] = 0x1F;
  p[2] = 0xFF;
  p[3] = 0x10;
  return p;
}

void ScramblePacket(uint8_t* p, uint16_t ca) {
  if ((p[3] & 0xC0) != 0) return;
  Xor(p, ca);
  p[3] = static_cast<uint8_t>(p[3] | 0x80);  // '10': even key
}

// Needs the same ca as ScramblePacket and an unchanged continuity counter; a packet in the clear
// is left alone.
void DescramblePacket(uint8_t* p, uint16_t ca) {
  if ((p[3] & 0xC0) == 0) return;
  p[3] = static_cast<uint8_t>(p[3] & 0x3F);
  Xor(p, ca);
}

}  // namespace drivers::ts
