// Wide-string helpers of the media graph.
#pragma once

#include <string>

#include "win32/types.h"

namespace dshow {

// Bounded copy with a NUL (truncates).
void CopyWide(WCHAR* dst, size_t dstCount, const WCHAR* src);
// A task-memory copy; null without memory.
WCHAR* TaskMemWide(const WCHAR* src);
// ASCII/Latin-1 widening and narrowing for names.
std::wstring Widen(const std::string& s);
std::string Narrow(const std::wstring& s);

}  // namespace dshow
