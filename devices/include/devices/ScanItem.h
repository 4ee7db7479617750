// One carrier of a scan's list, as the scan pages and the satellite database
// hand it to the receiver layer. The list is kept by pointer until the scan
// ends. The words keep their 32-bit places; the link takes the platform's
// pointer size and comes last.
#pragma once

#include <cstddef>
#include <cstdint>

struct ScanItem {
  int32_t frequency = 0;     // kHz (satellite MHz); band scans: the end frequency
  int32_t symbolRate = 0;    // ksym/s, or terrestrial bandwidth in MHz; 0 = none given
  int32_t polarisation = 0;  // >= 1 horizontal; cable: QAM size
  int32_t reserved1 = 0;
  int32_t progressMark = 0;  // 1 in the copy a satellite scan's progress message carries
  int32_t modulation = 0;    // satellite
  int32_t reserved2[8] = {};
  ScanItem* next = nullptr;  // null ends the list
};

static_assert(offsetof(ScanItem, symbolRate) == 4 && offsetof(ScanItem, polarisation) == 8 &&
                  offsetof(ScanItem, progressMark) == 16 && offsetof(ScanItem, modulation) == 20 &&
                  offsetof(ScanItem, next) == 56 && sizeof(ScanItem) == 56 + sizeof(ScanItem*),
              "ScanItem layout");
