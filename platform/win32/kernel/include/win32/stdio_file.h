// C stdio on Windows paths: the same names CreateFileA takes reach the same
// host files.
#pragma once

#include <cstdio>

namespace win32 {

// fopen of a Windows path. mode as fopen's ("r", "w+", "ab" ...); 't' is
// dropped, 'b' and '+' kept. Null with errno (ENOENT, EINVAL for a bad mode
// or an unmapped drive, EACCES) on failure.
FILE* OpenStdio(const char* winPath, const char* mode);
// remove() of a Windows path: 0, or -1 with errno.
int RemoveFile(const char* winPath);
// rename() as the Windows C library does it: never replaces (-1 with errno
// EACCES when newPath exists), -1 with ENOENT when oldPath is missing.
int RenameFile(const char* oldPath, const char* newPath);

}  // namespace win32
