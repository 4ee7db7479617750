// CString: the class library's 8-bit string.
#pragma once

#include <cstdarg>
#include <string>
#include <type_traits>

#include "win32/resource.h"
#include "win32/types.h"

// A CString handed to a C variadic function (sprintf, printf ...) arrives there
// as the address of a temporary on this ABI, not as its characters: make that
// an error, so callers write (LPCTSTR)s. CString::Format and AppendFormat take
// CString arguments directly.
#pragma GCC diagnostic error "-Wconditionally-supported"

class CString {
 public:
  CString();                                    // Empty string.
  CString(const CString& s);                    // Copy.
  CString(CString&& s) noexcept;                // Move; s becomes empty.
  CString(LPCTSTR s);                           // From a C string; null is empty; MAKEINTRESOURCE(id) loads string id.
  CString(const unsigned char* s);              // From unsigned bytes.
  CString(LPCTSTR s, int count);                // The first count characters of s (fewer at a NUL).
  CString(char ch, int repeat = 1);             // ch repeated.
  CString(const std::string& s);                // From a std::string (up to its first NUL).
  ~CString();

  CString& operator=(const CString& s);
  CString& operator=(CString&& s) noexcept;
  CString& operator=(LPCTSTR s);
  CString& operator=(char ch);
  CString& operator+=(const CString& s);
  CString& operator+=(LPCTSTR s);
  CString& operator+=(char ch);

  int GetLength() const;                        // Characters before the terminating NUL.
  BOOL IsEmpty() const;                         // TRUE for "".
  void Empty();                                 // Makes it "" and frees the buffer.
  char GetAt(int i) const;                      // Character i (0 <= i < length).
  void SetAt(int i, char ch);                   // Replaces character i.
  char operator[](int i) const { return GetAt(i); }
  operator LPCTSTR() const { return m_pchData; }  // The characters, NUL-terminated.
  LPCTSTR GetString() const { return m_pchData; }

  int Compare(LPCTSTR s) const;                 // strcmp order: <0, 0, >0.
  int CompareNoCase(LPCTSTR s) const;           // As Compare, letters of the ANSI page folded.
  int Collate(LPCTSTR s) const;                 // By the locale's collation (strcoll).
  int CollateNoCase(LPCTSTR s) const;           // Collation of the lower-case forms.

  // printf formatting with the Windows argument sizes ("l" 32-bit, "I64" 64-bit), see win32::FormatV.
  template <class... Args>
  void Format(LPCTSTR format, const Args&... args) {
    FormatRaw(format, VarArg(args)...);
  }
  // Format with a format string from the string table; empty if id is missing.
  template <class... Args>
  void Format(UINT formatId, const Args&... args) {
    CString f;
    f.LoadString(formatId);
    FormatRaw(f, VarArg(args)...);
  }
  template <class... Args>
  void AppendFormat(LPCTSTR format, const Args&... args) {
    AppendFormatRaw(format, VarArg(args)...);
  }
  void FormatV(LPCTSTR format, va_list args);      // Format from a va_list.
  void AppendFormatV(LPCTSTR format, va_list args);

  int Find(char ch, int start = 0) const;       // Index of ch at or after start, or -1.
  int Find(LPCTSTR sub, int start = 0) const;   // Index of sub at or after start, or -1 ("" finds start).
  int ReverseFind(char ch) const;               // Index of the last ch, or -1.
  int FindOneOf(LPCTSTR set) const;             // Index of the first character in set, or -1.

  CString Mid(int first) const;                 // From first to the end (clipped to the string).
  CString Mid(int first, int count) const;      // count characters from first (clipped).
  CString Left(int count) const;                // The first count characters (clipped).
  CString Right(int count) const;               // The last count characters (clipped).
  CString SpanIncluding(LPCTSTR set) const;     // The leading characters that are in set.
  CString SpanExcluding(LPCTSTR set) const;     // The leading characters that are not in set.

  CString& Trim();                              // Removes leading and trailing white space.
  CString& Trim(char ch);                       // Removes leading and trailing ch.
  CString& Trim(LPCTSTR set);                   // Removes leading and trailing characters of set.
  CString& TrimLeft();
  CString& TrimLeft(char ch);
  CString& TrimLeft(LPCTSTR set);
  CString& TrimRight();
  CString& TrimRight(char ch);
  CString& TrimRight(LPCTSTR set);
  CString& MakeUpper();                         // Letters of the ANSI page to upper case.
  CString& MakeLower();                         // Letters of the ANSI page to lower case.
  CString& MakeReverse();                       // Reverses the characters.

  int Replace(char from, char to);              // Replaces every from; answers how many.
  int Replace(LPCTSTR from, LPCTSTR to);        // Replaces every non-overlapping from; 0 for "".
  int Remove(char ch);                          // Removes every ch; answers how many.
  int Insert(int index, char ch);               // Inserts at index (clipped); answers the new length.
  int Insert(int index, LPCTSTR s);
  int Delete(int index, int count = 1);         // Removes count characters at index; answers the new length.

  LPTSTR GetBuffer(int minLength);              // Writable buffer of at least minLength+1 characters.
  LPTSTR GetBuffer() { return GetBuffer(0); }
  LPTSTR GetBufferSetLength(int length);        // Buffer with the length set to length.
  void ReleaseBuffer(int newLength = -1);       // Ends a GetBuffer; -1 takes the length up to the NUL.
  LPTSTR LockBuffer() { return GetBuffer(0); }  // As GetBuffer (no sharing to stop here).
  void UnlockBuffer() {}
  void FreeExtra();                             // Shrinks the buffer to the length.
  int GetAllocLength() const;                   // Characters the buffer holds without growing.
  void Preallocate(int length);                 // Grows the buffer to hold length characters.

  BOOL LoadString(UINT id);                     // From the default module's string table; FALSE (unchanged) when absent.

  // The value a variadic argument passes: CString as LPCTSTR, others as they are.
  template <class T>
  static decltype(auto) VarArg(const T& v) {
    if constexpr (std::is_same_v<T, CString>)
      return static_cast<LPCTSTR>(v);
    else
      return (v);
  }

 private:
  struct Data;
  Data* GetData() const;
  void Assign(const char* s, int n);
  void Append(const char* s, int n);
  void Reserve(int n);  // capacity of at least n characters, keeping the content
  void SetLength(int n);
  void FormatRaw(LPCTSTR format, ...);
  void AppendFormatRaw(LPCTSTR format, ...);

  char* m_pchData;  // the only member, so the layout is one char pointer
};
static_assert(sizeof(CString) == sizeof(char*));

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCTSTR b);
CString operator+(LPCTSTR a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCTSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCTSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCTSTR b) { return a.Compare(b) != 0; }
inline bool operator!=(LPCTSTR a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCTSTR b) { return a.Compare(b) < 0; }
inline bool operator<(LPCTSTR a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, LPCTSTR b) { return a.Compare(b) > 0; }
inline bool operator>(LPCTSTR a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, LPCTSTR b) { return a.Compare(b) <= 0; }
inline bool operator<=(LPCTSTR a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, LPCTSTR b) { return a.Compare(b) >= 0; }
inline bool operator>=(LPCTSTR a, const CString& b) { return b.Compare(a) <= 0; }

// Hash of the characters, for hashed containers keyed by CString.
template <>
struct std::hash<CString> {
  size_t operator()(const CString& s) const noexcept;
};
