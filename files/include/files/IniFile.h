// Ini-file accessor of the application's own files (skins, record and
// schedule lists, page settings): section and key prefixes over the profile
// functions, with typed values. Keeps no handle and no cache.
#pragma once

#include "mfc/cstring.h"
#include "win32/types.h"

// A name with a rectangle, written "name[left,top,right,bottom]".
struct NamedRect {
  CString name;
  RECT rect = {0, 0, 0, 0};
};

class CIniFile {
 public:
  CIniFile(LPCSTR fileName, int readMode);  // Stores both; prefixes empty.
  virtual ~CIniFile();

  CString SetSectionPrefix(LPCSTR prefix);  // Replaces the section prefix; answers the previous one.
  CString SetKeyPrefix(LPCSTR prefix);      // Replaces the key prefix; answers the previous one.
  int IsReadMode() const { return m_readMode; }  // 1 when opened for reading, 0 for writing.
  const CString& GetFileName() const { return m_fileName; }

  // Reads answer the characters the value holds (0 when the key is missing).
  int GetString(LPCSTR section, LPCSTR key, CString& value) const;  // The whole value, also past 255 (paths); "" when missing.
  int GetInt(LPCSTR section, LPCSTR key, int& value) const;         // atoi of the value, 32-bit wrap; 0 when missing.
  int GetUInt(LPCSTR section, LPCSTR key, UINT& value) const;       // The value's 32 bits ("%u" and "%d" forms); 0 when missing.
  int GetColor(LPCSTR section, LPCSTR key, COLORREF& value) const;  // As GetUInt.
  int GetNamedRect(LPCSTR section, LPCSTR key, NamedRect& value) const;  // "name[l,t,r,b]"; empty name without "[".

  // Writes answer the profile function's success flag.
  BOOL WriteString(LPCSTR section, LPCSTR key, LPCSTR text) const;  // Line breaks are written as spaces.
  BOOL WriteInt(LPCSTR section, LPCSTR key, int value) const;        // "%d"
  BOOL WriteUInt(LPCSTR section, LPCSTR key, UINT value) const;      // "%u"
  BOOL WriteColor(LPCSTR section, LPCSTR key, COLORREF value) const;  // "%u"
  BOOL WriteNamedRect(LPCSTR section, LPCSTR key, const NamedRect& value) const;

 private:
  CString Section(LPCSTR part) const;
  CString Key(LPCSTR part) const;
  int ReadNumber(LPCSTR section, LPCSTR key, UINT& bits) const;

  int m_readMode;
  CString m_keyPrefix;
  CString m_sectionPrefix;
  CString m_fileName;
};
