// The check tool's reader of the satellite database ("satellite.dll": groups
// of satellites, each with a 20-byte name field "Name_PPPP.lst" and its
// 60-byte transponder records).
#pragma once

#include <cstdint>

#include "win32/types.h"

constexpr int kMaxSatellites = 255;
constexpr int kMaxTransponderEntries = 180;
constexpr int kSatelliteCombo = 1102;

struct SatelliteListEntry {
  char name[32] = {};     // the name field up to its first "_"
  char position[5] = {};  // the four characters after it; empty without "_"
};

struct TransponderListEntry {
  uint32_t index = 0;
  uint32_t reserved[2] = {};  // stay 0
  uint32_t frequencyMHz = 0;
  uint32_t symbolRateKsps = 0;
  uint32_t polarization = 0;  // 0 V, 1 H
};

// Fills the table (kMaxSatellites entries) with every satellite in file order
// and, with a dialog, its combo 1102 with "name(position)"; *lastIndex is the
// last entry filled, -1 for none. FALSE when the file is missing or ends inside a record.
BOOL LoadSatelliteList(const char* fileName, int* lastIndex, SatelliteListEntry* table, HWND dialog);
// The same walk; the records of the satellite whose "name(position)" equals
// wanted (case-sensitive) go into entries (at most kMaxTransponderEntries),
// *lastEntry the last index filled (-1 for none).
BOOL LoadSatelliteTransponders(const char* fileName, int* lastIndex, SatelliteListEntry* table, const char* wanted,
                               TransponderListEntry* entries, int* lastEntry);
