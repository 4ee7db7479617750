// What the simulated drivers were told through their private command channel,
// in the order it came: the last kCommandLogSize commands of the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win32/types.h"

namespace drivers {

struct LoggedCommand {
  int receiver = -1;  // 0-based, in hardware.ini order
  int frontEnd = 0;
  uint32_t code = 0;  // KXBDA_IOCTL_*
  std::vector<uint8_t> in;  // the input data as the driver read it
  uint32_t outLength = 0;   // size of the caller's answer buffer
  HRESULT result = S_OK;    // what Set answered
};

constexpr size_t kCommandLogSize = 256;

std::vector<LoggedCommand> CommandLog();
void ClearCommandLog();
// Called by the tuner's input pin for every command it was given.
void LogCommand(LoggedCommand entry);

}  // namespace drivers
