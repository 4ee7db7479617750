#include "recording/RecordFileList.h"

#include <algorithm>

#include "ListFile.h"
#include "skin/IniFile.h"

CRecordFileList::CRecordFileList() = default;
CRecordFileList::~CRecordFileList() = default;

int CRecordFileList::LoadOrSave(LPCSTR path, BOOL save) {
  if (!path || !*path) return 0;
  if (save) return recording::SaveListFile(path, [this](CIniFile& profile) { return Serialize(profile); }) ? 1 : 0;
  CIniFile profile(path, 1);
  if (recording::ReadListCount(profile, "FILE_NUM", kMaxEntries) == -1) return 0;
  Serialize(profile);
  return 1;
}

BOOL CRecordFileList::Serialize(CIniFile& profile) {
  CString section;
  if (profile.IsReadMode()) {
    int n = recording::ReadListCount(profile, "FILE_NUM", kMaxEntries);
    for (int i = 0; i < n; ++i) {
      auto entry = std::make_unique<CRecordFile>();
      section.Format("File_%d", i);
      entry->Serialize(profile, section);
      m_entries.push_back(std::move(entry));
    }
    return TRUE;
  }
  BOOL ok = profile.WriteInt("FILE_NUM", "Number", GetCount());
  for (int i = 0; ok && i < GetCount(); ++i) {
    section.Format("File_%d", i);
    ok = m_entries[static_cast<size_t>(i)]->Serialize(profile, section);
  }
  return ok;
}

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
      CString stem = underscore < 0 ? name : name.Left(underscore);
      name.Format("%s_%d", (LPCSTR)stem, static_cast<int>(resume.size()));
      resume.push_back(i);
      i = 0;
      continue;
    }
    ++i;
  }
}
