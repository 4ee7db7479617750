/*
 * Sends printf-style lines to the debugger output, each kind marked by its own prefix; one macro
 * generates the public functions, which share a single formatter.
 */
#include "check/CheckTrace.h"

#include <cstdarg>
#include <cstdio>

#include "win32/debug.h"

namespace {

void Trace(const char* prefix, const char* format, va_list args) {
  char line[2048];
  const int n = std::snprintf(line, sizeof line, "%s", prefix);
  // The text follows the prefix and gets what is left of the 2048 bytes, terminator included;
  // anything longer is cut off.
  if (n >= 0 && static_cast<size_t>(n) < sizeof line) std::vsnprintf(line + n, sizeof line - n, format, args);
  OutputDebugStringA(line);
}

}  // namespace

#define SARN_TRACE_FUNCTION(Name, prefix)     \
  void Name(const char* format, ...) {        \
    va_list args;                             \
    va_start(args, format);                   \
    Trace(prefix, format, args);              \
    va_end(args);                             \
  }

SARN_TRACE_FUNCTION(TraceDebug, "VARODA_DBG: ")
SARN_TRACE_FUNCTION(TraceResult, "VARODA_RET: ")
SARN_TRACE_FUNCTION(TraceError, "VARODA_ERR: ")
SARN_TRACE_FUNCTION(TraceDiseqc, "KXDise_DBG: ")
