#include "ListFile.h"

#include "win32/folders.h"

namespace recording {

BOOL SaveListFile(LPCSTR path, const std::function<BOOL(CIniFile&)>& write) {
  CString temp = CString(path) + ".new";
  DeleteFileA(temp);
  BOOL ok;
  {
    CIniFile profile(temp, 0);
    ok = write(profile);
  }
  if (ok) ok = MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING);
  if (!ok) DeleteFileA(temp);
  return ok;
}

int ReadListCount(const CIniFile& profile, LPCSTR section, int max) {
  int n = 0;
  profile.GetInt(section, "Number", n);
  if (n == -1) return -1;
  if (n < 0) return 0;
  return n > max ? max : n;
}

}  // namespace recording
