/*
 * Queries one registry value into a local and copies it out once its type and size have been
 * confirmed.
 */
#include "files/ProductRegistry.h"

LONG ReadRegistryDword(HKEY key, LPCSTR name, DWORD* out) {
  DWORD value = 0, type = 0, size = sizeof value;
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  if (rc != ERROR_SUCCESS) return rc;
  if (type != REG_DWORD || size != sizeof value) return ERROR_INVALID_PARAMETER;
  *out = value;
  return ERROR_SUCCESS;
}
