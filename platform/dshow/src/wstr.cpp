#include "dshow/wstr.h"

#include <cwchar>

#include "com/objbase.h"

namespace dshow {

void CopyWide(WCHAR* dst, size_t dstCount, const WCHAR* src) {
  if (!dstCount) return;
  size_t i = 0;
  for (; src && src[i] && i + 1 < dstCount; ++i) dst[i] = src[i];
  dst[i] = 0;
}

WCHAR* TaskMemWide(const WCHAR* src) {
  size_t n = std::wcslen(src) + 1;
  auto* p = static_cast<WCHAR*>(CoTaskMemAlloc(n * sizeof(WCHAR)));
  if (p) std::wmemcpy(p, src, n);
  return p;
}

std::wstring Widen(const std::string& s) {
  std::wstring w;
  for (unsigned char c : s) w.push_back(static_cast<wchar_t>(c));
  return w;
}

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s.push_back(c < 0x100 ? static_cast<char>(c) : '?');
  return s;
}

}  // namespace dshow
