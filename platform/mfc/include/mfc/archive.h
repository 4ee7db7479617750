// CArchive: a document's serialisation stream over a CFile, with the class
// library's binary forms of integers and strings (little-endian; a string is a
// byte length, or 0xFF and a 16-bit length, or 0xFF 0xFFFF and a 32-bit one).
#pragma once

#include "mfc/cstring.h"
#include "mfc/file.h"

class CDocument;

class CArchive {
 public:
  enum Mode { store = 0, load = 1 };
  CArchive(CFile* pFile, UINT nMode);  // the file stays the caller's
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return m_nMode == load; }
  BOOL IsStoring() const { return m_nMode == store; }
  CFile* GetFile() const { return m_pFile; }
  UINT Read(void* lpBuf, UINT nMax);          // bytes read; fewer at the end of the file
  void Write(const void* lpBuf, UINT nMax);   // throws CFileException* as the file does
  void Flush();
  void Close();                               // flushes; the archive is done
  CDocument* m_pDocument = nullptr;

  CArchive& operator<<(BYTE v) { return Put(&v, sizeof v); }
  CArchive& operator<<(WORD v) { return Put(&v, sizeof v); }
  CArchive& operator<<(LONG v) { return Put(&v, sizeof v); }
  CArchive& operator<<(DWORD v) { return Put(&v, sizeof v); }
  CArchive& operator<<(const CString& s);
  // Reading past the end throws CFileException* (endOfFile).
  CArchive& operator>>(BYTE& v) { return Get(&v, sizeof v); }
  CArchive& operator>>(WORD& v) { return Get(&v, sizeof v); }
  CArchive& operator>>(LONG& v) { return Get(&v, sizeof v); }
  CArchive& operator>>(DWORD& v) { return Get(&v, sizeof v); }
  CArchive& operator>>(CString& s);

 private:
  CArchive& Put(const void* p, UINT n);
  CArchive& Get(void* p, UINT n);
  CFile* m_pFile;
  UINT m_nMode;
  bool m_bClosed = false;
};
