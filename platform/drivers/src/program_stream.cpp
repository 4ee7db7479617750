/*
 * Turns the transport stream packets of one program into an MPEG program stream. Push sorts the
 * packets by PID into a buffer per track and hands a buffer to Emit once its PES packet is whole
 * or the next one starts; Emit writes it behind a pack header from Pack. The clock in those
 * headers comes from the PCRs Push has read, so packets have to arrive in stream order.
 * ServiceTracks picks the PIDs, and ProgramStreamOfLoop runs a mux over the first bytes of a tuned
 * stream.
 */
#include "drivers/program_stream.h"

#include <algorithm>

#include "ts_packet.h"

namespace drivers {
namespace {

constexpr size_t kPacket = 188;
constexpr uint32_t kMuxRate = 60000;             // 50-byte units: 24 Mbit/s, above any one service
constexpr int64_t kHeaderEvery27 = 27000000 / 2;  // system header and stream map twice a second

void Put(std::string* out, std::initializer_list<int> bytes) {
  for (int b : bytes) out->push_back(static_cast<char>(b & 0xFF));
}

void Put16(std::string* out, size_t v) { Put(out, {static_cast<int>(v >> 8), static_cast<int>(v)}); }

// PES header fields the source does not carry on: a continuation packet's header.
void ContinuationHeader(std::string* out, uint8_t streamId, size_t payload) {
  Put(out, {0, 0, 1, streamId});
  Put16(out, payload + 3);
  Put(out, {0x80, 0x00, 0x00});
}

}  // namespace

ProgramStreamMux::ProgramStreamMux(const ProgramTracks& tracks) : tracks_(tracks) {
  video_.pid = tracks.videoPid;
  video_.streamId = ps::kVideoId;
  SetAudio(tracks.audioPid, tracks.audioAc3);
  subtitle_.pid = tracks.subtitlePid;
  subtitle_.streamId = ps::kPrivate1Id;
}

// The new Collect drops a half-gathered packet of the old track; the new track begins at its next
// unit start. AC-3 travels as private stream 1, the id the subtitles use too.
void ProgramStreamMux::SetAudio(int pid, bool ac3) {
  tracks_.audioPid = pid;
  tracks_.audioAc3 = ac3;
  audio_ = Collect{};
  audio_.pid = pid;
  audio_.streamId = ac3 ? ps::kPrivate1Id : ps::kAudioId;
}

void ProgramStreamMux::Pack(std::string* out) {
  // The 27 MHz clock splits into a 90 kHz base, kept to 33 bits, and a remainder of 0..299:
  // 27000450 gives 90001 and 150.
  const int64_t base = scr27_ / 300 & ((int64_t{1} << 33) - 1);
  const int ext = static_cast<int>(scr27_ % 300);
  Put(out, {0, 0, 1, 0xBA});
  Put(out, {static_cast<int>(0x44 | ((base >> 27) & 0x38) | ((base >> 28) & 0x03)), static_cast<int>(base >> 20),
            static_cast<int>(((base >> 12) & 0xF8) | 0x04 | ((base >> 13) & 0x03)), static_cast<int>(base >> 5),
            static_cast<int>(((base << 3) & 0xF8) | 0x04 | ((ext >> 7) & 0x03)), ((ext << 1) & 0xFE) | 1,
            static_cast<int>(kMuxRate >> 14), static_cast<int>(kMuxRate >> 6),
            static_cast<int>(((kMuxRate << 2) & 0xFC) | 0x03), 0xF8});
  // The headers below follow only after half a second of stream clock, or at once when the clock
  // went back or lastHeaderScr_ is negative.
  if (lastHeaderScr_ >= 0 && scr27_ >= lastHeaderScr_ && scr27_ - lastHeaderScr_ < kHeaderEvery27) return;
  lastHeaderScr_ = scr27_;
  // The system header: rate bound, one audio and one video stream, buffer bounds.
  struct Entry {
    uint8_t id, type;
  };
  std::vector<Entry> streams;
  if (tracks_.videoPid) streams.push_back({ps::kVideoId, static_cast<uint8_t>(tracks_.videoType)});
  if (tracks_.audioPid)
    streams.push_back({audio_.streamId, tracks_.audioAc3 ? ps::kTypeAc3 : ps::kTypeMpegAudio});
  if (tracks_.subtitlePid) streams.push_back({ps::kPrivate1Id, ps::kTypePrivate});
  std::string system;
  Put(&system, {static_cast<int>(0x80 | (kMuxRate >> 15)), static_cast<int>(kMuxRate >> 7),
                static_cast<int>(((kMuxRate << 1) & 0xFE) | 1), 0x04, 0xE1, 0x7F});
  // AC-3 and subtitles share one id, and the system header lists an id once. The stream map below
  // still gets an entry for each.
  bool privateListed = false;
  for (const Entry& e : streams) {
    if (e.id == ps::kPrivate1Id && privateListed) continue;
    privateListed = privateListed || e.id == ps::kPrivate1Id;
    if (e.id == ps::kAudioId) Put(&system, {e.id, 0xC0, 32});  // 32 x 128 bytes
    else Put(&system, {e.id, 0xE0, e.id == ps::kVideoId ? 232 : 58});  // x 1024 bytes
  }
  Put(out, {0, 0, 1, 0xBB});
  Put16(out, system.size());
  out->append(system);
  // The stream map: the type of each stream.
  std::string map;
  Put(&map, {0x80, 0xFF, 0, 0});
  Put16(&map, streams.size() * 4);
  for (const Entry& e : streams) Put(&map, {e.type, e.id, 0, 0});
  std::string whole;
  Put(&whole, {0, 0, 1, 0xBC});
  // The length takes in the 4 CRC bytes: two streams make a map of 4 + 2 + 8 = 14 bytes and a
  // length of 18. The CRC covers this field, so it is written first.
  Put16(&whole, map.size() + 4);
  whole += map;
  const uint32_t crc = ts::Crc32(reinterpret_cast<const uint8_t*>(whole.data()), whole.size());
  Put(&whole, {static_cast<int>(crc >> 24), static_cast<int>(crc >> 16), static_cast<int>(crc >> 8),
               static_cast<int>(crc)});
  out->append(whole);
}

// A PES packet whose payload is longer than one packet may hold (the
// transport stream's unbounded video packets) goes on in continuation
// packets, each behind its own pack header; only the first keeps the times.
void ProgramStreamMux::Emit(Collect* c, std::string* out) {
  c->open = false;
  std::vector<uint8_t> pes;
  pes.swap(c->pes);
  if (pes.size() < 9 || pes[0] != 0 || pes[1] != 0 || pes[2] != 1) return;
  const size_t header = 9u + pes[8];
  if (header > pes.size()) return;
  const size_t declared = static_cast<size_t>(pes[4]) << 8 | pes[5];
  // A declared length of 0 means unbounded, and then everything gathered counts. Otherwise
  // stuffing after the declared end is cut off.
  size_t end = declared ? std::min(pes.size(), 6 + declared) : pes.size();
  const uint8_t* payload = pes.data() + header;
  size_t left = end - header;
  size_t chunk = std::min(left, ps::kMaxPesPayload);
  Pack(out);
  Put(out, {0, 0, 1, c->streamId});
  Put16(out, header - 6 + chunk);
  out->append(reinterpret_cast<const char*>(pes.data() + 6), header - 6);
  out->append(reinterpret_cast<const char*>(payload), chunk);
  payload += chunk;
  left -= chunk;
  while (left > 0) {
    chunk = std::min(left, ps::kMaxPesPayload);
    Pack(out);
    ContinuationHeader(out, c->streamId, chunk);
    out->append(reinterpret_cast<const char*>(payload), chunk);
    payload += chunk;
    left -= chunk;
  }
}

void ProgramStreamMux::Push(const uint8_t* ts, size_t size, std::string* out) {
  // A partial packet at the end of the input is not kept for the next call, so callers pass whole
  // 188-byte packets.
  for (size_t at = 0; at + kPacket <= size; at += kPacket) {
    const uint8_t* p = ts + at;
    if (p[0] != 0x47) continue;
    const int pid = ((p[1] & 0x1F) << 8) | p[2];
    size_t off = 4;
    if (p[3] & 0x20) {
      // Read before the payload test below, so a packet carrying nothing but a PCR still moves the
      // clock. Flags and PCR need 7 bytes of adaptation field.
      if (pid == tracks_.pcrPid && p[4] >= 7 && (p[5] & 0x10)) {
        const uint8_t* a = p + 6;
        const int64_t base = (int64_t{a[0]} << 25) | (int64_t{a[1]} << 17) | (int64_t{a[2]} << 9) |
                             (int64_t{a[3]} << 1) | (a[4] >> 7);
        scr27_ = base * 300 + (((a[4] & 1) << 8) | a[5]);
      }
      off += 1 + p[4];
    }
    // PID 0 is left out because an absent track has pid 0 and would match it. Packets without
    // payload or with a scrambled one are skipped too.
    if (!pid || !(p[3] & 0x10) || off >= kPacket || (p[3] & 0xC0)) continue;
    Collect* c = pid == video_.pid ? &video_ : pid == audio_.pid ? &audio_ : pid == subtitle_.pid ? &subtitle_ : nullptr;
    if (!c) continue;
    if (p[1] & 0x40) {
      // An unbounded packet has no other end than the start of the next one.
      if (c->open) Emit(c, out);
      c->open = true;
    }
    // Bytes before the first unit start, or after a packet already sent, belong to no packet.
    if (!c->open) continue;
    c->pes.insert(c->pes.end(), p + off, p + kPacket);
    // A bounded packet goes out as soon as it is whole.
    if (c->pes.size() >= 6) {
      const size_t declared = static_cast<size_t>(c->pes[4]) << 8 | c->pes[5];
      if (declared && c->pes.size() >= 6 + declared) Emit(c, out);
    }
  }
}

ProgramTracks ServiceTracks(const ParsedService& svc, bool video, int audioPid) {
  ProgramTracks t;
  if (video) {
    t.videoPid = svc.videoPid;
    t.videoType = svc.videoStreamType == ps::kTypeH264 ? ps::kTypeH264 : ps::kTypeMpeg2Video;
  }
  // An audioPid that is not in the list falls back to the first track.
  size_t track = 0;
  for (size_t i = 0; i < svc.audioPids.size(); ++i)
    if (svc.audioPids[i] == audioPid) track = i;
  if (!svc.audioPids.empty()) {
    t.audioPid = svc.audioPids[track];
    t.audioAc3 = track < svc.audioIsAc3.size() && svc.audioIsAc3[track];
  }
  t.subtitlePid = svc.subtitlePid;
  t.pcrPid = svc.pcrPid;
  return t;
}

std::string ProgramStreamOfLoop(std::shared_ptr<const TunedStream> stream, const ProgramTracks& tracks,
                                uint64_t tsBytes) {
  StreamLoop loop(std::move(stream));
  ProgramStreamMux mux(tracks);
  std::string out;
  std::vector<uint8_t> ts(188 * 64);
  while (loop.Position() + kPacket <= tsBytes) {
    // Cut to whole packets: with 1000 bytes wanted, the read at position 0 asks for 5 x 188 = 940
    // bytes.
    const size_t n = loop.Read(ts.data(), std::min<uint64_t>(ts.size(), (tsBytes - loop.Position()) / kPacket * kPacket));
    mux.Push(ts.data(), n, &out);
  }
  return out;
}

}  // namespace drivers
