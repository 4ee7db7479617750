/*
 * Pins the "now" start times in the hardware configuration to one UTC hour and stores the result
 * in the same file, so that later loads find fixed times. Loading reads the whole text, rewrites
 * its Start values line by line, saves it if something changed and then parses the text in memory.
 * The start hour and the cache folder can each be set through an environment variable.
 */
#include "drivers/air_start.h"

#include <cctype>
#include <cstdlib>
#include <ctime>

#include "config_values.h"
#include "win32/atomic_file.h"
#include "win32/clock.h"
#include "win32/path.h"

namespace drivers {

namespace {

std::string UtcText(int64_t utc) {
  const time_t t = static_cast<time_t>(utc);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Matches only the first five letters; FixLine then demands an equals sign, which rules out longer
// keys.
bool StartsKeyAt(const std::string& line, size_t at) {
  static const char kKey[] = "start";
  for (size_t i = 0; i < 5; ++i) {
    if (at + i >= line.size() || std::tolower(static_cast<unsigned char>(line[at + i])) != kKey[i]) return false;
  }
  return true;
}

// The "now" values of one line's Start= keys and attributes, replaced.
bool FixLine(std::string* line, int64_t startUtc) {
  size_t first = 0;
  while (first < line->size() && IsSpace((*line)[first])) ++first;
  if (first < line->size() && ((*line)[first] == '#' || (*line)[first] == ';')) return false;
  bool changed = false;
  bool quoted = false;  // inside a quoted title or text
  for (size_t at = first; at < line->size(); ++at) {
    if ((*line)[at] == '"') quoted = !quoted;
    // A key counts only outside quotes and at the start of a word, so a title that contains
    // "start=now" stays as it is.
    if (quoted || (at > first && !IsSpace((*line)[at - 1])) || !StartsKeyAt(*line, at)) continue;
    size_t v = at + 5;
    while (v < line->size() && IsSpace((*line)[v])) ++v;
    if (v >= line->size() || (*line)[v] != '=') continue;
    ++v;
    while (v < line->size() && IsSpace((*line)[v])) ++v;
    // The value ends at white space, which includes a carriage return, so CRLF line ends survive
    // the replacement.
    size_t end = v;
    while (end < line->size() && !IsSpace((*line)[end])) ++end;
    const std::string value = line->substr(v, end - v);
    int64_t utc = 0;
    std::string msg;
    if (!config::IsNowTime(value) || !config::ParseAirTime(value, startUtc, &utc, &msg)) continue;
    line->replace(v, end - v, UtcText(utc));
    changed = true;
  }
  return changed;
}

}  // namespace

int64_t AirStartHour() {
  if (const char* fixed = std::getenv("SARNOVITE_AIR_START")) {
    int64_t utc = 0;
    std::string msg;
    if (config::ParseUtc(fixed, &utc, &msg)) return utc;
  }
  const int64_t now = static_cast<int64_t>(win32::Time());
  // Rounds down to the full hour: 7384 becomes 7200.
  return now - now % 3600;
}

bool FixAirStart(std::string* text, int64_t startUtc) {
  std::string out;
  out.reserve(text->size() + 64);
  bool changed = false;
  size_t pos = 0;
  while (pos < text->size()) {
    size_t nl = text->find('\n', pos);
    if (nl == std::string::npos) nl = text->size();
    std::string line = text->substr(pos, nl - pos);
    // FixLine stands first because the short circuit would otherwise skip every line after the
    // first change.
    changed = FixLine(&line, startUtc) || changed;
    out += line;
    if (nl < text->size()) out += '\n';
    // Without a final newline this steps past the end and stops the loop, and no newline is added.
    pos = nl + 1;
  }
  if (changed) *text = std::move(out);
  return changed;
}

bool LoadHomeHardwareConfig(HardwareConfig* out, ConfigError* error) {
  const std::string path = HardwareConfigPath();
  std::string text;
  if (!win32::ReadWholeFile(path, &text)) {
    *error = {path, 0, "", "cannot be read"};
    *out = HardwareConfig{};
    return false;
  }
  // Must run before the parse, so that the parser sees the same fixed times that go to the file.
  if (FixAirStart(&text, AirStartHour())) {
    DWORD err = 0;
    win32::WriteFileAtomic(path, text, &err);  // unwritable: the times hold for this run
  }
  return ParseHardwareConfig(text, path, out, error);
}

std::string AirCacheFolder() {
  const char* shared = std::getenv("SARNOVITE_AIR_CACHE");
  if (shared && *shared) return shared;
  return win32::HomeFolder() + "/Air/cache";
}

}  // namespace drivers
