/*
 * Lists a folder through search handles, with wildcard matching that ignores ASCII case. The first
 * call splits the pattern into folder and name part, reads the whole folder, sorts the matches and
 * keeps them in an object behind the handle. Later calls walk that stored list by index, so
 * changes made to the folder in the meantime do not show. Closing the handle drops the list.
 */
#include "win32/find.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "file_info.h"
#include "win32/handle.h"
#include "win32/path.h"

namespace win32 {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool AllWild(const char* p) {
  for (; *p; ++p)
    if (*p != '*' && *p != '?') return false;
  return true;
}

// p and n are NUL-terminated; noDot: the name holds no '.'.
bool Match(const char* p, const char* n, bool noDot) {
  // Walks pattern and name in step and recurses where a wildcard may take more than one length.
  // The name pointer does not pass the terminator, since each case tests for the end or fails to
  // match it.
  for (;;) {
    switch (*p) {
      case 0: return *n == 0;
      case '*':
        while (*p == '*') ++p;
        if (!*p) return true;
        // Tries the rest of the pattern at each remaining position, the empty tail included, so
        // "*.*" can reach the end of "readme" and match there through the '.' case.
        for (;; ++n) {
          if (Match(p, n, noDot)) return true;
          if (!*n) return false;
        }
      case '?':
        // A '?' before a dot or at the end may stand for nothing.
        if (!*n || *n == '.') {
          if (Match(p + 1, n, noDot)) return true;
          if (!*n) return false;
        }
        ++p;
        ++n;
        break;
      case '.':
        // "name." and "*.*" match names without an extension.
        if (!*n) return p[1] ? AllWild(p + 1) : noDot;
        if (*n != '.') return false;
        ++p;
        ++n;
        break;
      default:
        if (Upper(*p) != Upper(*n)) return false;
        ++p;
        ++n;
    }
  }
}

class FindObject : public KernelObject {
 public:
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

bool Entry(const std::string& host, const std::string& name, WIN32_FIND_DATAA* d) {
  HostFileInfo info;
  int err = 0;
  if (!QueryHostPath(host, &info, &err)) {
    // A dangling link still has a name; list it as an empty file.
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) return false;
    info.attributes = 0x20;
  }
  std::memset(d, 0, sizeof *d);
  d->dwFileAttributes = info.attributes;
  d->ftCreationTime = info.creation;
  d->ftLastAccessTime = info.lastAccess;
  d->ftLastWriteTime = info.lastWrite;
  d->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  d->nFileSizeLow = static_cast<DWORD>(info.size);
  // A longer name is cut; the memset above leaves the terminating NUL in place.
  size_t len = std::min(name.size(), sizeof d->cFileName - 1);
  std::memcpy(d->cFileName, name.data(), len);
  return true;
}

bool LessNoCase(const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
  const char* x = a.cFileName;
  const char* y = b.cFileName;
  for (; *x && Upper(*x) == Upper(*y); ++x, ++y) {
  }
  if (Upper(*x) != Upper(*y)) return static_cast<unsigned char>(Upper(*x)) < static_cast<unsigned char>(Upper(*y));
  // Names that differ only in case still need a fixed order, so the exact bytes break the tie.
  return std::strcmp(a.cFileName, b.cFileName) < 0;
}

}  // namespace

bool MatchWildcard(const std::string& pattern, const std::string& name) {
  return Match(pattern.c_str(), name.c_str(), name.find('.') == std::string::npos);
}

}  // namespace win32

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string p = pattern;
  size_t sep = p.find_last_of("\\/");
  std::string folder, namePattern;
  // "C:\Music\*.mp3" splits into "C:\Music\" and "*.mp3"; "C:*.mp3" splits after the colon; a bare
  // pattern searches the current folder.
  if (sep != std::string::npos) {
    folder = p.substr(0, sep + 1);
    namePattern = p.substr(sep + 1);
  } else if (p.size() >= 2 && p[1] == ':') {
    folder = p.substr(0, 2);
    namePattern = p.substr(2);
  } else {
    folder = ".";
    namePattern = p;
  }
  if (win32::IsUncPath(p)) {
    SetLastError(ERROR_BAD_NETPATH);
    return INVALID_HANDLE_VALUE;
  }
  std::string winDir = win32::NormalizeWinPath(folder);
  std::string host;
  DWORD err = 0;
  if (!win32::HostPath(winDir, &host, &err)) {
    SetLastError(err);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<win32::FindObject>();
  if (!namePattern.empty()) {
    // A drive root such as "C:\" is three characters long and lists no "." or ".." entries.
    const bool root = winDir.size() == 3;
    std::vector<WIN32_FIND_DATAA> dots, names;
    WIN32_FIND_DATAA d;
    if (!root) {
      if (win32::MatchWildcard(namePattern, ".") && win32::Entry(host, ".", &d)) dots.push_back(d);
      if (win32::MatchWildcard(namePattern, "..") && win32::Entry(host + "/..", "..", &d)) dots.push_back(d);
    }
    if (DIR* dir = opendir(host.c_str())) {
      while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (win32::MatchWildcard(namePattern, name) && win32::Entry(host + "/" + name, name, &d)) names.push_back(d);
      }
      closedir(dir);
    }
    std::sort(names.begin(), names.end(), win32::LessNoCase);
    find->entries = std::move(dots);
    find->entries.insert(find->entries.end(), names.begin(), names.end());
  }
  // Reached with no match, with a folder that could not be read, and with a pattern that ends in a
  // separator and so has no name part.
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = find->entries[0];
  find->next = 1;
  SetLastError(ERROR_SUCCESS);
  return win32::NewHandle(std::move(find));
}

BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data) {
  auto find = win32::LookupHandleAs<win32::FindObject>(h);
  if (!find || !data) {
    SetLastError(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = find->entries[find->next++];
  return TRUE;
}

BOOL FindClose(HANDLE h) {
  // The type is checked before the release, so a handle to another kind of object stays open.
  if (!win32::LookupHandleAs<win32::FindObject>(h) || !win32::ReleaseHandle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
