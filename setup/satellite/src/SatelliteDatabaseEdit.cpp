// The editing operations: the whole file is loaded, changed and written back
// through a temporary file, so a full disk or a crash keeps the old one.
#include <string>

#include "SatelliteDatabaseFile.h"
#include "app/MainFrame.h"
#include "satellite/SatelliteDatabase.h"
#include "win32/atomic_file.h"

using namespace satellite_db;

namespace {

// The modulation is left out, so two records that differ only in it count as the same carrier.
bool SameCarrier(const Record& record, const TransponderValues& values) {
  return GetWord(record.data(), 0) == values.frequency && GetWord(record.data(), 4) == values.symbolRate &&
         GetWord(record.data(), 8) == values.polarization;
}

// Writes just these four words. In an existing record the remaining words, such as those at 12 and
// 16, keep their values.
void SetCarrier(Record& record, const TransponderValues& values) {
  PutWord(record.data(), 0, values.frequency);
  PutWord(record.data(), 4, values.symbolRate);
  PutWord(record.data(), 8, values.polarization);
  PutWord(record.data(), 20, values.modulation);
}

void AppendWord(std::string& out, uint32_t value) {
  uint8_t bytes[4];
  PutWord(bytes, 0, value);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void AppendBytes(std::string& out, const uint8_t* bytes, size_t n) {
  out.append(reinterpret_cast<const char*>(bytes), n);
}

}  // namespace

// Loads the whole file into m_pDatabase for one editing operation. On false m_pDatabase is empty,
// as the old tables are dropped first and the new ones are moved in only at the end. Callers must
// stop on false, before WriteDatabase.
bool CSatelliteDatabase::ReadDatabase() {
  m_pDatabase.reset();
  if (!m_pFrame) return false;
  DatabaseFile file(DatabasePath());
  if (!file.IsOpen()) {
    ShowLanguageText("String65");
    return false;
  }
  uint32_t groupCount = 0;
  // Compared as signed, so a count with the top bit set is refused like 0 and cannot start a huge
  // loop.
  if (!file.ReadWord(&groupCount) || static_cast<int32_t>(groupCount) <= 0) return false;
  auto database = std::make_unique<LoadedDatabase>();
  // What the counts promise beyond the end of the data is not there: the
  // tables hold what was read, and are written back so.
  for (uint32_t g = 0; g < groupCount; ++g) {
    LoadedDatabase::Group group{};
    uint32_t satellites = 0;
    // A group whose name or count is cut off is dropped; the groups before it are kept.
    if (!file.Read(group.name, sizeof group.name) || !file.ReadWord(&satellites)) break;
    bool complete = true;
    for (uint32_t s = 0; s < satellites && complete; ++s) {
      LoadedDatabase::Satellite satellite{};
      uint32_t records = 0;
      complete = file.Read(satellite.name, sizeof satellite.name) &&
                 file.Read(satellite.reserved, sizeof satellite.reserved) && file.ReadWord(&records);
      // A satellite without its full header is dropped, while one cut off among its records is
      // kept with those that were read.
      if (!complete) break;
      Record record;
      // The condition also stores the result of the read in complete, which carries a failure out
      // through the satellite loop to the group loop.
      for (uint32_t r = 0; r < records && (complete = file.Read(record.data(), record.size())); ++r) {
        // The link word is cleared on loading, so a rewritten file holds 0 there whatever the old
        // one had.
        PutWord(record.data(), kLinkOffset, 0);
        satellite.records.push_back(record);
      }
      group.satellites.push_back(std::move(satellite));
    }
    // Added even when incomplete, so the satellites read before the data ended are not lost.
    database->groups.push_back(std::move(group));
    if (!complete) break;
  }
  m_pDatabase = std::move(database);
  return true;
}

// Builds the file in memory in the order ReadDatabase reads it. The counts come from the vector
// sizes, so they match the data after any edit. A failed write is shown to the user but not
// reported to the caller.
void CSatelliteDatabase::WriteDatabase() {
  if (!m_pFrame || !m_pDatabase) return;
  std::string out;
  AppendWord(out, static_cast<uint32_t>(m_pDatabase->groups.size()));
  for (const LoadedDatabase::Group& group : m_pDatabase->groups) {
    AppendBytes(out, group.name, sizeof group.name);
    AppendWord(out, static_cast<uint32_t>(group.satellites.size()));
    for (const LoadedDatabase::Satellite& satellite : group.satellites) {
      AppendBytes(out, satellite.name, sizeof satellite.name);
      AppendBytes(out, satellite.reserved, sizeof satellite.reserved);
      AppendWord(out, static_cast<uint32_t>(satellite.records.size()));
      for (const Record& record : satellite.records) AppendBytes(out, record.data(), record.size());
    }
  }
  // Everything needed is in out by now. The next edit has to load the file again, so it starts
  // from what is on disk.
  m_pDatabase.reset();
  if (!win32::WriteWinFileAtomic(static_cast<const char*>(DatabasePath()), out))
    ShowLanguageText("String66");
}

void CSatelliteDatabase::AddTransponder(const CString& position, const TransponderValues& values) {
  if (!m_pFrame || position.IsEmpty() || !ReadDatabase()) return;
  m_pDatabase->EachWithPosition(position, [&](LoadedDatabase::Satellite& satellite) {
    // Zeroed first, so the words not set below are written as 0.
    Record record{};
    SetCarrier(record, values);
    PutWord(record.data(), 12, 1);
    satellite.records.push_back(record);
    // Stops at the first satellite with the position, so the record is added once even if another
    // satellite shares it.
    return true;
  });
  WriteDatabase();
}

void CSatelliteDatabase::UpdateTransponder(const CString& position, const TransponderValues& old,
                                           const TransponderValues& values) {
  if (!m_pFrame || position.IsEmpty() || !ReadDatabase()) return;
  // Changes each record of the first matching satellite that has the old carrier, duplicates
  // included. Later satellites at the same position are not visited, even when nothing matched in
  // the first.
  m_pDatabase->EachWithPosition(position, [&](LoadedDatabase::Satellite& satellite) {
    for (Record& record : satellite.records)
      if (SameCarrier(record, old)) SetCarrier(record, values);
    return true;
  });
  WriteDatabase();
}

void CSatelliteDatabase::DeleteTransponder(const CString& position, const TransponderValues& values) {
  if (!m_pFrame || position.IsEmpty() || !ReadDatabase()) return;
  m_pDatabase->EachWithPosition(position, [&](LoadedDatabase::Satellite& satellite) {
    for (auto record = satellite.records.begin(); record != satellite.records.end(); ++record)
      if (SameCarrier(*record, values)) {
        satellite.records.erase(record);
        // Only one record is removed. Returning at once also matters because erase has invalidated
        // the iterator.
        return true;
      }
    // Not found in this satellite, so the search goes on to the next one at the same position.
    return false;
  });
  WriteDatabase();
}
