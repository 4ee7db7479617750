// DeviceRecord: one receiver device found by discovery, as the device manager's
// three tables and every graph object keep it. The type bit is the capability
// the frame, the pages and the scheduler filter devices by.
#pragma once

#include <cstdint>
#include <string>

struct DeviceRecord {
  std::wstring matchString;  // device-table string that matched (not the device path); empty: record unused
  int32_t networkKind = 0;   // 28..40 for digital tuners; capture devices: equal to deviceType
  int32_t deviceType = 0;    // one type bit (kType*); 0 = empty record
  char label[260] = {};      // first display text
  char location[260] = {};   // second display text ("Slot %d, %s" or the instance token)
  int32_t ordinal = 0;       // earlier records of the same table with an equal matchString

  bool Used() const { return deviceType != 0; }
};

// Type bits of DeviceRecord::deviceType, by family.
constexpr int32_t kSatelliteTypes = 1 | 2 | 256;
constexpr int32_t kCableTypes = 4 | 128;
constexpr int32_t kTerrestrialTypes = 8 | 16 | 32 | 64 | 0x20000 | 0x40000 | 0x80000;
constexpr int32_t kOpenCableTypes = 0x100000 | 0x200000 | 0x400000;
constexpr int32_t kCiSlotTypes = 2 | 4 | 32 | 0x40000;
// Bits the device table gives capture devices; the analog checks also accept 1024, 8192 and 0x4000.
constexpr int32_t kAnalogTableTypes = 512 | 2048 | 4096 | 0x8000 | 0x10000;
constexpr int32_t kAnalogTypes = kAnalogTableTypes | 1024 | 8192 | 0x4000;
