// What a receiver reads from a transport stream: the services of the
// multiplex with their names and PIDs, and the events of the EIT.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/ts_description.h"

namespace drivers {

struct ParsedService {
  uint16_t serviceId = 0;
  uint16_t pmtPid = 0;
  uint16_t pcrPid = 0;
  std::string name;       // from the SDT; empty when the SDT does not name it
  std::string provider;
  uint8_t serviceType = 0;  // SDT service type: 1 TV, 2 radio, 0x16/0x19 H.264 ...
  uint16_t videoPid = 0;    // 0 = none
  uint8_t videoStreamType = 0;             // 0x02 MPEG-2, 0x1B H.264
  std::vector<uint16_t> audioPids;         // in PMT order
  std::vector<uint8_t> audioStreamTypes;   // 0x03/0x04 MPEG audio, 0x06 with AC-3 descriptor, 0x81
  std::vector<bool> audioIsAc3;
  std::vector<std::string> audioLanguages;
  uint16_t teletextPid = 0;
  uint16_t subtitlePid = 0;
  std::string teletextLanguage;      // first entry of the teletext descriptor
  int teletextInitialPage = 0;       // its page code (0x100..0x899), 0 when none
  // Teletext subtitle pages (descriptor entries of type 2 or 5): page code and language.
  std::vector<std::pair<int, std::string>> teletextSubtitlePages;
  std::string subtitleLanguage;      // subtitling descriptor's first entry
  uint8_t subtitleType = 0;
  uint16_t subtitlePageId = 0, subtitleAncillaryId = 0;
  std::vector<uint16_t> caSystemIds;  // from CA descriptors of the PMT
  bool freeCaMode = false;            // the SDT's free_CA_mode
  bool scrambledPackets = false;      // packets of its streams carry scrambling bits

  bool Scrambled() const { return freeCaMode || !caSystemIds.empty() || scrambledPackets; }
  bool IsRadio() const { return videoPid == 0 && !audioPids.empty(); }
};

struct ParsedEvent {
  uint16_t serviceId = 0;
  uint16_t eventId = 0;
  int64_t startUtc = 0;  // seconds since 1970
  int durationSeconds = 0;
  std::string title;
  std::string text;
  std::string language;
  uint8_t runningStatus = 0;
  bool presentFollowing = false;  // carried by the present/following table
};

struct ParsedTransportStream {
  uint16_t transportStreamId = 0;
  uint16_t originalNetworkId = 0;
  uint16_t networkId = 0;
  std::string networkName;
  std::vector<uint16_t> networkStreams;  // transport stream ids the NIT lists
  // The NIT's transport streams with what their delivery descriptors say
  // (family, frequency in kHz, bandwidth or symbol rate, constellation,
  // polarisation, orbital position, modulation); family Terrestrial and
  // frequency 0 for a stream without one.
  std::vector<NitEntry> network;
  int64_t utc = 0;                       // first TDT/TOT time, 0 when none
  std::vector<ParsedService> services;   // in PAT order
  std::vector<ParsedEvent> events;       // by service (PAT order), then start time

  const ParsedService* FindService(uint16_t serviceId) const;
};

// Reads every table of a stream (188-byte packets, in sync from the first
// byte). False with *error when the data is no transport stream or carries no PAT.
bool ParseTransportStream(const uint8_t* data, size_t size, ParsedTransportStream* out,
                          std::string* error);

}  // namespace drivers
