// Helpers the device manager's files share.
#pragma once

#include <cstdio>

namespace devicemanager {

// Copies a text into a fixed field, cut to fit.
inline void CopyText(char* dst, size_t size, const char* src) {
  if (dst && size > 0) std::snprintf(dst, size, "%s", src);
}

}  // namespace devicemanager
