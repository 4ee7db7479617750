/*
 * Owns the entries of a recording list, in order, and keeps their paths distinct as they are
 * added. Loading and saving go through the shared list-file templates, which append straight to
 * the vector, so entries read from a file do not pass the duplicate test in Add.
 */
#include "recording/RecordFileList.h"

#include <algorithm>

#include "ListFile.h"
#include "files/IniFile.h"

CRecordFileList::CRecordFileList() = default;
CRecordFileList::~CRecordFileList() = default;

int CRecordFileList::LoadOrSave(LPCSTR path, BOOL save) {
  return recording::LoadOrSaveList(this, path, save, "FILE_NUM", kMaxEntries);
}

BOOL CRecordFileList::Serialize(CIniFile& profile) {
  return recording::SerializeEntries(profile, "FILE_NUM", "File_%d", kMaxEntries, &m_entries);
}

// Ownership moves only when the answer is 1; after 0 the caller still has to dispose of the entry.
int CRecordFileList::Add(CRecordFile* entry) {
  if (!entry || Contains(entry)) return 0;
  m_entries.emplace_back(entry);
  return 1;
}

int CRecordFileList::Contains(const CRecordFile* entry) const {
  if (!entry) return 1;
  CString path = entry->GetFilePath();
  for (const auto& e : m_entries)
    if (e.get() == entry || e->GetFilePath().CompareNoCase(path) == 0) return 1;
  return 0;
}

void CRecordFileList::Remove(CRecordFile* entry) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [entry](const auto& e) { return e.get() == entry; });
  if (it != m_entries.end()) m_entries.erase(it);
}

void CRecordFileList::RemoveAll() { m_entries.clear(); }

CRecordFile* CRecordFileList::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? m_entries[static_cast<size_t>(index)].get() : nullptr;
}

void CRecordFileList::MakeUniqueName(CString& name) const {
  // Each clash renames to stem_<depth> and walks the whole list again one
  // level deeper; the outer walk then goes on with the result.
  std::vector<int> resume;
  for (int i = 0;;) {
    if (i >= GetCount()) {
      if (resume.empty()) return;
      i = resume.back() + 1;
      resume.pop_back();
      continue;
    }
    if (m_entries[static_cast<size_t>(i)]->GetFileName().CompareNoCase(name) == 0) {
      int underscore = name.ReverseFind('_');
      // Cutting at the last underscore replaces the number of an earlier round instead of adding
      // another. With entries a and a_0, the name a becomes a_0, clashes again at depth 1 and ends
      // as a_1.
      CString stem = underscore < 0 ? name : name.Left(underscore);
      name.Format("%s_%d", (LPCSTR)stem, static_cast<int>(resume.size()));
      resume.push_back(i);
      i = 0;
      continue;
    }
    ++i;
  }
}
