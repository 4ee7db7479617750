/*
 * Recovers the video elementary stream from a recording held in memory and names its codec.
 * ExtractVideo tries transport stream, then program stream, then bare video. The container readers
 * strip packet and PES headers and append the payloads of one video stream, and the start codes in
 * the result decide the codec wherever the container does not name it.
 */
#include "mpeg_demux.h"

#include <algorithm>
#include <set>

#include "stream/ts_packet.h"

namespace codecs {
namespace {

constexpr size_t kTsPacket = 188;

bool IsVideoStreamId(uint8_t id) { return id >= 0xE0 && id <= 0xEF; }

// None makes ChooseTsVideo pass over an entry, as it does for audio streams in the same table.
VideoCodec CodecOfStreamType(uint8_t type) {
  switch (type) {
    case 0x01: return VideoCodec::Mpeg1;
    case 0x02: return VideoCodec::Mpeg2;
    case 0x1B: return VideoCodec::H264;
    default: return VideoCodec::None;
  }
}

// Offset of the first of three sync bytes a packet apart, and the packet size
// (188, or 192 with a 4-byte time code in front); false when not a TS.
bool FindTsLayout(const uint8_t* d, size_t n, size_t* first, size_t* stride) {
  for (size_t s : {size_t{188}, size_t{192}}) {
    // Three sync bytes need at least 377 bytes of input at the 188 spacing. With a 4-byte time
    // code in front, a file starting on a packet gives first = 4 and stride = 192, so each step
    // lands on a sync byte.
    for (size_t off = 0; off < s && off + 2 * s < n; ++off) {
      if (d[off] == 0x47 && d[off + s] == 0x47 && d[off + 2 * s] == 0x47) {
        *first = off;
        *stride = s;
        return true;
      }
    }
  }
  return false;
}

// payload points into the caller's data and is valid only as long as that data.
struct TsPacket {
  uint16_t pid = 0;
  bool start = false;
  const uint8_t* payload = nullptr;
  size_t size = 0;
};

bool ParseTsPacket(const uint8_t* p, TsPacket* out) {
  stream::TsPacket t;
  if (!stream::ReadTsPacket(p, &t) || !t.payload) return false;  // no payload
  out->pid = t.pid;
  out->start = t.payloadStart;
  out->payload = t.payload;
  out->size = t.payloadSize;
  return true;
}

// A PSI section starting in a payload-unit-start packet (sections that span
// packets are not followed; PAT and PMT of a recording fit in one).
bool SectionOf(const TsPacket& t, const uint8_t** sec, size_t* len) {
  if (!t.start || t.size < 1) return false;
  size_t ptr = t.payload[0];
  // The pointer byte says how many bytes to skip before the section; its three header bytes must
  // still lie within the payload.
  if (1 + ptr + 3 > t.size) return false;
  const uint8_t* s = t.payload + 1 + ptr;
  size_t avail = t.size - 1 - ptr;
  size_t sectionLength = ((s[1] & 0x0F) << 8) | s[2];
  // Nine bytes are the five left of the common header plus the CRC, so *len is at least 8 on
  // success.
  if (3 + sectionLength > avail || sectionLength < 9) return false;
  *sec = s;
  *len = 3 + sectionLength - 4;  // without the CRC
  return true;
}

struct TsChoice {
  int pid = -1;
  VideoCodec codec = VideoCodec::None;
};

// The program tables are preferred because they name the codec. The PAT supplies PMT pids, and the
// first known video entry in a PMT ends the scan. Only when none turns up is the first pid
// carrying a video PES header returned, with codec None.
TsChoice ChooseTsVideo(const uint8_t* d, size_t n, size_t first, size_t stride) {
  std::set<uint16_t> pmtPids;
  TsChoice byPes;
  for (size_t off = first; off + kTsPacket <= n; off += stride) {
    TsPacket t;
    if (!ParseTsPacket(d + off, &t)) continue;
    const uint8_t* sec;
    size_t len;
    if (t.pid == 0 && SectionOf(t, &sec, &len) && sec[0] == 0x00) {
      // Entries of four bytes follow the 8-byte header. With one program the section length is 13,
      // so len is 3 + 13 - 4 = 12 and the loop runs once. Program 0 names the network table, not a
      // PMT.
      for (size_t i = 8; i + 4 <= len; i += 4) {
        uint16_t program = static_cast<uint16_t>((sec[i] << 8) | sec[i + 1]);
        if (program != 0) pmtPids.insert(static_cast<uint16_t>(((sec[i + 2] & 0x1F) << 8) | sec[i + 3]));
      }
    } else if (pmtPids.count(t.pid) && SectionOf(t, &sec, &len) && sec[0] == 0x02 && len >= 12) {
      size_t infoLength = ((sec[10] & 0x0F) << 8) | sec[11];
      // Stream entries start after the program descriptors, and each is five bytes plus its own
      // descriptors.
      for (size_t i = 12 + infoLength; i + 5 <= len;) {
        uint8_t type = sec[i];
        uint16_t pid = static_cast<uint16_t>(((sec[i + 1] & 0x1F) << 8) | sec[i + 2]);
        size_t esInfo = ((sec[i + 3] & 0x0F) << 8) | sec[i + 4];
        if (CodecOfStreamType(type) != VideoCodec::None) return {pid, CodecOfStreamType(type)};
        i += 5 + esInfo;
      }
    } else if (byPes.pid < 0 && t.start && t.size >= 4 && t.payload[0] == 0 && t.payload[1] == 0 &&
               t.payload[2] == 1 && IsVideoStreamId(t.payload[3])) {
      byPes.pid = t.pid;
    }
  }
  return byPes;
}

// The payload of a PES packet's header region (MPEG-2 or MPEG-1 syntax);
// false when the header does not fit.
bool PesPayload(const uint8_t* p, size_t n, size_t* skip) {
  if (n < 9) return false;
  // The top bits 10 mark the MPEG-2 form: nine fixed bytes plus the count in byte 8. A count of 5
  // puts the payload at offset 14.
  if ((p[6] & 0xC0) == 0x80) {
    *skip = 9 + size_t{p[8]};
    return *skip <= n;
  }
  size_t i = 6;
  while (i < n && p[i] == 0xFF && i < 6 + 16) ++i;  // stuffing
  if (i + 2 <= n && (p[i] & 0xC0) == 0x40) i += 2;   // STD buffer size
  if (i >= n) return false;
  // The high bits tell which time stamps follow: five bytes for one, ten for two, a single 0x0F
  // for none. Without stuffing or a buffer size, one time stamp gives 6 + 5 = 11.
  if ((p[i] & 0xF0) == 0x20) i += 5;
  else if ((p[i] & 0xF0) == 0x30) i += 10;
  else if (p[i] == 0x0F) i += 1;
  else return false;
  *skip = i;
  return i <= n;
}

VideoStream FromTs(const uint8_t* d, size_t n, size_t first, size_t stride) {
  VideoStream v;
  TsChoice c = ChooseTsVideo(d, n, first, stride);
  if (c.pid < 0) return v;
  bool inPes = false;
  for (size_t off = first; off + kTsPacket <= n; off += stride) {
    TsPacket t;
    if (!ParseTsPacket(d + off, &t) || t.pid != c.pid) continue;
    if (t.start) {
      size_t skip = 0;
      // A start packet with an unusable header clears inPes, so its continuation packets are
      // skipped until the next start. Packets before the first start are skipped in the same way.
      inPes = t.size >= 6 && t.payload[0] == 0 && t.payload[1] == 0 && t.payload[2] == 1 &&
              PesPayload(t.payload, t.size, &skip);
      if (inPes) v.es.insert(v.es.end(), t.payload + skip, t.payload + t.size);
    } else if (inPes) {
      v.es.insert(v.es.end(), t.payload, t.payload + t.size);
    }
  }
  // The codec from the PMT is final; sniffing is left for a pid found by its PES header alone.
  v.codec = c.codec != VideoCodec::None ? c.codec : SniffElementaryStream(v.es.data(), v.es.size());
  return v;
}

// Start code 00 00 01 xx at or after pos; n when none.
size_t NextStartCode(const uint8_t* d, size_t n, size_t pos) {
  // The bound guarantees that d[i + 3] can be read at any hit, so callers use the id without a
  // check of their own. They resume at i + 3, not i + 4, where the id byte may itself be the first
  // zero of the next start code.
  for (size_t i = pos; i + 3 < n; ++i) {
    if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) return i;
  }
  return n;
}

// Next pack, system or PES start code (ids from 0xB9; video start codes are
// below) at or after pos; n when none.
size_t NextSystemStartCode(const uint8_t* d, size_t n, size_t pos) {
  size_t i = NextStartCode(d, n, pos);
  while (i < n && d[i + 3] < 0xB9) i = NextStartCode(d, n, i + 3);
  return i;
}

// Looks for a pack header among the first 64 start codes, so a long bare video stream is given up
// on early.
bool LooksLikeProgramStream(const uint8_t* d, size_t n) {
  size_t i = NextStartCode(d, n, 0);
  for (int tries = 0; i < n && tries < 64; ++tries) {
    if (d[i + 3] == 0xBA) return true;
    i = NextStartCode(d, n, i + 3);
  }
  return false;
}

VideoStream FromPs(const uint8_t* d, size_t n) {
  VideoStream v;
  int streamId = -1;
  size_t i = NextStartCode(d, n, 0);
  while (i < n) {
    const uint8_t id = d[i + 3];
    if (id == 0xBA) {
      // An MPEG-2 pack header is 14 bytes plus up to 7 stuffing bytes, counted in the low bits of
      // byte 13; the MPEG-1 form is 12 bytes.
      if (i + 14 <= n && (d[i + 4] & 0xC0) == 0x40) i += 14 + (d[i + 13] & 7);
      else i += 12;
    } else if (id >= 0xBB) {
      if (i + 6 > n) break;
      size_t len = (size_t{d[i + 4]} << 8) | d[i + 5];
      // A length of 0 leaves the packet open-ended; it then runs to the next start code that is
      // not a video one, or to the end of the data.
      size_t end = len ? i + 6 + len : NextSystemStartCode(d, n, i + 6);
      // The first video id seen is kept, so a second video stream is not mixed in.
      if (IsVideoStreamId(id) && (streamId < 0 || streamId == id)) {
        streamId = id;
        // A packet cut off by the end of the recording still contributes the bytes that are there.
        size_t avail = std::min(end, n) - i;
        size_t skip = 0;
        if (PesPayload(d + i, avail, &skip)) v.es.insert(v.es.end(), d + i + skip, d + i + avail);
      }
      i = end;
    } else {
      i += 4;  // a start code inside data: skip it
    }
    i = NextStartCode(d, n, i);
  }
  v.codec = SniffElementaryStream(v.es.data(), v.es.size());
  return v;
}

}  // namespace

VideoCodec SniffElementaryStream(const uint8_t* d, size_t n) {
  bool h264 = false;
  for (size_t i = NextStartCode(d, n, 0); i < n; i = NextStartCode(d, n, i + 3)) {
    const uint8_t code = d[i + 3];
    if (code == 0xB3) {
      // A sequence extension (00 00 01 B5, id 1) marks MPEG-2.
      for (size_t j = NextStartCode(d, n, i + 4); j < n && j < i + 4096; j = NextStartCode(d, n, j + 3)) {
        if (d[j + 3] == 0xB5 && j + 4 < n && (d[j + 4] >> 4) == 1) return VideoCodec::Mpeg2;
        // A picture or group header arriving before any sequence extension means MPEG-1. If
        // neither turns up within 4096 bytes, MPEG-2 is assumed.
        if (d[j + 3] == 0x00 || d[j + 3] == 0xB8) return VideoCodec::Mpeg1;
      }
      return VideoCodec::Mpeg2;
    }
    // 0x67 & 0x1F is 7, for example. The answer is only noted, not returned, because 0x07 is also
    // an ordinary MPEG slice code; a sequence header found later overrides it.
    if ((code & 0x80) == 0 && (code & 0x1F) == 7) h264 = true;  // a sequence parameter set
  }
  return h264 ? VideoCodec::H264 : VideoCodec::None;
}

// The containers are tried first because they carry video start codes too and would otherwise pass
// for bare video. Unrecognised data gives codec None and no bytes.
VideoStream ExtractVideo(const uint8_t* data, size_t size) {
  if (!data || size == 0) return {};
  size_t first = 0, stride = 0;
  if (FindTsLayout(data, size, &first, &stride)) return FromTs(data, size, first, stride);
  if (LooksLikeProgramStream(data, size)) return FromPs(data, size);
  VideoStream v;
  v.codec = SniffElementaryStream(data, size);
  if (v.codec != VideoCodec::None) v.es.assign(data, data + size);
  return v;
}

}  // namespace codecs
