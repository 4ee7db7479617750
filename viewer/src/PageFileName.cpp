/*
 * Converts between page numbers and file names such as 100_01.dat, and finds the name part of a
 * path.
 */
#include "viewer/PageFileName.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace norvue {

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParsePageFileName(const char* name, int* page, int* subpage) {
  // The length is checked first, so the fixed positions read below all lie inside the string.
  if (!name || std::strlen(name) != 10) return false;
  if (!Digit(name[0]) || !Digit(name[1]) || !Digit(name[2]) || name[3] != '_' || !Digit(name[4]) ||
      !Digit(name[5]) || strcasecmp(name + 6, ".dat") != 0)
    return false;
  int p = (name[0] - '0') * 100 + (name[1] - '0') * 10 + (name[2] - '0');
  // The outputs are written after this test, so a refused name leaves them unchanged.
  if (p < kFirstPage || p > kLastPage) return false;
  *page = p;
  *subpage = (name[4] - '0') * 10 + (name[5] - '0');
  return true;
}

std::string PageFileName(int page, int subpage) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%03d_%02d.dat", page, subpage);
  return buf;
}

// The result points into the caller's string and is empty when the path ends in a separator. The
// path must not be null.
const char* FileNamePart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  return name;
}

}  // namespace norvue
