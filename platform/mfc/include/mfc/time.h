// CTime and CTimeSpan: seconds since 1970 read as local time in the process's
// time zone (win32::SetTimeZone), now from the process clock.
#pragma once

#include <ctime>

#include "mfc/cstring.h"
#include "win32/types.h"

class CTimeSpan {
 public:
  CTimeSpan() = default;
  CTimeSpan(time_t seconds) : span_(seconds) {}
  CTimeSpan(LONG days, int hours, int minutes, int seconds)
      : span_(((static_cast<time_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}

  LONGLONG GetDays() const { return span_ / 86400; }
  LONGLONG GetTotalHours() const { return span_ / 3600; }
  LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }  // 0..23 (signed for negative spans)
  LONGLONG GetTotalMinutes() const { return span_ / 60; }
  LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
  LONGLONG GetTotalSeconds() const { return span_; }
  LONG GetSeconds() const { return static_cast<LONG>(GetTotalSeconds() - GetTotalMinutes() * 60); }
  time_t GetTimeSpan() const { return span_; }
  // %D days, %H hours (2 digits), %M minutes, %S seconds, %% a percent sign.
  CString Format(LPCTSTR format) const;

  CTimeSpan operator+(CTimeSpan o) const { return span_ + o.span_; }
  CTimeSpan operator-(CTimeSpan o) const { return span_ - o.span_; }
  CTimeSpan operator-() const { return -span_; }
  CTimeSpan& operator+=(CTimeSpan o) { return span_ += o.span_, *this; }
  CTimeSpan& operator-=(CTimeSpan o) { return span_ -= o.span_, *this; }
  bool operator==(CTimeSpan o) const { return span_ == o.span_; }
  bool operator!=(CTimeSpan o) const { return span_ != o.span_; }
  bool operator<(CTimeSpan o) const { return span_ < o.span_; }
  bool operator>(CTimeSpan o) const { return span_ > o.span_; }
  bool operator<=(CTimeSpan o) const { return span_ <= o.span_; }
  bool operator>=(CTimeSpan o) const { return span_ >= o.span_; }

 private:
  time_t span_ = 0;
};

class CTime {
 public:
  CTime() = default;
  CTime(time_t t) : time_(t) {}
  // Local time fields; dst 1/0 says whether they are daylight time, -1 lets the zone decide.
  CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
  CTime(const SYSTEMTIME& local, int dst = -1);  // Local fields, as GetLocalTime gives.
  CTime(const FILETIME& utc, int dst = -1);      // A UTC file time (dst is not needed).

  static CTime GetCurrentTime();  // Now, from the process clock.

  time_t GetTime() const { return time_; }
  int GetYear() const;
  int GetMonth() const;      // 1..12
  int GetDay() const;        // 1..31
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday .. 7 = Saturday
  struct tm* GetLocalTm(struct tm* out) const;  // Local fields into *out; null when out is null.
  struct tm* GetGmtTm(struct tm* out) const;
  BOOL GetAsSystemTime(SYSTEMTIME& st) const;   // Local fields; FALSE when out of range.
  // strftime of the local time, with "%#" for numbers without leading zeros and
  // the long date forms %#x and %#c; %c is "%x %X".
  CString Format(LPCTSTR format) const;
  CString FormatGmt(LPCTSTR format) const;      // The same of the UTC time.

  CTime operator+(CTimeSpan s) const { return time_ + s.GetTimeSpan(); }
  CTime operator-(CTimeSpan s) const { return time_ - s.GetTimeSpan(); }
  CTimeSpan operator-(CTime o) const { return time_ - o.time_; }
  CTime& operator+=(CTimeSpan s) { return time_ += s.GetTimeSpan(), *this; }
  CTime& operator-=(CTimeSpan s) { return time_ -= s.GetTimeSpan(), *this; }
  bool operator==(CTime o) const { return time_ == o.time_; }
  bool operator!=(CTime o) const { return time_ != o.time_; }
  bool operator<(CTime o) const { return time_ < o.time_; }
  bool operator>(CTime o) const { return time_ > o.time_; }
  bool operator<=(CTime o) const { return time_ <= o.time_; }
  bool operator>=(CTime o) const { return time_ >= o.time_; }

 private:
  time_t time_ = 0;
};
