// Calling a server module's exports, and the fixture of a test that registers
// servers: its own home, the registry read again and COM up for the test.
#pragma once

#include <dlfcn.h>

#include "com/objbase.h"
#include "sarn/temp_home.h"
#include "win32/registry.h"

namespace filtertest {

// Calls the export `name` of the module at path; E_FAIL when either is missing.
// The module stays mapped after its last unload, as the media-graph library it
// links keeps its class table for the life of the mapping.
inline HRESULT CallExport(const char* module, const char* name) {
  void* h = dlopen(module, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!h) return E_FAIL;
  auto fn = reinterpret_cast<HRESULT (*)()>(dlsym(h, name));
  HRESULT hr = fn ? fn() : E_FAIL;
  dlclose(h);
  return hr;
}

class ServerTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    win32::ReloadRegistry();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  }
  void TearDown() override {
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
};

}  // namespace filtertest
