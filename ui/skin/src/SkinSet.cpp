/*
 * Owns the groups of a skin and reads or writes them all through one ini file. The accessor's mode
 * picks the direction in LoadSaveIni, where each group gets its index and then handles its own
 * keys. Load returns 1 for success and 0 for failure.
 */
#include "skin/SkinSet.h"

#include <algorithm>

#include "files/IniFile.h"
#include "win32/profile.h"

CSkinSet::CSkinSet() = default;
CSkinSet::~CSkinSet() = default;

CSkinGroup* CSkinSet::AddGroup(std::unique_ptr<CSkinGroup> group) {
  m_groups.push_back(std::move(group));
  return m_groups.back().get();
}

CSkinGroup* CSkinSet::FindGroup(LPCSTR name) const {
  if (!name) return nullptr;
  for (const auto& g : m_groups)
    if (g->GetName().CompareNoCase(name) == 0) return g.get();
  return nullptr;
}

CSkinGroup* CSkinSet::GetGroupAt(int index) const {
  if (index < 0 || index >= GetGroupCount()) return nullptr;
  return m_groups[static_cast<size_t>(index)].get();
}

int CSkinSet::Load(LPCSTR path, int save) {
  if (!path || !*path) return 0;
  CIniFile ini(path, save ? 0 : 1);
  if (!save) {
    int count = 0;
    ini.GetInt("GROUP", "GROUP_NUM", count);
    if (count == -1) return 0;
    return LoadSaveIni(ini);
  }
  // The keys are gathered and written in one step: a failed save leaves the old
  // file whole and gives 0 (GetLastError tells why).
  win32::ProfileWriteBatch batch(path);
  LoadSaveIni(ini);
  return batch.Commit() ? 1 : 0;
}

int CSkinSet::LoadSaveIni(CIniFile& ini) {
  if (ini.IsReadMode()) {
    int count = 0;
    ini.GetInt("GROUP", "GROUP_NUM", count);
    count = std::clamp(count, 0, skin::kMaxGroups);
    for (int g = 0; g < count; ++g) {
      auto group = std::make_unique<CSkinGroup>();
      group->SetIndex(g);
      group->LoadSaveIni(ini);
      // Groups read are added behind those already in the set.
      m_groups.push_back(std::move(group));
    }
  } else {
    ini.WriteInt("GROUP", "GROUP_NUM", GetGroupCount());
    int g = 0;
    for (const auto& group : m_groups) {
      // Renumbered from 0 without gaps, because loading asks for indexes 0 to GROUP_NUM - 1. The
      // index also names the group's section, so it is set first.
      group->SetIndex(g++);
      group->LoadSaveIni(ini);
    }
  }
  return 1;
}
