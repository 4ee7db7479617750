// Programme-guide events: the 584-byte record the receiver layer delivers,
// and the rules by which its time texts become start times and durations.
#pragma once

#include "drivers/epg_event.h"
#include "mfc/time.h"
#include "win32/types.h"

// One record as the driver's source filter fills it; texts end within their fields.
using EpgEvent = drivers::EpgEvent;

// The frame's guide time settings (registry values of the same names).
struct EpgTimeSettings {
  int epgTimeZone = 0;          // "EPG Time Zone": 1 shows times as broadcast, 0 converts GMT to local
  int daylightSaving = 0;       // "DAYLIGHTSAVING": 1 adds the manual hours
  int daylightSavingHours = 1;  // "DAYLIGHTSAVINGTIME": -12 .. 12
  int daylightZoneInfo = 0;     // "DAYLIGHTZONEINFO": not 0 takes the shift from the system zone
};

// Start of an event from its "yy,m,d hh:mm:ss" text: fields out of range read
// as 1, two-digit years below 70 are 20yy, then the daylight and zone shifts.
CTime ParseEpgTime(const char* startTime, const EpgTimeSettings& settings);
// Seconds of an "h:mm:ss" duration text.
int ParseDuration(const char* duration);
// Makes every text of the record end within its field.
void TerminateEpgTexts(EpgEvent& event);
