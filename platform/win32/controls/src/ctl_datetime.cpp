// "SysDateTimePick32": a date or time value (local now at creation), the
// optional "none" state, a range, the display text in the style's format or a
// custom one, and DTN_DATETIMECHANGE when the user changes it.
#include <cstdio>
#include <tuple>

#include "ctl_internal.h"
#include "win32/clock.h"

namespace win32::ctl {
namespace {

// Keeps one date-time picker per window: a current value, an optional "none" state and a range,
// from which the display text is derived. Programmatic and user changes both pass through
// SetValue, which validates, clamps, recomputes the weekday and calls Refresh to rewrite the text.
// Only the user path then notifies the parent. The state object is made at WM_NCCREATE and freed
// at WM_NCDESTROY, and messages outside that span get default handling.
struct PickerState {
  SYSTEMTIME st{};
  bool none = false;
  DWORD rangeFlags = 0;
  SYSTEMTIME range[2]{};
  std::string format;  // empty: the style's
};

const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// Needs m in 1..12, as it indexes the table with m - 1. 1900 is not a leap year, 2000 is.
int DaysInMonth(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : d[m - 1];
}

// The order of the tests matters: the month is proved to be 1..12 before DaysInMonth uses it as an
// index.
bool ValidTime(const SYSTEMTIME& t) {
  return t.wYear >= 1601 && t.wYear <= 9999 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
         t.wDay <= DaysInMonth(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60;
}

// January and February count as months of the year before, so a leap day falls at the end of the
// counted year. For 29 February 2024, y becomes 2023 and the sum 2023 + 505 - 20 + 5 + 3 + 29 =
// 2545, which leaves 4: Thursday.
WORD DayOfWeek(int y, int m, int d) {  // Sakamoto's method, Sunday = 0
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return static_cast<WORD>((y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7);
}

// Orders times field by field, year first. Weekday and milliseconds stay out, so a stale weekday
// can't affect a range check.
auto Key(const SYSTEMTIME& t) { return std::make_tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond); }

// Walks the format in runs of one repeated letter, the run length choosing the form: with "h:mm:ss
// tt", 13:05:09 gives "1:05:09 PM". Letters with no case of their own are copied as they are.
std::string Format(const SYSTEMTIME& t, const std::string& f) {
  std::string out;
  for (size_t i = 0; i < f.size();) {
    char c = f[i];
    size_t n = 1;
    while (i + n < f.size() && f[i + n] == c) ++n;
    char buf[16];
    auto num = [&](int v, int width) {
      std::snprintf(buf, sizeof buf, width == 2 ? "%02d" : "%d", v);
      out += buf;
    };
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    int h12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
    switch (c) {
      case 'd':
        if (n <= 2) num(t.wDay, static_cast<int>(n));
        else out += n == 3 ? std::string(kDays[t.wDayOfWeek % 7], 3) : kDays[t.wDayOfWeek % 7];
        break;
      case 'M':
        if (n <= 2) num(t.wMonth, static_cast<int>(n));
        else out += n == 3 ? std::string(kMonths[(t.wMonth + 11) % 12], 3) : kMonths[(t.wMonth + 11) % 12];
        break;
      case 'y':
        if (n <= 2) num(t.wYear % 100, n == 1 ? 1 : 2);
        else num(t.wYear, 4);
        break;
      case 'h': num(h12, n >= 2 ? 2 : 1); break;
      case 'H': num(t.wHour, n >= 2 ? 2 : 1); break;
      case 'm': num(t.wMinute, n >= 2 ? 2 : 1); break;
      case 's': num(t.wSecond, n >= 2 ? 2 : 1); break;
      case 't': out += n >= 2 ? (t.wHour < 12 ? "AM" : "PM") : (t.wHour < 12 ? "A" : "P"); break;
      // Quoted text is copied without its quotes, and n is reset to skip both of them. With no
      // closing quote the rest of the format is literal and i ends past the size, which stops the
      // loop.
      case '\'': {
        size_t end = f.find('\'', i + 1);
        if (end == std::string::npos) end = f.size();
        out += f.substr(i + 1, end - i - 1);
        n = end - i + 1;
        break;
      }
      default: out.append(n, c);
    }
    i += n;
  }
  return out;
}

// A custom format wins over the style. The style values share bits, so each test compares a whole
// mask: the century format contains the long-date bit and would otherwise pass for a long date.
std::string FormatOf(HWND h, const PickerState* s) {
  if (!s->format.empty()) return s->format;
  DWORD st = Style(h);
  if ((st & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return "h:mm:ss tt";
  if ((st & DTS_SHORTDATECENTURYFORMAT) == DTS_LONGDATEFORMAT) return "dddd, MMMM d, yyyy";
  return "M/d/yyyy";
}

void Refresh(HWND h, PickerState* s) {
  std::string t = s->none ? std::string() : Format(s->st, FormatOf(h, s));
  // Goes straight to DefWindowProc because DateTimeProc refuses WM_SETTEXT.
  DefWindowProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
  InvalidateRect(h, nullptr, FALSE);
}

// Returns FALSE and leaves the state alone when the flag or time is unusable, or when "none" is
// asked for without DTS_SHOWNONE. Going to "none" keeps the last value in st.
BOOL SetValue(HWND h, PickerState* s, WPARAM flag, const SYSTEMTIME* st) {
  if (flag == GDT_NONE) {
    if (!(Style(h) & DTS_SHOWNONE)) return FALSE;
    s->none = true;
    Refresh(h, s);
    return TRUE;
  }
  if (flag != GDT_VALID || !st || !ValidTime(*st)) return FALSE;
  // Works on a copy, since st may point at s->st itself, as it does from DTM_SETRANGE.
  SYSTEMTIME t = *st;
  // The time of day counts too: with a maximum of 31 December at 00:00, 08:00 on that day is
  // pulled back to midnight.
  if ((s->rangeFlags & GDTR_MIN) && Key(t) < Key(s->range[0])) t = s->range[0];
  if ((s->rangeFlags & GDTR_MAX) && Key(t) > Key(s->range[1])) t = s->range[1];
  t.wDayOfWeek = DayOfWeek(t.wYear, t.wMonth, t.wDay);
  s->st = t;
  s->none = false;
  Refresh(h, s);
  return TRUE;
}

}  // namespace

LRESULT CALLBACK DateTimeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* n = MakeState<PickerState>(h);
    GetLocalTime(&n->st);
    n->st.wMilliseconds = 0;
  }
  auto* s = StateOf<PickerState>(h);
  // Covers messages that arrive before WM_NCCREATE or after the state is freed.
  if (!s) return DefWindowProc(h, msg, wp, lp);
  switch (msg) {
    case WM_NCDESTROY:
      FreeState<PickerState>(h);
      return DefWindowProc(h, msg, wp, lp);
    case WM_CREATE:
      Refresh(h, s);
      return 0;
    case WM_SETTEXT:
      return FALSE;  // the text follows the value
    case DTM_GETSYSTEMTIME:
      if (!lp) return GDT_ERROR;
      // The caller's buffer is left untouched in the "none" state.
      if (s->none) return GDT_NONE;
      *reinterpret_cast<SYSTEMTIME*>(lp) = s->st;
      return GDT_VALID;
    case DTM_SETSYSTEMTIME:
      return SetValue(h, s, wp, reinterpret_cast<const SYSTEMTIME*>(lp));
    case DTM_SETRANGE: {
      auto* r = reinterpret_cast<const SYSTEMTIME*>(lp);
      if (!r) return FALSE;
      s->rangeFlags = static_cast<DWORD>(wp) & (GDTR_MIN | GDTR_MAX);
      // Both entries are read whatever the flags say, so lp must point at two SYSTEMTIMEs. The
      // flags decide which bound applies.
      s->range[0] = r[0];
      s->range[1] = r[1];
      // Pulls the current value into the new range at once, without notifying the parent.
      if (!s->none) SetValue(h, s, GDT_VALID, &s->st);
      return TRUE;
    }
    case DTM_GETRANGE: {
      auto* r = reinterpret_cast<SYSTEMTIME*>(lp);
      if (r) {
        r[0] = s->range[0];
        r[1] = s->range[1];
      }
      return s->rangeFlags;
    }
    case DTM_SETFORMAT:
      s->format = lp ? reinterpret_cast<LPCSTR>(lp) : "";
      Refresh(h, s);
      return TRUE;
    // Unlike DTM_SETSYSTEMTIME, a successful set here is reported to the parent. The value is sent
    // after clamping, so it may differ from the one passed in.
    case kDtmUserSet: {
      if (!SetValue(h, s, wp, reinterpret_cast<const SYSTEMTIME*>(lp))) return FALSE;
      NMDATETIMECHANGE nm{};
      nm.dwFlags = s->none ? GDT_NONE : GDT_VALID;
      nm.st = s->st;
      Notify(h, &nm.nmhdr, DTN_DATETIMECHANGE);
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      SetFocus(h);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT:
      return Paint(h, msg, wp, lp);
  }
  return DefControlProc(h, msg, wp, lp);
}

}  // namespace win32::ctl
