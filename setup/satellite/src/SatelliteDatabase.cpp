/*
 * Reads the satellite list from a binary file and turns parts of it into combo entries, names and
 * linked lists of transponders. Each reader checks m_pFrame, opens its own DatabaseFile, and lets
 * WalkSatellites call back with a name field and record count while the file stands at that
 * satellite's first record. NameField splits the field, and ReadChain builds either kind of node
 * from the 60-byte records. DatabaseFile counts down the bytes left, so a count larger than the
 * data ends the walk. The scan settings and the two owned structures, m_pItems and m_pFound, live
 * in CSatelliteDatabase between calls.
 */
#include "satellite/SatelliteDatabase.h"

#include <cstring>
#include <utility>

#include "SatelliteDatabaseFile.h"
#include "app/AppFrame.h"
#include "app/AppGlobals.h"
#include "app/LanguageText.h"
#include "app/MainFrame.h"
#include "app/MainFrameLists.h"
#include "mfc/dialog.h"
#include "scan/ScanRequest.h"
#include "win32/stdio_file.h"

namespace satellite_db {

void ShowLanguageText(const char* key) { AfxMessageBox(GetLanguageText(g_strLanguageFile, key)); }

// Lowest byte first: 10 27 00 00 gives 0x2710, or 10000. Each byte is widened before its shift, so
// a high b[3] cannot run into the sign bit of an int.
uint32_t GetWord(const uint8_t* bytes, int offset) {
  const uint8_t* b = bytes + offset;
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

void PutWord(uint8_t* bytes, int offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

NameField::NameField(const uint8_t* field) {
  const char* text = reinterpret_cast<const char*>(field);
  int dot = -1;
  for (int i = 0; i + 3 <= kNameFieldSize && dot < 0; ++i)
    if (std::memcmp(text + i, ".ls", 3) == 0) dot = i;
  // With "Astra 0192.ls" the dot is at 10: the position is the four characters from 6, "0192", and
  // the name the first 10 - 5 = 5, "Astra".
  if (dot < 4) {
    name = CString(text, kNameFieldSize);
    return;
  }
  hasPosition = true;
  std::memcpy(position, text + dot - 4, 4);
  name = CString(text, dot > 4 ? dot - 5 : 0);
}

CString NameField::DisplayForm() const {
  return name + "  (" + CString(position, 4) + ")";
}

bool NameField::HasPosition(const CString& wanted) const {
  if (!hasPosition) return false;
  char first[4] = {};
  // strncpy pads a shorter argument with NULs, so "019" does not match "0192"; characters after
  // the fourth are ignored.
  std::strncpy(first, wanted, 4);
  return std::memcmp(first, position, 4) == 0;
}

DatabaseFile::DatabaseFile(const CString& path) : file_(win32::OpenStdio(path, "rb")) {
  if (!file_) return;
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    const long size = std::ftell(file_);
    // When the size cannot be told, left_ stays 0 and each later read of data fails.
    left_ = size > 0 ? static_cast<uint64_t>(size) : 0;
  }
  std::fseek(file_, 0, SEEK_SET);
}

DatabaseFile::~DatabaseFile() {
  if (file_) std::fclose(file_);
}

bool DatabaseFile::Read(void* out, size_t n) {
  if (!file_ || n > left_ || std::fread(out, 1, n, file_) != n) return false;
  left_ -= n;
  return true;
}

bool DatabaseFile::ReadWord(uint32_t* value) {
  uint8_t bytes[4];
  if (!Read(bytes, sizeof bytes)) return false;
  *value = GetWord(bytes, 0);
  return true;
}

bool DatabaseFile::Skip(uint64_t n) {
  // The check against left_ comes before the cast: left_ came from a long, so an n that passes it
  // fits one too.
  if (!file_ || n > left_ || std::fseek(file_, static_cast<long>(n), SEEK_CUR) != 0) return false;
  left_ -= n;
  return true;
}

}  // namespace satellite_db

using namespace satellite_db;

namespace {

// The records of the satellite the file stands at, up to the end of the data.
template <class Add>
void ReadRecords(DatabaseFile& file, uint32_t count, Add add) {
  uint8_t record[kRecordSize];
  for (uint32_t i = 0; i < count && file.Read(record, sizeof record); ++i) add(record);
}

}  // namespace

const char* SatelliteModulationText(int code) {
  for (const SatelliteModulation& m : kSatelliteModulations)
    if (m.code == code) return m.text;
  return kSatelliteModulations[0].text;
}

CSatelliteDatabase::CSatelliteDatabase() : m_pFrame(AppMainFrame()) {}

CSatelliteDatabase::~CSatelliteDatabase() {
  FreeScanItems();
  CMainFrameLists::FreeSatelliteTree(m_pFound);
}

// Uses m_pFrame unchecked, so callers test it first.
CString CSatelliteDatabase::DatabasePath() const { return m_pFrame->GetInstallPath() + "\\satellite.dll"; }

void CSatelliteDatabase::FillSatelliteCombo(CComboBox* combo) {
  if (!combo || !m_pFrame) return;
  // Emptied before the file is opened, so a failed open leaves no old entries behind.
  combo->ResetContent();
  DatabaseFile file(DatabasePath());
  if (!file.IsOpen()) {
    ShowLanguageText("String64");
    return;
  }
  file.WalkSatellites([&](const uint8_t* field, uint32_t) {
    combo->AddString(NameField(field).DisplayForm());
    return false;
  });
}

CString CSatelliteDatabase::FindSatelliteName(const CString& position) {
  CString name;
  if (!m_pFrame) return name;
  DatabaseFile file(DatabasePath());
  if (!file.IsOpen()) {
    ShowLanguageText("String64");
    return name;
  }
  file.WalkSatellites([&](const uint8_t* bytes, uint32_t) {
    NameField field(bytes);
    // Unlike HasPosition, this compares the whole argument and ignores case.
    if (!field.hasPosition || CString(field.position).CompareNoCase(position) != 0) return false;
    name = field.name;
    return true;
  });
  return name;
}

// The records of the first satellite at the position, each made into a node
// by make and linked in file order through next; null when there is none.
template <class Node, class Make>
Node* CSatelliteDatabase::ReadChain(const CString& position, Make make) {
  if (!m_pFrame) return nullptr;
  DatabaseFile file(DatabasePath());
  if (!file.IsOpen()) {
    ShowLanguageText("String65");
    return nullptr;
  }
  Node* head = nullptr;
  file.WalkSatellites([&](const uint8_t* field, uint32_t count) {
    if (!NameField(field).HasPosition(position)) return false;
    // tail is the address of the link to fill next: first head, then the last node's next. The
    // last node's next is not written here, so make must return it null.
    Node** tail = &head;
    ReadRecords(file, count, [&](const uint8_t* record) {
      if (Node* node = make(record)) {
        *tail = node;
        tail = &node->next;
      }
    });
    // Stops the walk even if no record was read. The records are already consumed, so the walk's
    // own Skip over them would land in the wrong place.
    return true;
  });
  return head;
}

ScanItem* CSatelliteDatabase::ReadTransponders(const CString& position) {
  // The chain is not put in m_pItems; the caller takes it. m_nItemCount is only added to, so
  // ScanSatellite sets it to 0 before the call.
  return ReadChain<ScanItem>(position, [this](const uint8_t* record) {
    ScanItem* item = NewScanItem();
    if (!item) return item;
    item->frequency = static_cast<int32_t>(GetWord(record, 0));
    item->symbolRate = static_cast<int32_t>(GetWord(record, 4));
    item->polarisation = static_cast<int32_t>(GetWord(record, 8));
    item->reserved1 = static_cast<int32_t>(GetWord(record, 12));
    item->progressMark = static_cast<int32_t>(GetWord(record, 16));
    item->modulation = static_cast<int32_t>(GetWord(record, 20));
    for (int w = 0; w < 8; ++w) item->reserved2[w] = static_cast<int32_t>(GetWord(record, 24 + 4 * w));
    ++m_nItemCount;
    return item;
  });
}

TransponderEntry* CSatelliteDatabase::ReadTransponderList(const CString& position) {
  return ReadChain<TransponderEntry>(position, [](const uint8_t* record) {
    auto* entry = new TransponderEntry;
    entry->frequency = GetWord(record, 0);
    entry->symbolRate = GetWord(record, 4);
    entry->polarization = GetWord(record, 8);
    entry->modulation = GetWord(record, 20);
    return entry;
  });
}

void CSatelliteDatabase::FreeTransponderList(TransponderEntry* list) {
  while (list) delete std::exchange(list, list->next);
}

void CSatelliteDatabase::SetScanParameters(const SatelliteScanParams& params) {
  m_params = params;
  // Four characters are what HasPosition compares.
  m_params.position = params.position.Left(4);
  m_params.name = params.name.Left(66);
}

CString CSatelliteDatabase::GetSatelliteName() const { return m_params.name; }

void CSatelliteDatabase::FreeScanItems() { ::FreeScanItems(m_pItems); }
