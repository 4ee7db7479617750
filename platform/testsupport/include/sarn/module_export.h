// Calls a function a shared library exports, as a host that loads it would.
#pragma once

namespace sarn::test {

// Calls the export `name` (a function taking nothing, answering a 32-bit
// result) of the library at path; fallback when either is missing. The
// library stays mapped after this, as a loaded server keeps its class tables.
long CallModuleExport(const char* path, const char* name, long fallback);

}  // namespace sarn::test
