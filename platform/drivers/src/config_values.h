// Value parsers shared by the sections of hardware.ini. Each answers false
// with a short message for text it does not accept; every number is checked
// against its range while it is read, so no text can overflow it.
#pragma once

#include <cstdint>
#include <string>

namespace drivers::config {

// Decimal or 0x-hex integer within [lo, hi].
bool ParseInt(const std::string& text, int64_t lo, int64_t hi, int64_t* out, std::string* msg);
// yes/no, true/false, on/off, 1/0.
bool ParseBool(const std::string& text, bool* out, std::string* msg);
// A frequency with an optional unit (Hz, kHz, MHz, GHz; decimals allowed)
// into kHz within 1..maxKHz; a bare number is in bareUnitKHz units (1 = kHz, 1000 = MHz).
bool ParseFrequencyKHz(const std::string& text, int64_t bareUnitKHz, int64_t* out, std::string* msg,
                       int64_t maxKHz = 100'000'000);
// "19.2E", "30W", "13E" into tenths of a degree, east positive.
bool ParseOrbitalPosition(const std::string& text, int* out, std::string* msg);
// "2024-05-03T06:00:00Z" (UTC, 1970..2037: the streams' dates run out in 2038) into seconds since 1970.
bool ParseUtc(const std::string& text, int64_t* out, std::string* msg);
// A UTC time as ParseUtc reads it, or "now", "now+1h30m", "now-30m": the air's
// start hour (startUtc) moved by a duration of up to a week.
bool ParseAirTime(const std::string& text, int64_t startUtc, int64_t* out, std::string* msg);
// True when text is a "now" form of ParseAirTime (its case ignored).
bool IsNowTime(const std::string& text);
// "90", "90s", "30m", "1h30m", "1:30:00" into seconds, 1..maxSeconds.
bool ParseDuration(const std::string& text, int64_t maxSeconds, int64_t* out, std::string* msg);

}  // namespace drivers::config
