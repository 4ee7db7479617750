// The running object table, as far as the system uses it: graphs register
// themselves by an item moniker for outside tools. Registrations are recorded
// only; no other process can reach the objects.
#pragma once

#include <string>
#include <vector>

#include "com/moniker.h"

DEFINE_GUID(IID_IRunningObjectTable, 0x00000010, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

#define ROTFLAGS_REGISTRATIONKEEPSALIVE 0x1
#define ROTFLAGS_ALLOWANYCLIENT 0x2
#define MK_E_UNAVAILABLE _HRESULT_TYPEDEF_(0x800401E3u)

struct IRunningObjectTable : public IUnknown {
  // Records the registration; *cookie names it for Revoke. E_INVALIDARG for a null object or name.
  STDMETHOD(Register)(DWORD flags, IUnknown* object, IMoniker* name, DWORD* cookie) PURE;
  STDMETHOD(Revoke)(DWORD cookie) PURE;  // E_INVALIDARG for an unknown cookie
  STDMETHOD(IsRunning)(IMoniker* name) PURE;  // S_OK while a registration of that name is recorded
  // MK_E_UNAVAILABLE: the table keeps no objects.
  STDMETHOD(GetObject)(IMoniker* name, IUnknown** object) PURE;
  STDMETHOD(NoteChangeTime)(DWORD cookie, FILETIME* time) PURE;
  STDMETHOD(GetTimeOfLastChange)(IMoniker* name, FILETIME* time) PURE;
  STDMETHOD(EnumRunning)(IEnumMoniker** out) PURE;  // E_NOTIMPL
};

// The process's table (referenced); reserved must be 0.
SARN_API HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** rot);
// A moniker whose display name is delimiter + item ("!FilterGraph 1234 pid 0042").
SARN_API HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** out);

namespace com {

// The display names registered now, oldest first.
std::vector<std::wstring> RunningObjectNames();

}  // namespace com
