// The source-filter side of the simulated drivers as built-in classes:
// "DVB Source", "DVB Splitter" and the dump filter, created by CLSID (sdk_source.h).
#pragma once

#include <string>

#include "com/objbase.h"
#include "drivers/sdk_source.h"

// Offered by a tuner filter of the simulated hardware: which receiver of
// hardware.ini it belongs to. The dump filter asks its upstream filter for it.
DEFINE_GUID(IID_IReceiverIdentity, 0x5A4E0C11, 0x7D20, 0x4B6F, 0x9E, 0x31, 0x2C, 0x5D, 0x18, 0x60, 0xA7, 0x01);
struct IReceiverIdentity : public IUnknown {
  STDMETHOD(GetReceiverIndex)(int* index) PURE;  // 0-based receiver of hardware.ini
};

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
