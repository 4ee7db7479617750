/*
 * Turns the text of configuration values into integers, flags, frequencies, orbital positions,
 * times and durations. The parsers share no state: each works on its own text, stores its result
 * after the checks have passed, and otherwise returns false with a message and leaves the result
 * alone. The helpers at the top bound the length of a number and read digits, so later arithmetic
 * stays within range. ParseAirTime builds on ParseUtc for absolute times and on ParseDuration for
 * the offset of a "now" form.
 */
#include "config_values.h"

#include <charconv>
#include <cctype>
#include <ctime>

#include "drivers/ini_document.h"

namespace drivers::config {

namespace {

// Number words longer than this are refused before they are converted: no
// value of the file needs more, and the message need not quote pages of digits.
constexpr size_t kMaxNumberChars = 24;

// The cast matters: tolower has undefined behaviour for a negative char, which a byte above 0x7F
// can be.
std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text as a message quotes it: cut short when overlong.
std::string Quoted(const std::string& text) {
  return "\"" + (text.size() > kMaxNumberChars ? text.substr(0, kMaxNumberChars) + "..." : text) + "\"";
}

bool TooLong(const std::string& text, std::string* msg) {
  if (text.size() <= kMaxNumberChars) return false;
  *msg = Quoted(text) + " is too long for a number";
  return true;
}

// Parses a non-negative decimal with an optional fraction; *end is the index
// after it. The caller bounds the length, so the value stays finite.
bool ParseDecimal(const std::string& s, size_t* end, double* out) {
  size_t i = 0;
  double v = 0;
  // Set by a digit on either side of the point, so ".5" and "5." are accepted but "." alone is
  // not.
  bool any = false;
  while (i < s.size() && IsDigit(s[i])) {
    v = v * 10 + (s[i++] - '0');
    any = true;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < s.size() && IsDigit(s[i])) {
      v += (s[i++] - '0') * scale;
      scale /= 10;
      any = true;
    }
  }
  *end = i;
  *out = v;
  return any;
}

// Digits of text[*i..] into *v while it stays at most max; false (and *i
// past the digits) when there are none or the value goes beyond max.
bool ReadBounded(const std::string& text, size_t* i, int64_t max, int64_t* v) {
  const size_t start = *i;
  bool inRange = true;
  *v = 0;
  for (; *i < text.size() && IsDigit(text[*i]); ++*i) {
    // Tested before multiplying, so *v never has to hold the oversized value. With max 59, "60"
    // has *v = 6 at the second digit and 6 > (59 - 0) / 10 = 5 fails it, while "59" has 5 > (59 -
    // 9) / 10 = 5, which is false, and passes. The loop still consumes the remaining digits, so a
    // caller can tell a bad shape from a number that is too large.
    if (inRange && *v > (max - (text[*i] - '0')) / 10) inRange = false;
    if (inRange) *v = *v * 10 + (text[*i] - '0');
  }
  return *i > start && inRange;
}

// Leaves out zero parts: 5400 gives "1h30m" and 3600 gives "1h". Zero itself gives "0s", because
// out is still empty at the last step.
std::string DurationText(int64_t seconds) {
  std::string out;
  if (seconds >= 3600) out += std::to_string(seconds / 3600) + "h";
  if (seconds % 3600 >= 60) out += std::to_string(seconds % 3600 / 60) + "m";
  if (seconds % 60 || out.empty()) out += std::to_string(seconds % 60) + "s";
  return out;
}

}  // namespace

bool ParseInt(const std::string& text, int64_t lo, int64_t hi, int64_t* out, std::string* msg) {
  // Leading blanks are skipped, but trailing ones are refused below because end then differs from
  // last.
  size_t b = 0;
  while (b < text.size() && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  if (b == text.size()) {
    *msg = "a number is missing";
    return false;
  }
  if (TooLong(text, msg)) return false;
  // Needs at least one character after the prefix. A bare "0x" is read as decimal instead, stops
  // at the 'x' and is refused as not a number.
  const bool hex = text.size() - b > 2 && text[b] == '0' && (text[b + 1] == 'x' || text[b + 1] == 'X');
  const char* first = text.data() + b + (hex ? 2 : 0);
  const char* last = text.data() + text.size();
  // from_chars does not accept a leading '+', so it is stepped over here; digitFirst then refuses
  // a second sign, as in "+-5".
  const bool plus = !hex && *first == '+';
  if (plus) ++first;
  int64_t v = 0;
  // One sign, the decimal's own: from_chars would take a '-' after "0x" or '+' as well.
  const bool digitFirst =
      first < last && (std::isxdigit(static_cast<unsigned char>(*first)) || (!hex && !plus && *first == '-'));
  const auto [end, ec] = digitFirst ? std::from_chars(first, last, v, hex ? 16 : 10)
                                    : std::from_chars_result{first, std::errc::invalid_argument};
  if (ec == std::errc::invalid_argument || end != last) {
    *msg = Quoted(text) + " is not a number";
    return false;
  }
  // The error code has to be checked as well as the limits, since from_chars leaves v at 0 when
  // the number does not fit in 64 bits, and 0 may lie within lo..hi.
  if (ec == std::errc::result_out_of_range || v < lo || v > hi) {
    *msg = text.substr(b) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi);
    return false;
  }
  *out = v;
  return true;
}

bool ParseBool(const std::string& text, bool* out, std::string* msg) {
  std::string t = Lower(text);
  // The whole text has to match; blanks around the word are not trimmed.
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

bool ParseFrequencyKHz(const std::string& text, int64_t bareUnitKHz, int64_t* out, std::string* msg,
                       int64_t maxKHz) {
  if (TooLong(text, msg)) return false;
  size_t end = 0;
  double v = 0;
  if (!ParseDecimal(text, &end, &v)) {
    *msg = "\"" + text + "\" is not a frequency";
    return false;
  }
  // The unit must follow the number directly: a blank between them becomes part of the unit, which
  // is then unknown.
  std::string unit = Lower(text.substr(end));
  double khz;
  // With bareUnitKHz 1000, "474" becomes 474000 kHz; "11.7GHz" becomes 11700000 kHz whatever the
  // bare unit is.
  if (unit.empty()) khz = v * static_cast<double>(bareUnitKHz);
  else if (unit == "hz") khz = v / 1000.0;
  else if (unit == "khz") khz = v;
  else if (unit == "mhz") khz = v * 1000.0;
  else if (unit == "ghz") khz = v * 1000000.0;
  else {
    *msg = "unknown frequency unit \"" + text.substr(end) + "\"";
    return false;
  }
  // Checked before rounding, so 0.6 kHz is refused although it would round to 1.
  if (khz < 1 || khz > static_cast<double>(maxKHz)) {
    *msg = "frequency \"" + text + "\" is out of range";
    return false;
  }
  *out = static_cast<int64_t>(khz + 0.5);
  return true;
}

bool ParseOrbitalPosition(const std::string& text, int* out, std::string* msg) {
  size_t end = 0;
  double v = 0;
  if (TooLong(text, msg)) return false;
  std::string t = Lower(text);
  // Exactly one character may follow the number. ParseDecimal knows no exponents, so the 'e' of
  // "19.2e" is left for this test.
  if (!ParseDecimal(t, &end, &v) || end + 1 != t.size() || (t[end] != 'e' && t[end] != 'w') ||
      v > 180.0) {
    *msg = "\"" + text + "\" is not an orbital position such as 19.2E or 30W";
    return false;
  }
  // Adding 0.5 before the cast rounds to the nearest tenth, so a product slightly below 192 still
  // gives 192 for "19.2E". "30W" ends as -300.
  int tenths = static_cast<int>(v * 10 + 0.5);
  *out = t[end] == 'e' ? tenths : -tenths;
  return true;
}

bool ParseUtc(const std::string& text, int64_t* out, std::string* msg) {
  static const char kShape[] = "dddd-dd-ddTdd:dd:ddZ";
  bool shaped = text.size() == sizeof kShape - 1;
  for (size_t i = 0; shaped && i < text.size(); ++i)
    shaped = kShape[i] == 'd' ? IsDigit(text[i]) : text[i] == kShape[i];
  // Called only once the shape has matched, so stoi sees nothing but digits and cannot throw.
  auto field = [&](size_t at, size_t n) { return std::stoi(text.substr(at, n)); };
  const int y = shaped ? field(0, 4) : 0, mo = shaped ? field(5, 2) : 0, d = shaped ? field(8, 2) : 0;
  const int h = shaped ? field(11, 2) : 0, mi = shaped ? field(14, 2) : 0, s = shaped ? field(17, 2) : 0;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
  // The order protects the table: an unshaped text stops at the first test and a bad month before
  // kDays[mo - 1] is read. February has 29 days in the table, so the leap year test is separate.
  if (!shaped || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || (mo == 2 && d == 29 && !leap) || h > 23 ||
      mi > 59 || s > 59) {
    *msg = Quoted(text) + " is not a UTC time such as 2024-05-03T06:00:00Z";
    return false;
  }
  if (y < 1970 || y > 2037) {
    *msg = Quoted(text) + " is outside the years 1970..2037";
    return false;
  }
  // timegm reads the fields as UTC, so the machine's time zone has no effect. Years count from
  // 1900 and months from 0.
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

bool ParseDuration(const std::string& text, int64_t maxSeconds, int64_t* out, std::string* msg) {
  const std::string shape = Quoted(text) + " is not a duration such as 30m, 1h30m or 1:30:00";
  const std::string tooLong = Quoted(text) + " is longer than " + DurationText(maxSeconds);
  int64_t total = 0;
  size_t i = 0;
  int64_t v = 0;
  if (text.find(':') != std::string::npos) {
    // H:MM:SS
    int64_t h = 0, m = 0, s = 0;
    // The range result is kept for later, so that a malformed text is reported as such before its
    // hours are called too long.
    bool inRange = ReadBounded(text, &i, maxSeconds / 3600, &h);
    // Each index is checked against the size before the character is read. "1:30:00" gives 3600 +
    // 1800 = 5400.
    if (i == 0 || i >= text.size() || text[i++] != ':' || !ReadBounded(text, &i, 59, &m) || i >= text.size() ||
        text[i++] != ':' || !ReadBounded(text, &i, 59, &s) || i != text.size()) {
      *msg = shape;
      return false;
    }
    total = h * 3600 + m * 60 + s;
    if (!inRange || total > maxSeconds) {
      *msg = tooLong;
      return false;
    }
  } else {
    // Numbers each with a unit h, m or s (s when the last has none).
    while (i < text.size()) {
      const size_t start = i;
      const bool inRange = ReadBounded(text, &i, maxSeconds, &v);
      if (i == start) break;
      // A number without a unit can only be the last one, and counts as seconds: "1h30" is 3630,
      // not 5400.
      const char unit = i < text.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(text[i++]))) : 's';
      const int64_t scale = unit == 'h' ? 3600 : unit == 'm' ? 60 : unit == 's' ? 1 : 0;
      if (!scale) {
        // Stepping back to the start of the number makes the check after the loop see unread text
        // and report the shape.
        i = start;
        break;
      }
      // total <= maxSeconds and v <= maxSeconds / scale, so nothing here overflows.
      if (!inRange || v > (maxSeconds - total) / scale) {
        *msg = tooLong;
        return false;
      }
      total += v * scale;
    }
    if (i != text.size() || text.empty()) {
      *msg = shape;
      return false;
    }
  }
  // A zero duration such as "0s" is refused with the shape message.
  if (total <= 0) {
    *msg = shape;
    return false;
  }
  *out = total;
  return true;
}

// Looks at the first three characters only, so "nowhere" also counts; ParseAirTime then refuses it
// for its missing sign.
bool IsNowTime(const std::string& text) { return Lower(text.substr(0, 3)) == "now"; }

bool ParseAirTime(const std::string& text, int64_t startUtc, int64_t* out, std::string* msg) {
  if (!IsNowTime(text)) return ParseUtc(text, out, msg);
  int64_t offset = 0;
  if (text.size() > 3) {
    const char sign = text[3];
    // The duration may be up to 604800 seconds, a week. "now+" leaves an empty duration, which
    // ParseDuration refuses.
    if ((sign != '+' && sign != '-') || !ParseDuration(text.substr(4), 7 * 24 * 3600, &offset, msg)) {
      if (sign == '+' || sign == '-') *msg = Quoted(text) + ": " + *msg;
      else *msg = Quoted(text) + " is not a time such as now, now+1h or now-30m";
      return false;
    }
    // "now-30m" is read as 1800 and becomes -1800 here, since ParseDuration yields positive
    // values.
    if (sign == '-') offset = -offset;
  }
  const int64_t t = startUtc + offset;
  if (t < 0 || t > 2145916799) {  // 2037-12-31T23:59:59Z
    *msg = Quoted(text) + " is outside the years 1970..2037";
    return false;
  }
  *out = t;
  return true;
}

}  // namespace drivers::config
