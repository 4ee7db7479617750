// The telephone country calling code of the user's locale, the scan pages'
// default country.
#pragma once

#include <cstdint>

struct CountryCodeRow {
  uint32_t geoId;        // the system's geographical location id
  uint32_t callingCode;  // ITU-T E.164 country code, 0 where there is none
  const char* name;
};

// The table, Afghanistan first and Uzbekistan last.
const CountryCodeRow* CountryCodeTable(int* count);

// GetCountryCodeFromGeo on XP and Vista and later, else GetCountryCodeFromLocale; 0 when unknown.
int GetCountryCode();
// The calling code of HKCU "Control Panel\International\Geo" "Nation"; 0 when missing or unknown.
int GetCountryCodeFromGeo();
// HKCU "Control Panel\International" "iCountry" as a number; 0 when missing.
int GetCountryCodeFromLocale();
