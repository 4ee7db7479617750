/*
 * Turns a transport stream held in memory into a ParsedTransportStream with services, events,
 * networks and time. ParseTransportStream checks each packet's sync byte and hands a copy to a
 * Reader, which routes it by PID to libdvbpsi decoders. These call back into the Reader when a
 * table is complete: the PAT creates the services and their PMT decoders, and the PMT fills in the
 * streams. SDT and EIT results wait in maps, since they may arrive before the PAT. Finish joins
 * them to the result and therefore runs after the last packet.
 */
#include "drivers/ts_parser.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

extern "C" {
#include <stdbool.h>
#include <stdint.h>

#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/demux.h>
#include <dvbpsi/pat.h>
#include <dvbpsi/pmt.h>
#include <dvbpsi/sdt.h>
#include <dvbpsi/eit.h>
#include <dvbpsi/nit.h>
#include <dvbpsi/dr_40.h>
#include <dvbpsi/dr_43.h>
#include <dvbpsi/dr_44.h>
#include <dvbpsi/dr_5a.h>
#include <dvbpsi/dr_48.h>
#include <dvbpsi/dr_4d.h>
}

#include "stream/ts_packet.h"

namespace drivers {

namespace {

// One decimal digit per nibble: 0x45 gives 4 * 10 + 5 = 45.
int Bcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

// The low 40 bits are a 16-bit Modified Julian Date, then hours, minutes and seconds in BCD. MJD
// 40587 is 1970-01-01. For 0xEC11080000 the date is 60433, so the result is 19846 days * 86400 + 8
// * 3600 = 1714723200.
int64_t UtcFromMjdBcd(uint64_t v) {
  int64_t mjd = static_cast<int64_t>(v >> 24 & 0xFFFF);
  int h = Bcd(v >> 16 & 0xFF), m = Bcd(v >> 8 & 0xFF), s = Bcd(v & 0xFF);
  return (mjd - 40587) * 86400 + h * 3600 + m * 60 + s;
}

int DurationFromBcd(uint32_t v) { return Bcd(v >> 16 & 0xFF) * 3600 + Bcd(v >> 8 & 0xFF) * 60 + Bcd(v & 0xFF); }

std::string Chars(const uint8_t* p, size_t n) {
  // A leading byte below 0x20 names the character table; the system shows 8-bit text.
  if (n > 0 && p[0] < 0x20) {
    // A first byte of 0x10 is followed by two more selector bytes, other selectors stand alone.
    // The clamp keeps n from wrapping below zero when the text ends inside the selector: a lone
    // 0x10 gives an empty string.
    size_t skip = p[0] == 0x10 ? 3 : 1;
    if (skip > n) skip = n;
    p += skip;
    n -= skip;
  }
  return std::string(reinterpret_cast<const char*>(p), n);
}

void SilentMessages(dvbpsi_t*, const dvbpsi_msg_level_t, const char*) {}

// Owns one libdvbpsi handle; copying is disabled because two owners would delete it twice.
// Whatever is attached to it has to be detached before the destructor runs.
struct Handle {
  dvbpsi_t* h = nullptr;
  explicit Handle() : h(dvbpsi_new(&SilentMessages, DVBPSI_MSG_NONE)) {}
  ~Handle() {
    if (h) dvbpsi_delete(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

class Reader {
 public:
  // The demuxers on the SDT, EIT and NIT handles report new subtables to OnSubtable. The library
  // keeps this as callback data, so a Reader must stay at its address.
  explicit Reader(ParsedTransportStream* out) : out_(out) {
    dvbpsi_pat_attach(pat_.h, &Reader::OnPat, this);
    dvbpsi_AttachDemux(sdt_.h, &Reader::OnSubtable, this);
    dvbpsi_AttachDemux(eit_.h, &Reader::OnSubtable, this);
    dvbpsi_AttachDemux(nit_.h, &Reader::OnSubtable, this);
  }

  // This body runs before the member handles are destroyed, so they are still valid here. Subtable
  // decoders hang off the demuxers and go before them.
  ~Reader() {
    dvbpsi_pat_detach(pat_.h);
    for (auto& [pid, pmt] : pmts_) dvbpsi_pmt_detach(pmt->h);
    for (auto [h, key] : subtables_) {
      // Unpacks the key as OnSubtable packed it: 0x420001 is table 0x42, extension 1. Only SDT,
      // NIT and EIT ids are recorded, which leaves the EIT for the last branch.
      uint8_t tid = static_cast<uint8_t>(key >> 16);
      uint16_t ext = static_cast<uint16_t>(key);
      if (tid == 0x42) dvbpsi_sdt_detach(h, tid, ext);
      else if (tid == 0x40) dvbpsi_nit_detach(h, tid, ext);
      else dvbpsi_eit_detach(h, tid, ext);
    }
    dvbpsi_DetachDemux(sdt_.h);
    dvbpsi_DetachDemux(eit_.h);
    dvbpsi_DetachDemux(nit_.h);
  }

  void Push(uint8_t* p) {
    uint16_t pid = static_cast<uint16_t>((p[1] & 0x1F) << 8 | p[2]);
    // Noted for every PID, since the PMT that assigns the PID to a service may come later.
    if (p[3] & 0xC0) scrambledPids_.insert(pid);
    switch (pid) {
      case 0x0000: dvbpsi_packet_push(pat_.h, p); return;
      case 0x0010: dvbpsi_packet_push(nit_.h, p); return;
      case 0x0011: dvbpsi_packet_push(sdt_.h, p); return;
      case 0x0012: dvbpsi_packet_push(eit_.h, p); return;
      case 0x0014: Time(p); return;
      default: break;
    }
    // The PAT callback fills pmts_, so PMT packets that precede the first PAT are dropped here.
    auto it = pmts_.find(pid);
    if (it != pmts_.end()) dvbpsi_packet_push(it->second->h, p);
  }

  bool sawPat() const { return sawPat_; }

  // Call it once: it appends the collected events to out_, and a second call would add them again.
  void Finish() {
    for (auto& s : out_->services) {
      std::vector<uint16_t> pids = s.audioPids;
      pids.push_back(s.videoPid);
      for (uint16_t p : pids) {
        // A videoPid of 0 means no video stream was found. One scrambled audio or video packet
        // marks the service; teletext and subtitle PIDs do not count.
        if (p && scrambledPids_.count(p)) s.scrambledPackets = true;
      }
      auto sdt = sdtServices_.find(s.serviceId);
      if (sdt != sdtServices_.end()) {
        s.name = sdt->second.name;
        s.provider = sdt->second.provider;
        s.serviceType = sdt->second.serviceType;
        s.freeCaMode = sdt->second.freeCaMode;
      }
    }
    std::map<uint16_t, size_t> order;
    for (size_t i = 0; i < out_->services.size(); ++i) order[out_->services[i].serviceId] = i;
    for (auto& [key, e] : events_) out_->events.push_back(e);
    std::stable_sort(out_->events.begin(), out_->events.end(), [&](const ParsedEvent& a, const ParsedEvent& b) {
      // Events follow the PAT order of their services, then the start time; those of services
      // outside the PAT get SIZE_MAX and come last. The count test keeps operator[] from inserting
      // index 0 for unknown ids.
      size_t oa = order.count(a.serviceId) ? order[a.serviceId] : SIZE_MAX;
      size_t ob = order.count(b.serviceId) ? order[b.serviceId] : SIZE_MAX;
      if (oa != ob) return oa < ob;
      return a.startUtc < b.startUtc;
    });
  }

 private:
  struct SdtInfo {
    std::string name, provider;
    uint8_t serviceType = 0;
    bool freeCaMode = false;
  };

  // The C library takes plain function pointers, so these static functions recover the Reader from
  // the callback data. The handler they call owns the table and deletes it.
  static void OnPat(void* self, dvbpsi_pat_t* pat) { static_cast<Reader*>(self)->Pat(pat); }
  static void OnPmt(void* self, dvbpsi_pmt_t* pmt) { static_cast<Reader*>(self)->Pmt(pmt); }
  static void OnSdt(void* self, dvbpsi_sdt_t* sdt) { static_cast<Reader*>(self)->Sdt(sdt); }
  static void OnEit(void* self, dvbpsi_eit_t* eit) { static_cast<Reader*>(self)->Eit(eit); }
  static void OnNit(void* self, dvbpsi_nit_t* nit) { static_cast<Reader*>(self)->Nit(nit); }

  // Called for a table id and extension that has no decoder yet. The accepted ids describe the
  // actual stream or network; others, such as 0x46 for another stream's SDT, are passed over.
  static void OnSubtable(dvbpsi_t* h, uint8_t tid, uint16_t ext, void* data) {
    auto* self = static_cast<Reader*>(data);
    bool ok = false;
    if (h == self->sdt_.h && tid == 0x42) ok = dvbpsi_sdt_attach(h, tid, ext, &Reader::OnSdt, self);
    else if (h == self->nit_.h && tid == 0x40) ok = dvbpsi_nit_attach(h, tid, ext, &Reader::OnNit, self);
    else if (h == self->eit_.h && (tid == 0x4E || (tid >= 0x50 && tid <= 0x5F)))
      ok = dvbpsi_eit_attach(h, tid, ext, &Reader::OnEit, self);
    // Only successful attachments are recorded, so the destructor detaches exactly those.
    if (ok) self->subtables_.push_back({h, static_cast<uint32_t>(tid) << 16 | ext});
  }

  void Pat(dvbpsi_pat_t* pat) {
    // Only the first PAT builds the service list; later ones are just freed, so the order of
    // services and their PMT decoders stay fixed.
    if (!sawPat_) {
      sawPat_ = true;
      out_->transportStreamId = pat->i_ts_id;
      for (auto* p = pat->p_first_program; p; p = p->p_next) {
        // Program number 0 names the network information PID and is no service.
        if (p->i_number == 0 || pmts_.count(p->i_pid)) continue;
        ParsedService s;
        s.serviceId = p->i_number;
        s.pmtPid = p->i_pid;
        out_->services.push_back(s);
        auto h = std::make_unique<Handle>();
        dvbpsi_pmt_attach(h->h, p->i_number, &Reader::OnPmt, this);
        pmts_.emplace(p->i_pid, std::move(h));
      }
    }
    dvbpsi_pat_delete(pat);
  }

  void Pmt(dvbpsi_pmt_t* pmt) {
    for (auto& s : out_->services) {
      if (s.serviceId != pmt->i_program_number) continue;
      s.pcrPid = pmt->i_pcr_pid;
      // A new PMT version runs this again, so the lists are emptied first or their entries would
      // pile up.
      s.audioPids.clear();
      s.audioStreamTypes.clear();
      s.audioIsAc3.clear();
      s.audioLanguages.clear();
      s.caSystemIds.clear();
      s.teletextSubtitlePages.clear();
      for (auto* d = pmt->p_first_descriptor; d; d = d->p_next) {
        // Program-level and stream-level descriptors feed the same list without a duplicate check,
        // so an id can appear twice.
        if (d->i_tag == 0x09 && d->i_length >= 2) s.caSystemIds.push_back(static_cast<uint16_t>(d->p_data[0] << 8 | d->p_data[1]));
      }
      for (auto* es = pmt->p_first_es; es; es = es->p_next) {
        bool ac3 = es->i_type == 0x81, teletext = false, subtitle = false;
        std::string lang;
        for (auto* d = es->p_first_descriptor; d; d = d->p_next) {
          if (d->i_tag == 0x6A || d->i_tag == 0x7A) ac3 = true;
          if (d->i_tag == 0x56) {
            teletext = true;
            // teletextPid is set only after the descriptors are read. Once one stream has claimed
            // it, later streams can no longer change the language and initial page.
            if (d->i_length >= 5 && !s.teletextPid) {
              s.teletextLanguage.assign(reinterpret_cast<const char*>(d->p_data), 3);
              const int mag = d->p_data[3] & 7;
              // Magazine 0 stands for 8, and the page keeps its hex digits: magazine 0 with page
              // byte 0x88 gives 0x888, page 888.
              s.teletextInitialPage = (mag ? mag : 8) << 8 | d->p_data[4];
            }
            // Entries are five bytes: language, a 5-bit type with a 3-bit magazine, and the page.
            // The bound drops an incomplete last entry. A fourth byte of 0x11 is type 2, magazine
            // 1; types 2 and 5 are subtitle pages.
            for (int i = 0; i + 5 <= d->i_length; i += 5) {
              const uint8_t* e = d->p_data + i;
              const int type = e[3] >> 3, mag = e[3] & 7;
              if (type == 2 || type == 5)
                s.teletextSubtitlePages.emplace_back((mag ? mag : 8) << 8 | e[4],
                                                     std::string(reinterpret_cast<const char*>(e), 3));
            }
          }
          if (d->i_tag == 0x59) {
            subtitle = true;
            if (d->i_length >= 8 && !s.subtitlePid) {
              s.subtitleLanguage.assign(reinterpret_cast<const char*>(d->p_data), 3);
              s.subtitleType = d->p_data[3];
              s.subtitlePageId = static_cast<uint16_t>(d->p_data[4] << 8 | d->p_data[5]);
              s.subtitleAncillaryId = static_cast<uint16_t>(d->p_data[6] << 8 | d->p_data[7]);
            }
          }
          if (d->i_tag == 0x0A && d->i_length >= 3) lang.assign(reinterpret_cast<const char*>(d->p_data), 3);
          if (d->i_tag == 0x09 && d->i_length >= 2) s.caSystemIds.push_back(static_cast<uint16_t>(d->p_data[0] << 8 | d->p_data[1]));
        }
        switch (es->i_type) {
          case 0x01: case 0x02: case 0x1B: case 0x24:
            if (!s.videoPid) {
              s.videoPid = es->i_pid;
              s.videoStreamType = es->i_type;
            }
            break;
          case 0x03: case 0x04: case 0x0F: case 0x11: case 0x81:
            // The four audio vectors run in parallel, index i being the same stream in each, so a
            // push has to add to all of them.
            s.audioPids.push_back(es->i_pid);
            s.audioStreamTypes.push_back(es->i_type);
            s.audioIsAc3.push_back(ac3);
            s.audioLanguages.push_back(lang);
            break;
          case 0x06:
            // Type 0x06 is private data, so the descriptors decide what the stream is.
            if (teletext && !s.teletextPid) s.teletextPid = es->i_pid;
            else if (subtitle && !s.subtitlePid) s.subtitlePid = es->i_pid;
            else if (ac3) {
              s.audioPids.push_back(es->i_pid);
              s.audioStreamTypes.push_back(es->i_type);
              s.audioIsAc3.push_back(true);
              s.audioLanguages.push_back(lang);
            }
            break;
          default: break;
        }
      }
    }
    dvbpsi_pmt_delete(pmt);
  }

  void Sdt(dvbpsi_sdt_t* sdt) {
    out_->originalNetworkId = sdt->i_network_id;
    for (auto* s = sdt->p_first_service; s; s = s->p_next) {
      SdtInfo info;
      info.freeCaMode = s->b_free_ca;
      for (auto* d = s->p_first_descriptor; d; d = d->p_next) {
        if (d->i_tag != 0x48) continue;
        // A null result leaves the defaults in place. The decoded data is freed together with the
        // table, so the texts are copied out here.
        if (auto* sd = dvbpsi_DecodeServiceDr(d)) {
          info.serviceType = sd->i_service_type;
          info.provider = Chars(sd->i_service_provider_name, sd->i_service_provider_name_length);
          info.name = Chars(sd->i_service_name, sd->i_service_name_length);
        }
      }
      sdtServices_[s->i_service_id] = info;
    }
    dvbpsi_sdt_delete(sdt);
  }

  void Eit(dvbpsi_eit_t* eit) {
    // Only the actual transport stream's events: tables 0x4E and 0x50..0x5F.
    for (auto* e = eit->p_first_event; e; e = e->p_next) {
      ParsedEvent ev;
      ev.serviceId = eit->i_extension;
      ev.eventId = e->i_event_id;
      ev.startUtc = UtcFromMjdBcd(e->i_start_time);
      ev.durationSeconds = DurationFromBcd(e->i_duration);
      ev.runningStatus = e->i_running_status;
      for (auto* d = e->p_first_descriptor; d; d = d->p_next) {
        if (d->i_tag != 0x4D) continue;
        if (auto* se = dvbpsi_DecodeShortEventDr(d)) {
          ev.language.assign(reinterpret_cast<const char*>(se->i_iso_639_code), 3);
          ev.title = Chars(se->i_event_name, static_cast<size_t>(se->i_event_name_length));
          ev.text = Chars(se->i_text, static_cast<size_t>(se->i_text_length));
        }
      }
      // Event ids are unique only within a service, so the key joins both: service 0x0101, event 7
      // gives 0x01010007.
      uint32_t key = static_cast<uint32_t>(ev.serviceId) << 16 | ev.eventId;
      auto it = events_.find(key);
      bool pf = eit->i_table_id == 0x4E;
      if (it == events_.end()) {
        ev.presentFollowing = pf;
        events_.emplace(key, ev);
      } else {
        // The same event can come in the present/following table and in the schedule. The copy
        // seen first keeps its title and times, and only a present/following copy may update the
        // running status.
        it->second.presentFollowing = it->second.presentFollowing || pf;
        if (pf) it->second.runningStatus = ev.runningStatus;
      }
    }
    dvbpsi_eit_delete(eit);
  }

  void Nit(dvbpsi_nit_t* nit) {
    out_->networkId = nit->i_network_id;
    for (auto* d = nit->p_first_descriptor; d; d = d->p_next) {
      if (d->i_tag != 0x40) continue;
      if (auto* nn = dvbpsi_DecodeNetworkNameDr(d)) out_->networkName = Chars(nn->i_name_byte, nn->i_name_length);
    }
    // A new NIT replaces both lists; index i is the same stream in each.
    out_->networkStreams.clear();
    out_->network.clear();
    for (auto* t = nit->p_first_ts; t; t = t->p_next) {
      out_->networkStreams.push_back(t->i_ts_id);
      NitEntry entry;
      entry.transportStreamId = t->i_ts_id;
      entry.originalNetworkId = t->i_orig_network_id;
      for (auto* d = t->p_first_descriptor; d; d = d->p_next) Delivery(d, &entry.delivery);
      out_->network.push_back(entry);
    }
    dvbpsi_nit_delete(nit);
  }

  // BCD digits of a value, most significant first.
  static int64_t FromBcd(uint64_t v, int digits) {
    int64_t out = 0;
    for (int i = digits - 1; i >= 0; --i) out = out * 10 + static_cast<int64_t>(v >> (4 * i) & 0xF);
    return out;
  }

  static void Delivery(dvbpsi_descriptor_t* d, DeliveryDescription* out) {
    if (d->i_tag == 0x43) {
      if (auto* sat = dvbpsi_DecodeSatDelivSysDr(d)) {
        out->family = Family::Satellite;
        // Units of 10 kHz: 0x01218800 reads 1218800 and becomes 12188000 kHz.
        out->frequencyKHz = FromBcd(sat->i_frequency, 8) * 10;
        const int pos = static_cast<int>(FromBcd(sat->i_orbital_position, 4));
        // East is positive: 0x0192 with the flag set gives 192, that is 19.2 degrees east.
        out->orbitalPositionTenths = sat->i_west_east_flag ? pos : -pos;
        static const Polarisation kPol[] = {Polarisation::Horizontal, Polarisation::Vertical, Polarisation::Left,
                                            Polarisation::Right};
        out->polarisation = kPol[sat->i_polarization & 3];
        out->dvbS2 = sat->i_modulation_system != 0;
        out->pskOrder = sat->i_modulation_type == 2 ? 8 : 4;
        // Units of 100 symbols per second: 0x0275000 reads 275000 and becomes 27500.
        out->symbolRateKsps = static_cast<int>(FromBcd(sat->i_symbol_rate, 7) / 10);
      }
    } else if (d->i_tag == 0x44) {
      if (auto* cab = dvbpsi_DecodeCableDelivSysDr(d)) {
        out->family = Family::Cable;
        // Cable frequencies count in 100 Hz: 0x03460000 reads 3460000 and becomes 346000 kHz.
        out->frequencyKHz = FromBcd(cab->i_frequency, 8) / 10;
        static const int kQam[] = {0, 16, 32, 64, 128, 256};
        out->qam = cab->i_modulation >= 1 && cab->i_modulation <= 5 ? kQam[cab->i_modulation] : 0;
        out->symbolRateKsps = static_cast<int>(FromBcd(cab->i_symbol_rate, 7) / 10);
      }
    } else if (d->i_tag == 0x5A) {
      if (auto* ter = dvbpsi_DecodeTerrDelivSysDr(d)) {
        out->family = Family::Terrestrial;
        // Plain binary in units of 10 Hz, not BCD: 47400000 becomes 474000 kHz.
        out->frequencyKHz = static_cast<int64_t>(ter->i_centre_frequency) / 100;
        out->bandwidthMHz = ter->i_bandwidth == 0 ? 8 : ter->i_bandwidth == 1 ? 7 : ter->i_bandwidth == 2 ? 6 : 5;
        out->qam = ter->i_constellation == 0 ? 4 : ter->i_constellation == 1 ? 16 : 64;
      }
    }
  }

  void Time(const uint8_t* p) {
    stream::TsPacket t;
    if (out_->utc || !stream::ReadTsPacket(p, &t) || !t.payloadStart || !t.payload) return;
    size_t at = static_cast<size_t>(t.payload - p);
    // The pointer byte tells how many bytes precede the section. With a 4-byte header and a
    // pointer of 0, at goes from 4 to 5.
    at += 1 + p[at];  // pointer field
    // The time and date table (0x70) and the time offset table (0x73) both carry the 5-byte time
    // after three header bytes; the bound covers these eight bytes.
    if (at + 8 > 188 || (p[at] != 0x70 && p[at] != 0x73)) return;
    uint64_t v = 0;
    for (int i = 0; i < 5; ++i) v = v << 8 | p[at + 3 + i];
    out_->utc = UtcFromMjdBcd(v);
  }

  // Not owned; callbacks write to it during Push, so it has to outlive the Reader.
  ParsedTransportStream* out_;
  Handle pat_, sdt_, eit_, nit_;
  std::map<uint16_t, std::unique_ptr<Handle>> pmts_;
  std::vector<std::pair<dvbpsi_t*, uint32_t>> subtables_;
  std::map<uint16_t, SdtInfo> sdtServices_;
  std::map<uint32_t, ParsedEvent> events_;
  std::set<uint16_t> scrambledPids_;
  bool sawPat_ = false;
};

}  // namespace

// Null when no service matches. The pointer leads into services and becomes invalid when that
// vector reallocates.
const ParsedService* ParsedTransportStream::FindService(uint16_t serviceId) const {
  for (const auto& s : services) {
    if (s.serviceId == serviceId) return &s;
  }
  return nullptr;
}

// On failure error is set and out may hold what was decoded so far, without events, as Finish has
// not run. On success error is left alone.
bool ParseTransportStream(const uint8_t* data, size_t size, ParsedTransportStream* out,
                          std::string* error) {
  *out = ParsedTransportStream{};
  if (size < 188 || data[0] != 0x47) {
    *error = "not a transport stream (no sync byte at the start)";
    return false;
  }
  {
    Reader reader(out);
    uint8_t packet[188];
    // An incomplete packet at the end is ignored: of 400 bytes, the packets at 0 and 188 are read
    // and the last 24 bytes are not.
    for (size_t pos = 0; pos + 188 <= size; pos += 188) {
      if (data[pos] != 0x47) {
        *error = "lost packet sync at byte " + std::to_string(pos);
        return false;
      }
      // The decoders take a non-const pointer, so they get a copy and the caller's data stays
      // untouched.
      std::copy(data + pos, data + pos + 188, packet);
      reader.Push(packet);
    }
    if (!reader.sawPat()) {
      *error = "the stream carries no PAT";
      return false;
    }
    reader.Finish();
  }
  return true;
}

}  // namespace drivers
