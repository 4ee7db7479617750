/*
 * Saves a list file as one batch and keeps its texts and counts readable. The caller's writer
 * fills the batch through a CIniFile, and Commit runs only when the writer reports success, so a
 * failed entry leaves the old file in place.
 */
#include "ListFile.h"

#include "win32/profile.h"

namespace recording {

BOOL SaveListFile(LPCSTR path, const std::function<BOOL(CIniFile&)>& write) {
  // The whole list is gathered and replaces the file in one atomic write.
  win32::ProfileWriteBatch batch(path, true);
  CIniFile profile(path, 0);
  return write(profile) && batch.Commit();
}

BOOL WriteText(const CIniFile& profile, LPCSTR section, LPCSTR key, const CString& value) {
  const int n = value.GetLength();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  // A value already in quotes, such as "News", gains a second pair, and the reader drops just one.
  bool alters = n > 0 && (blank(value[0]) || blank(value[n - 1]) ||
                          (n >= 2 && (value[0] == '"' || value[0] == '\'') && value[n - 1] == value[0]));
  return profile.WriteString(section, key, alters ? "\"" + value + "\"" : value);
}

int ReadListCount(const CIniFile& profile, LPCSTR section, int max) {
  int n = 0;
  profile.GetInt(section, "Number", n);
  if (n == -1) return -1;
  if (n < 0) return 0;
  return n > max ? max : n;
}

}  // namespace recording
