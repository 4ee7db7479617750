// The 584-byte programme-guide event record the receiver layer hands out and
// the guide stores: a contract between driver and system, with no parser behind it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace drivers {

#pragma pack(push, 1)
struct EpgEvent {
  char startTime[32];     // UTC "YYYY,MM,DD hh:mm:ss" (time of day at characters 11..18)
  char duration[32];      // "h:mm:ss"
  char title[256];
  char description[256];
  uint8_t flag;           // 1: an event of the service's present/following pair
  uint8_t reserved[7];    // ours: event id (u16 LE), service id (u16 LE), running status, 0, 0
};
#pragma pack(pop)
static_assert(sizeof(EpgEvent) == 584, "EpgEvent is a 584-byte record");
static_assert(offsetof(EpgEvent, title) == 64 && offsetof(EpgEvent, flag) == 576, "EpgEvent layout");

}  // namespace drivers
