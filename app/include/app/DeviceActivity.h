// DeviceActivity: what the frame keeps of one receiver's recording, file
// playback and time shift; one block per receiver index 0 to 4.
#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

#include "mfc/cstring.h"
#include "win32/types.h"

constexpr int kDeviceActivityCount = 5;  // receivers 5 and up have no block

struct DeviceActivity {
  char fileName[260] = {};     // file being written (".tmp" while it runs); empty when idle
  char channelName[260] = {};  // display name of the program recorded
  char sizeText[260] = {};     // size written, whole MiB as decimal text
  std::vector<CString> volumes;  // finished ".tmp" files of this recording, first first
  time_t playStart = 0;        // start of the recording, the file playback or the time shift
  time_t recordEnd = 0;        // end of a scheduled recording; 0 otherwise
  time_t scheduledEnd = 0;     // end of the schedule item that started the file recording
  uint64_t fileSize = 0;       // bytes written as of the last disk check
  int32_t recordSeconds = 0;   // seconds recorded so far
  int32_t recordMinutes = 0;   // length set in minutes; 1000 until stopped
  int32_t recordMode = 0;      // 0 until stopped, 1 to 4 fixed lengths, 5 custom, 10 scheduled
  int32_t audioPidOverride = 0;  // audio PID to record instead of the program's first; > 0 when set
  int32_t playSeconds = 0;     // seconds of playback or time shift on the panel clock
  int32_t bufferPercent = 0;   // fill of the time-shift ring in percent; above 100 it wrapped
  int32_t progressTicks = 0;   // position of the panel's progress slider, 0 to 100
  uint32_t progressTimer = 0;  // handle of the receiver's progress timer; 0 none
};
