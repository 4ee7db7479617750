// When a home's air begins, and where the streams generated for it are kept.
// hardware.ini's Start= values may say "now" ("now+30m", "now-1h"): the hour a
// home is first used, written into its file then so its streams stay valid.
#pragma once

#include <cstdint>
#include <string>

#include "drivers/hardware_config.h"

namespace drivers {

// The hour "now" stands for: $SARNOVITE_AIR_START (a UTC time such as
// 2024-05-03T08:00:00Z) when set, else the current hour of the clock (UTC).
int64_t AirStartHour();

// Replaces every "now" time of text's Start= values by the UTC time it names
// for the start hour startUtc, keeping everything else byte for byte; false
// (text unchanged) when there was none to replace.
bool FixAirStart(std::string* text, int64_t startUtc);

// Loads the home's hardware.ini (HardwareConfigPath). A file that still says
// "now" first gets the concrete times of AirStartHour written into it.
bool LoadHomeHardwareConfig(HardwareConfig* out, ConfigError* error);

// Folder of the generated streams: $SARNOVITE_AIR_CACHE, else the home's
// Air/cache. The streams depend only on their descriptions, so homes may share it.
std::string AirCacheFolder();

}  // namespace drivers
