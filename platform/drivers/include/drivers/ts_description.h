// What a generated transport stream carries: the multiplex, its services and
// their events, and the network table entries with their delivery values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drivers {

// The kinds of network a receiver front end connects to.
enum class Family { Satellite, Cable, Terrestrial, OpenCable };

// "satellite", "cable", "terrestrial", "opencable".
const char* FamilyName(Family family);

enum class VideoCodec { None, Mpeg2, H264 };
enum class AudioCodec { Mp2, Ac3 };

enum class Polarisation { Horizontal, Vertical, Left, Right };

struct EventDescription {
  uint16_t eventId = 0;
  int64_t startUtc = 0;     // seconds since 1970-01-01 UTC
  int durationSeconds = 0;
  std::string title;
  std::string text;
  std::string language = "eng";  // ISO 639-2, three letters
};

struct ServiceDescription {
  uint16_t serviceId = 0;
  std::string name;
  std::string provider;
  VideoCodec video = VideoCodec::Mpeg2;  // None: a radio service
  int width = 0;                         // picture size; 0: the multiplex's
  int height = 0;
  std::vector<AudioCodec> audio{AudioCodec::Mp2};
  bool teletext = false;   // EBU teletext pages in the stream
  bool subtitles = false;  // DVB subtitle pages in the stream
  bool scrambled = false;  // scrambling bits set on its packets, CA descriptor in the PMT
  uint16_t caSystemId = 0x0B00;  // CA system named by the CA descriptor
  // PIDs; 0 = chosen by ResolvePids.
  uint16_t pmtPid = 0;
  uint16_t videoPid = 0;
  std::vector<uint16_t> audioPids;  // one per audio codec
  uint16_t teletextPid = 0;
  uint16_t subtitlePid = 0;
  uint16_t pcrPid = 0;
  // Events; when empty the generator makes a schedule from the seed.
  std::vector<EventDescription> events;

  bool IsRadio() const { return video == VideoCodec::None; }
};

// Tuning values as the NIT's delivery descriptors carry them.
struct DeliveryDescription {
  Family family = Family::Terrestrial;
  int64_t frequencyKHz = 0;
  int bandwidthMHz = 8;        // terrestrial
  int symbolRateKsps = 0;      // cable, satellite
  int qam = 64;                // constellation size: terrestrial 4/16/64, cable 16..256
  Polarisation polarisation = Polarisation::Horizontal;  // satellite
  int orbitalPositionTenths = 0;  // satellite, east positive
  bool dvbS2 = false;             // satellite modulation system
  int pskOrder = 4;               // satellite: 4 QPSK, 8 8PSK
};

struct NitEntry {
  uint16_t transportStreamId = 0;
  uint16_t originalNetworkId = 0;
  DeliveryDescription delivery;
};

struct MuxDescription {
  std::string name;
  uint16_t transportStreamId = 1;
  uint16_t originalNetworkId = 1;
  uint16_t networkId = 1;
  std::string networkName;
  uint32_t seed = 1;
  double durationSeconds = 3.0;
  int64_t startUtc = 1714723200;  // stream clock at the first packet (TDT/TOT, EIT "now")
  int width = 352;                // picture size of the video services that set none
  int height = 288;
  std::vector<ServiceDescription> services;
  std::vector<NitEntry> network;  // the NIT's transport streams; empty: this one only
};

// Fills every PID left at 0 with a free one (PMTs from 0x1000, elementary
// streams from 0x100 in blocks of 16 per service). False with *message when
// two streams share a PID or a PID is reserved (below 0x20 or 0x1FFF);
// *badService (when given) is then the index of the service at fault.
bool ResolvePids(MuxDescription* mux, std::string* message, size_t* badService = nullptr);

}  // namespace drivers
