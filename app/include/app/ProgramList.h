// CProgramList: a singly linked list of ProgramNodes lent by the frame, and
// the one reader and writer of list files (24-byte header, uint32 count, raw
// 976-byte records; satellite files hold one count + records block per
// transponder).
#pragma once

#include <string>

#include "app/ProgramRecord.h"
#include "app/SatelliteTree.h"
#include "mfc/cstring.h"
#include "win32/types.h"

// Program-list kinds: they choose the file name and the header.
enum ProgramListKind : int {
  kListFavorite = 0,
  kListSatellite = 1,
  kListCable = 2,
  kListTerrestrial = 4,
  kListFM = 8,
  kListAnalog = 16,
  kListFMScan = 32,
  kListAllAnalog = 64,
};

constexpr size_t kListHeaderSize = 24;

// The 24-character header of a kind; null for FM scan results and unknown
// kinds, which are written with 24 zero bytes.
const char* ProgramListHeader(int kind);

// "<install>\List\<name>.lst" (or "<install>\Favorite List\MyFavorite.lst"
// for kind 0) of a kind with a fixed file; empty for kind 1 and unknown kinds.
CString ProgramListPath(const CString& installPath, int kind);

// "<install>\List\<stem>.lst" of one satellite.
CString SatelliteListPath(const CString& installPath, const CString& fileStem);

class CProgramList {
 public:
  CProgramList() = default;
  // Does not free the records: whoever lent the head keeps them.
  virtual ~CProgramList() = default;
  CProgramList(const CProgramList&) = delete;
  CProgramList& operator=(const CProgramList&) = delete;

  // Deletes every record of the list; head null, count 0.
  void Clear();
  // Appends a copy unless a non-analog node is the same program; the new node or null.
  ProgramNode* AddUnique(const ProgramRecord* record);
  // First node whose name (blanks around it ignored) and tuning equal the
  // arguments, or null. Cuts the trailing blanks of the stored names it passes.
  ProgramNode* FindByName(const char* name, int frequency, int symbolRate, int polarisation);
  // Copies record into the node numbered oldNumber; FALSE when there is none,
  // or another node already has the record's number.
  BOOL UpdateRecord(int oldNumber, const ProgramRecord* record);
  // Records added from a list file of kind (duplicates dropped); 0 when the
  // file is missing, short or of another kind (the list untouched) or holds
  // no record (the list cleared unless appending).
  int LoadFromFile(LPCTSTR path, BOOL append, int kind);
  // The transponder blocks of a satellite file, or null (list untouched) when
  // the file is missing, short or has another header. Leaves head null.
  TransponderNode* LoadSatelliteFile(LPCTSTR path, BOOL append);
  // Writes the list to path: a new file with header and count, or appended
  // (kind 1: count and records; others: records). The old file is replaced
  // only when the whole new content is on disk. FALSE on any failure.
  BOOL SaveToFile(LPCTSTR path, int kind, BOOL append);
  // Number of records; also kept in count.
  int CountRecords();
  // TRUE when both exist and frequency, symbol rate, polarisation, tv and the
  // five audio PIDs are equal.
  static BOOL IsSameProgram(const ProgramRecord* a, const ProgramRecord* b);
  ProgramNode* GetHead() const { return head; }
  // Set by LoadFromFile when the file exists but was not read: cut short
  // before its count, another header, or unreadable.
  bool LastLoadRefused() const { return refused_; }

  // The first character of text that is not ch (whole multibyte characters).
  static char* SkipLeadingChar(char* text, char ch);
  // Cuts the run of ch at the end of text in place (whole multibyte characters).
  static void TrimTrailingChar(char* text, char ch);

  ProgramNode* head = nullptr;
  int count = 0;

 private:
  bool refused_ = false;
};

// The bytes of a list file holding the records from head (header and count
// included); appending gives only what SaveToFile would add.
std::string SerializeProgramList(const ProgramNode* head, int kind, bool append);
