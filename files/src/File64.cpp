/*
 * Wraps one Win32 file handle and joins the two 32-bit halves of its positions and sizes into
 * single 64-bit values. Open fills the handle, name and ownership flag together once CreateFileA
 * has succeeded, and Close puts them back to the closed state. Seek builds an absolute target from
 * GetPosition or GetLength, and the answers of these three methods pass through Combine, which
 * tells an error from a real position.
 */
#include "files/File64.h"

#include "win32/file.h"
#include "win32/handle.h"

IMPLEMENT_DYNAMIC(CFile64, CObject)

namespace {

[[noreturn]] void ThrowLast() {
  DWORD err = GetLastError();
  // An error code of 0 would make the exception report success, so a general failure stands in for
  // it.
  CFileException::ThrowOsError(err != 0 ? static_cast<LONG>(err) : static_cast<LONG>(ERROR_GEN_FAILURE));
  AfxThrowFileException(CFileException::genericException);
}

// Combines a SetFilePointer/GetFileSize answer, throwing on the failure form.
ULONGLONG Combine(DWORD low, LONG high) {
  // 0xFFFFFFFF is both the failure mark and a possible low half, so the last error decides:
  // position 0xFFFFFFFF arrives with NO_ERROR and passes.
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) ThrowLast();
  // Going through DWORD keeps a high half with its top bit set from sign-extending; high 1 and low
  // 0 give 0x100000000.
  return (static_cast<ULONGLONG>(static_cast<DWORD>(high)) << 32) | low;
}

}  // namespace

CFile64::CFile64() : m_hFile(INVALID_HANDLE_VALUE), m_bCloseOnDelete(FALSE) {}

CFile64::~CFile64() {
  if (m_hFile != INVALID_HANDLE_VALUE && m_bCloseOnDelete) CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  m_bCloseOnDelete = FALSE;
}

BOOL CFile64::Open(LPCSTR name, DWORD access, DWORD share, DWORD creation, CFileException* error,
                   LPSECURITY_ATTRIBUTES security, DWORD flags, HANDLE templateFile) {
  // A second Open replaces the first file instead of leaking its handle.
  if (m_hFile != INVALID_HANDLE_VALUE && m_bCloseOnDelete) CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
  HANDLE h = CreateFileA(name, access, share, security, creation, flags, templateFile);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) {
      error->m_lOsError = static_cast<LONG>(GetLastError());
      error->m_cause = CFileException::OsErrorToException(error->m_lOsError);
      error->m_strFileName = name;
    }
    return FALSE;
  }
  m_hFile = h;
  m_strFileName = name;
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

void CFile64::Close() {
  BOOL ok = TRUE;
  // Closes the held handle whatever m_bCloseOnDelete says; that flag matters to the destructor and
  // to a second Open.
  if (m_hFile != INVALID_HANDLE_VALUE) ok = CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
  if (!ok) ThrowLast();
}

UINT CFile64::Read(void* buffer, UINT count) {
  DWORD read = 0;
  if (!ReadFile(m_hFile, buffer, count, &read, nullptr)) ThrowLast();
  return read;
}

ULONGLONG CFile64::Seek(const ULONGLONG* distance, UINT from, BOOL forward) {
  ULONGLONG d = distance ? *distance : 0;
  ULONGLONG base = 0;
  switch (from) {
    case 0: break;
    case 1: base = GetPosition(); break;
    case 2: base = GetLength(); break;
    default: CFileException::ThrowOsError(ERROR_INVALID_PARAMETER, m_strFileName);
  }
  if (from == 0) forward = TRUE;
  // Checked before the subtraction, which is unsigned and would wrap: going back 4 from the end of
  // a 3-byte file throws here, with the position unmoved.
  if (!forward && d > base) CFileException::ThrowOsError(ERROR_NEGATIVE_SEEK, m_strFileName);
  ULONGLONG target = forward ? base + d : base - d;
  LONG high = static_cast<LONG>(target >> 32);
  DWORD low = SetFilePointer(m_hFile, static_cast<LONG>(static_cast<DWORD>(target)), &high, FILE_BEGIN);
  return Combine(low, high);
}

ULONGLONG CFile64::GetLength() {
  DWORD high = 0;
  DWORD low = GetFileSize(m_hFile, &high);
  return Combine(low, static_cast<LONG>(high));
}

ULONGLONG CFile64::GetPosition() {
  LONG high = 0;
  DWORD low = SetFilePointer(m_hFile, 0, &high, FILE_CURRENT);
  return Combine(low, high);
}
