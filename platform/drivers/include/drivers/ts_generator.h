// The transport-stream generator: a multiplex description becomes a stream
// with PAT, PMT, SDT, NIT, EIT (present/following and schedule), TDT and TOT,
// and encoded video and audio. The same description always gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include "drivers/ts_description.h"

namespace drivers {

// The events a service's EIT carries: its own when given, else a schedule
// around the multiplex's start made from the seed.
std::vector<EventDescription> ServiceEvents(const MuxDescription& mux, const ServiceDescription& svc);

// Generates the stream into *out. The description must have its PIDs
// resolved (ResolvePids). False with *error when an encoder fails or the
// description asks for what the generator cannot make.
bool GenerateTransportStream(const MuxDescription& mux, std::string* out, std::string* error);

// 16 hex digits that change with every value the stream depends on.
std::string DescriptionHash(const MuxDescription& mux);

// The stream of a description in cacheDir ("<hash>.ts"), generated when it is
// not there yet. *hostPath is set on success; false with *error otherwise.
bool CachedTransportStream(const MuxDescription& mux, const std::string& cacheDir,
                           std::string* hostPath, std::string* error);

// Undoes the simulated scrambling of one 188-byte packet for a CA system
// (what a CI module with that system's card does).
void DescrambleTsPacket(unsigned char* packet, uint16_t caSystemId);

}  // namespace drivers
