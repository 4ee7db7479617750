/*
 * Stores scheduled recordings in an ini file and owns the list of them. An item reads or writes
 * itself in one section, with its plain integer fields driven by a table shared by both
 * directions. The list hands each item its section through the shared list-file templates and
 * otherwise manages items by object identity.
 */
#include "recording/ScheduleItem.h"

#include <algorithm>
#include <cstdlib>

#include "ListFile.h"
#include "files/IniFile.h"

CScheduleItem::CScheduleItem() = default;
CScheduleItem::~CScheduleItem() = default;

CString CScheduleItem::ChannelName(LPCSTR value) {
  if (value) m_channelName = value;
  return m_channelName;
}

CString CScheduleItem::ProgramName(LPCSTR value) {
  if (value) m_programName = value;
  return m_programName;
}

// Reading assigns the members directly, not through SetStartTime, which would reset the start
// clock. A new integer field needs just a row in the table below to be both read and written.
BOOL CScheduleItem::Serialize(CIniFile& profile, LPCSTR section) {
  // Times are 32-bit values in the file ("%u"), so they reach 2106.
  struct Number {
    const char* key;
    int* field;
    // Matters only for writing; reading uses GetInt for every row.
    bool isUnsigned;
  } numbers[] = {
      {"RecordMode", &m_recordMode, true}, {"Weekly", &m_weekly, true},
      {"LoopRange", &m_loopRange, true},   {"LoopTimes", &m_loopTimes, false},
      {"StartWeekDay", &m_startWeekDay, false}, {"Frequency", &m_frequency, true},
      {"SymbolRate", &m_symbolRate, true}, {"APID", &m_apid, true},
      {"Polarization", &m_polarization, false},
  };
  if (profile.IsReadMode()) {
    UINT start = 0, end = 0;
    profile.GetString(section, "ChannelName", m_channelName);
    // The key must stay spelled exactly as in the write below, or saved program names no longer
    // load.
    profile.GetString(section, "ProgarmName", m_programName);
    profile.GetUInt(section, "StartTime", start);
    profile.GetUInt(section, "EndTime", end);
    m_startTime = CTime(static_cast<time_t>(start));
    m_endTime = CTime(static_cast<time_t>(end));
    for (const Number& n : numbers) profile.GetInt(section, n.key, *n.field);
    // Read as text so that a missing key can be told from 0, which is a valid clock meaning
    // midnight. No text gives -1, no clock.
    CString clock;
    profile.GetString(section, "StartClock", clock);
    m_startClock = clock.IsEmpty() ? -1 : atoi(clock.GetString());
    return TRUE;
  }
  BOOL ok = recording::WriteText(profile, section, "ChannelName", m_channelName);
  ok &= recording::WriteText(profile, section, "ProgarmName", m_programName);
  ok &= profile.WriteUInt(section, "StartTime", static_cast<UINT>(m_startTime.GetTime()));
  ok &= profile.WriteUInt(section, "EndTime", static_cast<UINT>(m_endTime.GetTime()));
  for (const Number& n : numbers)
    ok &= n.isUnsigned ? profile.WriteUInt(section, n.key, static_cast<UINT>(*n.field))
                       : profile.WriteInt(section, n.key, *n.field);
  // Written only while set: a wanted start of 02:30 is stored as 9000, and an item without one
  // gets no key, which reads back as -1.
  if (m_startClock >= 0) ok &= profile.WriteInt(section, "StartClock", m_startClock);
  return ok;
}

CScheduleList::CScheduleList() = default;
CScheduleList::~CScheduleList() = default;

int CScheduleList::LoadOrSave(LPCSTR path, BOOL save) {
  return recording::LoadOrSaveList(this, path, save, "RECORD_NUM", kMaxItems);
}

BOOL CScheduleList::Serialize(CIniFile& profile) {
  return recording::SerializeEntries(profile, "RECORD_NUM", "Record_%d", kMaxItems, &m_items);
}

// On 0 the caller keeps ownership. Unlike the recording list, only the same object is refused; two
// items with equal times can both be listed.
int CScheduleList::Add(CScheduleItem* item) {
  if (!item || Contains(item)) return 0;
  m_items.emplace_back(item);
  return 1;
}

int CScheduleList::Contains(const CScheduleItem* item) const {
  if (!item) return 1;
  return std::any_of(m_items.begin(), m_items.end(), [item](const auto& i) { return i.get() == item; }) ? 1 : 0;
}

// Erasing destroys the item, so the caller's pointer is invalid afterwards.
void CScheduleList::Remove(CScheduleItem* item) {
  auto it = std::find_if(m_items.begin(), m_items.end(), [item](const auto& i) { return i.get() == item; });
  if (it != m_items.end()) m_items.erase(it);
}

void CScheduleList::RemoveAll() { m_items.clear(); }

CScheduleItem* CScheduleList::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].get() : nullptr;
}
