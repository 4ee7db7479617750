// Saving and loading the ini-format list files through CIniFile.
#pragma once

#include <functional>

#include "skin/IniFile.h"

namespace recording {

// Writes through a CIniFile on a fresh temporary file beside path and renames
// it over path. FALSE (old file untouched, temporary removed) when the writer
// reports a failed write or the rename fails.
BOOL SaveListFile(LPCSTR path, const std::function<BOOL(CIniFile&)>& write);

// Reads the entry count of a list file: -1 stays -1 (a failed load), other
// negative counts read as 0 and counts above max as max.
int ReadListCount(const CIniFile& profile, LPCSTR section, int max);

}  // namespace recording
