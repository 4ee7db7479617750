/*
 * Converts between time_t, local calendar fields, SYSTEMTIME and FILETIME, and formats times and
 * spans as text. CTime holds one time_t; its field getters and Format break it down in the local
 * zone on each call, so results follow the current zone settings. Formatting first rewrites
 * Windows-style codes for the host strftime, then grows a buffer until the text fits.
 */
#include "mfc/time.h"

#include <cstdio>
#include <string>

#include "win32/clock.h"

namespace {

time_t FromLocal(int year, int month, int day, int hour, int minute, int second, int dst) {
  struct tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // Negative lets mktime decide whether daylight time applies; otherwise the value becomes 0 or 1.
  // mktime also normalises fields, so January 32 becomes February 1.
  tm.tm_isdst = dst < 0 ? -1 : dst > 0;
  return mktime(&tm);
}

// The Windows strftime extras in glibc terms.
std::string HostFormat(const char* f) {
  std::string out;
  for (const char* p = f; *p; ++p) {
    // A "%" at the very end has no code after it and is copied as it is.
    if (*p != '%' || !p[1]) {
      out += *p;
      continue;
    }
    char c = *++p;
    // "%#d" becomes "%-d", which drops the leading zero; "%#x" becomes the long date.
    if (c == '#' && p[1]) {
      char d = *++p;
      if (d == 'x') out += "%A, %B %-d, %Y";
      else if (d == 'c') out += "%A, %B %-d, %Y, %H:%M:%S";
      else if (std::string("dHIjmMSUwWyY").find(d) != std::string::npos) out += std::string("%-") + d;
      else out += std::string("%") + d;
    } else if (c == 'c') {
      out += "%x %X";
    } else {
      out += '%';
      // The code is consumed with its "%", so "%%d" stays a literal percent and a "d".
      out += c;
    }
  }
  return out;
}

CString FormatTm(const struct tm& tm, LPCTSTR format) {
  if (!format || !*format) return CString();
  std::string f = HostFormat(format);
  for (size_t size = 256; size <= 65536; size *= 4) {
    std::string buf(size, '\0');
    size_t n = strftime(buf.data(), buf.size(), f.c_str(), &tm);
    // strftime returns 0 both for a buffer that is too small and for an empty result. A size above
    // 64 times the format length settles it as empty: with a 2-character format, 256 > 128 accepts
    // the first try.
    if (n > 0 || size > f.size() * 64) return CString(buf.c_str(), static_cast<int>(n));
  }
  return CString();
}

}  // namespace

CString CTimeSpan::Format(LPCTSTR format) const {
  CString out;
  if (!format) return out;
  for (const char* p = format; *p; ++p) {
    if (*p != '%' || !p[1]) {
      out += *p;
      continue;
    }
    switch (*++p) {
      case 'D': out.AppendFormat("%I64d", static_cast<LONGLONG>(GetDays())); break;
      case 'H': out.AppendFormat("%02d", static_cast<int>(GetHours())); break;
      case 'M': out.AppendFormat("%02d", static_cast<int>(GetMinutes())); break;
      case 'S': out.AppendFormat("%02d", static_cast<int>(GetSeconds())); break;
      case '%': out += '%'; break;
      // An unknown code is kept, so "%Q" prints as "%Q".
      default: out += '%', out += *p; break;
    }
  }
  return out;
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
    : time_(FromLocal(year, month, day, hour, minute, second, dst)) {}

CTime::CTime(const SYSTEMTIME& st, int dst)
    : time_(FromLocal(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, dst)) {}

CTime::CTime(const FILETIME& ft, int) {
  int64_t t100 = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  // FILETIME counts 100 ns ticks from 1601, time_t seconds from 1970. 116444736000000000 ticks are
  // 11644473600 seconds, which gives 0; fractions of a second are dropped.
  time_ = static_cast<time_t>(t100 / 10000000 - 11644473600LL);
}

CTime CTime::GetCurrentTime() { return CTime(win32::Time()); }

struct tm* CTime::GetLocalTm(struct tm* out) const { return out ? localtime_r(&time_, out) : nullptr; }
struct tm* CTime::GetGmtTm(struct tm* out) const { return out ? gmtime_r(&time_, out) : nullptr; }

namespace {
struct tm Local(time_t t) {
  // Zeroed so that the fields are defined even when localtime_r fails.
  struct tm tm = {};
  localtime_r(&t, &tm);
  return tm;
}
}  // namespace

int CTime::GetYear() const { return Local(time_).tm_year + 1900; }
int CTime::GetMonth() const { return Local(time_).tm_mon + 1; }
int CTime::GetDay() const { return Local(time_).tm_mday; }
int CTime::GetHour() const { return Local(time_).tm_hour; }
int CTime::GetMinute() const { return Local(time_).tm_min; }
int CTime::GetSecond() const { return Local(time_).tm_sec; }
// Sunday is 1 here, while wDayOfWeek in GetAsSystemTime counts it as 0.
int CTime::GetDayOfWeek() const { return Local(time_).tm_wday + 1; }

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const {
  struct tm tm;
  // SYSTEMTIME years run from 1601 to 30827. Outside that range st is left untouched.
  if (!localtime_r(&time_, &tm) || tm.tm_year + 1900 < 1601 || tm.tm_year + 1900 > 30827) return FALSE;
  st.wYear = static_cast<WORD>(tm.tm_year + 1900);
  st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st.wDay = static_cast<WORD>(tm.tm_mday);
  st.wHour = static_cast<WORD>(tm.tm_hour);
  st.wMinute = static_cast<WORD>(tm.tm_min);
  st.wSecond = static_cast<WORD>(tm.tm_sec);
  st.wMilliseconds = 0;
  return TRUE;
}

CString CTime::Format(LPCTSTR format) const { return FormatTm(Local(time_), format); }

CString CTime::FormatGmt(LPCTSTR format) const {
  struct tm tm = {};
  gmtime_r(&time_, &tm);
  return FormatTm(tm, format);
}
