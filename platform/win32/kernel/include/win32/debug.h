// OutputDebugString: each line goes to "log\debug.log" in the home folder and
// the last lines stay in memory for tests. The file stays open; past its size
// limit it becomes "debug.log.1" and a new one starts; a line repeated at once
// is written once, followed by its count when another line comes.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

// Appends text as one or more lines (split at line ends; a text without one is
// a line of its own).
void OutputDebugStringA(LPCSTR text);

namespace win32 {
// The last lines written (at most 256), oldest first.
std::vector<std::string> DebugLog();
// Forgets the lines kept in memory (the file stays).
void ClearDebugLog();
// The file's size limit (0: the default of 4 MiB).
void SetDebugLogLimit(size_t bytes);
// Writes the count of a line still repeating.
void FlushDebugLog();
}  // namespace win32
