// Helpers the device manager's files share.
#pragma once

#include <cstdio>

#include "devices/DeviceManager.h"
#include "devices/TunerGraph.h"

namespace devicemanager {

// Copies a text into a fixed field, cut to fit.
inline void CopyText(char* dst, size_t size, const char* src) {
  if (dst && size > 0) std::snprintf(dst, size, "%s", src);
}

// The used records at the head of a table (a table ends at its first empty record).
inline int LeadingRecords(const DeviceRecord* table) {
  int n = 0;
  while (n < CDeviceManager::kMaxDevices && table[n].Used()) ++n;
  return n;
}

// The type bits of a digital program kind's family (1 satellite, 2 cable, 3 terrestrial, 5 open cable); 0 else.
inline int32_t FamilyTypes(int kind) {
  switch (kind) {
    case 1: return kSatelliteTypes;
    case 2: return kCableTypes;
    case 3: return kTerrestrialTypes;
    case 5: return kOpenCableTypes;
    default: return 0;
  }
}

// Recording, time shift or trick play: a use the frame is asked to end before the device changes hands.
inline bool HoldsRecording(int state) {
  return state == kStateRecording || (state >= kStateTimeShiftPaused && state <= kStateTimeShiftBackward);
}

}  // namespace devicemanager
