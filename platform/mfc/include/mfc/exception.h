// The class library's exceptions, thrown as pointers (catch (CFileException* e)
// { ... e->Delete(); }) by CFile and its kin where the class library throws.
#pragma once

#include "mfc/cstring.h"
#include "mfc/object.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  // Copies the message into buf (at most size - 1 characters); FALSE when none.
  virtual BOOL GetErrorMessage(LPTSTR buf, UINT size, PUINT helpContext = nullptr) const;
  void Delete() { delete this; }  // Frees an exception that was caught.
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };

  CFileException(int cause = none, LONG osError = -1, LPCTSTR fileName = nullptr)
      : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

  // "The file C:\x was not found." and the like, naming m_strFileName.
  BOOL GetErrorMessage(LPTSTR buf, UINT size, PUINT helpContext = nullptr) const override;
  static int OsErrorToException(LONG osError);  // The m_cause for a Win32 error code.
  static void ThrowOsError(LONG osError, LPCTSTR fileName = nullptr);  // Throws unless osError is 0.

  int m_cause;
  LONG m_lOsError;  // the Win32 error code, -1 when there is none
  CString m_strFileName;
};

// Throws a new CFileException.
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCTSTR fileName = nullptr);
