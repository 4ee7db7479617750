// CFileFind: walks the entries of a folder that match a wildcard pattern.
#pragma once

#include "mfc/cstring.h"
#include "mfc/object.h"
#include "mfc/time.h"
#include "win32/file.h"
#include "win32/find.h"

class CFileFind : public CObject {
  DECLARE_DYNAMIC(CFileFind)
 public:
  CFileFind() = default;
  ~CFileFind() override;

  // Starts a search ("*.*" when name is null); TRUE when something matches.
  // FindNextFile must then be called before the first entry can be read.
  virtual BOOL FindFile(LPCTSTR name = nullptr, DWORD unused = 0);
  // Moves to the next entry; FALSE when that entry is the last (it can still be read).
  virtual BOOL FindNextFile();
  void Close();

  CString GetFileName() const;   // "name.ext"
  CString GetFilePath() const;   // the folder of the pattern joined with the name
  CString GetFileTitle() const;  // the name without its extension
  CString GetRoot() const;       // the folder of the pattern, with its trailing separator
  ULONGLONG GetLength() const;
  BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
  BOOL IsDots() const;           // "." or ".."
  BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
  BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
  BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
  BOOL MatchesMask(DWORD mask) const;  // Any of the attribute bits set.
  BOOL GetCreationTime(CTime& t) const;  // FALSE before FindNextFile.
  BOOL GetCreationTime(FILETIME* t) const;
  BOOL GetLastWriteTime(CTime& t) const;
  BOOL GetLastWriteTime(FILETIME* t) const;
  BOOL GetLastAccessTime(CTime& t) const;

 private:
  HANDLE find_ = INVALID_HANDLE_VALUE;
  bool hasCurrent_ = false;
  bool hasNext_ = false;
  WIN32_FIND_DATAA current_ = {};
  WIN32_FIND_DATAA next_ = {};
  CString root_;
};
