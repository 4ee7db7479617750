/*
 * Turns file errors into exceptions and exceptions into readable text. Operating system codes are
 * reduced to a small set of causes, and the original code travels along in the exception. Throwing
 * goes through AfxThrowFileException, which allocates the object, so whoever catches it must
 * release it. GetErrorMessage later builds a sentence from the cause and file name, adds the
 * system's own text when there is a positive code, and copies it into the caller's buffer.
 */
#include "mfc/exception.h"

#include <algorithm>
#include <cstring>

#include "win32/format_message.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CFileException, CException)

namespace {

// Truncates to fit and always terminates what it writes. With size 5, "Access" becomes "Acce" plus
// the zero byte. Testing for size 0 first keeps size - 1 from wrapping.
BOOL CopyMessage(const CString& text, LPTSTR buf, UINT size) {
  if (!buf || size == 0) return FALSE;
  size_t n = std::min(static_cast<size_t>(text.GetLength()), static_cast<size_t>(size - 1));
  memcpy(buf, static_cast<LPCTSTR>(text), n);
  buf[n] = 0;
  return TRUE;
}

}  // namespace

// The base class has no text: it empties the buffer and returns FALSE, which tells callers to
// supply their own message.
BOOL CException::GetErrorMessage(LPTSTR buf, UINT size, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  if (buf && size) buf[0] = 0;
  return FALSE;
}

BOOL CFileException::GetErrorMessage(LPTSTR buf, UINT size, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  // An exception can be thrown without a file name, and the sentences below still need a subject.
  CString name = m_strFileName.IsEmpty() ? CString("an unnamed file") : m_strFileName;
  CString text;
  switch (m_cause) {
    case none: text = "No error occurred."; break;
    case fileNotFound: text.Format("%s was not found.", name); break;
    case badPath: text.Format("%s contains an invalid path.", name); break;
    case tooManyOpenFiles: text.Format("%s could not be opened because there are too many open files.", name); break;
    case accessDenied: text.Format("Access to %s was denied.", name); break;
    case invalidFile: text.Format("An unsupported operation was attempted on %s.", name); break;
    case removeCurrentDir: text.Format("%s could not be removed because it is the current directory.", name); break;
    case directoryFull: text.Format("%s could not be created because the directory is full.", name); break;
    case badSeek: text.Format("Seek failed on %s.", name); break;
    case hardIO: text.Format("A hardware I/O error was reported while accessing %s.", name); break;
    case sharingViolation: text.Format("A sharing violation occurred while accessing %s.", name); break;
    case lockViolation: text.Format("A locking violation occurred while accessing %s.", name); break;
    case diskFull: text.Format("The disk is full while accessing %s.", name); break;
    case endOfFile: text.Format("An attempt was made to access %s past its end.", name); break;
    default: text.Format("An unexpected error occurred while accessing %s.", name); break;
  }
  // Only positive codes are looked up. CFile::Write passes -1 for a short write, where there is no
  // system error to describe.
  if (m_lOsError > 0) {
    std::string os = win32::SystemMessage(static_cast<DWORD>(m_lOsError));
    if (!os.empty()) text += " " + CString(os);
  }
  return CopyMessage(text, buf, size);
}

// Many codes share one cause, so the mapping cannot be reversed. Code that needs the exact reason
// has to read m_lOsError.
int CFileException::OsErrorToException(LONG osError) {
  switch (osError) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    // A target that already exists is reported as denied access, the same as missing rights.
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_DIR_NOT_EMPTY: return removeCurrentDir;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE: return hardIO;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    // Unlisted codes stay usable: the message is general, but the system text for the code is
    // still appended.
    default: return genericException;
  }
}

// A zero code returns normally, so callers can pass a result straight in. Anything else does not
// return.
void CFileException::ThrowOsError(LONG osError, LPCTSTR fileName) {
  if (osError != 0) AfxThrowFileException(OsErrorToException(osError), osError, fileName);
}

void AfxThrowFileException(int cause, LONG osError, LPCTSTR fileName) {
  // Thrown by pointer from the heap. A handler that ends the exception calls Delete() on it, as
  // CDocument does.
  throw new CFileException(cause, osError, fileName);
}
