// Wide-string helpers of the media graph.
#pragma once

#include <string>

#include "win32/types.h"

namespace dshow {

// Bounded copy with a NUL (truncates).
void CopyWide(WCHAR* dst, size_t dstCount, const WCHAR* src);
// A task-memory copy; null without memory.
WCHAR* TaskMemWide(const WCHAR* src);
// Names and file paths between the ANSI code page and wide text (what cannot
// be mapped becomes '?').
std::wstring Widen(const std::string& s);
std::string Narrow(const std::wstring& s);

}  // namespace dshow
