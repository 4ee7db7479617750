// OutputDebugString: each line goes to "log\debug.log" in the home folder and
// the last lines stay in memory for tests.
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
}  // namespace win32
