// Profile strings: ini files read and written with the Windows rules.
// Sections and keys match without regard to case and the first match wins;
// a file name without a folder lives in the Windows folder ("C:\Windows").
// Parsed files are cached (by host path, size, times and inode), and every
// write replaces the file atomically.
#pragma once

#include <string>

#include "win32/types.h"

// The key's value, trimmed of blanks and of one pair of matching quotes, or
// the default (trailing blanks removed) when the file, section or key is
// missing. A null section lists the section names, a null key the section's
// key names, as NUL-separated strings ending in a double NUL. Copies at most
// nSize-1 characters and answers how many (nSize-2 for a cut list).
DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName);
// The leading decimal number of the key's value (0 when not numeric,
// negative numbers as their UINT); nDefault only when the key is missing.
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
// Sets a key (the file and section are made when missing); a null value
// deletes the key, a null key the whole section. FALSE with GetLastError
// when the file cannot be written.
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
// The "key=value" lines of a section as a double-NUL list; nSize-2 when cut.
DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
// Replaces a section's lines with the double-NUL list lpString (null
// deletes the section).
BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName);
// The file's section names as a double-NUL list; nSize-2 when cut.
DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);

// The same on win.ini in the Windows folder.
DWORD GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize);
UINT GetProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault);
BOOL WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);

namespace win32 {

// Gathers the writes to one ini file while it lives: reads see them at once,
// the file is written once by Commit (atomically, as every write is). Made
// for writers of many keys, where one fsync per key would dominate. Writes
// not committed are dropped when the batch ends. Each write edits the
// gathered content in place.
class ProfileWriteBatch {
 public:
  // With replace the batch starts from an empty file: Commit replaces the
  // whole file, even when nothing was written.
  explicit ProfileWriteBatch(LPCSTR fileName, bool replace = false);
  ~ProfileWriteBatch();
  ProfileWriteBatch(const ProfileWriteBatch&) = delete;
  ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;
  // Writes the gathered content; FALSE with GetLastError when it cannot.
  BOOL Commit();

 private:
  std::string host_;
};

}  // namespace win32
