// CWin32File: a thin owner of a Win32 file handle, through which the receive
// filter reads recorded files. Failures show only in the return values.
#pragma once

#include "win32/file.h"

class CWin32File {
 public:
  CWin32File() = default;
  ~CWin32File();  // closes the handle when it is open and owned
  CWin32File(const CWin32File&) = delete;
  CWin32File& operator=(const CWin32File&) = delete;

  // CreateFileA with these arguments; false (handle left closed) when it fails.
  bool Open(LPCSTR name, DWORD access, DWORD share, DWORD creation, LPSECURITY_ATTRIBUTES security = nullptr,
            DWORD flags = FILE_ATTRIBUTE_NORMAL, HANDLE templateFile = nullptr);
  DWORD Read(void* buffer, DWORD count);         // bytes read; 0 on failure or at the end
  bool Write(const void* buffer, DWORD count);   // false unless every byte was written
  // origin 0: from the start; 1: from the current position; 2: from the end.
  // For origins 1 and 2, sign 1 adds the distance and sign 0 subtracts it.
  // The new position; -1 when the move fails (the position stays).
  LONGLONG Seek(ULONGLONG distance, int origin, int sign = 1);
  LONGLONG SeekToBegin() { return Seek(0, 0); }
  LONGLONG SeekToEnd() { return Seek(0, 2); }
  bool SetLength(LONGLONG length);  // moves there and ends the file there
  LONGLONG GetLength() const;       // -1 when closed
  LONGLONG GetPosition() const;     // -1 when closed
  bool Flush();                     // false when closed or the flush fails
  bool LockRange(ULONGLONG offset, ULONGLONG count);
  bool UnlockRange(ULONGLONG offset, ULONGLONG count);
  DWORD GetFileType() const;  // FILE_TYPE_UNKNOWN when closed
  // A new wrapper over a duplicate of the handle with the same owns flag; null when it fails.
  CWin32File* Duplicate() const;
  void Close();  // closes an open handle (owned or not); the wrapper is closed after
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool owns_ = false;
};
