/*
 * Wraps a Win32 file handle and turns failures into plain results: 0, false, -1 or null. Calls on
 * a closed object fail the same way, without reaching the system. Reads, writes and seeks share
 * the handle's one file offset, so their order matters.
 */
#include "receive/Win32File.h"

#include "win32/handle.h"

CWin32File::~CWin32File() {
  if (IsOpen() && owns_) CloseHandle(handle_);
}

bool CWin32File::Open(LPCSTR name, DWORD access, DWORD share, DWORD creation, LPSECURITY_ATTRIBUTES security,
                      DWORD flags, HANDLE templateFile) {
  // The old file is closed first, so a failed Open leaves the object closed.
  Close();
  HANDLE h = CreateFileA(name, access, share, security, creation, flags, templateFile);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = h;
  owns_ = true;
  return true;
}

DWORD CWin32File::Read(void* buffer, DWORD count) {
  DWORD got = 0;
  // A result of 0 can mean a closed file, an error or the end of the file.
  if (!IsOpen() || !ReadFile(handle_, buffer, count, &got, nullptr)) return 0;
  return got;
}

bool CWin32File::Write(const void* buffer, DWORD count) {
  DWORD put = 0;
  // A partial write counts as a failure.
  return IsOpen() && WriteFile(handle_, buffer, count, &put, nullptr) && put == count;
}

LONGLONG CWin32File::Seek(ULONGLONG distance, int origin, int sign) {
  if (!IsOpen() || origin < 0 || origin > 2) return -1;
  LARGE_INTEGER d{}, now{};
  d.QuadPart = static_cast<LONGLONG>(distance);
  // `distance` is unsigned, so `sign` carries the direction: Seek(100, 1, 0) goes back 100 bytes
  // from the current offset. From the file's start it is ignored.
  if (origin != 0 && sign == 0) d.QuadPart = -d.QuadPart;
  DWORD method = origin == 0 ? FILE_BEGIN : origin == 1 ? FILE_CURRENT : FILE_END;
  if (!SetFilePointerEx(handle_, d, &now, method)) return -1;
  return now.QuadPart;
}

bool CWin32File::SetLength(LONGLONG length) {
  // SetEndOfFile cuts or extends at the current offset, so the offset is left at the new end.
  return length >= 0 && Seek(static_cast<ULONGLONG>(length), 0) == length && SetEndOfFile(handle_);
}

LONGLONG CWin32File::GetLength() const {
  LARGE_INTEGER size{};
  if (!IsOpen() || !GetFileSizeEx(handle_, &size)) return -1;
  return size.QuadPart;
}

LONGLONG CWin32File::GetPosition() const {
  LARGE_INTEGER zero{}, now{};
  if (!IsOpen() || !SetFilePointerEx(handle_, zero, &now, FILE_CURRENT)) return -1;
  return now.QuadPart;
}

bool CWin32File::Flush() { return IsOpen() && FlushFileBuffers(handle_); }

bool CWin32File::LockRange(ULONGLONG offset, ULONGLONG count) {
  // The system takes 64-bit values in halves: offset 0x100000002 goes in as low 2 and high 1.
  return IsOpen() && LockFile(handle_, static_cast<DWORD>(offset), static_cast<DWORD>(offset >> 32),
                              static_cast<DWORD>(count), static_cast<DWORD>(count >> 32));
}

bool CWin32File::UnlockRange(ULONGLONG offset, ULONGLONG count) {
  return IsOpen() && UnlockFile(handle_, static_cast<DWORD>(offset), static_cast<DWORD>(offset >> 32),
                                static_cast<DWORD>(count), static_cast<DWORD>(count >> 32));
}

DWORD CWin32File::GetFileType() const { return IsOpen() ? ::GetFileType(handle_) : FILE_TYPE_UNKNOWN; }

CWin32File* CWin32File::Duplicate() const {
  if (!IsOpen()) return nullptr;
  HANDLE dup = INVALID_HANDLE_VALUE;
  // Both handles refer to the same open file and share its offset, so a seek through one moves the
  // other.
  if (!DuplicateHandle(GetCurrentProcess(), handle_, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  auto* copy = new (std::nothrow) CWin32File;
  if (!copy) {
    CloseHandle(dup);
    return nullptr;
  }
  copy->handle_ = dup;
  copy->owns_ = owns_;
  return copy;
}

void CWin32File::Close() {
  if (IsOpen()) CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  owns_ = false;
}
