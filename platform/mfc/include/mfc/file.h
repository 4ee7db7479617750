// CFile over the Win32 file handles, and CStdioFile with text lines.
#pragma once

#include <string>

#include "mfc/cstring.h"
#include "mfc/exception.h"
#include "mfc/object.h"
#include "mfc/time.h"

struct CFileStatus {
  CTime m_ctime;          // creation
  CTime m_mtime;          // last write
  CTime m_atime;          // last access
  ULONGLONG m_size = 0;
  BYTE m_attribute = 0;   // FILE_ATTRIBUTE_* low byte
  char m_szFullName[MAX_PATH] = {};
};

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,  // as shareExclusive
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,  // with modeCreate: open an existing file as it is
    typeText = 0x4000,
    typeBinary = 0x8000,
    osNoBuffer = 0x10000,
    osWriteThrough = 0x20000,
    osRandomAccess = 0x40000,
    osSequentialScan = 0x80000,
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };
  static const HANDLE hFileNull;

  CFile();
  explicit CFile(HANDLE file);                 // Wraps an open handle (not closed on delete).
  CFile(LPCTSTR fileName, UINT openFlags);     // Opens; throws CFileException* on failure.
  ~CFile() override;                           // Closes the file (never throws).

  // Opens fileName (a Windows path); FALSE on failure, with *error filled when given.
  virtual BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr);
  virtual UINT Read(void* buf, UINT count);        // Bytes read, 0 at the end; throws on failure.
  virtual void Write(const void* buf, UINT count);  // Throws on failure (diskFull when cut short).
  virtual ULONGLONG Seek(LONGLONG offset, UINT from);  // The new position; throws badSeek.
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG length);        // Cuts or extends; the position goes to length.
  virtual ULONGLONG GetPosition() const;
  virtual void Flush();
  virtual void Close();                            // Throws when closing fails.
  virtual void Abort();                            // Closes, ignoring failures.
  virtual CString GetFilePath() const { return m_strFileName; }  // The full Windows path.
  virtual CString GetFileName() const;             // The name with its extension.
  virtual CString GetFileTitle() const;            // The name without its extension.
  BOOL GetStatus(CFileStatus& status) const;       // Of the open file; FALSE when it fails.
  static BOOL GetStatus(LPCTSTR fileName, CFileStatus& status);  // FALSE when the file is missing.
  static void Remove(LPCTSTR fileName);            // Deletes; throws on failure.
  static void Rename(LPCTSTR oldName, LPCTSTR newName);  // Renames (never replaces); throws on failure.

  HANDLE m_hFile;
  BOOL m_bCloseOnDelete;

 protected:
  [[noreturn]] void ThrowLastError() const;
  CString m_strFileName;
};

class CStdioFile : public CFile {
  DECLARE_DYNAMIC(CStdioFile)
 public:
  CStdioFile() = default;
  CStdioFile(LPCTSTR fileName, UINT openFlags);  // Opens; throws CFileException* on failure.

  // Text unless typeBinary is given: "\r\n" reads as "\n" and "\n" writes as "\r\n".
  BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
  // The next line without its line end; FALSE at the end of the file.
  virtual BOOL ReadString(CString& line);
  // Up to max - 1 characters of the next line, its "\n" kept; null at the end of the file.
  virtual LPTSTR ReadString(LPTSTR buf, UINT max);
  virtual void WriteString(LPCTSTR text);        // Throws on failure.

  UINT Read(void* buf, UINT count) override;
  void Write(const void* buf, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetLength() const override;
  void SetLength(ULONGLONG length) override;
  ULONGLONG GetPosition() const override;
  void Flush() override;
  void Close() override;
  void Abort() override;

 private:
  int GetByte();       // the next byte after the text conversion, -1 at the end
  int RawByte();       // the next byte of the file, -1 at the end
  void DropReadAhead() const;

  bool text_ = true;
  mutable std::string ahead_;  // bytes read from the file but not yet taken
  mutable size_t aheadPos_ = 0;
};
