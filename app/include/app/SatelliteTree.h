// The frame's satellite tree: one SatelliteNode per satellite list file, one
// TransponderNode per block of that file. In memory only.
#pragma once

#include <cstdint>

#include "app/ProgramRecord.h"
#include "mfc/cstring.h"

struct TransponderNode {
  int32_t count = 0;         // records read for the block
  int32_t frequency = 0;     // from the last record of the block
  int32_t symbolRate = 0;
  int32_t polarisation = 0;
  ProgramNode* records = nullptr;  // the block's records, owned by the node
  TransponderNode* next = nullptr;
};

struct SatelliteNode {
  CString displayName;  // the satellite database's name for the file stem
  CString fileStem;     // the list file's name without ".lst"
  TransponderNode* transponders = nullptr;
  SatelliteNode* next = nullptr;
};
