// The registry key of the suite's settings and the reading of a REG_DWORD
// value, shared by the main program and the teletext viewer.
#pragma once

#include "win32/registry.h"
#include "win32/types.h"

// Under HKEY_LOCAL_MACHINE, or its HKEY_CURRENT_USER mirror.
constexpr char kProductKey[] = "Software\\Zolta\\Sarnovite";

// The REG_DWORD value name of key into *out: ERROR_SUCCESS, the registry's
// error, or ERROR_INVALID_PARAMETER for a value of another type or size
// (*out is unchanged on failure).
LONG ReadRegistryDword(HKEY key, LPCSTR name, DWORD* out);
