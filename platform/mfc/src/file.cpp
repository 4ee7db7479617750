/*
 * Wraps a Win32 file handle with MFC's open flags and exceptions. Open translates the flags,
 * stores the handle and the full path, and reports failure by return value, whereas reading,
 * writing, seeking and closing throw CFileException carrying that path. hFileNull marks an object
 * with no file, and m_bCloseOnDelete decides whether the destructor closes the handle. Close
 * reports errors, while Abort drops the handle silently and so fits error paths. Static helpers
 * work on files by name without an object.
 */
#include "mfc/file.h"

#include <algorithm>
#include <cstring>

#include "win32/file.h"
#include "win32/find.h"
#include "win32/folders.h"
#include "win32/handle.h"
#include "win32/strings.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

CString FullPath(LPCTSTR name) {
  char buf[MAX_PATH * 4];
  DWORD n = GetFullPathNameA(name, sizeof buf, buf, nullptr);
  // On a buffer that is too small the call returns the size it needs, so n must be below the
  // buffer size as well as non-zero. Otherwise the name is kept as given.
  return n > 0 && n < sizeof buf ? CString(buf) : CString(name);
}

// The cast must come before the shift, since a DWORD has only 32 bits. High 1 and low 5 give
// 4294967301.
ULONGLONG Join(DWORD high, DWORD low) { return (static_cast<ULONGLONG>(high) << 32) | low; }

}  // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// A handle passed in stays the caller's as far as the destructor goes, but Close and Abort do
// close it.
CFile::CFile(HANDLE file) : m_hFile(file), m_bCloseOnDelete(FALSE) {}

// Throws if the file cannot be opened, using the details Open left in the local exception.
CFile::CFile(LPCTSTR fileName, UINT openFlags) : CFile() {
  CFileException e;
  if (!Open(fileName, openFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile() {
  if (m_hFile != hFileNull && m_bCloseOnDelete) CloseHandle(m_hFile);
}

BOOL CFile::Open(LPCTSTR fileName, UINT flags, CFileException* error) {
  // Reopening drops the file currently held, and any error from closing it is ignored.
  if (m_hFile != hFileNull) Abort();
  // The low two bits select the access. Anything other than write or read-write is treated as
  // reading.
  DWORD access = (flags & 3) == modeWrite ? GENERIC_WRITE
               : (flags & 3) == modeReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  DWORD share = 0;
  // The MFC flags say what others are denied, the Win32 ones what they are allowed, so denying
  // write becomes sharing read.
  switch (flags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;  // shareExclusive, shareCompat
  }
  // modeCreate alone empties an existing file, and with modeNoTruncate it opens the file with its
  // contents. Without modeCreate the file must exist.
  DWORD disposition = (flags & modeCreate) ? ((flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS) : OPEN_EXISTING;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (flags & osWriteThrough) attributes |= FILE_FLAG_WRITE_THROUGH;
  if (flags & osRandomAccess) attributes |= FILE_FLAG_RANDOM_ACCESS;
  if (flags & osSequentialScan) attributes |= FILE_FLAG_SEQUENTIAL_SCAN;

  // The full path is resolved now, so later messages and attribute lookups do not depend on the
  // current directory. It also has to precede CreateFileA, whose error code is read below.
  m_strFileName = fileName ? FullPath(fileName) : CString();
  HANDLE h = fileName ? CreateFileA(fileName, access, share, nullptr, disposition, attributes, nullptr)
                      : INVALID_HANDLE_VALUE;
  if (h == INVALID_HANDLE_VALUE) {
    DWORD os = fileName ? GetLastError() : static_cast<DWORD>(ERROR_INVALID_PARAMETER);
    // The exception object is optional: callers that pass null learn only that the open failed.
    if (error) {
      error->m_cause = CFileException::OsErrorToException(static_cast<LONG>(os));
      error->m_lOsError = static_cast<LONG>(os);
      error->m_strFileName = fileName;
    }
    m_strFileName.Empty();
    return FALSE;
  }
  m_hFile = h;
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

void CFile::ThrowLastError() const {
  // Read before anything else, since another call could overwrite the thread's last error.
  DWORD os = GetLastError();
  AfxThrowFileException(CFileException::OsErrorToException(static_cast<LONG>(os)), static_cast<LONG>(os),
                        m_strFileName);
}

// May return fewer bytes than asked for, and 0 at the end of the file. Neither is an error here.
UINT CFile::Read(void* buf, UINT count) {
  if (count == 0) return 0;
  DWORD read = 0;
  if (!ReadFile(m_hFile, buf, count, &read, nullptr)) ThrowLastError();
  return read;
}

void CFile::Write(const void* buf, UINT count) {
  if (count == 0) return;
  DWORD written = 0;
  if (!WriteFile(m_hFile, buf, count, &written, nullptr)) ThrowLastError();
  // The call succeeded but wrote less than requested. That is reported as a full disk, with -1
  // because no system error exists.
  if (written != count) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

// Failures are reported as badSeek whatever the system code, which is kept in the exception.
ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  LARGE_INTEGER d, pos;
  d.QuadPart = offset;
  if (!SetFilePointerEx(m_hFile, d, &pos, from)) {
    DWORD os = GetLastError();
    AfxThrowFileException(CFileException::badSeek, static_cast<LONG>(os), m_strFileName);
  }
  return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size)) ThrowLastError();
  return static_cast<ULONGLONG>(size.QuadPart);
}

// Leaves the file position at the new end. The qualified call uses this class's Seek even if a
// derived class overrides it.
void CFile::SetLength(ULONGLONG length) {
  CFile::Seek(static_cast<LONGLONG>(length), begin);
  if (!SetEndOfFile(m_hFile)) ThrowLastError();
}

ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER zero, pos;
  zero.QuadPart = 0;
  // Moving by zero from the current place changes nothing and returns the position.
  if (!SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT)) ThrowLastError();
  return static_cast<ULONGLONG>(pos.QuadPart);
}

void CFile::Flush() {
  if (m_hFile != hFileNull && !FlushFileBuffers(m_hFile)) ThrowLastError();
}

void CFile::Close() {
  BOOL ok = TRUE;
  if (m_hFile != hFileNull) ok = CloseHandle(m_hFile);
  // The object is reset before a possible throw, so the destructor will not close the handle
  // again. The name is cleared only afterwards, because the exception needs it.
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  if (!ok) ThrowLastError();
  m_strFileName.Empty();
}

void CFile::Abort() {
  if (m_hFile != hFileNull) CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

CString CFile::GetFileName() const {
  int slash = std::max(m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'));
  // Without a separator slash is -1, so Mid(0) returns the whole name.
  return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  // Only the last extension goes: "a.tar.gz" gives "a.tar". A name such as ".cfg" gives an empty
  // title, its dot being at index 0.
  return dot < 0 ? name : name.Left(dot);
}

BOOL CFile::GetStatus(CFileStatus& status) const {
  FILETIME c, a, w;
  LARGE_INTEGER size;
  if (m_hFile == hFileNull || !GetFileTime(m_hFile, &c, &a, &w) || !GetFileSizeEx(m_hFile, &size)) return FALSE;
  status.m_ctime = CTime(c);
  status.m_atime = CTime(a);
  status.m_mtime = CTime(w);
  status.m_size = static_cast<ULONGLONG>(size.QuadPart);
  // Times and size come from the handle, but attributes are looked up by path. If that fails they
  // are set to 0 and the call still succeeds.
  DWORD attr = GetFileAttributesA(m_strFileName);
  status.m_attribute = attr == INVALID_FILE_ATTRIBUTES ? 0 : static_cast<BYTE>(attr);
  win32::CopyField(status.m_szFullName, m_strFileName);
  return TRUE;
}

BOOL CFile::GetStatus(LPCTSTR fileName, CFileStatus& status) {
  WIN32_FIND_DATAA data;
  // Wildcards are refused because the search would return the first match instead of the named
  // file. Searching reads the details without opening the file.
  HANDLE find = fileName && !strpbrk(fileName, "*?") ? FindFirstFileA(fileName, &data) : INVALID_HANDLE_VALUE;
  if (find == INVALID_HANDLE_VALUE) return FALSE;
  FindClose(find);
  status.m_ctime = CTime(data.ftCreationTime);
  status.m_atime = CTime(data.ftLastAccessTime);
  status.m_mtime = CTime(data.ftLastWriteTime);
  status.m_size = Join(data.nFileSizeHigh, data.nFileSizeLow);
  status.m_attribute = static_cast<BYTE>(data.dwFileAttributes);
  win32::CopyField(status.m_szFullName, FullPath(fileName));
  return TRUE;
}

void CFile::Remove(LPCTSTR fileName) {
  if (!DeleteFileA(fileName)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), fileName);
}

void CFile::Rename(LPCTSTR oldName, LPCTSTR newName) {
  if (!MoveFileA(oldName, newName)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), oldName);
}
