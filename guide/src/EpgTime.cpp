/*
 * Turns the guide's time texts into start times and seconds, and terminates the texts of a record.
 * Both parsers cut their text with Piece, which moves a position forward, so fields must be taken
 * in order; a missing field reads as 0. The zone and daylight shifts come last, on the finished
 * time value.
 */
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "guide/EpgEvent.h"
#include "win32/clock.h"

namespace {

// atoi without its overflow: out-of-range texts saturate.
int Number(const std::string& s) {
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// The text before the first sep at or after pos; pos moves past that sep (or to the end).
std::string Piece(const std::string& text, size_t& pos, char sep) {
  size_t end = text.find(sep, pos);
  std::string piece = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
  pos = end == std::string::npos ? text.size() : end + 1;
  return piece;
}

int InRange(int v, int lo, int hi) { return v < lo || v > hi ? 1 : v; }

template <size_t N>
void EndField(char (&field)[N]) {
  field[N - 1] = '\0';
}

}  // namespace

CTime ParseEpgTime(const char* startTime, const EpgTimeSettings& settings) {
  const std::string text = startTime ? startTime : "";
  size_t pos = 0;
  std::string year = Piece(text, pos, ',');
  while (!year.empty() && year.back() == ' ') year.pop_back();
  if (year.size() > 2) year = year.substr(year.size() - 2);
  int month = Number(Piece(text, pos, ','));
  while (pos < text.size() && text[pos] == ' ') ++pos;
  int day = Number(Piece(text, pos, ' '));
  while (pos < text.size() && text[pos] == ' ') ++pos;
  std::string clock = text.substr(pos);
  size_t cpos = 0;
  int hour = Number(Piece(clock, cpos, ':'));
  int minute = Number(Piece(clock, cpos, ':'));
  size_t lastColon = clock.rfind(':');
  int second = lastColon == std::string::npos ? 0 : Number(clock.substr(lastColon + 1));

  int yy = Number(year);
  std::tm tm{};
  // tm_year counts from 1900: 24 means 2024 and is stored as 124, while 98 stays 98.
  tm.tm_year = (yy < 70 ? 2000 + yy : 1900 + yy) - 1900;
  tm.tm_mon = InRange(month, 1, 12) - 1;
  tm.tm_mday = InRange(day, 1, 31);
  tm.tm_hour = InRange(hour, 0, 23);
  tm.tm_min = InRange(minute, 0, 59);
  tm.tm_sec = InRange(second, 0, 59);
  // mktime reads the fields as local time; -1 lets it decide whether daylight time applies on that
  // date.
  tm.tm_isdst = -1;
  time_t t = std::mktime(&tm);

  TIME_ZONE_INFORMATION tzi{};
  GetTimeZoneInformation(&tzi);
  time_t shift = 0;
  if (settings.daylightSaving == 1) {
    int hours = settings.daylightSavingHours < -12 ? -12 : settings.daylightSavingHours > 12 ? 12 : settings.daylightSavingHours;
    shift = static_cast<time_t>(hours) * 3600;
  }
  // Replaces the manual hours instead of adding to them. A DaylightBias of -60 minutes gives +3600
  // seconds.
  if (settings.daylightZoneInfo != 0) shift = -static_cast<time_t>(tzi.DaylightBias) * 60;
  t += shift;
  // Bias is UTC minus local time in minutes: at UTC+1 it is -60, which adds an hour.
  if (settings.epgTimeZone == 0) t -= static_cast<time_t>(tzi.Bias) * 60;
  return CTime(t);
}

int ParseDuration(const char* duration) {
  const std::string text = duration ? duration : "";
  size_t pos = 0;
  int hours = Number(Piece(text, pos, ':'));
  int minutes = Number(Piece(text, pos, ':'));
  size_t last = text.rfind(':');
  int seconds = last == std::string::npos ? 0 : Number(text.substr(last + 1));
  // Parts are not range-checked: "0:90:00" gives 5400. The sum is 64-bit because saturated hours
  // times 3600 would overflow an int.
  long long total = hours * 3600LL + minutes * 60LL + seconds;
  return total > INT_MAX ? INT_MAX : total < INT_MIN ? INT_MIN : static_cast<int>(total);
}

// A text that fills its field loses its last character; a shorter one is unchanged.
void TerminateEpgTexts(EpgEvent& event) {
  EndField(event.startTime);
  EndField(event.duration);
  EndField(event.title);
  EndField(event.description);
}
