// Read-only file with 64-bit positions over a Win32 handle, for recordings
// past 4 GiB. Failures after Open throw CFileException* as CFile does.
#pragma once

#include "mfc/cstring.h"
#include "mfc/exception.h"
#include "mfc/object.h"
#include "win32/types.h"

class CFile64 : public CObject {
  DECLARE_DYNAMIC(CFile64)
 public:
  CFile64();  // Closed.
  ~CFile64() override;  // Closes an owned open handle; a closed one calls nothing.

  // CreateFileA with these arguments (an open file is closed first); FALSE with
  // *error (OS code, cause, name) on failure.
  BOOL Open(LPCSTR name, DWORD access, DWORD share, DWORD creation, CFileException* error = nullptr,
            LPSECURITY_ATTRIBUTES security = nullptr, DWORD flags = 0, HANDLE templateFile = nullptr);
  void Close();                          // Resets the members; throws when CloseHandle fails.
  UINT Read(void* buffer, UINT count);   // Bytes read (0 at the end); throws on failure.
  // from 0 begin, 1 current, 2 end; forward FALSE moves back by *distance. Answers the new position.
  ULONGLONG Seek(const ULONGLONG* distance, UINT from, BOOL forward);
  ULONGLONG GetLength();                 // Throws on failure.
  ULONGLONG GetPosition();               // Throws on failure.

  HANDLE m_hFile;
  BOOL m_bCloseOnDelete;
  CString m_strFileName;
};
