// One row of an analog channel table (276 packed bytes, also the record of
// "AnalogScanChannel.txt"); the list link lives beside it in the node.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct AnalogChannelRecord {
  int32_t channel;    // 1 to 999; a digital table's row: the bandwidth in MHz
  int32_t frequency;  // kHz
  int32_t reserved;
  int32_t checked;    // the analog pages' row check
  char name[256];
  uint32_t next;      // written to the file as it stands; ignored on reading
};
#pragma pack(pop)

static_assert(sizeof(AnalogChannelRecord) == 276 && offsetof(AnalogChannelRecord, name) == 16);

struct AnalogChannelNode : AnalogChannelRecord {
  AnalogChannelNode* pNext = nullptr;
};
