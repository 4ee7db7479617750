// The window rectangles of the settings: "top,bottom,left,right,flag".
#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/MainFrameSettings.h"

namespace {

// The decimal value at the start of text, as the C library's atoi reads it,
// kept within int.
LONG DecimalPrefix(const char* text) {
  long v = std::strtol(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<LONG>(v);
}

}  // namespace

CString CMainFrameSettings::FormatWindowRect(const RECT& rc, int flag) {
  CString text;
  text.Format("%d,%d,%d,%d,%d", static_cast<int>(rc.top), static_cast<int>(rc.bottom), static_cast<int>(rc.left),
              static_cast<int>(rc.right), flag);
  return text;
}

BOOL CMainFrameSettings::ParseWindowRect(const char* text, RECT* rc, int* flag) {
  *flag = 0;
  *rc = RECT{};
  if (!text) return FALSE;
  LONG field[4];
  const char* p = text;
  for (LONG& value : field) {
    const char* comma = std::strchr(p, ',');
    if (!comma || comma == p) return FALSE;  // each field needs text before its comma
    value = DecimalPrefix(p);
    p = comma + 1;
  }
  rc->top = field[0];
  rc->bottom = field[1];
  rc->left = field[2];
  rc->right = field[3];
  *flag = static_cast<int>(DecimalPrefix(p));
  return TRUE;
}
