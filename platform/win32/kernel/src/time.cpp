// Calendar conversions and the time zone. The zone is the host C library's
// (TZ set to a tz database name), so localtime and mktime follow it too.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "win32/clock.h"

namespace {

// Converts between 100 ns counts from 1601, calendar fields and local time. FILETIME and
// SYSTEMTIME values meet in one signed 64-bit count, and the day arithmetic below turns it into
// dates and back without the C library. Zone offsets come from localtime_r and mktime, so they
// depend on the TZ variable that SetTimeZone changes. GetTimeZoneInformation condenses the zone's
// DST changes into month-and-weekday rules, and SystemTimeToTzSpecificLocalTime turns such rules
// back into instants.
constexpr int64_t kUnixTo1601 = 116444736000000000LL;
constexpr int64_t k100nsPerSec = 10000000;

std::mutex g_zoneLock;
std::string g_zoneName;
bool g_savedHostTz = false;
bool g_hostHadTz = false;
std::string g_hostTz;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counting years from March puts the leap day last. For 1970-01-01 the year becomes 1969, era 4,
  // yoe 369 and doy 306, so doe is 135080; 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, on the same March-based years. Day 0 becomes 719468: era 4, doe
// 135080, yoe 369, doy 306, mp 10, which comes out as 1 January; the year gains 1 in January and
// February.
void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(int64_t y, unsigned m) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// 0 = Sunday.
unsigned WeekDay(int64_t days) { return static_cast<unsigned>(((days % 7) + 11) % 7); }

int64_t FileTimeValue(const FILETIME& ft) {
  // Counts with the top bit set come out negative, which FileTimeToSystemTime relies on to reject
  // them.
  return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

void SetFileTime(int64_t v, FILETIME* ft) {
  ft->dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(v) & 0xFFFFFFFFu);
  ft->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(v) >> 32);
}

// 100 ns since 1601 of a SYSTEMTIME; false on fields out of range.
bool SystemTimeValue(const SYSTEMTIME& st, int64_t* v) {
  // The month test must precede DaysInMonth, which uses the month as an array index. wDayOfWeek is
  // not looked at.
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 ||
      st.wSecond > 59 || st.wMilliseconds > 999)
    return false;
  int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay);
  int64_t secs = days * 86400 + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
  *v = secs * k100nsPerSec + st.wMilliseconds * 10000LL + kUnixTo1601;
  return true;
}

void ValueToSystemTime(int64_t v, SYSTEMTIME* st) {
  int64_t t = v - kUnixTo1601;
  // This division and the one for days round down, so instants before 1970 keep a non-negative
  // remainder. One tick before 1970 gives secs -1, rem100 9999999, days -1 and sod 86399: 31
  // December 1969, 23:59:59.999.
  int64_t secs = t >= 0 ? t / k100nsPerSec : -((-t + k100nsPerSec - 1) / k100nsPerSec);
  int64_t rem100 = t - secs * k100nsPerSec;
  int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  int64_t sod = secs - days * 86400;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, &y, &m, &d);
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  st->wDayOfWeek = static_cast<WORD>(WeekDay(days));
  st->wHour = static_cast<WORD>(sod / 3600);
  st->wMinute = static_cast<WORD>(sod / 60 % 60);
  st->wSecond = static_cast<WORD>(sod % 60);
  st->wMilliseconds = static_cast<WORD>(rem100 / 10000);
}

// The zone's offset east of UTC (seconds) and DST flag at a UTC instant.
void ZoneAt(time_t t, long* gmtoff, bool* dst) {
  struct tm tm;
  localtime_r(&t, &tm);
  *gmtoff = tm.tm_gmtoff;
  *dst = tm.tm_isdst > 0;
}

void Widen(const char* s, WCHAR* out, size_t n) {
  size_t i = 0;
  for (; s && s[i] && i + 1 < n; ++i) out[i] = static_cast<unsigned char>(s[i]);
  out[i] = 0;
}

// A transition as a SYSTEMTIME rule: local wall time (in the old offset) on
// the n-th (5 = last) weekday of the month.
SYSTEMTIME RuleOf(time_t t0, long oldOff) {
  SYSTEMTIME st{};
  // t0 is the first second under the new offset, so adding the old one gives the clock reading at
  // which the change falls: 01:00 UTC with 3600 reads 02:00.
  ValueToSystemTime((static_cast<int64_t>(t0) + oldOff) * k100nsPerSec + kUnixTo1601, &st);
  SYSTEMTIME r{};
  r.wMonth = st.wMonth;
  r.wDayOfWeek = st.wDayOfWeek;
  // A day with no same weekday after it in the month is written as 5, even if it is only the
  // fourth. In a 31-day month, days 29 and 25 both give 5, and day 8 gives 2.
  r.wDay = static_cast<WORD>(st.wDay + 7 > static_cast<int>(DaysInMonth(st.wYear, st.wMonth))
                                 ? 5
                                 : (st.wDay - 1) / 7 + 1);
  r.wHour = st.wHour;
  r.wMinute = st.wMinute;
  return r;
}

// The day of month of a rule in a year.
unsigned RuleDay(int64_t year, const SYSTEMTIME& rule) {
  unsigned first = WeekDay(DaysFromCivil(year, rule.wMonth, 1));
  // Week 5 can run past the month and is then pulled back by 7. For a Sunday rule in a 28-day
  // February that starts on a Sunday, 1 + 0 + 28 = 29 becomes 22.
  unsigned day = 1 + (rule.wDayOfWeek + 7 - first) % 7 + (rule.wDay - 1) * 7u;
  while (day > DaysInMonth(year, rule.wMonth)) day -= 7;
  return day;
}

// UTC seconds of a rule's local time in a year, the local time being at biasMin.
int64_t RuleInstant(int64_t year, const SYSTEMTIME& rule, LONG biasMin) {
  int64_t days = DaysFromCivil(year, rule.wMonth, RuleDay(year, rule));
  // The bias is the minutes to add to local time to reach UTC: 02:00 at -60 is 01:00 UTC.
  return days * 86400 + rule.wHour * 3600 + rule.wMinute * 60 + static_cast<int64_t>(biasMin) * 60;
}

}  // namespace

namespace win32 {

bool SetTimeZone(const std::string& name) {
  std::lock_guard<std::mutex> g(g_zoneLock);
  // The host's TZ is saved once, before the first change to it, so an empty name can restore it
  // later, including the case where it was unset.
  if (!g_savedHostTz) {
    const char* tz = std::getenv("TZ");
    g_hostHadTz = tz != nullptr;
    if (tz) g_hostTz = tz;
    g_savedHostTz = true;
  }
  if (name.empty()) {
    if (g_hostHadTz)
      setenv("TZ", g_hostTz.c_str(), 1);
    else
      unsetenv("TZ");
  } else {
    // Both refusals come before setenv, so a refused name leaves TZ and g_zoneName as they were.
    if (name.find("..") != std::string::npos || name[0] == '/') return false;
    const char* dir = std::getenv("TZDIR");
    std::string path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + name;
    struct stat sb;
    if (stat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return false;
    setenv("TZ", (":" + name).c_str(), 1);
  }
  tzset();
  g_zoneName = name;
  return true;
}

std::string TimeZoneName() {
  std::lock_guard<std::mutex> g(g_zoneLock);
  return g_zoneName;
}

}  // namespace win32

void GetSystemTime(LPSYSTEMTIME st) {
  if (st) ValueToSystemTime(win32::WallTime100ns(), st);
}

void GetLocalTime(LPSYSTEMTIME st) {
  if (!st) return;
  FILETIME utc, local;
  GetSystemTimeAsFileTime(&utc);
  FileTimeToLocalFileTime(&utc, &local);
  ValueToSystemTime(FileTimeValue(local), st);
}

void GetSystemTimeAsFileTime(LPFILETIME ft) {
  if (ft) SetFileTime(win32::WallTime100ns(), ft);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
  int64_t v;
  if (!st || !ft || !SystemTimeValue(*st, &v)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SetFileTime(v, ft);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
  // The largest SYSTEMTIME is the end of year 30827.
  if (!ft || !st || FileTimeValue(*ft) < 0 || FileTimeValue(*ft) > 0x7FFF35F4F06C7FFFLL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ValueToSystemTime(FileTimeValue(*ft), st);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local) {
  if (!utc || !local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t v = FileTimeValue(*utc);
  long off;
  bool dst;
  ZoneAt(static_cast<time_t>((v - kUnixTo1601) / k100nsPerSec), &off, &dst);
  SetFileTime(v + static_cast<int64_t>(off) * k100nsPerSec, local);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc) {
  SYSTEMTIME st;
  if (!local || !utc || !FileTimeToSystemTime(local, &st)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct tm tm {};
  tm.tm_year = st.wYear - 1900;
  tm.tm_mon = st.wMonth - 1;
  tm.tm_mday = st.wDay;
  tm.tm_hour = st.wHour;
  tm.tm_min = st.wMinute;
  tm.tm_sec = st.wSecond;
  // Lets mktime decide from the zone whether DST applies at that wall time.
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  // mktime works in whole seconds, so the milliseconds are added back; ticks below a millisecond
  // were lost in the SYSTEMTIME.
  SetFileTime(static_cast<int64_t>(t) * k100nsPerSec + st.wMilliseconds * 10000LL + kUnixTo1601, utc);
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  // Unsigned, so counts with the top bit set sort last instead of first.
  uint64_t x = FileTimeValue(*a), y = FileTimeValue(*b);
  return x < y ? -1 : x > y ? 1 : 0;
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tzi) {
  if (!tzi) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  *tzi = TIME_ZONE_INFORMATION{};
  time_t now = win32::Time();
  long nowOff;
  bool nowDst;
  ZoneAt(now, &nowOff, &nowDst);
  SYSTEMTIME st;
  GetSystemTime(&st);
  int64_t yearStart = DaysFromCivil(st.wYear, 1, 1) * 86400;
  int64_t yearEnd = DaysFromCivil(st.wYear + 1, 1, 1) * 86400;

  // Find this year's DST changes by daily steps, then to the second.
  long stdOff = nowOff, dstOff = nowOff;
  bool found = false;
  long prevOff;
  bool prevDst;
  ZoneAt(static_cast<time_t>(yearStart), &prevOff, &prevDst);
  for (int64_t t = yearStart + 86400; t <= yearEnd; t += 86400) {
    long off;
    bool dst;
    ZoneAt(static_cast<time_t>(t), &off, &dst);
    if (dst != prevDst) {
      int64_t lo = t - 86400, hi = t;  // dst(lo) == prevDst, dst(hi) == dst
      // Halving a day's 86400 seconds takes about 17 steps and leaves hi as the first second of
      // the new state.
      while (hi - lo > 1) {
        int64_t mid = lo + (hi - lo) / 2;
        long o;
        bool d;
        ZoneAt(static_cast<time_t>(mid), &o, &d);
        (d == prevDst ? lo : hi) = mid;
      }
      if (dst) {
        tzi->DaylightDate = RuleOf(static_cast<time_t>(hi), prevOff);
        dstOff = off;
        stdOff = prevOff;
      } else {
        tzi->StandardDate = RuleOf(static_cast<time_t>(hi), prevOff);
        stdOff = off;
        dstOff = prevOff;
      }
      found = true;
    }
    prevOff = off;
    prevDst = dst;
  }
  if (!found) {
    tzi->StandardDate = SYSTEMTIME{};
    tzi->DaylightDate = SYSTEMTIME{};
  }
  // Offsets count seconds east, while biases count minutes west. For 3600 in winter and 7200 in
  // summer, Bias is -60 and DaylightBias, which is relative to it, is also -60.
  tzi->Bias = static_cast<LONG>(-stdOff / 60);
  tzi->StandardBias = 0;
  tzi->DaylightBias = found ? static_cast<LONG>(-(dstOff - stdOff) / 60) : 0;
  Widen(tzname[0], tzi->StandardName, 32);
  Widen(tzname[1], tzi->DaylightName, 32);
  // A year without a DST change reports no DST state, whatever nowDst says.
  if (!found) return TIME_ZONE_ID_UNKNOWN;
  return nowDst ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* tzi, const SYSTEMTIME* utc,
                                     LPSYSTEMTIME local) {
  int64_t v;
  if (!utc || !local || !SystemTimeValue(*utc, &v)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!tzi) {
    FILETIME u, l;
    SetFileTime(v, &u);
    FileTimeToLocalFileTime(&u, &l);
    ValueToSystemTime(FileTimeValue(l), local);
    return TRUE;
  }
  LONG bias = tzi->Bias + tzi->StandardBias;
  // A month of 0 in either date means no DST rule, and the standard bias holds all year.
  if (tzi->DaylightDate.wMonth != 0 && tzi->StandardDate.wMonth != 0) {
    int64_t secs = (v - kUnixTo1601) / k100nsPerSec;
    // The start is given in standard local time, the end in daylight local time.
    int64_t start = RuleInstant(utc->wYear, tzi->DaylightDate, tzi->Bias + tzi->StandardBias);
    int64_t end = RuleInstant(utc->wYear, tzi->StandardDate, tzi->Bias + tzi->DaylightBias);
    // In the south DST spans the new year, so start lies after end. With start in October and end
    // in April, January is outside [end, start) and is DST; July is inside and is not.
    bool dst = start < end ? (secs >= start && secs < end) : !(secs >= end && secs < start);
    if (dst) bias = tzi->Bias + tzi->DaylightBias;
  }
  ValueToSystemTime(v - static_cast<int64_t>(bias) * 60 * k100nsPerSec, local);
  return TRUE;
}
