/*
 * Turns one parsed guide event into the fixed-size EpgEvent record: times become UTC text, strings
 * are cut to fit their fields, and the ids are packed into the reserved bytes.
 */
#include "drivers/epg_from_eit.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace drivers {

namespace {

// Copies at most size - 1 bytes and always ends with a zero; size must be at least 1.
void CopyText(char* dst, size_t size, const std::string& src) {
  size_t n = src.size() < size - 1 ? src.size() : size - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

}  // namespace

EpgEvent ToEpgEvent(const ParsedEvent& e) {
  EpgEvent r;
  std::memset(&r, 0, sizeof r);
  std::time_t t = static_cast<std::time_t>(e.startUtc);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d,%02d,%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  CopyText(r.startTime, sizeof r.startTime, buf);
  // 3725 seconds become 1:02:05; the hours are not padded.
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", e.durationSeconds / 3600, e.durationSeconds / 60 % 60,
                e.durationSeconds % 60);
  CopyText(r.duration, sizeof r.duration, buf);
  CopyText(r.title, sizeof r.title, e.title);
  CopyText(r.description, sizeof r.description, e.text);
  r.flag = e.presentFollowing ? 1 : 0;
  // Both ids are stored low byte first.
  r.reserved[0] = static_cast<uint8_t>(e.eventId);
  r.reserved[1] = static_cast<uint8_t>(e.eventId >> 8);
  r.reserved[2] = static_cast<uint8_t>(e.serviceId);
  r.reserved[3] = static_cast<uint8_t>(e.serviceId >> 8);
  r.reserved[4] = e.runningStatus;
  return r;
}

}  // namespace drivers
