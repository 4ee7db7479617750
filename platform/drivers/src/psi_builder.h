// The sections of the tables a generated multiplex carries, built byte by byte.
#pragma once

#include <cstdint>
#include <vector>

#include "drivers/ts_description.h"

namespace drivers::ts {

using Bytes = std::vector<uint8_t>;

Bytes PatSection(const MuxDescription& mux);
Bytes PmtSection(const MuxDescription& mux, const ServiceDescription& svc);
Bytes SdtSection(const MuxDescription& mux);
Bytes NitSection(const MuxDescription& mux);
// Present (section 0) and following (section 1) of a service at time now.
std::vector<Bytes> EitPresentFollowing(const MuxDescription& mux, const ServiceDescription& svc,
                                       const std::vector<EventDescription>& events, int64_t now);
// Schedule sections (table 0x50), one per three-hour segment from midnight of now's day.
std::vector<Bytes> EitSchedule(const MuxDescription& mux, const ServiceDescription& svc,
                               const std::vector<EventDescription>& events, int64_t now);
Bytes TdtSection(int64_t utc);
Bytes TotSection(int64_t utc);

// The PID the CA descriptor of a scrambled service names for its ECMs.
uint16_t EcmPid(const ServiceDescription& svc);

// Modified Julian date and BCD time as the tables write a UTC time (5 bytes).
void PutUtc(Bytes* out, int64_t utc);

}  // namespace drivers::ts
