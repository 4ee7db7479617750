// The built-in classes of the source-filter side and the names they go by.
#include <new>

#include "drivers/dvb_filters.h"
#include "drivers/dvb_source.h"
#include "win32/strings.h"

namespace drivers {

HRESULT CreateDvbSource(LPUNKNOWN outer, REFIID riid, void** ppv) {
  auto* f = new (std::nothrow) DvbSource(outer);
  if (!f) return E_OUTOFMEMORY;
  f->NonDelegatingAddRef();
  HRESULT hr = f->NonDelegatingQueryInterface(riid, ppv);
  f->NonDelegatingRelease();
  return hr;
}

void RegisterDvbFilters() {
  com::RegisterBuiltinClass(CLSID_DvbSource, CreateDvbSource);
  com::RegisterBuiltinClass(CLSID_DvbSplitter, CreateDvbSplitter);
  com::RegisterBuiltinClass(CLSID_DvbTsDump, CreateDvbDump);
}

bool DvbFilterClassByName(const std::string& name, CLSID* clsid) {
  struct Entry {
    const char* name;
    const CLSID* clsid;
  };
  static const Entry kNames[] = {{"DVB Source", &CLSID_DvbSource},     {"DVB Splitter", &CLSID_DvbSplitter},
                                 {"DVB TS Filter", &CLSID_DvbSplitter}, {"DVB TS Splitter", &CLSID_DvbSplitter},
                                 {"DVB TS Dump", &CLSID_DvbTsDump},     {"DVB Dump", &CLSID_DvbTsDump}};
  for (const auto& e : kNames) {
    if (_stricmp(name.c_str(), e.name) == 0) {
      if (clsid) *clsid = *e.clsid;
      return true;
    }
  }
  return false;
}

}  // namespace drivers

// Pulled into every program that links the drivers (see CMakeLists), so the
// classes are there before anyone asks for them.
extern "C" void sarn_drivers_filters() {}

namespace {
struct Registration {
  Registration() { drivers::RegisterDvbFilters(); }
} g_registration;
}  // namespace
