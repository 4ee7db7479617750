/*
 * Turns a mux description into a constant-rate transport stream and caches the result under a hash
 * of that description. The elementary streams are first built in memory as timed access units;
 * their sizes and those of the tables set the rate, and a loop then fills one 188-byte slot at a
 * time with a clock, table, stream or null packet. Time in that loop is the slot number converted
 * to 27 MHz ticks, while units carry 90 kHz times. The PIDs must already be resolved, as
 * ResolvePids does.
 */
#include "drivers/ts_generator.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <deque>

#include "av_encode.h"
#include "drivers/dvb_subtitles.h"
#include "drivers/teletext.h"
#include "psi_builder.h"
#include "ts_packet.h"
#include "win32/atomic_file.h"

namespace drivers {

namespace {

using ts::AccessUnit;
using ts::Bytes;
using ts::Packet;

constexpr int64_t kClock = 27000000;      // PCR ticks per second
constexpr int64_t kPtsDelay = 72000;      // 0.8 s from PCR to presentation (90 kHz)
constexpr int64_t kSendLead = 36000;      // units are sent 0.4 s before they are decoded
constexpr int64_t kPcrInterval = kClock * 30 / 1000;

// Bump when the bytes for a description change, so cached streams are remade.
constexpr const char* kGeneratorVersion = "tsgen-2";
constexpr size_t kTeletextUnits = 15;  // data units per teletext PES: 736 bytes, four whole packets

// One elementary stream and the place reached in it. Units before next are already cut into
// packets; pending holds the rest of the latest one, whose send time is kept in pendingSendAt
// because next has moved on.
struct EsStream {
  uint16_t pid = 0;
  uint8_t streamId = 0;
  bool scrambled = false;
  uint16_t caSystemId = 0;
  bool teletext = false;        // units are teletext PES payloads (their PES header is fixed)
  std::vector<AccessUnit> units;
  size_t next = 0;              // next unit to cut
  std::deque<Packet> pending;   // packets of the unit being sent
  int64_t pendingSendAt = 0;

  // The send time in 27 MHz ticks, or INT64_MAX once everything is sent. The factor 300 converts
  // from 90 kHz: a unit with dts 0 is due at (0 + 36000) * 300 = 10800000, 0.4 s in. Negative
  // results are raised to 0.
  int64_t NextSendAt() const {
    if (!pending.empty()) return pendingSendAt;
    if (next >= units.size()) return INT64_MAX;
    return std::max<int64_t>(0, (units[next].dts + kSendLead) * 300);
  }
};

struct Table {
  uint16_t pid;
  int64_t interval;
  int64_t due = 0;
  std::vector<Bytes> sections;  // empty for the time tables, built when due
  int timeKind = 0;             // 1 TDT, 2 TOT
};

uint32_t NextRandom(uint32_t* s) {
  *s = *s * 1664525u + 1013904223u;
  return *s >> 8;
}

// Gives the same schedule for the same seed, service and start time. The order of the NextRandom
// calls is part of that result, so changing it changes the stream and calls for a new
// kGeneratorVersion.
std::vector<EventDescription> MakeSchedule(const MuxDescription& mux, const ServiceDescription& svc) {
  static const char* const kTitles[] = {
      "Morning News", "Weather", "The Coast from Above", "Night Train", "Sport Today", "Quiz Hour",
      "Music Live",   "Cartoon Time", "Garden Hour", "City Lights", "Late News", "Classic Film"};
  static const int kMinutes[] = {15, 30, 30, 45, 60, 60, 90, 120};
  uint32_t state = mux.seed ^ (svc.serviceId * 2654435761u);
  std::vector<EventDescription> out;
  int64_t t = mux.startUtc - 2 * 3600;
  // Rounds down to a multiple of 15 minutes: startUtc 100000 gives 92800, then 92700. The
  // durations are multiples of 15 minutes too, so each event starts on such a boundary.
  t -= t % 900;
  const int64_t end = mux.startUtc + 26 * 3600;
  uint16_t id = 1;
  while (t < end) {
    EventDescription e;
    e.eventId = id++;
    e.startUtc = t;
    e.durationSeconds = kMinutes[NextRandom(&state) % 8] * 60;
    e.title = kTitles[NextRandom(&state) % 12];
    e.text = e.title + " on " + svc.name + ".";
    out.push_back(e);
    t += e.durationSeconds;
  }
  return out;
}

// Teletext PES packets every 40 ms, cycling through the service's pages; each
// header carries the clock of the moment it is sent.
std::vector<AccessUnit> TeletextUnits(const MuxDescription& mux, const ServiceDescription& svc) {
  const auto pages = ServiceTeletextPages(mux, svc);
  std::vector<AccessUnit> units;
  std::deque<TeletextPacket> queue;
  size_t nextPage = 0;
  const int count = static_cast<int>(mux.durationSeconds * 25);
  for (int k = 0; k < count; ++k) {
    const int64_t pts = int64_t{k} * 3600;
    std::vector<TeletextPacket> packets;
    // The queue outlives a unit: what remains of a page after 15 packets leads the next unit. The
    // header's clock is fixed when its page enters the queue.
    while (packets.size() < kTeletextUnits) {
      if (queue.empty()) {
        const auto& page = pages[nextPage++ % pages.size()];
        auto p = TeletextPagePackets(page, TeletextHeaderText(svc.name, page.page, mux.startUtc + pts / 90000));
        queue.assign(p.begin(), p.end());
      }
      packets.push_back(queue.front());
      queue.pop_front();
    }
    AccessUnit u;
    u.pts = u.dts = pts;
    u.key = true;
    u.data = TeletextPesPayload(packets, kTeletextUnits);
    units.push_back(std::move(u));
  }
  return units;
}

std::vector<AccessUnit> SubtitleUnits(const MuxDescription& mux, const ServiceDescription& svc) {
  std::vector<AccessUnit> units;
  for (auto& set : ServiceSubtitles(mux, svc)) {
    AccessUnit u;
    u.pts = u.dts = set.pts;
    u.key = true;
    u.data = std::move(set.payload);
    units.push_back(std::move(u));
  }
  return units;
}

}  // namespace

std::vector<EventDescription> ServiceEvents(const MuxDescription& mux, const ServiceDescription& svc) {
  return svc.events.empty() ? MakeSchedule(mux, svc) : svc.events;
}

void DescrambleTsPacket(unsigned char* packet, uint16_t caSystemId) {
  ts::DescramblePacket(packet, caSystemId);
}

// Fills out with whole packets. On failure out stays empty, since each failing return comes before
// the first append.
bool GenerateTransportStream(const MuxDescription& mux, std::string* out, std::string* error) {
  out->clear();
  for (const auto& s : mux.services) {
    if (!s.pmtPid || s.audioPids.size() != s.audio.size() || !s.pcrPid ||
        (s.video != VideoCodec::None && !s.videoPid)) {
      *error = "service " + std::to_string(s.serviceId) + ": PIDs are not resolved";
      return false;
    }
  }

  // Elementary streams.
  std::vector<EsStream> streams;
  for (size_t i = 0; i < mux.services.size(); ++i) {
    const auto& s = mux.services[i];
    if (s.video != VideoCodec::None) {
      EsStream es;
      es.pid = s.videoPid;
      es.streamId = 0xE0;
      es.scrambled = s.scrambled;
      es.caSystemId = s.caSystemId;
      // The width decides for both dimensions: a service without one takes the mux height as well,
      // whatever its own height says.
      if (!ts::EncodeVideo(s.video, s.width ? s.width : mux.width, s.width ? s.height : mux.height, s.name,
                           mux.startUtc, mux.durationSeconds,
                           &es.units, error))
        return false;
      streams.push_back(std::move(es));
    }
    for (size_t k = 0; k < s.audio.size(); ++k) {
      EsStream es;
      es.pid = s.audioPids[k];
      es.streamId = s.audio[k] == AudioCodec::Ac3 ? 0xBD : static_cast<uint8_t>(0xC0 + k);
      es.scrambled = s.scrambled;
      es.caSystemId = s.caSystemId;
      int tone = 440 + 110 * static_cast<int>((i + k) % 8);
      if (!ts::EncodeAudio(s.audio[k], tone, mux.durationSeconds, &es.units, error)) return false;
      streams.push_back(std::move(es));
    }
    if (s.teletext) {
      EsStream es;
      es.pid = s.teletextPid;
      es.streamId = 0xBD;
      es.teletext = true;  // teletext and subtitles go in the clear, also on pay services
      es.units = TeletextUnits(mux, s);
      streams.push_back(std::move(es));
    }
    if (s.subtitles) {
      EsStream es;
      es.pid = s.subtitlePid;
      es.streamId = 0xBD;
      es.units = SubtitleUnits(mux, s);
      streams.push_back(std::move(es));
    }
  }

  // Tables and their repetition.
  std::vector<Table> tables;
  tables.push_back({0x0000, kClock / 10, 0, {ts::PatSection(mux)}});
  for (const auto& s : mux.services) tables.push_back({s.pmtPid, kClock / 10, 0, {ts::PmtSection(mux, s)}});
  tables.push_back({0x0011, kClock / 2, 0, {ts::SdtSection(mux)}});
  tables.push_back({0x0010, kClock / 2, 0, {ts::NitSection(mux)}});
  for (const auto& s : mux.services) {
    auto events = ServiceEvents(mux, s);
    tables.push_back({0x0012, kClock / 2, 0, ts::EitPresentFollowing(mux, s, events, mux.startUtc)});
    tables.push_back({0x0012, kClock, 0, ts::EitSchedule(mux, s, events, mux.startUtc)});
  }
  tables.push_back({0x0014, kClock, 0, {}, 1});
  tables.push_back({0x0014, kClock, 0, {}, 2});

  // A constant rate with room to spare; the rest is null packets.
  int64_t payloadBytes = 0;
  for (const auto& es : streams) {
    // 19 is the largest PES header BuildPes writes: 9 fixed bytes and two 5-byte timestamps.
    for (const auto& u : es.units) payloadBytes += static_cast<int64_t>(u.data.size()) + 19;
  }
  int64_t tableBytes = 0;
  for (const auto& t : tables) {
    // This does not fall short: the first packet holds 183 section bytes and later ones 184, so
    // 400 bytes count as 400 / 183 + 1 = 3 packets.
    for (const auto& s : t.sections) tableBytes += (static_cast<int64_t>(s.size()) / 183 + 1) * 188;
    tableBytes += t.sections.empty() ? 188 : 0;
  }
  const double seconds = std::max(mux.durationSeconds, 0.5);
  // Stream bytes grow by the 4-byte packet headers, tables count as sent 12 times a second
  // although the fastest go out 10 times, and 30 % comes on top. The last term allows 40 clock
  // packets a second per service; kPcrInterval needs about 33.
  double bps = (payloadBytes * 188.0 / 184.0 / seconds + tableBytes * 12.0) * 8 * 1.3 +
               mux.services.size() * 40 * 188 * 8.0;
  // Moves up to the next multiple of 500000 bit/s, even from an exact one: 1200000 becomes
  // 1500000.
  const int64_t rate = (static_cast<int64_t>(bps) / 500000 + 1) * 500000;

  std::vector<uint16_t> pcrPids;
  for (const auto& s : mux.services) {
    // Services may share a clock PID; listing it twice would send its PCR twice as often.
    if (std::find(pcrPids.begin(), pcrPids.end(), s.pcrPid) == pcrPids.end()) pcrPids.push_back(s.pcrPid);
  }
  std::vector<int64_t> pcrDue(pcrPids.size(), 0);

  ts::PacketWriter writer;
  std::deque<Packet> tablePackets;
  const int64_t endTime = static_cast<int64_t>(mux.durationSeconds * kClock);
  out->reserve(static_cast<size_t>(rate / 8 * (seconds + 1)));
  for (int64_t k = 0;; ++k) {
    // The start of slot k, computed afresh from k so that rounding does not add up. At 1500000
    // bit/s a slot lasts 1504 * 27000000 / 1500000 = 27072 ticks, about 1 ms.
    const int64_t now = k * 188 * 8 * kClock / rate;
    bool esLeft = false;
    for (const auto& es : streams) esLeft = esLeft || es.NextSendAt() != INT64_MAX;
    // Stream units may run past the nominal end, so the loop stops only when they are all sent, no
    // table packet waits and the duration has passed.
    if (!esLeft && tablePackets.empty() && now >= endTime) break;

    for (auto& t : tables) {
      if (t.due > now) continue;
      // Adding to due, not to now, keeps the average rate when a slot comes late.
      t.due += t.interval;
      int64_t utc = mux.startUtc + now / kClock;
      if (t.timeKind == 1) t.sections = {ts::TdtSection(utc)};
      if (t.timeKind == 2) t.sections = {ts::TotSection(utc)};
      for (const auto& s : t.sections) {
        for (auto& p : ts::SectionPackets(t.pid, s)) tablePackets.push_back(std::move(p));
      }
    }

    Packet pkt;
    int pcrIndex = -1;
    // Clock packets go first, stamped with the time of the very slot they fill; tables come next,
    // then stream data.
    for (size_t i = 0; i < pcrPids.size(); ++i) {
      if (pcrDue[i] <= now) {
        pcrIndex = static_cast<int>(i);
        break;
      }
    }
    if (pcrIndex >= 0) {
      pkt = ts::PcrOnly(pcrPids[pcrIndex], now);
      pcrDue[pcrIndex] += kPcrInterval;
    } else if (!tablePackets.empty()) {
      pkt = std::move(tablePackets.front());
      tablePackets.pop_front();
    } else {
      EsStream* best = nullptr;
      for (auto& es : streams) {
        int64_t at = es.NextSendAt();
        // The earliest send time wins, and on a tie the stream listed first. A finished stream
        // returns INT64_MAX and so does not qualify.
        if (at <= now && (!best || at < best->NextSendAt())) best = &es;
      }
      if (best) {
        if (best->pending.empty()) {
          const AccessUnit& u = best->units[best->next++];
          best->pendingSendAt = std::max<int64_t>(0, (u.dts + kSendLead) * 300);
          // Both times move 0.8 s behind the PCR while sending starts at 0.4 s, so a unit has 0.4
          // s to arrive. Video units above 60000 bytes go without a PES length, whose field ends
          // at 65535.
          auto pes = best->teletext
                         ? TeletextPes(u.data, u.pts + kPtsDelay)
                         : ts::BuildPes(best->streamId, u.pts + kPtsDelay, u.dts + kPtsDelay, u.data.data(),
                                        u.data.size(), true, best->streamId == 0xE0 && u.data.size() > 60000);
          // The -1 means no PCR, since PcrOnly packets carry it; a key video unit gets the random
          // access flag.
          for (auto& p : ts::PesPackets(best->pid, pes, -1, u.key && best->streamId == 0xE0))
            best->pending.push_back(std::move(p));
        }
        pkt = std::move(best->pending.front());
        best->pending.pop_front();
        // Stamp must come before scrambling, because the continuity counter seeds the key stream;
        // the other way round, descrambling would derive a different one.
        writer.Stamp(&pkt);
        if (best->scrambled) ts::ScramblePacket(pkt.data(), best->caSystemId);
        out->append(reinterpret_cast<const char*>(pkt.data()), pkt.size());
        continue;
      }
      pkt = ts::NullPacket();
    }
    writer.Stamp(&pkt);
    out->append(reinterpret_cast<const char*>(pkt.data()), pkt.size());
  }
  return true;
}

// Names the cached file, so a field that changes the generated bytes has to go in; without it an
// old file would be served for a new description. PIDs are hashed too, so resolve them first.
std::string DescriptionHash(const MuxDescription& mux) {
  std::string key = kGeneratorVersion;
  auto add = [&](const std::string& s) {
    // The length in front keeps neighbouring strings apart: ab and c become 2:ab1:c, while a and
    // bc become 1:a2:bc.
    key += std::to_string(s.size());
    key += ':';
    key += s;
  };
  auto num = [&](int64_t v) { add(std::to_string(v)); };
  num(mux.transportStreamId);
  num(mux.originalNetworkId);
  num(mux.networkId);
  add(mux.networkName);
  add(mux.name);
  num(mux.seed);
  num(static_cast<int64_t>(mux.durationSeconds * 1000));
  num(mux.startUtc);
  num(mux.width);
  num(mux.height);
  for (const auto& s : mux.services) {
    num(s.serviceId);
    add(s.name);
    add(s.provider);
    num(static_cast<int>(s.video));
    for (auto a : s.audio) num(static_cast<int>(a));
    num(s.teletext);
    num(s.subtitles);
    num(s.scrambled);
    num(s.caSystemId);
    num(s.pmtPid);
    num(s.videoPid);
    for (auto p : s.audioPids) num(p);
    num(s.teletextPid);
    num(s.subtitlePid);
    num(s.pcrPid);
    if (s.width) {  // only when set, so the streams of older descriptions keep their names
      num(s.width);
      num(s.height);
    }
    for (const auto& e : s.events) {
      num(e.eventId);
      num(e.startUtc);
      num(e.durationSeconds);
      add(e.title);
      add(e.text);
      add(e.language);
    }
  }
  for (const auto& n : mux.network) {
    const auto& d = n.delivery;
    for (int64_t v : {int64_t{n.transportStreamId}, int64_t{n.originalNetworkId}, int64_t(d.family),
                      d.frequencyKHz, int64_t{d.bandwidthMHz}, int64_t{d.symbolRateKsps}, int64_t{d.qam},
                      int64_t(d.polarisation), int64_t{d.orbitalPositionTenths}, int64_t{d.dvbS2},
                      int64_t{d.pskOrder}})
      num(v);
  }
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

bool CachedTransportStream(const MuxDescription& mux, const std::string& cacheDir,
                           std::string* hostPath, std::string* error) {
  std::string path = cacheDir + "/" + DescriptionHash(mux) + ".ts";
  struct stat st{};
  // A file that is empty or not a whole number of packets long is made again.
  if (::stat(path.c_str(), &st) == 0 && st.st_size > 0 && st.st_size % 188 == 0) {
    *hostPath = path;
    return true;
  }
  // Create the folder and its parents.
  for (size_t pos = 1; pos <= cacheDir.size(); ++pos) {
    // Runs once per prefix: /a/b creates /a, then /a/b. The result is ignored because mkdir also
    // fails for a folder that exists; a real failure shows up when the file is written.
    if (pos == cacheDir.size() || cacheDir[pos] == '/') ::mkdir(cacheDir.substr(0, pos).c_str(), 0755);
  }
  std::string data;
  if (!GenerateTransportStream(mux, &data, error)) return false;
  DWORD err = 0;
  if (!win32::WriteFileAtomic(path, data, &err)) {
    *error = "cannot write " + path + " (error " + std::to_string(err) + ")";
    return false;
  }
  *hostPath = path;
  return true;
}

}  // namespace drivers
