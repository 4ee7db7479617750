/*
 * Walks the files matching a pattern, always holding one entry in reserve. FindFile fetches the
 * first match into next_, and each FindNextFile moves it to current_ and reads another, so the
 * return value tells whether more follow. The getters describe current_ and therefore need one
 * FindNextFile call after FindFile. Close resets the state and runs before each new search and on
 * destruction.
 */
#include "mfc/file_find.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::~CFileFind() { Close(); }

void CFileFind::Close() {
  if (find_ != INVALID_HANDLE_VALUE) FindClose(find_);
  find_ = INVALID_HANDLE_VALUE;
  hasCurrent_ = hasNext_ = false;
}

BOOL CFileFind::FindFile(LPCTSTR name, DWORD) {
  Close();
  CString pattern = name ? name : "*.*";
  int slash = std::max(pattern.ReverseFind('\\'), pattern.ReverseFind('/'));
  // A drive-relative pattern has no slash, so the root is cut after the colon: "C:*.txt" gives
  // "C:".
  if (slash < 0 && pattern.GetLength() >= 2 && pattern[1] == ':') slash = 1;  // "C:*.txt"
  root_ = pattern.Left(slash + 1);
  find_ = FindFirstFileA(pattern, &next_);
  hasNext_ = find_ != INVALID_HANDLE_VALUE;
  return hasNext_;
}

// FALSE on the last match still leaves that match as the current one, so a loop must process the
// entry before it tests the result. With two matches the calls return TRUE, then FALSE.
BOOL CFileFind::FindNextFile() {
  if (!hasNext_) return FALSE;
  current_ = next_;
  hasCurrent_ = true;
  hasNext_ = FindNextFileA(find_, &next_) != FALSE;
  return hasNext_;
}

CString CFileFind::GetFileName() const { return hasCurrent_ ? CString(current_.cFileName) : CString(); }
CString CFileFind::GetFilePath() const { return hasCurrent_ ? root_ + current_.cFileName : CString(); }
CString CFileFind::GetRoot() const { return root_; }

CString CFileFind::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  // A leading dot does not start an extension here: ".cfg" stays whole, while "a.txt" gives "a".
  return dot <= 0 ? name : name.Left(dot);
}

ULONGLONG CFileFind::GetLength() const {
  return hasCurrent_ ? (static_cast<ULONGLONG>(current_.nFileSizeHigh) << 32) | current_.nFileSizeLow : 0;
}

BOOL CFileFind::IsDots() const {
  if (!hasCurrent_ || !IsDirectory()) return FALSE;
  const char* n = current_.cFileName;
  // Matches exactly "." and "..", so a directory called "..x" is not skipped.
  return (n[0] == '.' && n[1] == 0) || (n[0] == '.' && n[1] == '.' && n[2] == 0);
}

// True if at least one of the mask's bits is set, not necessarily all of them.
BOOL CFileFind::MatchesMask(DWORD mask) const { return hasCurrent_ && (current_.dwFileAttributes & mask) != 0; }

BOOL CFileFind::GetCreationTime(CTime& t) const {
  if (!hasCurrent_) return FALSE;
  t = CTime(current_.ftCreationTime);
  return TRUE;
}

BOOL CFileFind::GetCreationTime(FILETIME* t) const {
  if (!hasCurrent_ || !t) return FALSE;
  *t = current_.ftCreationTime;
  return TRUE;
}

BOOL CFileFind::GetLastWriteTime(CTime& t) const {
  if (!hasCurrent_) return FALSE;
  t = CTime(current_.ftLastWriteTime);
  return TRUE;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* t) const {
  if (!hasCurrent_ || !t) return FALSE;
  *t = current_.ftLastWriteTime;
  return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& t) const {
  if (!hasCurrent_) return FALSE;
  t = CTime(current_.ftLastAccessTime);
  return TRUE;
}
