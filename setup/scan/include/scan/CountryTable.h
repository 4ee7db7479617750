// CCountryTable: the countries and channel tables of "KXDB_NEW.txt", the
// analog channel file "AnalogScanChannel.txt" and the TV-autotune keys.
#pragma once

#include <cstdint>

#include "mfc/cstring.h"
#include "scan/AnalogChannelRecord.h"

// One country line of the file.
struct CountryRecord {
  int32_t code = 0;
  char cableTable[50] = {};
  char videoStandard1[50] = {};
  char broadcastTable[50] = {};
  char videoStandard2[50] = {};
  char digitalTable[50] = {};  // a name containing "ATSC" marks an ATSC country
  char name[50] = {};
  int32_t videoStandard1Code = 0;
  int32_t videoStandard2Code = 0;
  int32_t cableTableCode = 0;
  int32_t broadcastTableCode = 0;
  int32_t digitalTableCode = 0;
  int32_t offCentreDefault = 0;  // 1: the +/-167 kHz search on by default
  int32_t lcnDefault = 0;        // 1: logical channel numbers on by default
  CountryRecord* pNext = nullptr;
};

enum ChannelTableKind : int32_t { kDigitalTable = 0, kCableTable = 1, kBroadcastTable = 2 };

// One channel table: (frequency kHz, channel number or bandwidth MHz) rows.
struct ChannelTable {
  int32_t kind = kDigitalTable;
  int32_t count = 0;
  char name[52] = {};
  AnalogChannelNode* pChannels = nullptr;
  ChannelTable* pNext = nullptr;
};

class CCountryTable {
 public:
  CCountryTable() = default;
  virtual ~CCountryTable();
  CCountryTable(const CCountryTable&) = delete;
  CCountryTable& operator=(const CCountryTable&) = delete;

  // Reads the country list and every table it names; null without a file or countries.
  CountryRecord* LoadCountryList(const char* fileName);
  ChannelTable* GetTableList() const { return m_pTables; }
  // Name ignoring case (the stored name's trailing blanks ignored) and code.
  static CountryRecord* FindCountry(CountryRecord* list, const char* name, int code);
  static CountryRecord* FindCountryByCode(CountryRecord* list, int code);
  // The table's rows (null when absent); mode 0 also publishes them under "TS0-1",
  // mode 1 under "TS0-0", other modes publish nothing.
  AnalogChannelNode* GetChannelTable(ChannelTable* tables, const char* name, int autotuneMode);
  void FreeCountries(CountryRecord*& list);
  void FreeTables(ChannelTable*& list);
  // The broadcast rows under "TS0-0" and the cable rows under "TS0-1"; FALSE on a registry failure.
  static BOOL WriteTvAutoTune(const AnalogChannelNode* broadcast, const AnalogChannelNode* cable);

  CString m_strPath;  // the file that opened
  int m_nCountryCount = 0;
  int m_nTableCount = 0;
  CountryRecord* m_pCountries = nullptr;
  ChannelTable* m_pTables = nullptr;
};

// "AnalogScanChannel.txt": 276-byte records, no header.
AnalogChannelNode* ReadAnalogScanChannels(const char* path);  // null when absent or empty
BOOL WriteAnalogScanChannels(const char* path, const AnalogChannelNode* list);
void FreeAnalogChannels(AnalogChannelNode*& list);
