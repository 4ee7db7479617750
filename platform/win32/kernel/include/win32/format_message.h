// FormatMessage for system error texts.
#pragma once

#include <cstdarg>
#include <string>

#include "win32/types.h"

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF
#define ERROR_MR_MID_NOT_FOUND 317L

// With FORMAT_MESSAGE_FROM_SYSTEM: the English text of a Win32 error code of
// types.h (or of an HRESULT of one, or of the common E_ codes), ending in
// "\r\n" (dropped with FORMAT_MESSAGE_MAX_WIDTH_MASK). With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, buffer receives a LocalAlloc'd block (free it
// with LocalFree). The length without the terminator; 0 with
// ERROR_MR_MID_NOT_FOUND for an unknown code, ERROR_INSUFFICIENT_BUFFER,
// or ERROR_INVALID_PARAMETER for sources other than the system.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size, va_list* args);

namespace win32 {
// The system text of a code without the line end; empty when unknown.
std::string SystemMessage(DWORD code);
}  // namespace win32
