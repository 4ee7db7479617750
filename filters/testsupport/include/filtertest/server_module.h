// Calling a server module's exports, the fixture of a test that registers
// servers (its own home, the registry read again, COM up) and the check of a
// filter server's registration.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/objbase.h"
#include "dshow/setup.h"
#include "sarn/module_export.h"
#include "sarn/temp_home.h"
#include "win32/registry.h"

namespace filtertest {

// Calls the export `name` of the module at path; E_FAIL when either is missing.
// The module stays mapped after its last unload, as the media-graph library it
// links keeps its class table for the life of the mapping.
inline HRESULT CallExport(const char* module, const char* name) {
  return static_cast<HRESULT>(sarn::test::CallModuleExport(module, name, E_FAIL));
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

// A pin a filter server registers: every one carries the stream type, any subtype.
struct RegisteredPinRow {
  const wchar_t* name;
  bool output;
};

// Registers the module, checks the filter's entry (name, merit and pins in
// order), unregisters it and checks that the class can no longer be created.
inline void ExpectRegistersAndUnregisters(const char* module, REFCLSID clsid, const wchar_t* name, DWORD merit,
                                          const std::vector<RegisteredPinRow>& pins) {
  ASSERT_EQ(CallExport(module, "DllRegisterServer"), S_OK);
  std::wstring registered;
  ASSERT_TRUE(dshow::RegisteredFilterName(clsid, &registered));
  EXPECT_EQ(registered, name);
  bool found = false;
  for (const auto& f : dshow::RegisteredFilters()) {
    if (f.clsid != clsid) continue;
    found = true;
    EXPECT_EQ(f.merit, merit);
    ASSERT_EQ(f.pins.size(), pins.size());
    for (size_t i = 0; i < pins.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(f.pins[i].name, pins[i].name);
      EXPECT_EQ(f.pins[i].output, pins[i].output);
      ASSERT_EQ(f.pins[i].types.size(), 1u);
      EXPECT_EQ(f.pins[i].types[0].major, MEDIATYPE_Stream);
      EXPECT_EQ(f.pins[i].types[0].minor, GUID_NULL);
    }
  }
  EXPECT_TRUE(found);
  ASSERT_EQ(CallExport(module, "DllUnregisterServer"), S_OK);
  EXPECT_FALSE(dshow::RegisteredFilterName(clsid, &registered));
  IBaseFilter* f = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&f)),
            REGDB_E_CLASSNOTREG);
}

}  // namespace filtertest
