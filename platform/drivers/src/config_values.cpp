#include "config_values.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "drivers/ini_document.h"

namespace drivers::config {

namespace {

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Parses a non-negative decimal with an optional fraction; *end is the index after it.
bool ParseDecimal(const std::string& s, size_t* end, double* out) {
  size_t i = 0;
  double v = 0;
  bool any = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    v = v * 10 + (s[i++] - '0');
    any = true;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      v += (s[i++] - '0') * scale;
      scale /= 10;
      any = true;
    }
  }
  *end = i;
  *out = v;
  return any;
}

}  // namespace

bool ParseInt(const std::string& text, int64_t lo, int64_t hi, int64_t* out, std::string* msg) {
  if (text.empty()) {
    *msg = "a number is missing";
    return false;
  }
  const char* s = text.c_str();
  char* end = nullptr;
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  long long v = std::strtoll(s, &end, hex ? 16 : 10);
  if (*end != '\0' || end == s) {
    *msg = "\"" + text + "\" is not a number";
    return false;
  }
  if (v < lo || v > hi) {
    *msg = std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi);
    return false;
  }
  *out = v;
  return true;
}

bool ParseBool(const std::string& text, bool* out, std::string* msg) {
  std::string t = Lower(text);
  if (t == "yes" || t == "true" || t == "on" || t == "1") {
    *out = true;
  } else if (t == "no" || t == "false" || t == "off" || t == "0") {
    *out = false;
  } else {
    *msg = "\"" + text + "\" is not yes or no";
    return false;
  }
  return true;
}

bool ParseFrequencyKHz(const std::string& text, int64_t bareUnitKHz, int64_t* out, std::string* msg) {
  size_t end = 0;
  double v = 0;
  if (!ParseDecimal(text, &end, &v)) {
    *msg = "\"" + text + "\" is not a frequency";
    return false;
  }
  std::string unit = Lower(text.substr(end));
  double khz;
  if (unit.empty()) khz = v * static_cast<double>(bareUnitKHz);
  else if (unit == "hz") khz = v / 1000.0;
  else if (unit == "khz") khz = v;
  else if (unit == "mhz") khz = v * 1000.0;
  else if (unit == "ghz") khz = v * 1000000.0;
  else {
    *msg = "unknown frequency unit \"" + text.substr(end) + "\"";
    return false;
  }
  if (khz < 1 || khz > 100e6) {
    *msg = "frequency \"" + text + "\" is out of range";
    return false;
  }
  *out = static_cast<int64_t>(khz + 0.5);
  return true;
}

bool ParseOrbitalPosition(const std::string& text, int* out, std::string* msg) {
  size_t end = 0;
  double v = 0;
  std::string t = Lower(text);
  if (!ParseDecimal(t, &end, &v) || end + 1 != t.size() || (t[end] != 'e' && t[end] != 'w') ||
      v > 180.0) {
    *msg = "\"" + text + "\" is not an orbital position such as 19.2E or 30W";
    return false;
  }
  int tenths = static_cast<int>(v * 10 + 0.5);
  *out = t[end] == 'e' ? tenths : -tenths;
  return true;
}

bool ParseUtc(const std::string& text, int64_t* out, std::string* msg) {
  int y, mo, d, h, mi, s;
  char z = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &z) != 7 ||
      z != 'Z' || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || y < 1970) {
    *msg = "\"" + text + "\" is not a UTC time such as 2024-05-03T06:00:00Z";
    return false;
  }
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  *out = static_cast<int64_t>(timegm(&tm));
  return true;
}

bool ParseDuration(const std::string& text, int64_t* out, std::string* msg) {
  int h, m, s;
  char extra;
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &extra) == 3 && h >= 0 && m >= 0 &&
      m < 60 && s >= 0 && s < 60) {
    *out = h * 3600 + m * 60 + s;
    return true;
  }
  int64_t total = 0;
  size_t i = 0;
  bool any = false;
  while (i < text.size()) {
    size_t start = i;
    int64_t v = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
      v = v * 10 + (text[i++] - '0');
    if (i == start || v > 1000000) break;
    char unit = i < text.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++]))) : 's';
    if (unit == 'h') total += v * 3600;
    else if (unit == 'm') total += v * 60;
    else if (unit == 's') total += v;
    else { any = false; i = start; break; }
    any = true;
  }
  if (!any || i != text.size() || total <= 0) {
    *msg = "\"" + text + "\" is not a duration such as 30m, 1h30m or 1:30:00";
    return false;
  }
  *out = total;
  return true;
}

}  // namespace drivers::config
