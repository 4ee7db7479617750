// The built-in device table: which receiver a device-enumerator entry is, by a
// plain substring of its lower-cased display name. Rows are tested in order;
// each row names the table of the device manager its record goes to, the
// network kind and type bit, and where in that table the record is placed.
#pragma once

#include <cstdint>
#include <string>

// Hardware ids of the maker's capture interfaces, in the lower case of a device
// path (rows 36, 40, 46 and 47).
inline constexpr const char* kUsbHybridCaptureId = "usb#vid_1ae7&pid_0236&mi_00";
inline constexpr const char* kCaptureCardAId = "pci#ven_14f1&dev_8800&subsys_02401ae7&rev_05";
inline constexpr const char* kCaptureCardBId = "pci#ven_14f1&dev_8800&subsys_02461ae7&rev_05";
inline constexpr const char* kCaptureCardCId = "pci#ven_14f1&dev_8800&subsys_02471ae7&rev_05";

enum class DeviceTableKind { kTuner, kCapture, kFrontEnd };  // tables A, B and C of the manager

enum class DeviceInsertion {
  kFront,   // every record moves down one place; the new one becomes the first
  kRanked,  // placed behind the last record whose row ranks above it
  kAppend,  // the next free place
};

struct DeviceTableRow {
  int row;                  // 1..47
  const char* match;        // searched for in the display name; the record's matchString
  const char* otherMatch;   // a second string the row also accepts; null when none
  DeviceTableKind table;
  int32_t networkKind;
  int32_t deviceType;
  DeviceInsertion insertion;
  uint64_t higherRows;      // ranked rows: bit r-1 set for each row r that ranks above this one

  bool RanksBelow(int other) const { return other >= 1 && other <= 64 && (higherRows >> (other - 1)) & 1; }
};

constexpr int kDeviceTableRows = 47;

// Row 1..47; null outside.
const DeviceTableRow* DeviceTableRowAt(int row);
// The first row whose string occurs in a lower-cased display name; null when none.
const DeviceTableRow* MatchDeviceTable(const std::wstring& lowerName);
// The row whose stored string equals a record's matchString (ASCII case ignored); 0 when none.
int DeviceTableRowOf(const std::wstring& matchString);
// Equality of two match strings ignoring the case of A..Z.
bool SameMatchString(const std::wstring& a, const std::wstring& b);
// The stored string of a row as the records keep it; empty outside 1..47.
std::wstring DeviceTableString(int row);
