// ".ttx" files: saved teletext. Little-endian: kind (1 subpage, 2 page,
// 3 magazine), record count, then records of page, subpage and the first 971
// bytes of the page file.
#pragma once

#include <cstdint>
#include <vector>

#include "viewer/TeletextPage.h"

namespace norvue {

#pragma pack(push, 1)
struct TtxRecord {
  int32_t page = 0;
  int32_t subpage = 0;
  BYTE bytes[CTeletextPage::kStoredBytes] = {};
};
#pragma pack(pop)
static_assert(sizeof(TtxRecord) == 979);

constexpr int kTtxHeaderBytes = 8;
constexpr int kTtxMaxBrowsed = 100;  // only the first 100 records of a file can be reached

// Writes the file (raw bytes) in one step; false when it cannot be created or
// written, and an older file of that name then stays whole.
bool WriteTtxFile(const char* path, int kind, const std::vector<TtxRecord>& records);
// Reads record index; *count is the records the file really holds (the
// stored count, bounded by the file's size; -1 when the file cannot be opened
// or has no whole header). False when there is no record index to read.
bool ReadTtxRecord(const char* path, int index, TtxRecord* record, int* count);

}  // namespace norvue
