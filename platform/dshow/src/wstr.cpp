/*
 * Copies wide strings into fixed or COM-allocated buffers and converts between narrow and wide
 * text.
 */
#include "dshow/wstr.h"

#include <cwchar>

#include "com/objbase.h"
#include "win32/codepage.h"

namespace dshow {

void CopyWide(WCHAR* dst, size_t dstCount, const WCHAR* src) {
  if (!dstCount) return;
  size_t i = 0;
  // One place is kept for the terminator: with dstCount 4, "hello" becomes "hel". A null src gives
  // an empty string.
  for (; src && src[i] && i + 1 < dstCount; ++i) dst[i] = src[i];
  dst[i] = 0;
}

// src must not be null; the caller frees the result with CoTaskMemFree.
WCHAR* TaskMemWide(const WCHAR* src) {
  size_t n = std::wcslen(src) + 1;
  auto* p = static_cast<WCHAR*>(CoTaskMemAlloc(n * sizeof(WCHAR)));
  if (p) std::wmemcpy(p, src, n);
  return p;
}

std::wstring Widen(const std::string& s) { return win32::ToWide(s); }

std::string Narrow(const std::wstring& w) { return win32::FromWide(w); }

}  // namespace dshow
