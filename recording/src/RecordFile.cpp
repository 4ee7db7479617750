/*
 * Holds the stored facts of one recording and refreshes some of them from the disk. The stored
 * creation time and the one GetCreateTime looks up are separate: they meet in Serialize, which
 * copies the disk's answer into the entry before writing.
 */
#include "recording/RecordFile.h"

#include "mfc/file.h"
#include "ListFile.h"
#include "files/IniFile.h"

CRecordFile::CRecordFile() = default;
CRecordFile::~CRecordFile() = default;

CString CRecordFile::FileName(LPCSTR newName) {
  if (newName) m_fileName = newName;
  return m_fileName;
}

CString CRecordFile::FilePath(LPCSTR newPath) {
  if (newPath) m_filePath = newPath;
  return m_filePath;
}

CTime CRecordFile::GetCreateTime() const {
  CFileStatus status;
  if (m_filePath.IsEmpty() || !CFile::GetStatus(m_filePath, status)) return CTime(0);
  return status.m_ctime;
}

CString CRecordFile::GetCreateTimeText() const {
  CFileStatus status;
  if (m_filePath.IsEmpty() || !CFile::GetStatus(m_filePath, status)) return "?";
  return status.m_ctime.Format("%m/%d/%y %I:%M:%S %p");
}

CString CRecordFile::GetDirectory(LPCSTR path) const {
  CFileStatus status;
  CString p = path ? CString(path) : m_filePath;
  if (p.IsEmpty() || !CFile::GetStatus(p, status)) return CString();
  CString full = status.m_szFullName;
  int slash = full.ReverseFind('\\');
  return slash < 0 ? CString("\\") : full.Left(slash + 1);
}

BOOL CRecordFile::Serialize(CIniFile& profile, LPCSTR section) {
  if (profile.IsReadMode()) {
    UINT created = 0;
    profile.GetString(section, "FileName", m_fileName);
    profile.GetString(section, "FilePath", m_filePath);
    profile.GetInt(section, "FileLength", m_fileLength);
    profile.GetString(section, "FileType", m_fileType);
    profile.GetUInt(section, "CreateTime", created);
    m_createTime = CTime(static_cast<time_t>(created));
    return TRUE;
  }
  // Both refreshes must come before the writes below, which take the members as they stand. A file
  // missing from the disk therefore stores creation time 0.
  DetectFileType();
  m_createTime = GetCreateTime();
  BOOL ok = recording::WriteText(profile, section, "FileName", m_fileName);
  // The &= does not short-circuit, so the remaining keys are still written after one fails, while
  // the result keeps the failure.
  ok &= recording::WriteText(profile, section, "FilePath", m_filePath);
  ok &= profile.WriteInt(section, "FileLength", m_fileLength);
  ok &= profile.WriteString(section, "FileType", m_fileType);
  ok &= profile.WriteUInt(section, "CreateTime", static_cast<UINT>(m_createTime.GetTime()));
  return ok;
}
