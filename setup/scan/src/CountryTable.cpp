#include "scan/CountryTable.h"

CCountryTable::~CCountryTable() {
  FreeCountries(m_pCountries);
  FreeTables(m_pTables);
}

CountryRecord* CCountryTable::LoadCountryList(const char*) { return nullptr; }

CountryRecord* CCountryTable::FindCountry(CountryRecord*, const char*, int) { return nullptr; }

CountryRecord* CCountryTable::FindCountryByCode(CountryRecord*, int) { return nullptr; }

AnalogChannelNode* CCountryTable::GetChannelTable(ChannelTable*, const char*, int) { return nullptr; }

void CCountryTable::FreeCountries(CountryRecord*& list) {
  while (list) {
    CountryRecord* next = list->pNext;
    delete list;
    list = next;
  }
}

void CCountryTable::FreeTables(ChannelTable*& list) {
  while (list) {
    ChannelTable* next = list->pNext;
    FreeAnalogChannels(list->pChannels);
    delete list;
    list = next;
  }
}

BOOL CCountryTable::WriteTvAutoTune(const AnalogChannelNode*, const AnalogChannelNode*) { return FALSE; }

AnalogChannelNode* ReadAnalogScanChannels(const char*) { return nullptr; }

BOOL WriteAnalogScanChannels(const char*, const AnalogChannelNode*) { return FALSE; }

void FreeAnalogChannels(AnalogChannelNode*& list) {
  while (list) {
    AnalogChannelNode* next = list->pNext;
    delete list;
    list = next;
  }
}
