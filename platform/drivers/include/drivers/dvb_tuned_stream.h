// The transport stream a locked carrier delivers: its bytes, what its tables
// say, its rate, and the endless loop of it that a live tuner gives, with
// continuity counters, PCR, PTS and DTS carried on across each wrap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drivers/ts_parser.h"

namespace drivers {

struct TunedStream {
  std::string hostPath;
  std::string bytes;             // whole 188-byte packets
  ParsedTransportStream tables;
  double bytesPerSecond = 0;     // from the PCRs
  int64_t loopPcr = 0;           // length of one pass in 27 MHz units
  // Per PID: continuity counter of its first and last payload packet, -1 = none.
  std::vector<int8_t> firstCc, lastCc;
};

// A stream file (ReceiverState::StreamFile names the tuned one), loaded and
// parsed once while it is unchanged; null with *error.
std::shared_ptr<const TunedStream> LoadStreamFile(const std::string& hostPath, std::string* error);

// Reads a tuned stream as an endless live feed.
class StreamLoop {
 public:
  explicit StreamLoop(std::shared_ptr<const TunedStream> stream);
  // Copies the next whole packets (at most size / 188) into out; returns the bytes written.
  size_t Read(uint8_t* out, size_t size);
  uint64_t Position() const { return total_; }  // bytes read so far
  int Pass() const { return pass_; }           // completed wraps

 private:
  void Patch(uint8_t* packet) const;

  std::shared_ptr<const TunedStream> stream_;
  size_t offset_ = 0;
  uint64_t total_ = 0;
  int pass_ = 0;
};

}  // namespace drivers
