// The source-filter side of the simulated drivers as built-in classes:
// "DVB Source", "DVB Splitter" and the dump filter, created by CLSID (sdk_source.h).
#pragma once

#include <string>

#include "com/objbase.h"
#include "drivers/sdk_source.h"

namespace drivers {

// Makes the three classes creatable (idempotent; also done when the library loads).
void RegisterDvbFilters();
// Class of a filter by the names the system looks it up with: "DVB Source",
// "DVB Splitter", "DVB TS Filter", "DVB TS Splitter", "DVB TS Dump",
// "DVB Dump"; false for another name.
bool DvbFilterClassByName(const std::string& name, CLSID* clsid);

HRESULT CreateDvbSource(LPUNKNOWN outer, REFIID riid, void** ppv);    // "DVB Source"
HRESULT CreateDvbSplitter(LPUNKNOWN outer, REFIID riid, void** ppv);  // "DVB Splitter"
HRESULT CreateDvbDump(LPUNKNOWN outer, REFIID riid, void** ppv);      // "DVB TS Dump" / "DVB Dump"

}  // namespace drivers
