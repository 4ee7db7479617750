/*
 * Builds the PSI and SI sections of a multiplex from its description, as plain byte vectors. Each
 * table grows from the inside out: descriptors go into a loop, the loop into a body, and Finish
 * puts the header in front and the CRC behind. The EIT builders get the events and the present
 * time from the caller, while TdtSection and TotSection write their short headers themselves.
 * Nothing is kept between calls, so the same input gives the same bytes.
 */
#include "psi_builder.h"

#include <algorithm>

#include "ts_packet.h"

namespace drivers::ts {

namespace {

void Put16(Bytes* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v >> 8));
  b->push_back(static_cast<uint8_t>(v));
}

// Two decimal digits in one byte, for v from 0 to 99: 45 becomes 0x45.
uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

// Long-form section: header, body, CRC. length is patched in.
Bytes Finish(uint8_t tableId, uint16_t extension, uint8_t version, uint8_t section,
             uint8_t lastSection, const Bytes& body) {
  Bytes s;
  s.push_back(tableId);
  // Counts what follows the length field: 5 more header bytes, the body and the 4 CRC bytes. A PAT
  // with one service has a body of 8, so 17. The field has 12 bits, which limits the body to 4086
  // bytes.
  size_t len = 5 + body.size() + 4;
  s.push_back(static_cast<uint8_t>(0xB0 | (len >> 8 & 0x0F)));
  s.push_back(static_cast<uint8_t>(len));
  Put16(&s, extension);
  s.push_back(static_cast<uint8_t>(0xC1 | (version & 0x1F) << 1));
  s.push_back(section);
  s.push_back(lastSection);
  s.insert(s.end(), body.begin(), body.end());
  // Taken last, because the CRC covers the header with its final length.
  uint32_t crc = Crc32(s.data(), s.size());
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  return s;
}

// The length is one byte, so body may hold at most 255 bytes; that is why texts are cut before
// they get here.
void Descriptor(Bytes* b, uint8_t tag, const Bytes& body) {
  b->push_back(tag);
  b->push_back(static_cast<uint8_t>(body.size()));
  b->insert(b->end(), body.begin(), body.end());
}

// A loop with a 12-bit length prefixed by 4 reserved bits.
void Loop(Bytes* b, const Bytes& loop) {
  Put16(b, 0xF000 | static_cast<uint32_t>(loop.size()));
  b->insert(b->end(), loop.begin(), loop.end());
}

Bytes Text(const std::string& s, size_t max = 255) {
  return Bytes(s.begin(), s.begin() + static_cast<long>(std::min(s.size(), max)));
}

void Language(Bytes* b, const std::string& lang) {
  for (size_t i = 0; i < 3; ++i) b->push_back(static_cast<uint8_t>(i < lang.size() ? lang[i] : ' '));
}

// Used by both the SDT and the service list of the NIT, which therefore agree.
uint8_t ServiceType(const ServiceDescription& s) {
  if (s.IsRadio()) return 0x02;
  return s.video == VideoCodec::H264 ? 0x16 : 0x01;
}

// Delivery descriptor of one transport stream of the network.
void DeliveryDescriptor(Bytes* b, const DeliveryDescription& d) {
  Bytes body;
  switch (d.family) {
    case Family::Terrestrial: {
      uint32_t f = static_cast<uint32_t>(d.frequencyKHz * 100);  // 10 Hz units
      for (int i = 3; i >= 0; --i) body.push_back(static_cast<uint8_t>(f >> (8 * i)));
      // Any width other than 8 or 7 is written as 6 MHz, and below any qam other than 4 or 16 as
      // 64-QAM.
      uint8_t bw = d.bandwidthMHz == 8 ? 0 : d.bandwidthMHz == 7 ? 1 : 2;
      body.push_back(static_cast<uint8_t>(bw << 5 | 0x10 | 0x0F));  // priority HP, no slicing/FEC
      uint8_t constellation = d.qam == 4 ? 0 : d.qam == 16 ? 1 : 2;
      body.push_back(static_cast<uint8_t>(constellation << 6 | 0 << 3 | 2));  // non-hierarchical, code rate 3/4
      body.push_back(static_cast<uint8_t>(2 << 5 | 0 << 3 | 1 << 1));         // LP 3/4, guard 1/32, 8k
      for (int i = 0; i < 4; ++i) body.push_back(0xFF);
      Descriptor(b, 0x5A, body);
      break;
    }
    case Family::Cable:
    case Family::OpenCable: {
      // Frequency as 8 BCD digits of 100 Hz, symbol rate as 7 BCD digits of 100 sym/s.
      int64_t f = d.frequencyKHz * 10;
      int fd[8];
      for (int i = 7; i >= 0; --i) { fd[i] = static_cast<int>(f % 10); f /= 10; }
      for (int i = 0; i < 8; i += 2) body.push_back(static_cast<uint8_t>(fd[i] << 4 | fd[i + 1]));
      body.push_back(0xFF);
      body.push_back(0xF2);  // outer FEC: RS
      uint8_t mod = d.qam == 16 ? 1 : d.qam == 32 ? 2 : d.qam == 64 ? 3 : d.qam == 128 ? 4 : 5;
      body.push_back(mod);
      // 6900 ksym/s gives the digits 0069000, so the bytes 00 69 00 and a last one of 0 and the
      // FEC code.
      int64_t sr = int64_t{d.symbolRateKsps} * 10;  // XXX.XXXX Msym/s, last digit shares the FEC byte
      int digits[7];
      for (int i = 6; i >= 0; --i) { digits[i] = static_cast<int>(sr % 10); sr /= 10; }
      body.push_back(static_cast<uint8_t>(digits[0] << 4 | digits[1]));
      body.push_back(static_cast<uint8_t>(digits[2] << 4 | digits[3]));
      body.push_back(static_cast<uint8_t>(digits[4] << 4 | digits[5]));
      body.push_back(static_cast<uint8_t>(digits[6] << 4 | 3));  // inner FEC 3/4
      Descriptor(b, 0x44, body);
      break;
    }
    case Family::Satellite: {
      int64_t f = d.frequencyKHz / 10;  // 10 kHz units, 8 BCD digits
      int digits[8];
      for (int i = 7; i >= 0; --i) { digits[i] = static_cast<int>(f % 10); f /= 10; }
      for (int i = 0; i < 8; i += 2) body.push_back(static_cast<uint8_t>(digits[i] << 4 | digits[i + 1]));
      // The position goes out without its sign, which becomes the east bit below: 192 is written
      // as 01 92 with the bit set.
      int pos = std::abs(d.orbitalPositionTenths);
      body.push_back(Bcd(pos / 100));
      body.push_back(Bcd(pos % 100));
      uint8_t pol = d.polarisation == Polarisation::Horizontal ? 0
                    : d.polarisation == Polarisation::Vertical ? 1
                    : d.polarisation == Polarisation::Left     ? 2
                                                               : 3;
      uint8_t modType = d.pskOrder == 8 ? 2 : 1;
      body.push_back(static_cast<uint8_t>((d.orbitalPositionTenths >= 0 ? 0x80 : 0) | pol << 5 |
                                          (d.dvbS2 ? 0x04 : 0) | modType));
      int64_t sr = int64_t{d.symbolRateKsps} * 10;
      int s[7];
      for (int i = 6; i >= 0; --i) { s[i] = static_cast<int>(sr % 10); sr /= 10; }
      body.push_back(static_cast<uint8_t>(s[0] << 4 | s[1]));
      body.push_back(static_cast<uint8_t>(s[2] << 4 | s[3]));
      body.push_back(static_cast<uint8_t>(s[4] << 4 | s[5]));
      body.push_back(static_cast<uint8_t>(s[6] << 4 | 3));
      Descriptor(b, 0x43, body);
      break;
    }
  }
}

void PutDuration(Bytes* b, int seconds) {
  // Capped because two digits hold no more than 99 hours; minutes and seconds go on unchanged.
  // 5400 seconds give 01 30 00.
  b->push_back(Bcd(std::min(seconds / 3600, 99)));
  b->push_back(Bcd(seconds / 60 % 60));
  b->push_back(Bcd(seconds % 60));
}

void EventLoopEntry(Bytes* b, const EventDescription& e, uint8_t running, bool scrambled) {
  Put16(b, e.eventId);
  PutUtc(b, e.startUtc);
  PutDuration(b, e.durationSeconds);
  Bytes descs;
  Bytes se;
  Language(&se, e.language);
  // The cut to 120 bytes each keeps the descriptor within its one-byte length: 3 + 1 + 120 + 1 +
  // 120 = 245.
  Bytes title = Text(e.title, 120), text = Text(e.text, 120);
  se.push_back(static_cast<uint8_t>(title.size()));
  se.insert(se.end(), title.begin(), title.end());
  se.push_back(static_cast<uint8_t>(text.size()));
  se.insert(se.end(), text.begin(), text.end());
  Descriptor(&descs, 0x4D, se);
  Put16(b, static_cast<uint32_t>(running) << 13 | (scrambled ? 0x1000 : 0) | descs.size());
  b->insert(b->end(), descs.begin(), descs.end());
}

Bytes EitHeaderBody(const MuxDescription& mux, uint8_t segmentLast, uint8_t lastTable) {
  Bytes body;
  Put16(&body, mux.transportStreamId);
  Put16(&body, mux.originalNetworkId);
  body.push_back(segmentLast);
  body.push_back(lastTable);
  return body;
}

}  // namespace

void PutUtc(Bytes* out, int64_t utc) {
  // utc must not be negative, as division and remainder round towards zero. 86400 gives day 40588
  // and the time 00 00 00.
  int64_t days = utc / 86400;
  int64_t secs = utc % 86400;
  Put16(out, static_cast<uint32_t>(days + 40587));  // MJD of 1970-01-01
  out->push_back(Bcd(static_cast<int>(secs / 3600)));
  out->push_back(Bcd(static_cast<int>(secs / 60 % 60)));
  out->push_back(Bcd(static_cast<int>(secs % 60)));
}

// PmtSection writes this PID into the CA descriptor. PIDs have 13 bits, so pmtPid has to stay at
// or below 0x17FF; 0x100 gives 0x900.
uint16_t EcmPid(const ServiceDescription& svc) { return static_cast<uint16_t>(svc.pmtPid + 0x800); }

Bytes PatSection(const MuxDescription& mux) {
  Bytes body;
  Put16(&body, 0);
  Put16(&body, 0xE000 | 0x0010);  // network PID
  for (const auto& s : mux.services) {
    Put16(&body, s.serviceId);
    Put16(&body, 0xE000 | s.pmtPid);
  }
  return Finish(0x00, mux.transportStreamId, 0, 0, 0, body);
}

Bytes PmtSection(const MuxDescription&, const ServiceDescription& s) {
  Bytes body;
  Put16(&body, 0xE000 | s.pcrPid);
  Bytes info;
  // Placed in the program's own loop, the CA descriptor holds for every stream of the service.
  if (s.scrambled) {
    Bytes ca;
    Put16(&ca, s.caSystemId);
    Put16(&ca, 0xE000 | EcmPid(s));
    Descriptor(&info, 0x09, ca);
  }
  Loop(&body, info);
  auto es = [&](uint8_t type, uint16_t pid, const Bytes& descs) {
    body.push_back(type);
    Put16(&body, 0xE000 | pid);
    Loop(&body, descs);
  };
  if (s.video != VideoCodec::None) es(s.video == VideoCodec::H264 ? 0x1B : 0x02, s.videoPid, {});
  // audioPids must be at least as long as audio. The first track is labelled English and each
  // further one German.
  for (size_t i = 0; i < s.audio.size(); ++i) {
    Bytes d, lang;
    Language(&lang, i == 0 ? "eng" : "deu");
    lang.push_back(0);
    Descriptor(&d, 0x0A, lang);
    // Type 0x06 only says private data, so descriptor 0x6A is what marks the track as AC-3.
    if (s.audio[i] == AudioCodec::Ac3) {
      Descriptor(&d, 0x6A, {0x00});
      es(0x06, s.audioPids[i], d);
    } else {
      es(0x03, s.audioPids[i], d);
    }
  }
  if (s.teletext) {
    Bytes d, t;
    Language(&t, "eng");
    t.push_back(0x09);  // initial page, magazine 1
    t.push_back(0x00);  // page 00: 100
    Descriptor(&d, 0x56, t);
    es(0x06, s.teletextPid, d);
  }
  if (s.subtitles) {
    Bytes d, t;
    Language(&t, "eng");
    t.push_back(0x10);
    Put16(&t, 1);  // composition page
    Put16(&t, 1);  // ancillary page
    Descriptor(&d, 0x59, t);
    es(0x06, s.subtitlePid, d);
  }
  return Finish(0x02, s.serviceId, 0, 0, 0, body);
}

Bytes SdtSection(const MuxDescription& mux) {
  Bytes body;
  Put16(&body, mux.originalNetworkId);
  body.push_back(0xFF);
  for (const auto& s : mux.services) {
    Put16(&body, s.serviceId);
    body.push_back(0xFC | 0x02 | 0x01);  // EIT schedule and present/following
    Bytes d, sd;
    sd.push_back(ServiceType(s));
    Bytes prov = Text(s.provider, 100), name = Text(s.name, 100);
    sd.push_back(static_cast<uint8_t>(prov.size()));
    sd.insert(sd.end(), prov.begin(), prov.end());
    sd.push_back(static_cast<uint8_t>(name.size()));
    sd.insert(sd.end(), name.begin(), name.end());
    Descriptor(&d, 0x48, sd);
    Put16(&body, 4u << 13 | (s.scrambled ? 0x1000 : 0) | d.size());  // running
    body.insert(body.end(), d.begin(), d.end());
  }
  return Finish(0x42, mux.transportStreamId, 0, 0, 0, body);
}

Bytes NitSection(const MuxDescription& mux) {
  Bytes body, netDescs;
  Descriptor(&netDescs, 0x40, Text(mux.networkName.empty() ? mux.name : mux.networkName));
  Loop(&body, netDescs);
  Bytes ts;
  std::vector<NitEntry> entries = mux.network;
  // An empty network list still yields an entry for this multiplex, which is what carries the
  // service list below.
  if (entries.empty()) entries.push_back({mux.transportStreamId, mux.originalNetworkId, {}});
  for (const auto& e : entries) {
    Put16(&ts, e.transportStreamId);
    Put16(&ts, e.originalNetworkId);
    Bytes d;
    if (e.delivery.frequencyKHz > 0) DeliveryDescriptor(&d, e.delivery);
    // Only the services of this multiplex are known here. They take 3 bytes each, so the one
    // descriptor has room for 85.
    if (e.transportStreamId == mux.transportStreamId) {
      Bytes list;
      for (const auto& s : mux.services) {
        Put16(&list, s.serviceId);
        list.push_back(ServiceType(s));
      }
      Descriptor(&d, 0x41, list);
    }
    Loop(&ts, d);
  }
  Loop(&body, ts);
  return Finish(0x40, mux.networkId, 0, 0, 0, body);
}

std::vector<Bytes> EitPresentFollowing(const MuxDescription& mux, const ServiceDescription& svc,
                                       const std::vector<EventDescription>& events, int64_t now) {
  const EventDescription* present = nullptr;
  const EventDescription* following = nullptr;
  for (const auto& e : events) {
    // The end is exclusive: an event from 1000 with 600 seconds is present up to 1599. Of
    // overlapping events the last in the list wins, while the following one is the earliest to
    // start after now.
    if (e.startUtc <= now && now < e.startUtc + e.durationSeconds) present = &e;
    if (e.startUtc > now && (!following || e.startUtc < following->startUtc)) following = &e;
  }
  std::vector<Bytes> out;
  for (uint8_t n = 0; n < 2; ++n) {
    Bytes body = EitHeaderBody(mux, 1, 0x4E);
    const EventDescription* e = n == 0 ? present : following;
    // Without an event the section goes out with an empty loop, so there are two sections in
    // either case.
    if (e) EventLoopEntry(&body, *e, n == 0 ? 4 : 1, svc.scrambled);
    out.push_back(Finish(0x4E, svc.serviceId, 0, n, 1, body));
  }
  return out;
}

std::vector<Bytes> EitSchedule(const MuxDescription& mux, const ServiceDescription& svc,
                               const std::vector<EventDescription>& events, int64_t now) {
  // Segments are counted from midnight UTC in steps of 10800 seconds: an event at 04:00 is in
  // segment 1.
  const int64_t midnight = now - now % 86400;
  int lastSegment = 0;
  for (const auto& e : events) {
    if (e.startUtc < midnight) continue;
    lastSegment = std::max(lastSegment, static_cast<int>((e.startUtc - midnight) / 10800));
  }
  lastSegment = std::min(lastSegment, 31);  // table 0x50 covers four days
  std::vector<Bytes> out;
  for (int seg = 0; seg <= lastSegment; ++seg) {
    // Each segment owns eight section numbers and uses the first, so segment 1 is section 8 and
    // segment 31 is 248. Segments without events still get an empty section.
    uint8_t number = static_cast<uint8_t>(seg * 8);
    Bytes body = EitHeaderBody(mux, number, 0x50);
    for (const auto& e : events) {
      int64_t rel = e.startUtc - midnight;
      // An event belongs to the segment it starts in, even if it runs on into the next; those
      // starting before midnight or after the last segment are left out.
      if (rel >= 0 && rel / 10800 == seg) EventLoopEntry(&body, e, e.startUtc <= now ? 4 : 1, svc.scrambled);
    }
    out.push_back(Finish(0x50, svc.serviceId, 0, number, static_cast<uint8_t>(lastSegment * 8), body));
  }
  return out;
}

Bytes TdtSection(int64_t utc) {
  // A TDT has no CRC and a fixed length of 5, the bytes PutUtc writes.
  Bytes s{0x70, 0x70, 0x05};
  PutUtc(&s, utc);
  return s;
}

Bytes TotSection(int64_t utc) {
  Bytes s{0x73, 0x70, 0x00};
  PutUtc(&s, utc);
  Put16(&s, 0xF000);  // no descriptors
  // Date, time and the empty loop are 7 bytes and the CRC 4, so 11. It must be patched in before
  // the CRC is taken.
  size_t len = s.size() - 3 + 4;
  s[1] = static_cast<uint8_t>(0x70 | (len >> 8 & 0x0F));
  s[2] = static_cast<uint8_t>(len);
  uint32_t crc = Crc32(s.data(), s.size());
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  return s;
}

}  // namespace drivers::ts
