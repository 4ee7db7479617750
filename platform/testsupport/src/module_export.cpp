/*
 * Calls a no-argument export of a shared library by name, answering the fallback when the library
 * or symbol is missing.
 */
#include "sarn/module_export.h"

#include <dlfcn.h>

#include <cstdint>

namespace sarn::test {

long CallModuleExport(const char* path, const char* name, long fallback) {
  void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!h) return fallback;
  auto fn = reinterpret_cast<int32_t (*)()>(dlsym(h, name));
  long result = fn ? fn() : fallback;
  dlclose(h);
  return result;
}

}  // namespace sarn::test
