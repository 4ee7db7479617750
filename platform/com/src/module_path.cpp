/*
 * Finds the file path of the loaded module that contains a given address.
 */
#include <dlfcn.h>

#include "com/server.h"

namespace com {

// dladdr returns zero when no loaded module covers the address; that case and a missing file name
// both give an empty string.
std::string ModulePath(const void* addressInModule) {
  Dl_info info{};
  if (!dladdr(addressInModule, &info) || !info.dli_fname) return std::string();
  return info.dli_fname;
}

}  // namespace com
