// Transport-stream packets: sections and PES packets cut into 188-byte
// packets with continuity counters, PCR in the adaptation field, and the
// scrambling the simulated CA system applies.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace drivers::ts {

constexpr size_t kPacketSize = 188;
using Packet = std::vector<uint8_t>;

// CRC-32 of MPEG-2 sections (stream::Crc32Mpeg).
uint32_t Crc32(const uint8_t* data, size_t size);

// One PES packet: stream id, optional PTS/DTS (90 kHz), payload.
std::vector<uint8_t> BuildPes(uint8_t streamId, int64_t pts, int64_t dts, const uint8_t* data,
                              size_t size, bool dataAlignment, bool unbounded);

// Packets are cut with continuity counter 0; PacketWriter::Stamp sets the
// real counter when a packet is sent, so packets may be sent interleaved.
// Cuts a complete section into packets of a PID.
std::vector<Packet> SectionPackets(uint16_t pid, const std::vector<uint8_t>& section);
// Cuts a PES packet into packets; the first carries the PCR when pcr >= 0
// (27 MHz) and the random-access flag when keyFrame.
std::vector<Packet> PesPackets(uint16_t pid, const std::vector<uint8_t>& pes, int64_t pcr, bool keyFrame);
// An adaptation-field-only packet carrying a PCR.
Packet PcrOnly(uint16_t pid, int64_t pcr);
// A null packet (PID 0x1FFF).
Packet NullPacket();

class PacketWriter {
 public:
  // Sets the continuity counter of a packet about to be sent: one more than
  // the PID's last for a packet with payload, the same for one without.
  void Stamp(Packet* p);

 private:
  std::map<uint16_t, uint8_t> cc_;  // last counter sent per PID
};

// Scrambles (or, applied again, descrambles) the payload of a packet with the
// simulated CA system's key stream and sets (clears) the scrambling bits.
void ScramblePacket(uint8_t* packet, uint16_t caSystemId);
void DescramblePacket(uint8_t* packet, uint16_t caSystemId);

}  // namespace drivers::ts
