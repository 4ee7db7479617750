/*
 * Implements the Win32 calls on paths: attributes, folders, move, copy, delete, temporary names
 * and the well-known folders. A call first turns its Windows path into a host path, then makes
 * POSIX calls and translates errno into a Win32 error. Moves and deletes also ask the open-file
 * table whether a handle of this process forbids them, which POSIX itself would not do. Copies and
 * new temporary files go through OpenFileObject, so share modes apply to them too.
 */
#include "win32/folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "file_info.h"
#include "file_object.h"
#include "win32/atomic_file.h"
#include "win32/handle.h"
#include "win32/path.h"

namespace win32 {
namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

BOOL Fail(DWORD e) {
  SetLastError(e);
  return FALSE;
}

// Host path of name, or false with the last error set.
bool Host(LPCSTR name, std::string* host) {
  DWORD err = 0;
  if (!name || !HostPath(name, host, &err)) {
    SetLastError(name ? err : ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// "/x/a" gives "/x", "/a" gives "/", and a name without a slash gives ".".
std::string Parent(const std::string& host) {
  size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

std::string LastComponent(const std::string& winPath) {
  size_t sep = winPath.find_last_of("\\/");
  return sep == std::string::npos ? winPath : winPath.substr(sep + 1);
}

// Creates every level of a Windows folder path; false with the last error set.
bool MakeWinFolders(const std::string& winPath) {
  std::string full = NormalizeWinPath(winPath);
  if (full.empty()) {
    SetLastError(IsUncPath(winPath) ? ERROR_BAD_NETPATH : ERROR_PATH_NOT_FOUND);
    return false;
  }
  // Starts behind the "C:\" prefix and stops at each separator and at the end: "C:\a\b" handles
  // "C:\a" at 4 and "C:\a\b" at 6. Parents therefore exist before their children.
  for (size_t pos = 3; pos <= full.size(); ++pos) {
    if (pos != full.size() && full[pos] != '\\') continue;
    std::string host;
    DWORD err = 0;
    if (!HostPath(full.substr(0, pos), &host, &err)) {
      SetLastError(err);
      return false;
    }
    struct stat st;
    if (stat(host.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
      }
      continue;
    }
    // EEXIST is accepted because another process may create the folder between the stat and the
    // mkdir.
    if (mkdir(host.c_str(), 0755) != 0 && errno != EEXIST) {
      SetLastError(ErrnoToWin32(errno));
      return false;
    }
  }
  return true;
}

// Copies the data, permissions and times of one open file to another.
DWORD CopyOpenFile(const FileObject& src, const FileObject& dst) {
  char buf[1 << 16];
  for (;;) {
    ssize_t n = read(src.fd(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrnoToWin32(errno);
    if (n == 0) break;
    // write may take less than it was given, so the rest is offered again. A result of 0 is
    // reported as a full disk, otherwise the loop could spin forever.
    for (ssize_t off = 0; off < n;) {
      ssize_t w = write(dst.fd(), buf + off, static_cast<size_t>(n - off));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return ErrnoToWin32(w < 0 ? errno : ENOSPC);
      off += w;
    }
  }
  struct stat st;
  if (fstat(src.fd(), &st) == 0) {
    fchmod(dst.fd(), st.st_mode & 07777);
    // The times are set after the data, since each write would move the modification time again.
    // Failures to carry over mode or times do not fail the copy.
    timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(dst.fd(), times);
  }
  return ERROR_SUCCESS;
}

// CopyFileA with the dispositions of the destination spelled out.
DWORD CopyWinFile(const std::string& from, const std::string& to, bool failIfExists) {
  DWORD err = 0;
  // The source is opened first, so a missing source is reported before the destination is created
  // or emptied.
  auto src = OpenFileObject(from, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, &err);
  if (!src) return err;
  auto dst = OpenFileObject(to, GENERIC_WRITE, 0, failIfExists ? CREATE_NEW : CREATE_ALWAYS, 0, &err);
  if (!dst) return err;
  // On success err may still hold ERROR_ALREADY_EXISTS from CREATE_ALWAYS; the result of the copy
  // replaces it.
  err = CopyOpenFile(*src, *dst);
  if (err != ERROR_SUCCESS) {
    // Removes the partial destination. Its descriptor is still open here, which POSIX unlink
    // permits.
    std::string host;
    if (HostPath(to, &host)) unlink(host.c_str());
  }
  return err;
}

}  // namespace

std::string SpecialFolder(int csidl) {
  // The create flag is masked off, so it does not affect the lookup. An unknown id gives an empty
  // string, which callers have to test for.
  switch (csidl & ~CSIDL_FLAG_CREATE) {
    case CSIDL_PERSONAL: return "C:\\My Documents";
    case CSIDL_MYPICTURES: return "C:\\My Documents\\My Pictures";
    case CSIDL_MYVIDEO: return "C:\\My Documents\\My Videos";
    case CSIDL_DESKTOPDIRECTORY: return "C:\\Desktop";
    case CSIDL_APPDATA: return "C:\\Application Data";
    case CSIDL_COMMON_APPDATA: return "C:\\ProgramData";
    case CSIDL_PROGRAM_FILES: return "C:\\Program Files";
    case CSIDL_WINDOWS: return "C:\\Windows";
    case CSIDL_SYSTEM: return "C:\\Windows\\System32";
    default: return {};
  }
}

}  // namespace win32

DWORD GetFileAttributesA(LPCSTR name) {
  std::string host;
  if (!win32::Host(name, &host)) return INVALID_FILE_ATTRIBUTES;
  win32::HostFileInfo info;
  int err = 0;
  if (!win32::QueryHostPath(host, &info, &err)) {
    SetLastError(win32::PathErrno(err, host));
    return INVALID_FILE_ATTRIBUTES;
  }
  return info.attributes;
}

BOOL GetFileAttributesExA(LPCSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID out) {
  if (level != GetFileExInfoStandard || !out) return win32::Fail(ERROR_INVALID_PARAMETER);
  std::string host;
  if (!win32::Host(name, &host)) return FALSE;
  win32::HostFileInfo info;
  int err = 0;
  if (!win32::QueryHostPath(host, &info, &err)) return win32::Fail(win32::PathErrno(err, host));
  auto* d = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(out);
  d->dwFileAttributes = info.attributes;
  d->ftCreationTime = info.creation;
  d->ftLastAccessTime = info.lastAccess;
  d->ftLastWriteTime = info.lastWrite;
  d->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  d->nFileSizeLow = static_cast<DWORD>(info.size);
  return TRUE;
}

BOOL SetFileAttributesA(LPCSTR name, DWORD attributes) {
  std::string host;
  if (!win32::Host(name, &host)) return FALSE;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return win32::Fail(win32::PathErrno(errno, host));
  mode_t mode = st.st_mode & 07777;
  // Of the attributes, just read-only has an effect. Setting it removes all three write bits,
  // clearing it gives back the owner's alone: 0664 becomes 0444, and then 0644.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  if (chmod(host.c_str(), mode) != 0) return win32::Fail(win32::ErrnoToWin32(errno));
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES) {
  std::string host;
  if (!win32::Host(name, &host)) return FALSE;
  if (mkdir(host.c_str(), 0755) != 0) {
    if (errno == EEXIST) return win32::Fail(ERROR_ALREADY_EXISTS);
    // For mkdir, ENOENT means that a parent folder is missing, hence the path error and not the
    // file error.
    return win32::Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : win32::ErrnoToWin32(errno));
  }
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR name) {
  std::string host;
  if (!win32::Host(name, &host)) return FALSE;
  if (rmdir(host.c_str()) != 0) {
    if (errno == ENOTDIR) return win32::Fail(ERROR_DIRECTORY);
    return win32::Fail(win32::PathErrno(errno, host));
  }
  return TRUE;
}

BOOL MakeSureDirectoryPathExists(PCSTR path) {
  if (!path) return win32::Fail(ERROR_INVALID_PARAMETER);
  std::string p = path;
  size_t sep = p.find_last_of("\\/");
  if (sep == std::string::npos) return TRUE;
  // What follows the last separator counts as a file name: "C:\a\b.txt" creates "C:\a", while
  // "C:\a\b\" creates both levels. A bare drive leaves nothing to create.
  p.resize(sep);
  if (p.empty() || (p.size() == 2 && p[1] == ':')) return TRUE;
  return win32::MakeWinFolders(p) ? TRUE : FALSE;
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags) {
  std::string src, dst;
  if (!win32::Host(existing, &src) || !win32::Host(newName, &dst)) return FALSE;
  struct stat sst;
  // lstat looks at a symbolic link itself, so a link whose target is gone can still be moved.
  if (lstat(src.c_str(), &sst) != 0) return win32::Fail(win32::PathErrno(errno, src));
  if (dst == src) {
    // The new name found the file itself without regard to case: a change of case.
    dst = win32::Parent(dst) + "/" + win32::LastComponent(newName);
    if (dst == src) return TRUE;
  }
  if (DWORD e = win32::CheckDeleteShare(src)) return win32::Fail(e);
  const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
  struct stat dstSt;
  bool dstExists = lstat(dst.c_str(), &dstSt) == 0;
  if (dstExists && !replace) return win32::Fail(ERROR_ALREADY_EXISTS);
  if (dstExists) {
    // Even with the replace flag, a folder or a read-only file is not replaced. rename would not
    // look at the file's own write bit, so the test has to come before it.
    if (S_ISDIR(dstSt.st_mode) || !(dstSt.st_mode & S_IWUSR)) return win32::Fail(ERROR_ACCESS_DENIED);
    if (DWORD e = win32::CheckDeleteShare(dst)) return win32::Fail(e);
  }
  // Without the replace flag the kernel itself refuses an existing name, which covers a file that
  // appears after the lstat above.
  int rc = replace ? rename(src.c_str(), dst.c_str())
                   : renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE);
  // Folders are left out of the fallback because they cannot be hard-linked.
  if (rc != 0 && !replace && (errno == EINVAL || errno == ENOSYS) && !S_ISDIR(sst.st_mode)) {
    // A file system without RENAME_NOREPLACE: link refuses an existing name too.
    rc = link(src.c_str(), dst.c_str());
    if (rc == 0) unlink(src.c_str());
  }
  if (rc != 0) {
    if (errno == EEXIST) return win32::Fail(ERROR_ALREADY_EXISTS);
    if (errno != EXDEV) return win32::Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : win32::ErrnoToWin32(errno));
    // EXDEV means two file systems, where a rename is impossible. Copying instead needs the
    // caller's permission and is not done for folders.
    if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(sst.st_mode)) return win32::Fail(ERROR_NOT_SAME_DEVICE);
    if (DWORD e = win32::CopyWinFile(existing, newName, !replace)) return win32::Fail(e);
    // The source goes last, after the copy has succeeded, so a failed copy leaves it in place.
    if (unlink(src.c_str()) != 0) return win32::Fail(win32::ErrnoToWin32(errno));
  }
  if (flags & MOVEFILE_WRITE_THROUGH) {
    // Syncing the destination's folder makes the new directory entry durable. A failure here is
    // not reported, as the move itself is already done.
    int dfd = open(win32::Parent(dst).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      fsync(dfd);
      close(dfd);
    }
  }
  return TRUE;
}

BOOL MoveFileA(LPCSTR existing, LPCSTR newName) { return MoveFileExA(existing, newName, 0); }

BOOL CopyFileA(LPCSTR existing, LPCSTR newName, BOOL failIfExists) {
  if (!existing || !newName) return win32::Fail(ERROR_INVALID_PARAMETER);
  if (DWORD e = win32::CopyWinFile(existing, newName, failIfExists)) return win32::Fail(e);
  return TRUE;
}

BOOL DeleteFileA(LPCSTR name) {
  std::string host;
  if (!win32::Host(name, &host)) return FALSE;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return win32::Fail(win32::PathErrno(errno, host));
  // POSIX unlink asks for write access to the folder, not to the file, so the Windows rule that
  // read-only files cannot be deleted is enforced here. Links and other special files skip the
  // write-bit test.
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)))
    return win32::Fail(ERROR_ACCESS_DENIED);
  if (DWORD e = win32::CheckDeleteShare(host)) return win32::Fail(e);
  if (unlink(host.c_str()) != 0) return win32::Fail(win32::PathErrno(errno, host));
  return TRUE;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  if (!win32::MakeWinFolders("C:\\Temp")) return 0;
  return win32::CopyOut("C:\\Temp\\", buffer, size);
}

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR buffer) {
  if (!path || !buffer) return win32::Fail(ERROR_INVALID_PARAMETER);
  std::string host;
  if (!win32::Host(path, &host)) return 0;
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return win32::Fail(ERROR_DIRECTORY);
  std::string base = path;
  if (base.empty() || !win32::IsSep(base.back())) base += '\\';
  base.append(prefix ? prefix : "", 0, prefix ? std::min<size_t>(3, strlen(prefix)) : 0);
  auto nameOf = [&](UINT u) {
    char hex[16];
    snprintf(hex, sizeof hex, "%X.TMP", u);
    return base + hex;
  };
  // Tested with the longest possible number, four hex digits, so that whichever number is picked
  // later fits in MAX_PATH.
  if (nameOf(0xFFFF).size() >= MAX_PATH) return win32::Fail(ERROR_FILENAME_EXCED_RANGE);
  // A number given by the caller just forms the name; no file is created or looked for. In
  // "C:\Temp", prefix "abcd" and number 0x1F give "C:\Temp\abc1F.TMP".
  if (unique) {
    unique &= 0xFFFF;
    win32::CopyOut(nameOf(unique), buffer, MAX_PATH);
    SetLastError(ERROR_SUCCESS);
    return unique;
  }
  // Start somewhere else in each process so that processes rarely collide.
  static std::atomic<UINT> next{static_cast<UINT>(getpid() * 7919u + static_cast<UINT>(time(nullptr)))};
  for (int tries = 0; tries < 0x10000; ++tries) {
    UINT u = next.fetch_add(1) & 0xFFFF;
    // Zero is the failure result of this function, so it cannot serve as a number.
    if (u == 0) continue;
    std::string name = nameOf(u);
    DWORD err = 0;
    // CREATE_NEW tests and reserves the name in one step. The file object closes at the end of the
    // loop body and leaves an empty file that holds the name for the caller.
    auto f = win32::OpenFileObject(name, GENERIC_WRITE, 0, CREATE_NEW, 0, &err);
    if (f) {
      win32::CopyOut(name, buffer, MAX_PATH);
      SetLastError(ERROR_SUCCESS);
      return u;
    }
    // A taken name leads to the next number; other errors, such as a folder without write access,
    // would repeat and end the search.
    if (err != ERROR_FILE_EXISTS) return win32::Fail(err);
  }
  return win32::Fail(ERROR_FILE_EXISTS);
}

DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart) {
  if (filePart) *filePart = nullptr;
  if (!name || !*name) return win32::Fail(ERROR_INVALID_NAME);
  std::string full = win32::NormalizeWinPath(name);
  if (full.empty()) return win32::Fail(ERROR_BAD_NETPATH);
  std::string given = name;
  // A separator at the end of the given name is kept in the result, even where normalizing removed
  // it.
  if (win32::IsSep(given.back()) && full.back() != '\\') full += '\\';
  DWORD n = win32::CopyOut(full, buffer, size);
  // Set just when the text fit and ends in a name: for "C:\a\b.txt" it points at offset 5,
  // "b.txt".
  if (n < size && filePart && full.back() != '\\') *filePart = buffer + full.rfind('\\') + 1;
  return n;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) { return win32::CopyOut(win32::CurrentDirectory(), buffer, size); }

BOOL SetCurrentDirectoryA(LPCSTR path) {
  if (!path) return win32::Fail(ERROR_INVALID_PARAMETER);
  return win32::SetCurrentDir(path) ? TRUE : FALSE;
}

namespace {

UINT CopyFolder(int csidl, LPSTR buffer, UINT size) {
  std::string dir = win32::SpecialFolder(csidl);
  if (!win32::MakeWinFolders(dir)) return 0;
  return win32::CopyOut(dir, buffer, size);
}

}  // namespace

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) { return CopyFolder(CSIDL_WINDOWS, buffer, size); }
UINT GetSystemDirectoryA(LPSTR buffer, UINT size) { return CopyFolder(CSIDL_SYSTEM, buffer, size); }

HRESULT SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR path) {
  // The folder is created whether or not the id carries the create flag; window, token and flags
  // are ignored. The path buffer must hold MAX_PATH characters.
  std::string dir = win32::SpecialFolder(csidl);
  if (dir.empty() || !path) return E_INVALIDARG;
  if (!win32::MakeWinFolders(dir)) return E_FAIL;
  win32::CopyOut(dir, path, MAX_PATH);
  return S_OK;
}

BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL) {
  return SHGetFolderPathA(owner, csidl, nullptr, 0, path) == S_OK ? TRUE : FALSE;
}

int _access(const char* name, int mode) {
  std::string host;
  if (!name || !win32::HostPath(name, &host)) {
    errno = ENOENT;
    return -1;
  }
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    errno = ENOENT;
    return -1;
  }
  // Mode 2 asks for writing and 4 for reading. Writing is judged by the owner's write bit, the
  // same bit SetFileAttributesA changes, so a read-only file is refused even to a user whom the
  // host would let write.
  if (((mode & 2) && !(st.st_mode & S_IWUSR)) || ((mode & 4) && access(host.c_str(), R_OK) != 0)) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

BOOL PathFileExistsA(LPCSTR path) {
  std::string host;
  struct stat st;
  if (!path || !win32::HostPath(path, &host)) return FALSE;
  // stat follows links, so a link without a target does not exist here, although DeleteFileA can
  // still remove it.
  if (stat(host.c_str(), &st) != 0) return win32::Fail(ERROR_FILE_NOT_FOUND);
  return TRUE;
}
