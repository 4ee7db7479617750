// CArchive: writes and reads go straight to the file.
#include "mfc/archive.h"

#include <string>

#include "mfc/exception.h"

// Moves bytes between the caller and a CFile with no buffer of its own, so each Read or Write goes
// on from the file's current position. Put and Get wrap these two for chaining, and Get turns a
// short read into a thrown exception where Read only returns the count. Close flushes and sets a
// flag but leaves the CFile open for its owner.
CArchive::CArchive(CFile* pFile, UINT nMode) : m_pFile(pFile), m_nMode(nMode) {}

CArchive::~CArchive() = default;

UINT CArchive::Read(void* lpBuf, UINT nMax) { return nMax ? m_pFile->Read(lpBuf, nMax) : 0; }

void CArchive::Write(const void* lpBuf, UINT nMax) {
  if (nMax) m_pFile->Write(lpBuf, nMax);
}

void CArchive::Flush() {
  // Loading has nothing to flush, and after Close the file is left alone, so a second Close is
  // harmless.
  if (IsStoring() && !m_bClosed) m_pFile->Flush();
}

void CArchive::Close() {
  Flush();
  m_bClosed = true;
}

CArchive& CArchive::Put(const void* p, UINT n) {
  Write(p, n);
  return *this;
}

CArchive& CArchive::Get(void* p, UINT n) {
  if (Read(p, n) != n) throw new CFileException(CFileException::endOfFile, -1, m_pFile->GetFilePath());
  return *this;
}

CArchive& CArchive::operator<<(const CString& s) {
  auto len = static_cast<DWORD>(s.GetLength());
  // 0xFF marks a longer form, so one byte holds 254 at most: 300 is written as 0xFF and the WORD
  // 300, and 65535 needs the DWORD form.
  if (len < 0xFF) {
    *this << static_cast<BYTE>(len);
  } else if (len < 0xFFFF) {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(len);
  } else {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << len;
  }
  Write(static_cast<LPCSTR>(s), len);
  return *this;
}

CArchive& CArchive::operator>>(CString& s) {
  BYTE b = 0;
  *this >> b;
  DWORD len = b;
  if (b == 0xFF) {
    WORD w = 0;
    *this >> w;
    len = w;
    if (w == 0xFFFF) *this >> len;
  }
  // A damaged length must not make a huge buffer: it cannot exceed what the file still holds.
  if (len > m_pFile->GetLength() - m_pFile->GetPosition())
    throw new CFileException(CFileException::endOfFile, -1, m_pFile->GetFilePath());
  std::string buf(len, '\0');
  Get(buf.data(), len);
  s = CString(buf.c_str());
  return *this;
}
