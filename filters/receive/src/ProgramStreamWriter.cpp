/*
 * Turns whole PES packets into a program stream file. Each packet passes through Packet, which in
 * raw mode writes it unchanged and otherwise has HandlePacket parse it and pass its payload to the
 * video, audio or AC-3 writer. Nothing is written until an audio packet has set the packet size
 * and a video packet with a sequence header and a time stamp has set the time base. All output
 * goes through Put, whose byte count also drives the clock in the pack headers, so bytes written
 * around it would make that clock wrong.
 */
#include <algorithm>
#include <cstring>

#include "receive/ProgramStreamWriter.h"
#include "stream/pes_time.h"

namespace {

constexpr uint8_t kSystemHeader[24] = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4, 0xE1, 0x05, 0xE1, 0xFF,
                                       0xB9, 0xE0, 0xE8, 0xB8, 0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02};
constexpr uint8_t kEndCode[4] = {0x00, 0x00, 0x01, 0xB9};
constexpr size_t kPesHeader = 19;      // start code, length, flags, data length and ten bytes of times
// Three bytes of flags and data length plus the ten time bytes; the start code and the length
// field itself are not counted.
constexpr size_t kAfterLength = 13;    // header bytes the length field counts
constexpr uint64_t kPtsOffset = 30000;  // times written are a third of a second after the first picture

bool IsAudioId(uint8_t s) { return (s >= 0xC0 && s <= 0xDE) || s == 0xBD; }
bool IsVideoId(uint8_t s) { return s >= 0xE0 && s <= 0xEE; }

uint64_t ReadTime(const uint8_t* p) { return stream::ReadPesTime(p); }

void PutTime(uint8_t* p, uint8_t prefix, uint64_t t) { stream::WritePesTime(p, prefix, t); }

// A sequence header start within the first bytes of a payload.
bool HasSequenceHeader(const uint8_t* p, size_t n) {
  // Start codes at offsets 0 to 7 are found; the id byte may lie just beyond the limit, so it is
  // checked against n. The first start code decides, even if a sequence header follows it.
  size_t limit = std::min<size_t>(n, 10);
  for (size_t i = 0; i + 2 < limit; ++i)
    if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) return i + 3 < n && p[i + 3] == 0xB3;
  return false;
}

}  // namespace

bool CProgramStreamWriter::Open(const char* path, bool raw) {
  // A file still open is closed here without an end code, which only Close appends.
  file_.Close();
  // Others may read the file while it grows.
  if (!path || !file_.Open(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS)) return false;
  raw_ = raw;
  failed_ = false;
  bytes_ = 0;
  base_ = 0;
  baseSet_ = false;
  packetSize_ = 0;
  sequenceSeen_ = false;
  firstAudio_ = true;
  navigationDue_ = true;
  return true;
}

bool CProgramStreamWriter::Close() {
  if (!file_.IsOpen()) return true;
  // Runs before failed_ is read, so a failure to write the end code is reported too.
  if (bytes_ > 0) Put(kEndCode, sizeof kEndCode);
  bool ok = !failed_;
  file_.Close();
  raw_ = false;
  return ok;
}

void CProgramStreamWriter::Put(const void* data, size_t length) {
  if (!file_.IsOpen() || length == 0) return;
  if (!file_.Write(data, static_cast<DWORD>(length))) failed_ = true;
  bytes_ += length;
}

void CProgramStreamWriter::Packet(const uint8_t* packet, size_t length) {
  if (!file_.IsOpen() || length < 4) return;
  if (raw_) return Put(packet, length);
  HandlePacket(packet[3], packet + 4, length - 4);
}

// The base is the first picture's own time, while incoming values already carry kPtsOffset. That
// picture thus gets 30000, audio 10000 ticks earlier gets 20000, and audio 30000 or more ticks
// earlier gets 0, meaning no stamp. The mask keeps differences right when the 33-bit clock wraps.
uint64_t CProgramStreamWriter::Rebase(uint64_t value) const {
  if (value == 0) return 0;
  uint64_t delta = (value - base_) & kTimeMask;
  // Past the base by up to half the clock's range; otherwise at or before it.
  return delta == 0 || delta >= (1ULL << 32) ? 0 : delta;
}

void CProgramStreamWriter::HandlePacket(uint8_t id, const uint8_t* bytes, size_t count) {
  // Audio sets the size at which video is split: a 2048-byte packet has count 2044 and gives 2045.
  // Later audio no longer changes it once it has reached 100.
  if (packetSize_ < 100 && IsAudioId(id)) packetSize_ = count + 1;
  // Length field, two flag bytes and the header data length come first.
  if (count < 5 || count < 5u + bytes[4]) return;
  size_t lengthField = (static_cast<size_t>(bytes[0]) << 8) | bytes[1];
  // A flag counts only if the header data is long enough to hold its five-byte stamp; the DTS
  // follows the PTS.
  bool hasPts = (bytes[3] & 0x80) && bytes[4] >= 5;
  bool hasDts = (bytes[3] & 0x40) && bytes[4] >= 10;
  const uint8_t* payload = bytes + 5 + bytes[4];
  size_t payloadLength = count - 5 - bytes[4];
  uint64_t pts = hasPts ? (ReadTime(bytes + 5) + kPtsOffset) & kTimeMask : 0;
  uint64_t dts = hasDts ? (ReadTime(bytes + 10) + kPtsOffset) & kTimeMask : 0;

  if (IsAudioId(id)) {
    if (!baseSet_) return;  // audio before the first picture
    // Zero means unbounded; otherwise the field must match the bytes after it, or the audio packet
    // is dropped.
    if (lengthField != 0 && lengthField != count - 2) return;
    // An unbounded packet too long for the 16-bit length field of its copy.
    if (payloadLength + kAfterLength + (id == 0xBD ? 4 : 0) > 0xFFFF) return;
    if (id == 0xBD) WriteAc3(payload, payloadLength, Rebase(pts));
    else WriteAudio(payload, payloadLength, Rebase(pts));
    return;
  }
  if (!IsVideoId(id)) return;
  if (!baseSet_) {
    if (packetSize_ <= 100) return;
    if (!HasSequenceHeader(payload, payloadLength) || !hasPts) return;
    base_ = ReadTime(bytes + 5);
    baseSet_ = true;
  }
  // Describes this packet only; WriteVideo uses it to decide on the navigation pack and the system
  // header.
  sequenceSeen_ = HasSequenceHeader(payload, payloadLength);
  WriteVideo(payload, payloadLength, Rebase(pts), Rebase(dts));
}

void CProgramStreamWriter::WritePackHeader() {
  // One 90 kHz tick per 14 bytes: after 1,260,000 bytes the clock reads 90000, one second. The
  // 25200 is also the rate in bytes 10 to 12 below, in units of 50 bytes per second, so both must
  // change together.
  uint64_t scr = ((bytes_ + 10) * 1800 / 25200) & kTimeMask;
  uint8_t h[14] = {0x00, 0x00, 0x01, 0xBA};
  h[4] = static_cast<uint8_t>(0x44 | ((scr >> 27) & 0x38) | ((scr >> 28) & 0x03));
  h[5] = static_cast<uint8_t>(scr >> 20);
  h[6] = static_cast<uint8_t>(((scr >> 12) & 0xF8) | 0x04 | ((scr >> 13) & 0x03));
  h[7] = static_cast<uint8_t>(scr >> 5);
  h[8] = static_cast<uint8_t>(((scr << 3) & 0xF8) | 0x04);
  h[9] = 0x01;
  h[10] = 0x01;
  h[11] = 0x89;
  h[12] = 0xC3;
  h[13] = 0xF8;
  Put(h, sizeof h);
}

void CProgramStreamWriter::WriteSystemHeader() { Put(kSystemHeader, sizeof kSystemHeader); }

// Pack header, system header, then the PCI and DSI packets: 2048 bytes.
void CProgramStreamWriter::WriteNavPack() {
  WritePackHeader();
  WriteSystemHeader();
  uint8_t block[2048] = {};
  const uint8_t pci[7] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xD4, 0x00};
  const uint8_t dsi[7] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xFA, 0x01};
  Put(pci, sizeof pci);
  // With the substream byte in pci this makes the 0x03D4 (980) bytes its length field announces;
  // the DSI likewise has 1 + 1017 = 0x03FA.
  Put(block, 979);
  Put(dsi, sizeof dsi);
  Put(block, 1017);
}

void CProgramStreamWriter::WritePadding() {
  if (bytes_ % 2048 < 7) return;
  const uint8_t padding[6] = {0x00, 0x00, 0x01, 0xBE, 0x00, 0x00};
  Put(padding, sizeof padding);
}

void CProgramStreamWriter::WritePesHeader(uint8_t id, size_t lengthField, uint64_t pts, uint64_t dts) {
  uint8_t h[kPesHeader];
  // Time bytes not filled in below stay 0xFF as stuffing, so the header is 19 bytes long with or
  // without stamps.
  std::memset(h, 0xFF, sizeof h);
  h[0] = 0x00;
  h[1] = 0x00;
  h[2] = 0x01;
  h[3] = id;
  h[4] = static_cast<uint8_t>(lengthField >> 8);
  h[5] = static_cast<uint8_t>(lengthField);
  h[6] = 0x81;
  h[8] = 0x0A;
  if (pts && dts) {
    h[7] = 0xC0;
    PutTime(h + 9, 0x3, pts);
    PutTime(h + 14, 0x1, dts);
  } else if (pts) {
    h[7] = 0x80;
    PutTime(h + 9, 0x2, pts);
  } else {
    h[7] = 0x00;
  }
  Put(h, sizeof h);
}

void CProgramStreamWriter::WriteVideo(const uint8_t* payload, size_t length, uint64_t pts, uint64_t dts) {
  if (navigationDue_) {
    navigationDue_ = false;
    if (sequenceSeen_) {
      WritePadding();
      WriteNavPack();
    }
  }
  // The length field has 16 bits.
  size_t chunk = std::min<size_t>(packetSize_, 0xFFFF);
  // A packetSize_ of 2045 leaves 2032 payload bytes, so a full piece has 2045 in its length field.
  // Payloads that are not split also fit the 16-bit field.
  chunk = chunk > kAfterLength ? chunk - kAfterLength : 0;
  if (chunk > 0 && length > chunk) {
    size_t done = 0;
    bool first = true;
    while (done < length) {
      size_t n = std::min(chunk, length - done);
      WritePackHeader();
      // Only the first piece carries the times; the rest continue the same payload.
      WritePesHeader(0xE0, n + kAfterLength, first ? pts : 0, first ? dts : 0);
      Put(payload + done, n);
      done += n;
      first = false;
    }
    return;
  }
  WritePackHeader();
  if (sequenceSeen_) WriteSystemHeader();
  WritePesHeader(0xE0, length + kAfterLength, pts, dts);
  Put(payload, length);
}

void CProgramStreamWriter::WriteAudio(const uint8_t* payload, size_t length, uint64_t pts) {
  // Drops the bytes before the first FF FC so that the audio starts on a sync word. Without a
  // match the packet is written whole and the next one is searched.
  if (firstAudio_) {
    for (size_t i = 0; i + 1 < length; ++i) {
      if (payload[i] == 0xFF && payload[i + 1] == 0xFC) {
        payload += i;
        length -= i;
        firstAudio_ = false;
        break;
      }
    }
  }
  WritePackHeader();
  WritePesHeader(0xC0, length + kAfterLength, pts, 0);
  Put(payload, length);
}

void CProgramStreamWriter::WriteAc3(const uint8_t* payload, size_t length, uint64_t pts) {
  size_t frames = 0, first = 0;
  for (size_t i = 0; i + 1 < length; ++i) {
    if (payload[i] != 0x0B || payload[i + 1] != 0x77) continue;
    // Counted from 1, so a sync word at offset 0 gives 1, and 0 remains for a payload without any.
    if (frames++ == 0) first = i + 1;
    ++i;
  }
  WritePackHeader();
  // The extra 4 covers the private bytes put before the payload.
  WritePesHeader(0xBD, length + kAfterLength + 4, pts, 0);
  const uint8_t priv[4] = {0x80, static_cast<uint8_t>(frames), static_cast<uint8_t>(first >> 8),
                           static_cast<uint8_t>(first)};
  Put(priv, sizeof priv);
  Put(payload, length);
}
