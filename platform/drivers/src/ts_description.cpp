/*
 * Completes a mux description in place by filling in the PIDs it leaves open. Explicit PIDs are
 * claimed first, which finds reserved and duplicate values; the gaps are then filled from the
 * numbers left over, and each service gets a PID to carry its clock. A false return leaves a
 * message and, if asked for, the index of the service concerned, and the description may then be
 * partly filled.
 */
#include "drivers/ts_description.h"

#include <map>

namespace drivers {

bool ResolvePids(MuxDescription* mux, std::string* message, size_t* badService) {
  size_t current = 0;
  std::map<uint16_t, std::string> used;
  auto claim = [&](uint16_t pid, const std::string& what) {
    if (pid < 0x20 || pid >= 0x1FFF) {
      *message = what + ": PID " + std::to_string(pid) + " is reserved";
      if (badService) *badService = current;
      return false;
    }
    // emplace keeps the first owner, so on a clash it->second names who already holds the PID.
    auto [it, fresh] = used.emplace(pid, what);
    if (!fresh) {
      *message = what + ": PID " + std::to_string(pid) + " is already " + it->second;
      if (badService) *badService = current;
      return false;
    }
    return true;
  };
  // Explicit PIDs first, so the automatic ones avoid them.
  for (const auto& s : mux->services) {
    current = static_cast<size_t>(&s - mux->services.data());
    std::string tag = "service " + std::to_string(s.serviceId);
    if (s.pmtPid && !claim(s.pmtPid, tag + " PMT")) return false;
    if (s.videoPid && !claim(s.videoPid, tag + " video")) return false;
    for (uint16_t p : s.audioPids) {
      if (!claim(p, tag + " audio")) return false;
    }
    if (s.teletextPid && !claim(s.teletextPid, tag + " teletext")) return false;
    if (s.subtitlePid && !claim(s.subtitlePid, tag + " subtitles")) return false;
  }
  uint16_t nextPmt = 0x1000;
  uint16_t nextEs = 0x100;
  auto fresh = [&](uint16_t* next) {
    while (used.count(*next)) ++*next;
    return (*next)++;
  };
  for (size_t i = 0; i < mux->services.size(); ++i) {
    auto& s = mux->services[i];
    current = i;
    std::string tag = "service " + std::to_string(s.serviceId);
    // Each service starts its search at its own block of 16: index 2 begins at 0x120. Numbers
    // already used are skipped.
    nextEs = static_cast<uint16_t>(0x100 + 0x10 * i);
    if (!s.pmtPid) used.emplace(s.pmtPid = fresh(&nextPmt), tag + " PMT");
    if (s.video != VideoCodec::None && !s.videoPid) used.emplace(s.videoPid = fresh(&nextEs), tag + " video");
    if (s.video == VideoCodec::None) s.videoPid = 0;
    // An explicit list is kept as it is, even if its length differs from audio;
    // GenerateTransportStream rejects such a mismatch.
    if (s.audioPids.empty()) {
      for (size_t k = 0; k < s.audio.size(); ++k) {
        uint16_t p = fresh(&nextEs);
        used.emplace(p, tag + " audio");
        s.audioPids.push_back(p);
      }
    }
    if (s.teletext && !s.teletextPid) used.emplace(s.teletextPid = fresh(&nextEs), tag + " teletext");
    if (!s.teletext) s.teletextPid = 0;
    if (s.subtitles && !s.subtitlePid) used.emplace(s.subtitlePid = fresh(&nextEs), tag + " subtitles");
    if (!s.subtitles) s.subtitlePid = 0;
    // The clock rides on the video if there is any, else on the first audio PID; an explicit
    // pcrPid stays as given.
    if (!s.pcrPid) s.pcrPid = s.videoPid ? s.videoPid : (s.audioPids.empty() ? 0 : s.audioPids[0]);
    if (!s.pcrPid) {
      *message = tag + " has no stream to carry its clock";
      if (badService) *badService = i;
      return false;
    }
  }
  return true;
}

}  // namespace drivers
