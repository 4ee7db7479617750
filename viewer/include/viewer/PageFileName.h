// Names of teletext page files: "PPP_SS.dat", page 100..899, subpage 00..99.
#pragma once

#include <string>

namespace norvue {

constexpr int kFirstPage = 100;
constexpr int kLastPage = 899;

// True when name (no folder) is exactly three digits, "_", two digits and
// ".dat" (any case) with a page from 100 to 899; the numbers go to *page and *subpage.
bool ParsePageFileName(const char* name, int* page, int* subpage);
// "PPP_SS.dat" of a page and subpage (subpage below 10 with a leading "0").
std::string PageFileName(int page, int subpage);
// The last component of a Windows or host path.
const char* FileNamePart(const char* path);

}  // namespace norvue
