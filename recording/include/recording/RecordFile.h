// One recorded, imported or play-list file: path, display name, playing time,
// TV or radio, creation time; and the analysis of MPEG program streams.
#pragma once

#include "mfc/cstring.h"
#include "mfc/time.h"
#include "win32/types.h"

class CIniFile;

class CRecordFile {
 public:
  CRecordFile();
  virtual ~CRecordFile();

  CString FileName(LPCSTR newName = nullptr);          // Replaces the display name when given; answers it.
  virtual CString FilePath(LPCSTR newPath = nullptr);  // Replaces the path when given; answers it.
  CString GetFilePath() const { return m_filePath; }
  CString GetFileName() const { return m_fileName; }
  CString GetFileType() const { return m_fileType; }   // "TV", "RADIO" or "".
  void SetFileLength(int seconds) { m_fileLength = seconds; }
  CTime GetStoredCreateTime() const { return m_createTime; }  // As last read or written.

  CTime GetCreateTime() const;        // Creation time of the file at the path; 0 when it is missing.
  CString GetCreateTimeText() const;  // "%m/%d/%y %I:%M:%S %p" local; "?" when the file is missing.
  // Folder of path (of the entry's path when null) ending in a backslash; "" when missing.
  CString GetDirectory(LPCSTR path = nullptr) const;
  // Null: the stored length. A path: its playing time in seconds from the PTS,
  // -1 when it is no MPEG program stream, -2 when it cannot be opened or read.
  int GetPlayingTime(LPCSTR path = nullptr) const;
  CString DetectFileType();           // "TV"/"RADIO" stored and answered; "" (kept) when unreadable.
  // 1 MPEG-2, 0 MPEG-1, 3 neither, by the first audio/video/private PES header.
  static int GetPesVersion(const BYTE* bytes, int count);

  // Reads or writes one "File_%d" section by the profile's mode; writing first
  // refreshes the type and creation time from the disk. Answers FALSE when a write failed.
  virtual BOOL Serialize(CIniFile& profile, LPCSTR section);

 private:
  int m_fileLength = 0;
  CTime m_createTime;
  CString m_filePath;
  CString m_fileName;
  CString m_fileType;
};
