// The ordered, owning store of CRecordFile entries behind "Record.rcd",
// "RecordFile.rcd" and the ".rfl" play lists.
#pragma once

#include <memory>
#include <vector>

#include "mfc/cstring.h"
#include "recording/RecordFile.h"
#include "win32/types.h"

class CRecordFileList {
 public:
  CRecordFileList();
  virtual ~CRecordFileList();
  CRecordFileList(const CRecordFileList&) = delete;
  CRecordFileList& operator=(const CRecordFileList&) = delete;

  // Save: the whole list goes to a temporary file that replaces path; 0 when
  // any step failed (the old file is then untouched). Load: appends the
  // entries read; 0 when "Number" is -1. An empty path gives 0.
  virtual int LoadOrSave(LPCSTR path, BOOL save);
  // Writes "FILE_NUM" and every "File_%d", or appends the entries it reads.
  virtual BOOL Serialize(CIniFile& profile);

  int Add(CRecordFile* entry);             // 1 appended (the list owns it); 0 null or already contained.
  int Contains(const CRecordFile* entry) const;  // Same object or same path ignoring case; 1 for null.
  void Remove(CRecordFile* entry);         // Destroys a listed entry; nothing when not listed.
  void RemoveAll();
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  CRecordFile* GetAt(int index) const;     // Null when out of range.
  void MakeUniqueName(CString& name) const;  // Rewrites name to stem_N until no entry's name equals it.

  static constexpr int kMaxEntries = 10000;  // entries a load takes at most (a bound on a damaged "Number")

 private:
  std::vector<std::unique_ptr<CRecordFile>> m_entries;
};
