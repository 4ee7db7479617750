// Reading "satellite.dll": little-endian words and fixed fields, stopping at
// the end of the data whatever a count in it says.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mfc/cstring.h"
#include "satellite/SatelliteDatabase.h"

namespace satellite_db {

constexpr int kNameFieldSize = 20;
constexpr int kReservedFieldSize = 20;
constexpr int kRecordSize = 60;
constexpr int kLinkOffset = 56;

// A plain OK box with the language text of the key.
void ShowLanguageText(const char* key);

uint32_t GetWord(const uint8_t* bytes, int offset);
void PutWord(uint8_t* bytes, int offset, uint32_t value);

// A satellite's name field as the readers see it: the four characters in
// front of the first ".ls" are the position, what stands before the one
// character ahead of them is the name. A field without ".ls" (or with fewer
// than four characters in front of it) has no position; its name is the field.
struct NameField {
  explicit NameField(const uint8_t* field);
  CString DisplayForm() const;  // "<name>  (<position>)"
  // The position equals the first four characters of the argument, exactly.
  bool HasPosition(const CString& position) const;

  CString name;
  bool hasPosition = false;
  char position[5] = {};  // the four characters as stored, NUL-terminated
};

class DatabaseFile {
 public:
  explicit DatabaseFile(const CString& path);
  ~DatabaseFile();
  DatabaseFile(const DatabaseFile&) = delete;
  DatabaseFile& operator=(const DatabaseFile&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  bool Read(void* out, size_t n);  // false, reading nothing, when fewer bytes remain
  bool ReadWord(uint32_t* value);
  bool Skip(uint64_t n);

  // Walks the satellites in file order: visit(nameField, recordCount) is called
  // with the file at the satellite's first record and returns true to stop
  // there; the records of a satellite it passes are skipped. A group count of
  // 0 or less holds nothing.
  template <class Visit>
  void WalkSatellites(Visit visit) {
    uint32_t groups = 0;
    if (!ReadWord(&groups) || static_cast<int32_t>(groups) <= 0) return;
    for (uint32_t g = 0; g < groups; ++g) {
      uint8_t groupName[kNameFieldSize];
      uint32_t satellites = 0;
      if (!Read(groupName, sizeof groupName) || !ReadWord(&satellites)) return;
      for (uint32_t s = 0; s < satellites; ++s) {
        uint8_t name[kNameFieldSize];
        uint32_t records = 0;
        if (!Read(name, sizeof name) || !Skip(kReservedFieldSize) || !ReadWord(&records)) return;
        if (visit(name, records)) return;
        if (!Skip(uint64_t{records} * kRecordSize)) return;
      }
    }
  }

 private:
  FILE* file_ = nullptr;
  uint64_t left_ = 0;  // bytes from here to the end of the file
};

using Record = std::array<uint8_t, kRecordSize>;

}  // namespace satellite_db

// The file as one editing operation holds it.

struct CSatelliteDatabase::LoadedDatabase {
  struct Satellite {
    uint8_t name[satellite_db::kNameFieldSize];
    uint8_t reserved[satellite_db::kReservedFieldSize];
    std::vector<satellite_db::Record> records;
  };
  struct Group {
    uint8_t name[satellite_db::kNameFieldSize];
    std::vector<Satellite> satellites;
  };
  std::vector<Group> groups;

  // The satellites whose name field holds the position, in file order, until visit returns true.
  template <class Visit>
  void EachWithPosition(const CString& position, Visit visit) {
    for (Group& group : groups)
      for (Satellite& satellite : group.satellites)
        if (satellite_db::NameField(satellite.name).HasPosition(position) && visit(satellite)) return;
  }
};
