/*
 * Loads a transport stream file into memory and plays it as an endless loop whose clocks and
 * counters keep running. LoadStreamFile shares one copy among its users and has Analyse measure
 * loop length, byte rate and the first and last continuity counter per PID. StreamLoop::Read
 * copies packets from it, and from the second pass on Patch shifts counters and times by the
 * number of passes. Patches go into the caller's buffer, so several loops can play the same
 * stream.
 */
#include "drivers/dvb_tuned_stream.h"

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <sys/stat.h>

#include "stream/pes_time.h"
#include "stream/ts_packet.h"


namespace drivers {
namespace {

constexpr size_t kPacket = 188;
// A PCR is a 33-bit count of 90 kHz times 300, which makes 27 MHz units.
constexpr int64_t kPcrWrap = (int64_t{1} << 33) * 300;
constexpr int64_t kPtsWrap = int64_t{1} << 33;

int Pid(const uint8_t* p) { return ((p[1] & 0x1F) << 8) | p[2]; }
bool HasPayload(const uint8_t* p) { return (p[3] & 0x10) != 0; }
// An adaptation field length of 7 is the minimum: one flag byte and six PCR bytes.
bool HasPcr(const uint8_t* p) { return (p[3] & 0x20) && p[4] >= 7 && (p[5] & 0x10); }

int64_t ReadPcr(const uint8_t* p) { return stream::ReadPcr(p + 6); }

void WritePcr(uint8_t* p, int64_t pcr) { stream::WritePcr(p + 6, pcr); }

// Keeps the prefix of the stamp it overwrites.
void WriteTimestamp(uint8_t* t, int64_t v) { stream::WritePesTime(t, static_cast<uint8_t>(t[0] >> 4), static_cast<uint64_t>(v)); }

// Start of the payload, or null when the packet carries none.
const uint8_t* Payload(const uint8_t* p) {
  stream::TsPacket t;
  return stream::ReadTsPacket(p, &t) ? t.payload : nullptr;
}

bool Analyse(TunedStream* s, std::string* error) {
  const auto* data = reinterpret_cast<const uint8_t*>(s->bytes.data());
  const size_t n = s->bytes.size() / kPacket;
  if (n == 0) {
    *error = s->hostPath + ": no transport packets";
    return false;
  }
  s->bytes.resize(n * kPacket);
  if (!ParseTransportStream(data, s->bytes.size(), &s->tables, error)) return false;
  // One slot for each 13-bit PID; -1 means that no packet with payload was seen.
  s->firstCc.assign(8192, -1);
  s->lastCc.assign(8192, -1);
  int pcrPid = -1;
  int64_t firstPcr = 0, lastPcr = 0;
  size_t firstAt = 0, lastAt = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = data + i * kPacket;
    const int pid = Pid(p);
    if (HasPayload(p)) {
      if (s->firstCc[pid] < 0) s->firstCc[pid] = static_cast<int8_t>(p[3] & 15);
      s->lastCc[pid] = static_cast<int8_t>(p[3] & 15);
    }
    // The first PID found with a PCR sets the clock; PCRs of other programs would not be
    // comparable.
    if (HasPcr(p) && (pcrPid < 0 || pid == pcrPid)) {
      if (pcrPid < 0) {
        pcrPid = pid;
        firstPcr = ReadPcr(p);
        firstAt = i;
      }
      lastPcr = ReadPcr(p);
      lastAt = i;
    }
  }
  if (pcrPid >= 0 && lastAt > firstAt && lastPcr > firstPcr) {
    const double perPacket = static_cast<double>(lastPcr - firstPcr) / static_cast<double>(lastAt - firstAt);
    // The rate between the two PCRs is extended to all packets, including those outside them. With
    // 27,000,000 ticks over 900 packets, a file of 1000 packets lasts 30,000,000 ticks.
    s->loopPcr = static_cast<int64_t>(perPacket * static_cast<double>(n) + 0.5);
    s->bytesPerSecond = static_cast<double>(kPacket) * 27e6 / perPacket;
  } else {
    // Without PCRs a stream plays at a nominal 4 Mbit/s.
    s->bytesPerSecond = 500000.0;
    s->loopPcr = static_cast<int64_t>(static_cast<double>(s->bytes.size()) / s->bytesPerSecond * 27e6);
  }
  return true;
}

struct CacheEntry {
  // A weak pointer lets a stream be freed with its last user; a later request then reads the file
  // again.
  std::weak_ptr<const TunedStream> stream;
  off_t size = 0;
  int64_t mtimeNs = 0;
};
std::mutex g_cacheLock;
std::map<std::string, CacheEntry> g_cache;  // a file is read again once it changed

}  // namespace

std::shared_ptr<const TunedStream> LoadStreamFile(const std::string& hostPath, std::string* error) {
  // Held while reading too, so simultaneous requests for one file load it once.
  std::lock_guard<std::mutex> lock(g_cacheLock);
  struct stat st {};
  const bool known = ::stat(hostPath.c_str(), &st) == 0;
  const int64_t mtime = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  auto it = g_cache.find(hostPath);
  if (known && it != g_cache.end() && it->second.size == st.st_size && it->second.mtimeNs == mtime) {
    if (auto s = it->second.stream.lock()) return s;
  }
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) {
    *error = hostPath + ": cannot be read";
    return nullptr;
  }
  auto s = std::make_shared<TunedStream>();
  s->hostPath = hostPath;
  std::ostringstream buf;
  buf << in.rdbuf();
  s->bytes = buf.str();
  if (!Analyse(s.get(), error)) return nullptr;
  g_cache[hostPath] = CacheEntry{s, st.st_size, mtime};
  return s;
}

StreamLoop::StreamLoop(std::shared_ptr<const TunedStream> stream) : stream_(std::move(stream)) {}

void StreamLoop::Patch(uint8_t* p) const {
  const int pid = Pid(p);
  if (HasPayload(p) && stream_->firstCc[pid] >= 0) {
    // Makes the counter run on across the seam: with first 3 and last 9 the step is 7, so the
    // second pass starts at 10.
    const int step = (stream_->lastCc[pid] + 1 - stream_->firstCc[pid]) & 15;
    p[3] = static_cast<uint8_t>((p[3] & 0xF0) | (((p[3] & 15) + step * pass_) & 15));
  }
  const int64_t pcrShift = stream_->loopPcr * pass_;
  if (HasPcr(p)) WritePcr(p, (ReadPcr(p) + pcrShift) % kPcrWrap);
  if (!(p[1] & 0x40)) return;
  uint8_t* pes = const_cast<uint8_t*>(Payload(p));
  if (!pes || pes + 14 > p + kPacket || pes[0] != 0 || pes[1] != 0 || pes[2] != 1) return;
  const uint8_t sid = pes[3];
  if (sid < 0xC0 && sid != 0xBD) return;  // only audio, video and private streams carry times
  const int flags = pes[7] >> 6;
  // PTS and DTS count at 90 kHz, so the 27 MHz shift is divided by 300. Using the same shift keeps
  // them in step with the PCR.
  const int64_t shift = pcrShift / 300;
  if (flags & 2) WriteTimestamp(pes + 9, (static_cast<int64_t>(stream::ReadPesTime(pes + 9)) + shift) % kPtsWrap);
  if (flags == 3 && pes + 19 <= p + kPacket) WriteTimestamp(pes + 14, (static_cast<int64_t>(stream::ReadPesTime(pes + 14)) + shift) % kPtsWrap);
}

// Delivers whole packets only; a size below 188 returns 0. The stream must hold at least one
// packet, which Analyse ensures, or the loop would not advance.
size_t StreamLoop::Read(uint8_t* out, size_t size) {
  const size_t total = stream_->bytes.size();
  size_t written = 0;
  while (size - written >= kPacket) {
    const size_t chunk = std::min((size - written) / kPacket * kPacket, total - offset_);
    std::memcpy(out + written, stream_->bytes.data() + offset_, chunk);
    // The first pass is delivered unchanged, since its shift would be zero.
    if (pass_ > 0) {
      for (size_t i = 0; i < chunk; i += kPacket) Patch(out + written + i);
    }
    written += chunk;
    offset_ += chunk;
    if (offset_ == total) {
      offset_ = 0;
      ++pass_;
    }
  }
  total_ += written;
  return written;
}

}  // namespace drivers
