// The check tool's development traces: one line each to the debugger output,
// a fixed prefix and the printf-style text, cut to 2047 characters.
#pragma once

void TraceDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));   // "VARODA_DBG: "
void TraceResult(const char* format, ...) __attribute__((format(printf, 1, 2)));  // "VARODA_RET: "
void TraceError(const char* format, ...) __attribute__((format(printf, 1, 2)));   // "VARODA_ERR: "
void TraceDiseqc(const char* format, ...) __attribute__((format(printf, 1, 2)));  // "KXDise_DBG: "
