// Where the runtime finds in-process servers.
#pragma once

#include <string>

#include "com/unknown.h"

namespace com::detail {

// Host path of the server of a class (the InprocServer32 key of the class's
// registry key); REGDB_E_CLASSNOTREG when the class or its server is not registered.
HRESULT FindInprocServer(REFCLSID clsid, std::string* hostPath);

}  // namespace com::detail
