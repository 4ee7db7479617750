// Helpers the device manager's files share.
#pragma once

#include <cstdio>

#include "devices/DeviceManager.h"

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

}  // namespace devicemanager
