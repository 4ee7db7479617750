// The process clock (real or virtual) and everything that reads time from it:
// ticks, performance counters, wall-clock time, conversions and time zones.
#pragma once

#include <ctime>
#include <string>

#include "win32/types.h"

namespace win32 {

// Switches this process to the virtual clock (true) or back to the real one.
// The virtual clock starts at the current tick count and wall time and moves
// only through AdvanceClock.
void UseVirtualClock(bool on);
// True while the virtual clock is in use.
bool IsVirtualClock();
// Moves the virtual clock on by ms and wakes every sleeper and waiter whose
// deadline has passed; does nothing on the real clock.
void AdvanceClock(uint64_t ms);
// Sets the virtual wall-clock time (UTC seconds since 1970) without moving ticks.
void SetVirtualTime(time_t utc);
// Number of threads now blocked on a clock deadline (Sleep or a timed wait);
// tests wait for it before they advance the virtual clock.
size_t ClockWaiterCount();
// Blocks (in real time) until at least n threads wait on a clock deadline, or
// timeoutMs of real time passed; true when they do.
bool WaitForClockWaiters(size_t n, uint32_t timeoutMs = 10000);
// As WaitForClockWaiters, counting only waits whose deadline lies ahead of
// the clock: after an advance, true once the threads it woke have done what
// was due and wait again.
bool WaitForClockIdle(size_t n, uint32_t timeoutMs = 10000);

// Milliseconds of the process clock since an arbitrary start (monotonic).
uint64_t ClockMs();
// Nanoseconds of the process clock since the same start.
int64_t ClockNs();
// Wall-clock time in 100 ns units since 1601-01-01 UTC (FILETIME scale).
int64_t WallTime100ns();
// Wall-clock time now, in UTC seconds since 1970 (what time(NULL) would give).
time_t Time();

// Sets the time zone of localtime/mktime/GetTimeZoneInformation by its name in
// the host tz database ("Europe/Berlin"); "" returns to the host's zone.
// False (zone unchanged) when the name is not in the database.
bool SetTimeZone(const std::string& name);
// The name given to SetTimeZone, or "" for the host's zone.
std::string TimeZoneName();

}  // namespace win32

void Sleep(DWORD ms);                                         // Waits on the clock; 0 yields.
DWORD SleepEx(DWORD ms, BOOL alertable);                      // As Sleep; answers 0 (no APCs here).
DWORD GetTickCount();                                         // Clock milliseconds, wrapping at 2^32.
ULONGLONG GetTickCount64();                                   // Clock milliseconds.
DWORD timeGetTime();                                          // Same as GetTickCount.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);           // Clock in 100 ns units; FALSE on null.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* freq);          // 10 MHz; FALSE on null.

void GetSystemTime(LPSYSTEMTIME st);                          // UTC now from the clock.
void GetLocalTime(LPSYSTEMTIME st);                           // Local now in the set zone.
void GetSystemTimeAsFileTime(LPFILETIME ft);                  // UTC now as FILETIME.
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft);  // FALSE, ERROR_INVALID_PARAMETER on bad fields.
BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st);  // FALSE beyond year 30827.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local);  // UTC to local by the zone at that instant.
BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc);  // Local to UTC by the zone's rules.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);  // -1, 0 or 1.

#pragma pack(push, 4)
struct TIME_ZONE_INFORMATION {
  LONG Bias;  // minutes: UTC = local + Bias
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;  // wMonth 0 when the zone has no daylight time
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};
#pragma pack(pop)
typedef TIME_ZONE_INFORMATION* LPTIME_ZONE_INFORMATION;
#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu
#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2

// The set zone this year: biases and the transition rules (wDay = week 1..5 of
// the month, 5 = last; wDayOfWeek 0 = Sunday). Answers TIME_ZONE_ID_* for now.
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tzi);
// UTC to local by the given zone, or the set zone when tzi is null.
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* tzi, const SYSTEMTIME* utc,
                                     LPSYSTEMTIME local);
