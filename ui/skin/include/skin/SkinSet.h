// CSkinSet: a loaded skin file, an ordered list of groups it owns.
#pragma once

#include <memory>
#include <vector>

#include "skin/SkinGroup.h"

namespace skin {
constexpr int kMaxGroups = 256;  // groups beyond this in a skin file are not read
}  // namespace skin

class CSkinSet {
 public:
  CSkinSet();
  virtual ~CSkinSet();
  CSkinSet(const CSkinSet&) = delete;
  CSkinSet& operator=(const CSkinSet&) = delete;

  // Reads (save 0) or writes (save 1) the skin file; 0 for an empty path or a
  // "GROUP_NUM" of -1, else 1. Reading appends the file's groups.
  virtual int Load(LPCSTR path, int save);
  // Read mode: creates "GROUP_NUM" groups (capped), numbers them and lets each read
  // itself; write mode: writes "GROUP_NUM" and every group. Answers 1.
  virtual int LoadSaveIni(CIniFile& ini);

  CSkinGroup* FindGroup(LPCSTR name) const;  // First group of that name ignoring case; null for none or null.
  int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
  CSkinGroup* GetGroupAt(int index) const;   // Null outside 0 .. count-1.
  CSkinGroup* AddGroup(std::unique_ptr<CSkinGroup> group);  // Appends; answers it.

 private:
  std::vector<std::unique_ptr<CSkinGroup>> m_groups;
};
