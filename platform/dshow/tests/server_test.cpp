// A filter server module registered into a temporary home: Render finds its
// filter by the registered data and loads it; unregistering takes it away.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "com/objbase.h"
#include "dshow/setup.h"
#include "sarn/temp_home.h"
#include "server/filter_server.h"
#include "test_filters.h"
#include "win32/registry.h"

using namespace testfilters;

namespace {

// Registers and unregisters a filter module through its own exports and checks what the filter
// list, graph building and CoCreateInstance make of it. The module is opened and closed again for
// each export call, and a missing module or export gives E_FAIL. Rendering therefore has to load
// it anew from the registered data. The last test needs no module: a filter built in the test
// registers itself through IAMovieSetup.
HRESULT CallExport(const char* name) {
  void* h = dlopen(SARN_TEST_FILTER_SERVER, RTLD_NOW | RTLD_LOCAL);
  if (!h) return E_FAIL;
  auto fn = reinterpret_cast<HRESULT (*)()>(dlsym(h, name));
  HRESULT hr = fn ? fn() : E_FAIL;
  dlclose(h);
  return hr;
}

// Both outputs are written only on a match; after false they keep their earlier values.
bool Registered(std::wstring* name, DWORD* merit) {
  for (const auto& f : dshow::RegisteredFilters())
    if (f.clsid == CLSID_ServerRenderer) {
      *name = f.name;
      *merit = f.merit;
      return true;
    }
  return false;
}

class FilterServerTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    win32::ReloadRegistry();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(FilterServerTest, RegisteredFilterIsRenderedFromItsModuleAndGoneOnceUnregistered) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  std::wstring name;
  DWORD merit = 0;
  ASSERT_TRUE(Registered(&name, &merit));
  EXPECT_EQ(name, L"Server Renderer");
  EXPECT_EQ(merit, static_cast<DWORD>(MERIT_NORMAL));

  IGraphBuilder* graph = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&graph)),
            S_OK);
  auto* source = new CTestSource;
  source->NonDelegatingAddRef();
  // Set before Render, because the server's pin refuses every subtype but this one.
  source->subtype = MEDIASUBTYPE_MPEG2_PROGRAM;
  graph->AddFilter(source, L"Source");
  ASSERT_EQ(graph->Render(source->stream), S_OK);
  IBaseFilter* renderer = nullptr;
  ASSERT_EQ(graph->FindFilterByName(L"Server Renderer", &renderer), S_OK);
  // The graph still holds the filter; the pointer is not used again.
  renderer->Release();
  EXPECT_EQ(com::LoadedServerPath(CLSID_ServerRenderer), SARN_TEST_FILTER_SERVER);

  // Called twice on purpose: while the graph holds the filter the module must stay loaded, and
  // after the graph is gone it must be unloaded. The graph goes first because the filter's code,
  // its destructor included, lives in that module.
  CoFreeUnusedLibraries();
  EXPECT_EQ(com::LoadedServerCount(), 1u) << "the graph holds the server's filter";
  graph->Release();
  source->NonDelegatingRelease();
  CoFreeUnusedLibraries();
  EXPECT_EQ(com::LoadedServerCount(), 0u);

  ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
  EXPECT_FALSE(Registered(&name, &merit));
  IBaseFilter* f = nullptr;
  // With the registration gone, the class can no longer be created by its id.
  EXPECT_EQ(CoCreateInstance(CLSID_ServerRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             reinterpret_cast<void**>(&f)),
            REGDB_E_CLASSNOTREG);
}

DEFINE_GUID(CLSID_SelfRegistering, 0x5D1C0040, 0x1111, 0x4A4A, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);

// A filter that registers itself through IAMovieSetup (or has nothing to register).
class CSelfRegistering final : public CBaseFilter {
 public:
  explicit CSelfRegistering(bool hasData)
      : CBaseFilter("Self registering", nullptr, &lock_, CLSID_SelfRegistering), hasData_(hasData) {}
  int GetPinCount() override { return 0; }
  CBasePin* GetPin(int) override { return nullptr; }
  const AMOVIESETUP_FILTER* GetSetupData() override {
    // Static because the caller gets a pointer to it that has to outlive this call.
    static const AMOVIESETUP_FILTER setup = {&CLSID_SelfRegistering, L"Self Registering", MERIT_UNLIKELY, 0, nullptr};
    return hasData_ ? &setup : nullptr;
  }

 private:
  CCritSec lock_;
  bool hasData_;
};

TEST_F(FilterServerTest, FilterRegistersItselfFromItsSetupData) {
  auto registered = [] {
    // An entry with the right class but another merit counts as not registered.
    for (const auto& f : dshow::RegisteredFilters())
      if (f.clsid == CLSID_SelfRegistering) return f.merit == static_cast<DWORD>(MERIT_UNLIKELY);
    return false;
  };
  // With setup data, Register adds the entry and returns S_OK. Without it, both calls return
  // S_FALSE, which is still a success code, and the list stays as it was.
  for (bool hasData : {true, false}) {
    auto* filter = new CSelfRegistering(hasData);
    filter->NonDelegatingAddRef();
    IAMovieSetup* setup = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_IAMovieSetup, reinterpret_cast<void**>(&setup)), S_OK);
    IBaseFilter* back = nullptr;
    ASSERT_EQ(setup->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&back)), S_OK);
    // The two interfaces are separate bases of one object, so going from one to the other and back
    // must arrive at the same pointer.
    EXPECT_EQ(back, static_cast<IBaseFilter*>(filter));
    back->Release();
    EXPECT_EQ(setup->Register(), hasData ? S_OK : S_FALSE);
    EXPECT_EQ(registered(), hasData);
    EXPECT_EQ(setup->Unregister(), hasData ? S_OK : S_FALSE);
    // Also leaves no entry behind for the next pass, which expects to find none.
    EXPECT_FALSE(registered());
    setup->Release();
    filter->NonDelegatingRelease();
  }
}

}  // namespace
