// Saving and loading the ini-format list files through CIniFile.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "files/IniFile.h"

namespace recording {

// Writes through a CIniFile on an empty file that replaces path in one atomic
// write. FALSE with GetLastError (old file untouched) when the writer reports
// a failed write or the file cannot be written.
BOOL SaveListFile(LPCSTR path, const std::function<BOOL(CIniFile&)>& write);

// Writes a text value so that it reads back unchanged: the profile reader
// trims blanks at both ends and drops one pair of enclosing quotes, so a
// value that either would change is written inside one more pair.
BOOL WriteText(const CIniFile& profile, LPCSTR section, LPCSTR key, const CString& value);

// Reads the entry count of a list file: -1 stays -1 (a failed load), other
// negative counts read as 0 and counts above max as max.
int ReadListCount(const CIniFile& profile, LPCSTR section, int max);

// LoadOrSave of a list file whose entry count is "Number" of countSection:
// 0 for an empty path, a failed save or a file that cannot be read.
template <class List>
int LoadOrSaveList(List* list, LPCSTR path, BOOL save, LPCSTR countSection, int max) {
  if (!path || !*path) return 0;
  if (save) return SaveListFile(path, [list](CIniFile& profile) { return list->Serialize(profile); }) ? 1 : 0;
  CIniFile profile(path, 1);
  if (ReadListCount(profile, countSection, max) == -1) return 0;
  list->Serialize(profile);
  return 1;
}

// The entries of a list file, each in the section entryFormat numbers from 0;
// reading appends them, writing stops at the first failed entry.
template <class Entry>
BOOL SerializeEntries(CIniFile& profile, LPCSTR countSection, LPCSTR entryFormat, int max,
                      std::vector<std::unique_ptr<Entry>>* entries) {
  CString section;
  if (profile.IsReadMode()) {
    int n = ReadListCount(profile, countSection, max);
    for (int i = 0; i < n; ++i) {
      auto entry = std::make_unique<Entry>();
      section.Format(entryFormat, i);
      entry->Serialize(profile, section);
      entries->push_back(std::move(entry));
    }
    return TRUE;
  }
  BOOL ok = profile.WriteInt(countSection, "Number", static_cast<int>(entries->size()));
  for (size_t i = 0; ok && i < entries->size(); ++i) {
    section.Format(entryFormat, static_cast<int>(i));
    ok = (*entries)[i]->Serialize(profile, section);
  }
  return ok;
}

}  // namespace recording
