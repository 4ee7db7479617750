/*
 * Reads a satellite database into a table of names and positions and, on request, the transponders
 * of one satellite. Both public functions go through Walk, which loads the whole file, steps
 * through its nested counts with a bounds-checked Reader and calls a visitor for each satellite it
 * stores. The visitor either fills a combo box or copies the records of the satellite whose shown
 * text matches. When the data ends early the result is FALSE, but entries stored up to then stay
 * in the table.
 */
#include "check/SatelliteFile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "win32/controls.h"
#include "win32/dialog.h"
#include "win32/file.h"
#include "win32/handle.h"

namespace {

constexpr uint64_t kMaxFileBytes = 64u << 20;  // far beyond any real database
constexpr size_t kRecordSize = 60;

bool ReadAll(const char* fileName, std::vector<uint8_t>* out) {
  HANDLE h = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // The size is checked before the buffer is allocated, and the cap also keeps it within the DWORD
  // that ReadFile takes.
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 0 && static_cast<uint64_t>(size.QuadPart) <= kMaxFileBytes;
  if (ok) {
    out->resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file counts as read here; Walk then fails on the group count.
    ok = out->empty() || (ReadFile(h, out->data(), static_cast<DWORD>(out->size()), &read, nullptr) && read == out->size());
  }
  CloseHandle(h);
  return ok;
}

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool U32(uint32_t* v) {
    const uint8_t* p = Take(4);
    if (!p) return false;
    *v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
    return true;
  }
  const uint8_t* Take(size_t n) {
    // Compares with what remains instead of adding n to pos_, a sum that could wrap for a huge n;
    // pos_ never passes the end.
    if (bytes_.size() - pos_ < n) return nullptr;
    const uint8_t* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Name and position of a 20-byte name field split at its first "_".
SatelliteListEntry Split(const uint8_t* field) {
  SatelliteListEntry e;
  size_t end = 0;
  while (end < 20 && field[end]) ++end;
  const void* bar = std::memchr(field, '_', end);
  // "ABC_1234E" gives the name "ABC" and the position "1234", as at most four characters are kept
  // after the bar. Without a bar the whole field is the name.
  const size_t nameLength = bar ? static_cast<size_t>(static_cast<const uint8_t*>(bar) - field) : end;
  std::memcpy(e.name, field, nameLength);
  if (bar) {
    const size_t from = nameLength + 1;
    const size_t n = end - from < 4 ? end - from : 4;
    std::memcpy(e.position, field + from, n);
  }
  return e;
}

std::string Shown(const SatelliteListEntry& e) { return std::string(e.name) + "(" + e.position + ")"; }

// The walk both readers make; onSatellite gets the entry and its records.
template <class Visit>
BOOL Walk(const char* fileName, int* lastIndex, SatelliteListEntry* table, Visit onSatellite) {
  *lastIndex = -1;
  std::vector<uint8_t> bytes;
  if (!ReadAll(fileName, &bytes)) {
    std::printf("\nCan not find the database file satellite.dll!\n\n");
    return FALSE;
  }
  // Layout as read: a group count; per group 20 skipped bytes and a satellite count; per satellite
  // a 20-byte name, 20 skipped bytes, a transponder count and that many 60-byte records.
  Reader r(bytes);
  uint32_t groups = 0, records = 0;
  if (!r.U32(&groups)) return FALSE;
  for (uint32_t g = 0; g < groups; ++g) {
    uint32_t satellites = 0;
    if (!r.Take(20) || !r.U32(&satellites)) return FALSE;
    for (uint32_t s = 0; s < satellites; ++s) {
      const uint8_t* field = r.Take(20);
      uint32_t transponders = 0;
      if (!field || !r.Take(20) || !r.U32(&transponders)) return FALSE;
      const uint8_t* first = r.Take(static_cast<size_t>(transponders) * kRecordSize);
      if (!first) return FALSE;
      records += transponders;
      const SatelliteListEntry entry = Split(field);
      // Once the table is full, further satellites are still stepped over and their records
      // counted, but neither stored nor passed to the visitor.
      if (*lastIndex + 1 >= kMaxSatellites) continue;
      table[++*lastIndex] = entry;
      onSatellite(entry, first, transponders);
    }
  }
  std::printf("\nThere are %u Satellites information converted!", groups);
  std::printf("\nThere are %u Transponders information converted!\n", records);
  return TRUE;
}

}  // namespace

BOOL LoadSatelliteList(const char* fileName, int* lastIndex, SatelliteListEntry* table, HWND dialog) {
  if (!fileName || !lastIndex || !table) return FALSE;
  return Walk(fileName, lastIndex, table, [dialog](const SatelliteListEntry& e, const uint8_t*, uint32_t) {
    // The temporary string lives until the end of this statement, so its pointer holds for the
    // whole SendDlgItemMessage call.
    if (dialog) SendDlgItemMessage(dialog, kSatelliteCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Shown(e).c_str()));
  });
}

BOOL LoadSatelliteTransponders(const char* fileName, int* lastIndex, SatelliteListEntry* table, const char* wanted,
                               TransponderListEntry* entries, int* lastEntry) {
  if (!fileName || !lastIndex || !table || !wanted || !entries || !lastEntry) return FALSE;
  *lastEntry = -1;
  bool matched = false;
  return Walk(fileName, lastIndex, table, [&](const SatelliteListEntry& e, const uint8_t* records, uint32_t count) {
    // wanted has to be the text as the combo shows it, such as "ABC(1234)". Of several satellites
    // with the same text, the first one wins.
    if (matched || Shown(e) != wanted) return;
    matched = true;
    // Records past the table's capacity are dropped. If nothing matches, *lastEntry stays -1
    // although the walk can still return TRUE.
    for (uint32_t k = 0; k < count && k < kMaxTransponderEntries; ++k) {
      const uint8_t* rec = records + k * kRecordSize;
      TransponderListEntry& t = entries[k];
      t = {};
      t.index = k;
      t.frequencyMHz = Le32(rec);
      t.symbolRateKsps = Le32(rec + 4);
      t.polarization = Le32(rec + 8);
      *lastEntry = static_cast<int>(k);
    }
  });
}
